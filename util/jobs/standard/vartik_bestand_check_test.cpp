#include "util/jobs/standard/vartik_bestand_check.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/base/responder.h"
#include "framework/base/test_responder.h"
#include "framework/util/conversions.h"
#include "platform/table/table_file.h"
#include "util/jobs/standard/standard_golden.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

struct Article {
  std::string nr;
  double auflage;
  std::vector<std::pair<std::string, double>> abgaenge;
  std::string notiz = "";
  std::string digital = "";
};

class VartikBestandCheckTest : public StandardJobsTest {
 protected:
  std::string TableFolder(const std::string& name) const override { return "ABTVERT/DATEN"; }

  void Make(const std::vector<Article>& articles, const std::vector<std::string>& left_out = {}) {
    JobTableTest::MakeTable("VARTIK", left_out);
    ASSERT_TRUE(JobTableTest::Use("VARTIK"));
    for (const Article& a : articles) {
      Add("VARTIK", {{"ARTIKELNR", a.nr},
                     {"EDITION", "ED " + a.nr},
                     {"TITEL", "Titel " + a.nr},
                     {"VERLAG", "VL1"},
                     {"WERKNR", "0000" + a.nr.substr(0, 3)}});
      plat::table::WorkArea& area = Area("VARTIK");
      ASSERT_TRUE(area.Put("AUFLAGE", plat::Value(a.auflage)).ok());
      for (const auto& [field, n] : a.abgaenge) {
        if (area.FieldPosition(field)) {
          ASSERT_TRUE(area.Put(field, plat::Value(n)).ok());
        }
      }
      if (!a.notiz.empty()) {
        ASSERT_TRUE(area.Put("NOTIZ", plat::Value(a.notiz)).ok());
      }
      if (!a.digital.empty() && area.FieldPosition("DIGITAL_JN")) {
        ASSERT_TRUE(area.Put("DIGITAL_JN", plat::Value(a.digital)).ok());
      }
      ASSERT_TRUE(area.Commit().ok());
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("VARTIK").ok());
  }

  std::string Bytes() const {
    return TableBytes("VARTIK") + "|" + Get("F/ABTVERT/DATEN/VARTIK.DBT");
  }

  std::vector<std::string> Articles() {
    EXPECT_TRUE(JobTableTest::Use("VARTIK", "READONLY"));
    std::vector<std::string> rows =
        StoredRows(Area("VARTIK"), 1, {"ARTIKELNR", "GESSCHWUND", "NOTIZ"});
    (void)plat::table::CurrentTableContext().Close("VARTIK");
    return rows;
  }

  std::string Export() const { return ExportRows(root_, "checkvartik.dbf"); }
};

const std::vector<Article> kArticles = {
    {"100", 10, {{"BESTAND_1", 4}, {"GESVERKAUF", 6}}},               // balances
    {"200", 10, {{"BESTAND_2", 3}, {"GESFREIEX", 2}}, "alte Notiz"},  // +5
    {"300", 5, {{"BESTAND_3", 4}, {"GESWERBUNG", 3}}},                // -2
    {"400", 9, {{"BESTAND_4", 1}}, "", "J"},                          // digital
    {"500",
     20,
     {{"BESTAND_5", 9}, {"BESTAND_11", 5}, {"BESTAND_12", 2}},  // +4
     "Vorher\r\n[Ausgleich Differenz 1 mit Schwund 01.01.2026]\r\nalt"}};

TEST_F(VartikBestandCheckTest, CheckRunExportsDifferencesAndChangesNothing) {
  Make(kArticles);
  const std::string before = Bytes();
  std::string protocol;
  EXPECT_EQ(DriveStandardJob(
                root_, "STD_Check_VARTIK_Bestand", "10\n27\n",
                [] { (void)STD_CHECK_VARTIK_BESTAND(); }, protocol),
            kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneTest);
  EXPECT_EQ(Bytes(), before);
  const std::string exported = Export();
  EXPECT_EQ(exported, StandardGoldenOf(exported, "vartik_bestand_export.golden"));
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "vartik_bestand_check.protocol"));
}

