#include "util/globalchange/work_master_change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

using Row = std::vector<plat::Value>;

Row Werk(const char* werknr, const char* verlag, const char* sperrkz = " ",
         const char* inet = "J") {
  return {werknr, "Titel", "", verlag, sperrkz, inet};
}

Row WorkMasterChangeBet(const char* werknr, const char* art, const char* betnr, const char* zenr) {
  return {werknr, art, betnr, zenr, "J"};
}

std::vector<std::vector<std::string>> MeldungLines(const TestResponder& responder) {
  std::vector<std::vector<std::string>> boxes;
  for (const auto& s : responder.shown()) {
    if (s.kind == BoxKind::kMeldung) boxes.push_back(s.lines);
  }
  return boxes;
}

class WorkMasterChangeTest : public GlobalChangeTest {
 protected:
  static constexpr const char* kSmat01 = R"(F:\ALLGEM\DATEN\SMAT01.DBF)";

  void SetUp() override {
    GlobalChangeTest::SetUp();
    MakeSmat01({Werk("0000001", "ABC"), Werk("0000002", "XYZ"), Werk("0000003", "ABC", "1"),
                Werk("0000004", "ABC", "X", "J"), Werk("0000005", "ABC", " ", " "),
                Werk("0000006", "XYZ")});
    // 5000018 takes part in works 1 (twice), 2, 3, 4 and 6; in work 5 only
    // 5000019 does. Work 7 has no work record.
    MakeRbet({WorkMasterChangeBet("0000001", "K", "5000018", "5000019"),
              WorkMasterChangeBet("0000001", "t", "5000018", "5000018"),
              WorkMasterChangeBet("0000002", "K", "5000018", "5000018"),
              WorkMasterChangeBet("0000003", "t", "5000018", "5000018"),
              WorkMasterChangeBet("0000004", "K", "5000018", "5000020"),
              WorkMasterChangeBet("0000005", "K", "5000019", "5000019"),
              WorkMasterChangeBet("0000006", "a", "5000018", "5000018"),
              WorkMasterChangeBet("0000007", "K", "5000018", "5000018")});
    ASSERT_TRUE(JUV_USE("SMAT01", "SMAT01_S", {"SMAT01K1"}, "SHARED", kAllgem));
    ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1", "RBETK2", "RBETK3"}, "READONLY", kDaten));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kAllgem));
    ASSERT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", kDaten));
  }

  static WerkForm Sperren(const char* beteiligt, const char* verlag = "   ") {
    WerkForm form;
    form.beteiligt = beteiligt;
    form.verlag = verlag;
    form.sperre = true;
    form.gesperrt = true;
    form.ungesperrt = false;
    return form;
  }

  std::vector<std::vector<std::string>> Boxes() { return MeldungLines(responder_); }
};

TEST_F(WorkMasterChangeTest, PublisherAndAccountChangeOnlyThatPublishersWorksOfTheAccount) {
  const WerkForm form = Sperren("5000018", "ABC");
  const WerkRunResult counted = Bet_Aendern(form, BetAction::kPruefen);
  EXPECT_EQ(counted.examined, 6);  // every work
  EXPECT_EQ(counted.changed, 2);   // 1 and 4; 3 is blocked already, 5 lacks the account
  EXPECT_EQ(Column(kSmat01, "AEND_DAT"), std::vector<std::string>(6, "-"));
  const WerkRunResult result = Bet_Aendern(form, BetAction::kAendern);
  EXPECT_EQ(result.examined, 6);
  EXPECT_EQ(result.changed, 2);
  EXPECT_EQ(Column(kSmat01, "SPERRKZ"), (std::vector<std::string>{"1", "", "1", "1", "", ""}));
  EXPECT_EQ(Column(kSmat01, "AEND_DAT"), (std::vector<std::string>{"D", "-", "-", "D", "-", "-"}));
  EXPECT_EQ(Column(kSmat01, "PORT_ID"), (std::vector<std::string>{"WS07", "", "", "WS07", "", ""}));
  EXPECT_EQ(Column(kSmat01, "INET_JN"),
            (std::vector<std::string>{"J", "J", "J", "J", "", "J"}));  // not switched
  EXPECT_EQ(ProtocolBody(),
            (std::vector<std::string>{"*** Werkstamm -GLOBAL- geändert (2)***", "* Bedingungen: *",
                                      "Beteiligt: 5000018 Meier, Anna", "Verlag: ABC Verlag ABC",
                                      "* Änderungen: *", "Werk gesperrt"}));
}

