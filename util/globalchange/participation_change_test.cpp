#include "util/globalchange/participation_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/globalchange/globalchange_test_fixture.h"

namespace juv {
namespace {

using Row = std::vector<plat::Value>;

Row Bet(const char* werknr, const char* art, const char* betnr, const char* zenr,
        const char* abrechjn = "J", double antauf = 0) {
  return {werknr, art, betnr, zenr, abrechjn, antauf};
}

class ParticipationChangeTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    MakeSmat01({{"0000001", "Sonate", "für Klavier", "ABC"},
                {"0000002", "Lied", "", "XYZ"},
                {"0000003", "Tanz", "", "ABC"},
                {"0000005", "Suite", "", "ABC"},
                {"0000006", "Etüde", "", "XYZ"}});
    // Account 5000018 takes part six times (two blocked); around it other
    // accounts, so the walk must stop at the range's end.
    MakeRbet(
        {Bet("0000001", "K", "5000019", "5000019"), Bet("0000001", "K", "5000018", "5000019"),
         Bet("0000002", "t", "5000018", "5000018", "N"), Bet("0000003", "K", "5000018", "5000018"),
         Bet("0000004", "a", "5000018", "5000018"), Bet("0000005", "v", "5000018", "5000020", "N"),
         Bet("0000006", "K", "5000018", "5000018"), Bet("0000002", "K", "5000020", "5000018")});
    OpenParticipationTables();
  }

  static BetForm Sperren() {
    BetForm form;
    form.beteiligt = "5000018";
    form.sperre = true;
    form.gesperrt = true;
    form.ungesperrt = false;
    form.values.resize(6);
    return form;
  }
};

TEST_F(ParticipationChangeTest, CountingPassListsWhatWouldChangeAndWritesNothing) {
  const BetRunResult result = Bet_Aendern(StandardBetVersion(), Sperren(), BetAction::kPruefen);
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.examined, 6);
  EXPECT_EQ(result.changed, 4);
  EXPECT_EQ(CountText(result.examined), "      6");
  EXPECT_EQ(Column(kRbet, "AEND_DAT"), std::vector<std::string>(8, "-"));
  EXPECT_FALSE(ProtocolExists());
  const std::string dashes(60, '-');
  const std::string first_block =
      "Werk-Nr.: 0000001 beteiligt als Komponist\r\nSonate\r\nfür Klavier\r\n"
      "Beteiligt: 5000018 Meier, Anna\r\nEmpfänger: 5000019 Schulz, Bert\r\n"
      "Abrechnung wird gesperrt\r\n" +
      dashes;
  EXPECT_EQ(result.check_protocol.substr(0, first_block.size()), first_block);
  EXPECT_NE(result.check_protocol.find("Werk-Nr.: 0000004 beteiligt als Hauptbearbeiter\r\n"
                                       "Werk ist unbekannt!\r\n"),
            std::string::npos);
  EXPECT_EQ(result.check_protocol.find("0000002"), std::string::npos);  // already blocked
  EXPECT_EQ(result.check_protocol.find("0000005"), std::string::npos);
}

TEST_F(ParticipationChangeTest, ServiceKeyRunsTheChangeAndWritesTheProtocol) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  const BetRunResult result = Bet_AendernFreigabe(StandardBetVersion(), Sperren());
  EXPECT_EQ(result.examined, 6);
  EXPECT_EQ(result.changed, 4);
  EXPECT_EQ(Column(kRbet, "ABRECHJN"),
            (std::vector<std::string>{"J", "N", "N", "N", "N", "N", "N", "J"}));
  EXPECT_EQ(Column(kRbet, "AEND_DAT"),
            (std::vector<std::string>{"-", "D", "-", "D", "D", "-", "D", "-"}));
  EXPECT_EQ(ProtocolBody(),
            (std::vector<std::string>{"*** Beteiligungen -GLOBAL- geändert (4)***",
                                      "* Bedingungen: *", "Beteiligt: 5000018 Meier, Anna",
                                      "* Änderungen: *", "Abrechnung gesperrt"}));
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  std::vector<std::vector<std::string>> boxes;
  for (const auto& s : shown) {
    if (s.kind == BoxKind::kMeldung) boxes.push_back(s.lines);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            (std::vector<std::string>{"Sätze geprüft:       6", "Sätze zu ändern:       4",
                                      "* Änderungen: *", "Abrechnung gesperrt",
                                      "Änderungen durchführen?", "(Service-Bestätigung!)"}));
  EXPECT_EQ(boxes[1],
            (std::vector<std::string>{"Sätze geprüft:       6", "Sätze geändert:       4"}));
}

TEST_F(ParticipationChangeTest, AnyOtherAnswerChangesNothing) {
  for (int key : {kKeyReturn, kKeyNone}) {  // the default button, or the box closed
    SCOPED_TRACE(key);
    responder_.AnswerKey(key);
    const BetRunResult result = Bet_AendernFreigabe(StandardBetVersion(), Sperren());
    EXPECT_EQ(result.changed, 4);
    EXPECT_TRUE(result.protocol_lines.empty());
    EXPECT_EQ(Column(kRbet, "AEND_DAT"), std::vector<std::string>(8, "-"));
    EXPECT_FALSE(ProtocolExists());
  }
}