TEST_F(VartikBestandCheckTest, StocksWithDecimalsBalanceWithoutRemainder) {
  // 1 - 0.7 - 0.3 leaves a binary remainder of about 5.6e-17.
  Make({{"600", 1, {{"BESTAND_1", 0.7}, {"BESTAND_2", 0.3}}},
        {"700", 1, {{"BESTAND_1", 0.1}, {"BESTAND_2", 0.2}, {"GESVERKAUF", 0}}}});
  const std::string before = Bytes();
  responder_.AnswerKey(13);  // ~Korrektur
  Service();                 // the service confirmation
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[2], "Fehler:       1");
  // Only the article that really differs (by 0.70) is exported and booked.
  const std::vector<std::string> articles = Articles();
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[0], "600       |       |");
  EXPECT_NE(articles[1].find("[Ausgleich Differenz 0.7"), std::string::npos) << articles[1];
  EXPECT_NE(Bytes(), before);
}

TEST_F(VartikBestandCheckTest, CorrectionBooksShrinkageOnceAndNotesInFront) {
  Make(kArticles);
  responder_.AnswerKey(13);  // ~Korrektur
  Service();                 // the service confirmation
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneReal);
  EXPECT_EQ(Export(), StandardGolden("vartik_bestand_export.golden"));
  EXPECT_EQ(Articles(),
            (std::vector<std::string>{
                "100       |       |",
                "200       |      5|[Ausgleich Differenz 5 mit Schwund 16.12.2026]\r\nalte Notiz",
                "300       |     -2|[Ausgleich Differenz -2 mit Schwund 16.12.2026]",
                "400       |       |",
                "500       |      4|[Ausgleich Differenz 4 mit Schwund 16.12.2026]\r\nVorher\r\n"
                "[Ausgleich Differenz 1 mit Schwund 01.01.2026]\r\nalt"}));

  // Balanced now: a second correction neither exports nor changes.
  const std::string after = Bytes();
  responder_.AnswerKey(13);
  JobTableTest::Service();  // the password was given before
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[2], "Fehler:       0");
  EXPECT_EQ(Export(), "");
  EXPECT_EQ(Bytes(), after);
}

TEST_F(VartikBestandCheckTest, LockedArticleAsksUntilTheUserGivesUp) {
  Make(kArticles);
  // Another workstation holds article 200.
  ASSERT_TRUE(JobTableTest::Use("VARTIK", "SHARED", "HOLD"));
  ASSERT_TRUE(Area("HOLD").Goto(2).ok());
  ASSERT_TRUE(*Area("HOLD").LockRecord());
  responder_.AnswerKey(13);  // ~Korrektur
  Service();
  responder_.AnswerKey(13);  // OK: try again
  responder_.AnswerKey(27);  // ~Abbruch: leave the article
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneReal);
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("HOLD").ok());
  std::vector<std::string> conflicts;
  for (const std::string& line : FirstLines()) {
    if (line.starts_with("Konflikt")) conflicts.push_back(line);
  }
  EXPECT_EQ(conflicts, (std::vector<std::string>{"Konflikt SatzSperreWerk: 0000200",
                                                 "Konflikt SatzSperreWerk: 0000200"}));
  const std::vector<std::string> articles = Articles();
  EXPECT_EQ(articles[1], "200       |       |alte Notiz");
  EXPECT_EQ(articles[2], "300       |     -2|[Ausgleich Differenz -2 mit Schwund 16.12.2026]");
}

// A workstation that holds an article, changes its figures while the
// conflict box shows and then lets it go.
class HolderChangesWhileAsked : public TestResponder {
 public:
  explicit HolderChangesWhileAsked(std::function<void()> change) : change_(std::move(change)) {}
  int Meldung(const MeldungArgs& args) override {
    if (change_ && !args.lines.empty() && args.lines.front().starts_with("Konflikt")) {
      change_();
      change_ = nullptr;
    }
    return TestResponder::Meldung(args);
  }

 private:
  std::function<void()> change_;
};