TEST_F(WorkMasterChangeTest, SelectionAndNeedToChange) {
  struct Case {
    const char* name;
    const char* beteiligt;
    const char* empfaenger;
    const char* art;
    const char* verlag;
    bool gesperrt;  // block switch: "gesperrt", else "ungesperrt"
    long examined;
    long changed;
  };
  const Case cases[] = {
      // Work 1 has two participations of the account: counted once.
      {"participant walk", "5000018", "       ", " ", "   ", true, 7, 4},
      {"unblocking finds only SPERRKZ 1", "5000018", "       ", " ", "   ", false, 7, 1},
      {"kind", "5000018", "       ", "t", "   ", true, 7, 1},
      {"kind letters keep their case", "5000018", "       ", "k", "   ", true, 7, 0},
      {"both accounts: recipient filters", "5000018", "5000020", " ", "   ", true, 7, 1},
      {"recipient walk", "       ", "5000019", " ", "   ", true, 2, 2},
      {"publisher alone walks every work", "       ", "       ", " ", "XYZ", true, 6, 2},
      // Work 1's first participation of 5000018 in order 2 is "K", so "t"
      // misses it although its second one has the kind.
      {"first participation decides the kind", "5000018", "       ", "t", "ABC", true, 6, 0},
      {"unknown publisher falls back to the account", "5000018", "       ", " ", "QQQ", true, 7, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WerkForm form;
    form.beteiligt = c.beteiligt;
    form.empfaenger = c.empfaenger;
    form.art = c.art;
    form.verlag = c.verlag;
    form.sperre = true;
    form.gesperrt = c.gesperrt;
    form.ungesperrt = !c.gesperrt;
    const WerkRunResult result = Bet_Aendern(form, BetAction::kPruefen);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.examined, c.examined);
    EXPECT_EQ(result.changed, c.changed);
  }
}

TEST_F(WorkMasterChangeTest, CountingPassCountsWhatTheChangePassChanges) {
  const WerkForm form = Sperren("5000018");
  const long counted = Bet_Aendern(form, BetAction::kPruefen).changed;
  EXPECT_EQ(Bet_Aendern(form, BetAction::kAendern).changed, counted);
  EXPECT_EQ(Column(kSmat01, "SPERRKZ"), (std::vector<std::string>{"1", "1", "1", "1", "", "1"}));
}

TEST_F(WorkMasterChangeTest, InternetFlagAndTheBlockFlagWrittenWithIt) {
  // Work 4 holds SPERRKZ "X", which counts as not blocked: "ungesperrt"
  // needs no block change there, but its internet flag does, and then the
  // ticked block flag is written as well. Work 5's empty INET_JN counts as
  // allowed.
  WerkForm form;
  form.verlag = "ABC";
  form.sperre = true;  // "ungesperrt"
  form.inet_sperre = true;
  form.inet_gesperrt = true;
  form.inet_ungesperrt = false;
  const WerkRunResult result = Bet_Aendern(form, BetAction::kAendern);
  EXPECT_EQ(result.changed, 4);
  EXPECT_EQ(Column(kSmat01, "INET_JN"), (std::vector<std::string>{"N", "J", "N", "N", "N", "J"}));
  EXPECT_EQ(Column(kSmat01, "SPERRKZ"), (std::vector<std::string>{"", "", "", "", "", ""}));
  EXPECT_EQ(result.protocol_lines.back(), "Internetveröffentlichung gesperrt");
}