TEST_F(ParticipationChangeTest, SelectionFollowsConditionsAndWalkedAccount) {
  struct Case {
    const char* name;
    const char* beteiligt;
    const char* empfaenger;
    const char* art;
    const char* verlag;
    long examined;
    long changed;  // with "ungesperrt": the blocked ones among the selected
  };
  const Case cases[] = {
      {"participant walk", "5000018", "       ", " ", "   ", 6, 2},
      {"recipient filters the participant walk", "5000018", "5000020", " ", "   ", 6, 1},
      {"unknown participant walks the recipient", "5999999", "5000018", " ", "   ", 5, 0},
      {"recipient walk", "       ", "5000018", " ", "   ", 5, 1},
      {"kind", "5000018", "       ", "t", "   ", 6, 1},
      {"kind letters keep their case", "5000018", "       ", "k", "   ", 6, 0},
      {"publisher; unknown work fails it", "5000018", "       ", " ", "ABC", 6, 1},
      {"publisher XYZ", "5000018", "       ", " ", "XYZ", 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BetForm form;
    form.beteiligt = c.beteiligt;
    form.empfaenger = c.empfaenger;
    form.art = c.art;
    form.verlag = c.verlag;
    form.sperre = true;
    form.values.resize(6);
    const BetRunResult result = Bet_Aendern(StandardBetVersion(), form, BetAction::kPruefen);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.examined, c.examined);
    EXPECT_EQ(result.changed, c.changed);
  }
}

TEST_F(ParticipationChangeTest, NoKnownAccountIsRefused) {
  for (const char* konto : {"       ", "5999999"}) {
    SCOPED_TRACE(konto);
    responder_.AnswerKey(kKeyReturn);
    BetForm form = Sperren();
    form.beteiligt = konto;
    form.empfaenger = konto;
    const BetRunResult result = Bet_Aendern(StandardBetVersion(), form, BetAction::kAendern);
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(responder_.shown().back().lines,
              (std::vector<std::string>{"Ungültige Auswahl:",
                                        "Mindestens ein Konto muß angegeben sein!"}));
  }
  EXPECT_FALSE(ProtocolExists());
}

TEST_F(ParticipationChangeTest, EqualValuesNeedNoChangeButSwitchedOnesAreAllWritten) {
  BetForm form;
  form.beteiligt = "5000018";
  form.values.resize(6);
  form.values[0] = {true, plat::Value(0.0)};  // ANTAUF already 0 everywhere
  EXPECT_EQ(Bet_Aendern(StandardBetVersion(), form, BetAction::kPruefen).changed, 0);
  form.values[1] = {true, plat::Value(12.5)};
  const BetRunResult result = Bet_Aendern(StandardBetVersion(), form, BetAction::kAendern);
  EXPECT_EQ(result.changed, 6);
  EXPECT_EQ(Column(kRbet, "ANTVERV")[1], std::to_string(12.5));
  EXPECT_EQ(result.protocol_lines.back(), "Anteil GEMA Mechanisch:  12,50 %");
}

TEST_F(ParticipationChangeTest, DatedVersionWritesContractDateAndNamesTheExpiry) {
  BetForm form;
  form.beteiligt = "5000018";
  form.values.resize(8);
  form.values[2] = {true, plat::Value(plat::Date::FromYmd(2026, 1, 1))};    // VTDATUM
  form.values[3] = {true, plat::Value(plat::Date::FromYmd(2027, 12, 31))};  // VTABLAUF
  const BetRunResult counted = Bet_Aendern(DatedBetVersion(), form, BetAction::kPruefen);
  EXPECT_EQ(counted.changed, 6);
  EXPECT_TRUE(counted.check_protocol.empty());
  const BetRunResult result = Bet_Aendern(DatedBetVersion(), form, BetAction::kAendern);
  EXPECT_EQ(result.changed, 6);
  EXPECT_EQ(Column(kRbet, "VTDATUM")[1], "D");
  EXPECT_EQ(Column(kRbet, "VERTRDAT")[1], "-");
  EXPECT_EQ(Column(kRbet, "VERTRBIS")[1], "-");
  const std::vector<std::string> body = ProtocolBody();
  ASSERT_GE(body.size(), 2u);
  EXPECT_EQ(body[body.size() - 2].rfind("Vertragsdatum: ", 0), 0u);
  EXPECT_EQ(body.back().rfind("Vertragsablauf: ", 0), 0u);
  EXPECT_NE(body.back().find("2027"), std::string::npos);
}