TEST_F(VartikBestandCheckTest, CorrectionBooksTheFiguresFoundUnderTheLock) {
  Make(kArticles);
  ASSERT_TRUE(JobTableTest::Use("VARTIK", "SHARED", "HOLD"));
  ASSERT_TRUE(Area("HOLD").Goto(2).ok());
  ASSERT_TRUE(*Area("HOLD").LockRecord());
  // Article 200 lacks 5 copies; its holder books them as sold meanwhile.
  HolderChangesWhileAsked holder([this] {
    plat::table::WorkArea& hold = Area("HOLD");
    ASSERT_TRUE(hold.Put("GESVERKAUF", plat::Value(5.0)).ok());
    ASSERT_TRUE(hold.Commit().ok());
    ASSERT_TRUE(hold.Unlock().ok());
  });
  ResponderScope scope{holder};
  holder.AnswerKey(13);  // ~Korrektur
  holder.AnswerKey(kKeySpecialFunctions);
  holder.AnswerText("geheim");
  holder.AnswerKey(13);  // OK: try again
  holder.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneReal);
  EXPECT_TRUE(holder.failures().empty());
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("HOLD").ok());
  // The article balances as it is stored now: nothing booked, no note.
  EXPECT_EQ(Articles()[1], "200       |       |alte Notiz");
}

// The n-th table write after the service confirmation is refused once.
class RefusesAWrite : public TestResponder {
 public:
  explicit RefusesAWrite(int n) : TestResponder(Policy::kTakeDefault), n_(n) {}
  int Meldung(const MeldungArgs& args) override {
    const std::string first = args.lines.empty() ? std::string() : args.lines.front();
    if (first == "Ende der Verarbeitung") return 27;  // not in Excel
    const int key = TestResponder::Meldung(args);
    if (first == JUV_CONVERT_FROM_UTF8("Servicebestätigung für Korrektur:")) {
      plat::table::TableFile::FailNthWriteOnce(n_);
    }
    return key;
  }

 private:
  int n_;
};

// Shrinkage is booked with its note or not at all, whichever write fails.
TEST_F(VartikBestandCheckTest, RefusedWriteNeverBooksShrinkageWithoutItsNote) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    Make({{"200", 10, {{"BESTAND_2", 3}, {"GESFREIEX", 2}}, "alte Notiz"}});
    {
      RefusesAWrite user(n);
      ResponderScope scope{user};
      user.AnswerKey(13);  // ~Korrektur
      user.AnswerKey(kKeySpecialFunctions);
      user.AnswerText("geheim");
      (void)STD_CHECK_VARTIK_BESTAND();
      plat::table::TableFile::FailNthWrite(0);
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    const std::vector<std::string> articles = Articles();
    ASSERT_EQ(articles.size(), 1u);
    // Unbooked, the figure may read blank or 0, as the record was written back.
    if (articles[0].ends_with("|alte Notiz")) {
      EXPECT_TRUE(articles[0] == "200       |       |alte Notiz" ||
                  articles[0] == "200       |      0|alte Notiz")
          << articles[0];
    } else {
      EXPECT_EQ(articles[0],
                "200       |      5|[Ausgleich Differenz 5 mit Schwund 16.12.2026]\r\nalte Notiz");
    }
  }
}

TEST_F(VartikBestandCheckTest, CorrectionWithoutTheServiceCodeIsACheckRun) {
  Make(kArticles);
  const std::string before = Bytes();
  responder_.AnswerKey(13);  // ~Korrektur
  responder_.AnswerKey(13);  // the box's own button
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneTest);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Export(), StandardGolden("vartik_bestand_export.golden"));
}

TEST_F(VartikBestandCheckTest, OptionalFieldsTakePartOnlyWhereTheTableHasThem) {
  // BESTAND_11 alone of the five, and no DIGITAL_JN: the digital article
  // is checked as any other.
  Make(kArticles, {"BESTAND_12", "BESTAND_13", "BESTAND_14", "BESTAND_15", "DIGITAL_JN"});
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDoneTest);
  const std::string exported = Export();
  EXPECT_NE(exported.find("400|ED 400|      8|"), std::string::npos) << exported;
  EXPECT_NE(exported.find("500|ED 500|      6|"), std::string::npos) << exported;
}

TEST_F(VartikBestandCheckTest, NoAtThePromptLeavesTheExportAlone) {
  Make(kArticles);
  Put("C/Temp/checkvartik.dbf", "old");
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_CHECK_VARTIK_BESTAND(), JobOutcome::kDeclined);
  EXPECT_EQ(Get("C/Temp/checkvartik.dbf"), "old");
}

}  // namespace
}  // namespace juv