TEST_F(WorkMasterChangeTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    WerkForm form;
    std::vector<std::string> lines;
  };
  WerkForm nothing_ticked;
  nothing_ticked.beteiligt = "5000018";
  nothing_ticked.gesperrt = true;  // a pair without its switch changes nothing
  WerkForm kind_only = Sperren("       ");
  kind_only.art = "K";
  const Case cases[] = {
      {"no account, no publisher",
       kind_only,
       {"Ungültige Auswahl:", "Mindestens ein Konto oder ein Verlagskennzeichen",
        "muß angegeben sein!"}},
      {"unknown account",
       Sperren("5999999"),
       {"Ungültige Auswahl:", "Mindestens ein Konto oder ein Verlagskennzeichen",
        "muß angegeben sein!"}},
      {"no switch", nothing_ticked, {"Ungültige Auswahl:", "Nix zum Ändern ausgewählt!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_.AnswerKey(kKeyReturn);
    const WerkRunResult result = Bet_Aendern(c.form, BetAction::kAendern);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(responder_.shown().back().lines, c.lines);
  }
  EXPECT_FALSE(ProtocolExists());
  EXPECT_EQ(Column(kSmat01, "AEND_DAT"), std::vector<std::string>(6, "-"));
}

TEST_F(WorkMasterChangeTest, NothingToChangeStillWritesTheProtocol) {
  WerkForm form = Sperren("5000019");
  form.gesperrt = false;
  form.ungesperrt = true;  // works 1 and 5 are not blocked
  const WerkRunResult result = Bet_Aendern(form, BetAction::kAendern);
  EXPECT_EQ(result.changed, 0);
  ASSERT_FALSE(ProtocolBody().empty());
  EXPECT_EQ(ProtocolBody()[0], "*** Werkstamm -GLOBAL- geändert (0)***");
  EXPECT_EQ(ProtocolBody().back(), "Werk entsperrt");
}

TEST_F(WorkMasterChangeTest, ServiceKeyRunsTheChange) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  const WerkRunResult result = Bet_AendernFreigabe(Sperren("5000018", "ABC"));
  EXPECT_EQ(result.changed, 2);
  EXPECT_EQ(Boxes(), (std::vector<std::vector<std::string>>{
                         {"Sätze geprüft:       6", "Sätze zu ändern:       2", "* Änderungen: *",
                          "Werk gesperrt", "Änderungen durchführen?", "(Service-Bestätigung!)"},
                         {"Sätze geprüft:       6", "Sätze geändert:       2"}}));
  EXPECT_TRUE(ProtocolExists());
}

TEST_F(WorkMasterChangeTest, AnyOtherAnswerChangesNothing) {
  for (int key : {kKeyReturn, kKeyNone}) {
    SCOPED_TRACE(key);
    responder_.AnswerKey(key);
    const WerkRunResult result = Bet_AendernFreigabe(Sperren("5000018", "ABC"));
    EXPECT_EQ(result.changed, 2);
    EXPECT_TRUE(result.protocol_lines.empty());
  }
  EXPECT_FALSE(ProtocolExists());
  EXPECT_EQ(Column(kSmat01, "AEND_DAT"), std::vector<std::string>(6, "-"));
}

TEST_F(WorkMasterChangeTest, PruefenShowsTheCountsOnly) {
  responder_.AnswerKey(kKeyReturn);
  (void)Bet_AendernPruefen(Sperren("5000018", "ABC"));
  EXPECT_EQ(Boxes(), (std::vector<std::vector<std::string>>{
                         {"Sätze geprüft:       6", "Sätze zu ändern:       2"}}));
  EXPECT_FALSE(ProtocolExists());
}

class LongWorkWalkTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    std::vector<Row> works;
    for (int i = 1; i <= 14; ++i) {
      char werknr[8];
      std::snprintf(werknr, sizeof werknr, "%07d", i);
      works.push_back(Werk(werknr, "ABC"));
    }
    MakeSmat01(works);
    MakeRbet({});
    ASSERT_TRUE(JUV_USE("SMAT01", "SMAT01_S", {"SMAT01K1"}, "SHARED", kAllgem));
    ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1", "RBETK2", "RBETK3"}, "READONLY", kDaten));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kAllgem));
    ASSERT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", kDaten));
    form_.verlag = "ABC";
    form_.sperre = true;
    form_.gesperrt = true;
    form_.ungesperrt = false;
  }

  // A second shared open of SMAT01 holding the lock of record `recno`.
  bool HoldWork(plat::table::RecNo recno) {
    plat::table::OpenOptions other;
    other.path = plat::os::HostPath(R"(F:\ALLGEM\DATEN\SMAT01.DBF)");
    other.mode = plat::table::ShareMode::kShared;
    other.alias = "OTHER_WS";
    const int selected = Tables().current();
    if (!Tables().Use(other).ok()) return false;
    (void)Tables().Select(selected);
    plat::table::WorkArea* holder = Tables().Find("OTHER_WS");
    if (!holder->Goto(recno).ok()) return false;
    plat::Result<bool> locked = holder->LockRecord();
    return locked.ok() && *locked;
  }

  WerkForm form_;
};

TEST_F(LongWorkWalkTest, ConfirmedEscAtTheTenthWorkEndsWithAProtocol) {
  responder_.AnswerKey(10);  // "~Ja"
  const WerkRunResult result = Bet_Aendern(form_, BetAction::kAendern, [] { return true; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.examined, 10);
  EXPECT_EQ(result.changed, 9);
  ASSERT_FALSE(ProtocolBody().empty());
  EXPECT_EQ(ProtocolBody()[0], "*** Werkstamm -GLOBAL- geändert (9)***");
}

TEST_F(LongWorkWalkTest, AbandonedLockConflictEndsTheWalkWithAProtocol) {
  ASSERT_TRUE(HoldWork(4));
  responder_.AnswerKey(kKeyReturn);  // "~OK": still held
  responder_.AnswerKey(kKeyEsc);     // "~Abbruch"
  const WerkRunResult result = Bet_Aendern(form_, BetAction::kAendern);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.changed, 3);
  const std::vector<std::string> conflict = MeldungLines(responder_).back();
  EXPECT_EQ(conflict.at(0), "Konflikt SatzSperre(SMAT01_S)!");
  EXPECT_EQ(conflict.at(1), "Werk: 0000004");
  EXPECT_EQ(ProtocolBody().at(0), "*** Werkstamm -GLOBAL- geändert (3)***");
  EXPECT_EQ(Column(R"(F:\ALLGEM\DATEN\SMAT01.DBF)", "SPERRKZ")[3], "");
}

TEST_F(LongWorkWalkTest, AFailedWriteEndsTheWalkAndIsNotCounted) {
  responder_.AnswerKey(kKeyReturn);                        // the write error
  std::optional<FailingWrites> failing(std::in_place, 4);  // the fourth work and all after it
  const WerkRunResult result = Bet_Aendern(form_, BetAction::kAendern);
  const std::vector<std::string> sperrkz = Column(R"(F:\ALLGEM\DATEN\SMAT01.DBF)", "SPERRKZ");
  failing.reset();
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.changed, 3);
  EXPECT_EQ(MeldungLines(responder_),
            (std::vector<std::vector<std::string>>{
                {"Fehler beim Schreiben ( SMAT01_S )", "Werk: 0000004", "Abbruch!"}}));
  EXPECT_EQ(std::count(sperrkz.begin(), sperrkz.end(), "1"), 3);
  EXPECT_EQ(ProtocolBody().at(0), "*** Werkstamm -GLOBAL- geändert (3)***");
}

}  // namespace
}  // namespace juv