TEST_F(ParticipationChangeTest, PruefenOffersTheCheckProtocolOnlyWhereTheVersionListsIt) {
  struct Case {
    const char* name;
    const BetVersion& version;
    int answer;
    bool shown;
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {"standard, ~Ja",
       StandardBetVersion(),
       10,
       true,
       {"Sätze geprüft:       6", "Sätze zu ändern:       4", "Protokoll öffnen?"}},
      {"standard, ~Nein",
       StandardBetVersion(),
       kKeyEsc,
       false,
       {"Sätze geprüft:       6", "Sätze zu ändern:       4", "Protokoll öffnen?"}},
      {"dated",
       DatedBetVersion(),
       kKeyReturn,
       false,
       {"Sätze geprüft:       6", "Sätze zu ändern:       4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BetForm form = Sperren();
    form.values.resize(c.version.rows.size());
    responder_.AnswerKey(c.answer);
    std::string shown;
    const BetRunResult result =
        Bet_AendernPruefen(c.version, form, {}, [&shown](const std::string& p) { shown = p; });
    EXPECT_EQ(result.changed, 4);
    std::vector<std::string> last;
    for (const auto& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) last = s.lines;
    }
    EXPECT_EQ(last, c.box);
    EXPECT_EQ(!shown.empty(), c.shown);
    if (c.shown) {
      EXPECT_EQ(shown, result.check_protocol);
    }
  }
  EXPECT_FALSE(ProtocolExists());
}

class LongWalkTest : public GlobalChangeTest {
 protected:
  void SetUp() override {
    GlobalChangeTest::SetUp();
    MakeSmat01({});
    std::vector<Row> rows;
    for (int i = 1; i <= 14; ++i) {
      char werknr[8];
      std::snprintf(werknr, sizeof werknr, "%07d", i);
      rows.push_back(Bet(werknr, "K", "5000018", "5000018"));
    }
    MakeRbet(rows);
    OpenParticipationTables();
    form_.beteiligt = "5000018";
    form_.sperre = true;
    form_.gesperrt = true;
    form_.ungesperrt = false;
    form_.values.resize(6);
  }
  BetForm form_;
};

TEST_F(LongWalkTest, ConfirmedEscAtTheTenthRecordEndsWithAProtocol) {
  responder_.AnswerKey(10);  // "~Ja"
  const BetRunResult result =
      Bet_Aendern(StandardBetVersion(), form_, BetAction::kAendern, [] { return true; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.examined, 10);
  EXPECT_EQ(result.changed, 9);
  const std::vector<std::string> abrechjn = Column(kRbet, "ABRECHJN");
  EXPECT_EQ(std::count(abrechjn.begin(), abrechjn.end(), "N"), 9);
  EXPECT_EQ(abrechjn[9], "J");
  ASSERT_FALSE(ProtocolBody().empty());
  EXPECT_EQ(ProtocolBody()[0], "*** Beteiligungen -GLOBAL- geändert (9)***");
}

TEST_F(LongWalkTest, DeclinedEscGoesOnWithTheSameRecord) {
  responder_.AnswerKey(kKeyEsc);  // "~Nein"
  const BetRunResult result =
      Bet_Aendern(StandardBetVersion(), form_, BetAction::kAendern, [] { return true; });
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.examined, 14);
  EXPECT_EQ(result.changed, 14);
}

TEST_F(LongWalkTest, AbandonedLockConflictEndsTheWalkWithAProtocol) {
  ASSERT_NE(HoldRbetRecord(4), nullptr);
  responder_.AnswerKey(kKeyReturn);  // "~OK": try again, still held
  responder_.AnswerKey(kKeyEsc);     // "~Abbruch"
  const BetRunResult result = Bet_Aendern(StandardBetVersion(), form_, BetAction::kAendern);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.changed, 3);
  std::vector<std::string> conflicts;
  for (const auto& s : responder_.shown()) {
    if (s.kind == BoxKind::kMeldung) conflicts.push_back(s.lines.at(1));
  }
  EXPECT_EQ(conflicts, (std::vector<std::string>{"Werk: 0000004", "Werk: 0000004"}));
  ASSERT_FALSE(ProtocolBody().empty());
  EXPECT_EQ(ProtocolBody()[0], "*** Beteiligungen -GLOBAL- geändert (3)***");
  EXPECT_EQ(Column(kRbet, "ABRECHJN")[3], "J");
}

TEST_F(LongWalkTest, AFailedWriteEndsTheWalkAndIsNotCounted) {
  responder_.AnswerKey(kKeyReturn);                        // the write error
  std::optional<FailingWrites> failing(std::in_place, 4);  // the fourth record and all after it
  const BetRunResult result = Bet_Aendern(StandardBetVersion(), form_, BetAction::kAendern);
  const std::vector<std::string> abrechjn = Column(kRbet, "ABRECHJN");
  failing.reset();
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.changed, 3);
  std::vector<std::vector<std::string>> boxes;
  for (const auto& s : responder_.shown()) {
    if (s.kind == BoxKind::kMeldung) boxes.push_back(s.lines);
  }
  EXPECT_EQ(boxes, (std::vector<std::vector<std::string>>{
                       {"Fehler beim Schreiben ( RBET_S )", "Werk: 0000004", "Abbruch!"}}));
  ASSERT_EQ(abrechjn.size(), 14u);
  EXPECT_EQ(std::count(abrechjn.begin(), abrechjn.end(), "N"), 3);
  ASSERT_FALSE(ProtocolBody().empty());
  EXPECT_EQ(ProtocolBody()[0], "*** Beteiligungen -GLOBAL- geändert (3)***");
}

}  // namespace
}  // namespace juv
