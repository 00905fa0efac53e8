// The statement-side jobs of Frankfurt: the journal build from TAJOUR and
// VAJOUR and the credit-note check over MFAUF, AUFSTA and AUFSPL, run
// through the job-test driver with golden protocols.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/table_open.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "platform/xbase/date_format.h"
#include "util/jobs/quistar_ffm/aufbau_fajour.h"
#include "util/jobs/quistar_ffm/check_mfauf.h"
#include "util/jobs/quistar_ffm/ffm_drive_fixture.h"

namespace juv {
namespace {

plat::Value StatementJobsD(const std::string& text) { return plat::Value(plat::xbase::Ctod(text)); }
plat::Value StatementJobsS(const std::string& text) { return plat::Value(text); }
plat::Value N(double n) { return plat::Value(n); }

class AufbauFajourTest : public FfmDriveTest {
 protected:
  void SetUp() override {
    FfmDriveTest::SetUp();
    for (const char* name : {"FAJOUR", "TAJOUR", "VAJOUR", "RKUND"}) MakeTable(name);
    ASSERT_TRUE(Use("RKUND"));
    Add("RKUND", {{"KONTO", StatementJobsS("5000001")}});
    Add("RKUND", {{"KONTO", StatementJobsS("5000002")}});
    Close("RKUND");
  }

  void Journal(const std::string& name,
               const std::vector<std::tuple<std::string, std::string, double>>& lines) {
    ASSERT_TRUE(Use(name));
    for (const auto& [rgnr, text, betrag] : lines) {
      Add(name, {{"RGNR", StatementJobsS(rgnr)},
                 {"TEXT", StatementJobsS(text)},
                 {"RGDAT", StatementJobsD("15.03.2022")},
                 {"BETRAG", N(betrag)}});
    }
    Close(name);
  }

  std::vector<std::string> Table(const std::string& name, const std::vector<std::string>& fields) {
    EXPECT_TRUE(Use(name, "READONLY"));
    std::vector<std::string> rows = Rows(name, fields);
    Close(name);
    return rows;
  }

  std::vector<std::string> Export() {
    EXPECT_TRUE(JUV_USE("QS_FAJOUR.dbf", "EXPORT", {}, "READONLY", R"(C:\temp\)"));
    std::vector<std::string> rows = Rows("EXPORT", {"QUELLE", "INFO"});
    Close("EXPORT");
    for (std::string& row : rows) row = plat::xbase::Trim(row);
    return rows;
  }

  int Run(const std::string& answers) {
    return Drive("QS_Aufbau_FAJOUR", answers, [] { (void)QS_AUFBAU_FAJOUR(); });
  }
};

TEST_F(AufbauFajourTest, Line1KeyOfTheFirstOrder) {
  EXPECT_EQ(FajourLine1Key("R1", 10), "R1         1");
  EXPECT_EQ(FajourLine1Key("R1        ", 10), "R1         1");
  EXPECT_EQ(FajourLine1Key("0000012345", 10), "0000012345 1");
}

TEST_F(AufbauFajourTest, BuildsOnceAndListsWhatIsThereOnTheSecondRun) {
  Journal("TAJOUR", {{"R1", "5000001 Abrechnung Mai", 100.5},
                     {"R2", "9999999 Konto fehlt", -20},
                     {"R2", "9999999 gleicher Beleg", 7}});
  Journal("VAJOUR", {{"R1", "5000001 schon aus TAJOUR", 3}, {"R3", "5000002 Verlag", 12.25}});

  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "aufbau_fajour_1.golden"));
  EXPECT_EQ(
      Table("FAJOUR",
            {"RGNR", "LFDNR", "ZENR", "RGDAT", "TEXT", "SUMMEBRUT", "ABRQUELLE", "DRUCKKZ"}),
      (std::vector<std::string>{" |R1        |1.00|5000001|20220315|" +
                                    plat::xbase::PadR("5000001 Abrechnung Mai", 60) + "|100.50|X|2",
                                " |R2        |1.00|9999999|20220315|" +
                                    plat::xbase::PadR("9999999 Konto fehlt", 60) + "|-20.00|X|2",
                                " |R3        |1.00|5000002|20220315|" +
                                    plat::xbase::PadR("5000002 Verlag", 60) + "|12.25|X|2"}));
  EXPECT_EQ(Export(), (std::vector<std::string>{" |TAJOUR|Konto unbekannt: 9999999 Konto fehlt",
                                                " |TAJOUR|9999999 gleicher Beleg",
                                                " |VAJOUR|5000001 schon aus TAJOUR"}));

  // Again: nothing appended, every line listed with its own text.
  const std::string journal = TableBytes("FAJOUR");
  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "aufbau_fajour_2.golden"));
  EXPECT_EQ(TableBytes("FAJOUR"), journal);
  EXPECT_EQ(Export(), (std::vector<std::string>{
                          " |TAJOUR|5000001 Abrechnung Mai", " |TAJOUR|9999999 Konto fehlt",
                          " |TAJOUR|9999999 gleicher Beleg", " |VAJOUR|5000001 schon aus TAJOUR",
                          " |VAJOUR|5000002 Verlag"}));
}

TEST_F(AufbauFajourTest, EmptyJournalsGiveAnEmptyExportTable) {
  EXPECT_EQ(Run("10\n27\n"), kJobTestDone);
  EXPECT_NE(
      protocol_.find("LINE gelesen:       0\nLINE Fehler:       0\nLINE geschrieben:       0"),
      std::string::npos)
      << protocol_;
  EXPECT_TRUE(Export().empty());
}

// The busy light counts over both journals together, every tenth line.
TEST_F(AufbauFajourTest, BusyLightEveryTenthLineOverBothJournals) {
  std::vector<std::tuple<std::string, std::string, double>> lines;
  for (int i = 0; i < 7; ++i) lines.emplace_back("T" + std::to_string(i), "5000001 x", 1);
  Journal("TAJOUR", lines);
  lines.clear();
  for (int i = 0; i < 14; ++i) lines.emplace_back("V" + std::to_string(i), "5000002 y", 1);
  Journal("VAJOUR", lines);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(QS_AUFBAU_FAJOUR(), JobOutcome::kDoneReal);
  std::vector<std::string> hints;
  for (const TestResponder::Shown& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kBusyLight && shown.key == 1 && !shown.lines.empty() &&
        shown.lines.front().find_first_not_of(' ') != std::string::npos &&
        shown.lines.front().find_first_not_of(" 0123456789") == std::string::npos) {
      hints.push_back(shown.lines.front());
    }
  }
  EXPECT_EQ(hints, (std::vector<std::string>{"        10", "        20"}));
  EXPECT_EQ(LastMeldung()[3], "geschrieben:      21");
}

// Whatever write fails, a run that ends as finished has appended every
// line; one that does not, ends failing, and a second run completes it.
TEST_F(AufbauFajourTest, RunWithAFailedWriteNeverEndsAsFinished) {
  Journal("TAJOUR", {{"R1", "5000001 eins", 1}, {"R2", "5000002 zwei", 2}});
  Journal("VAJOUR", {{"R3", "5000001 drei", 3}});
  const std::vector<std::string> complete = {" |R1        |5000001", " |R2        |5000002",
                                             " |R3        |5000001"};
  bool failed_in_journal = false;  // a line's fill or commit failed at least once
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    MakeTable("FAJOUR");
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    responder.AnswerKey(10);
    responder.AnswerKey(27);  // the failure message or the end message
    plat::table::TableFile::FailNthWrite(n);
    const int ending = Ending([] { (void)QS_AUFBAU_FAJOUR(); });
    plat::table::TableFile::FailNthWrite(0);
    if (LastJobOutcome() == JobOutcome::kDoneReal) {
      EXPECT_EQ(ending, -1);
      EXPECT_EQ(Table("FAJOUR", {"RGNR", "ZENR"}), complete);
      continue;
    }
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
    EXPECT_EQ(ending, 1);
    const std::vector<std::string> lines = responder.MessageLines();
    failed_in_journal =
        failed_in_journal ||
        std::find(lines.begin(), lines.end(), "Fehler beim Schreiben: FAJOUR") != lines.end();
    responder.AnswerKey(10);
    responder.AnswerKey(27);
    EXPECT_EQ(QS_AUFBAU_FAJOUR(), JobOutcome::kDoneReal);
    std::vector<std::string> kept;
    for (const std::string& row : Table("FAJOUR", {"RGNR", "ZENR"})) {
      if (row != " |          |       ") kept.push_back(row);
    }
    EXPECT_EQ(kept, complete);
  }
  EXPECT_TRUE(failed_in_journal);
}

TEST_F(AufbauFajourTest, NoOpensNothing) {
  const std::string journal = TableBytes("FAJOUR");
  EXPECT_EQ(Run("27\n"), kJobTestDeclined);
  EXPECT_EQ(TableBytes("FAJOUR"), journal);
  EXPECT_FALSE(Exists("C/temp/QS_FAJOUR.dbf") || Exists("C/Temp/QS_FAJOUR.dbf"));
}

TEST(CreditNoteRule, Boundaries) {
  const auto d = [](const char* text) { return plat::xbase::Ctod(text); };
  struct Case {
    const char* what;
    CreditNoteFacts facts;
    bool candidate;
    bool listed;
  };
  const auto facts = [&](const char* art, const char* rgdat, double netto, const char* kennz,
                         const char* abrdat, double abzug) {
    CreditNoteFacts f;
    f.auftrart = art;
    f.rgdat = d(rgdat);
    f.dmnetto = netto;
    f.abrkennz = kennz;
    f.abrdat = d(abrdat);
    f.nebenkost = abzug;
    return f;
  };
  const Case cases[] = {
      {"31.12.2019", facts("2", "31.12.2019", -100, "*", "01.12.2019", 0), false, false},
      {"01.01.2020", facts("2", "01.01.2020", -100, "*", "01.12.2019", 0), true, true},
      {"cancellation", facts("3", "01.01.2020", -100, "*", "01.12.2019", 0), true, true},
      {"other kind", facts("1", "01.01.2020", -100, "*", "01.12.2019", 0), false, false},
      {"no date", facts("2", "", -100, "*", "", 0), false, false},
      {"on the statement day", facts("2", "01.03.2020", -40, "*", "01.03.2020", 0), true, false},
      {"a day later", facts("2", "02.03.2020", -40, "*", "01.03.2020", 0), true, true},
      {"deduction equal", facts("2", "02.03.2020", -40, "*", "01.03.2020", 40), true, false},
      {"a cent less", facts("2", "02.03.2020", -40, "*", "01.03.2020", 39.99), true, true},
      {"cents that floats miss", facts("2", "02.03.2020", -0.3, "*", "01.03.2020", 0.1 + 0.2), true,
       false},
      {"not settled", facts("2", "02.03.2020", -40, " ", "01.03.2020", 0), true, false},
      {"never settled, no date", facts("2", "02.03.2020", -40, "*", "", 0), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCreditNoteCandidate(c.facts), c.candidate) << c.what;
    EXPECT_EQ(IsCreditNoteToList(c.facts), c.listed) << c.what;
  }
}

class CheckMfaufTest : public FfmDriveTest {
 protected:
  void SetUp() override {
    FfmDriveTest::SetUp();
    for (const char* name : {"MFAUF", "AUFSTA", "AUFSPL"}) MakeTable(name);
    ASSERT_TRUE(Use("MFAUF"));
    const auto note = [&](const char* auftr, const char* art, const char* rgdat, const char* quelle,
                          double netto) {
      Add("MFAUF", {{"AUFTR", StatementJobsS(auftr)},
                    {"AUFTRART", StatementJobsS(art)},
                    {"RGNR", StatementJobsS(std::string("G") + (auftr + 1))},
                    {"RGDAT", StatementJobsD(rgdat)},
                    {"QUELLAUFTR", StatementJobsS(quelle)},
                    {"DMNETTO", N(netto)},
                    {"PROV_ABS", N(netto / 10)},
                    {"VERSANDK", N(-2)},
                    {"MWSTABS", N(netto * 0.07)},
                    {"SUMME", N(netto * 1.07)}});
    };
    note("M000001", "2", "31.12.2019", "Q1", -100);  // before 2020
    note("M000002", "2", "01.01.2020", "Q1", -100);  // listed, split basis
    note("M000003", "3", "01.03.2020", "Q2", -40);   // on the statement day
    note("M000004", "3", "02.03.2020", "Q2", -40);   // a day later, a cent short
    note("M000005", "2", "05.05.2021", "Q3", -40);   // deduction covers it
    note("M000006", "2", "05.05.2021", "Q4", -500);  // order not settled
    note("M000007", "1", "05.05.2021", "Q1", -999);  // another kind
    note("M000008", "2", "05.05.2021", "Q9", -500);  // no source order
    Close("MFAUF");
    ASSERT_TRUE(Use("AUFSTA"));
    const auto order = [&](const char* q, const char* kennz, const char* abrdat, double abzug) {
      Add("AUFSTA", {{"QAUFTRAG", StatementJobsS(q)},
                     {"RGNR", StatementJobsS(std::string("R") + (q + 1))},
                     {"RGDAT", StatementJobsD("01.11.2019")},
                     {"RGNETTO", N(1000)},
                     {"MWSTABS", N(70)},
                     {"RGSUMME", N(1070)},
                     {"ABRKENNZ", StatementJobsS(kennz)},
                     {"ABRDAT", StatementJobsD(abrdat)},
                     {"ABRBASIS", N(80)},
                     {"NEBENKOST", N(abzug)}});
    };
    order("Q1", "*", "15.12.2019", 50);
    order("Q2", "*", "01.03.2020", 39.99);
    order("Q3", "*", "15.12.2019", 40);
    order("Q4", " ", "15.12.2019", 0);
    Close("AUFSTA");
    ASSERT_TRUE(Use("AUFSPL"));
    Add("AUFSPL", {{"QAUFTRAG", StatementJobsS("Q0")},
                   {"BETNR", StatementJobsS("1")},
                   {"ABRBASIS", N(1000)}});
    Add("AUFSPL",
        {{"QAUFTRAG", StatementJobsS("Q1")}, {"BETNR", StatementJobsS("1")}, {"ABRBASIS", N(30)}});
    Add("AUFSPL", {{"QAUFTRAG", StatementJobsS("Q1")},
                   {"BETNR", StatementJobsS("2")},
                   {"ABRBASIS", N(45.5)}});
    Add("AUFSPL",
        {{"QAUFTRAG", StatementJobsS("Q3")}, {"BETNR", StatementJobsS("1")}, {"ABRBASIS", N(7)}});
    Close("AUFSPL");
  }

  std::vector<std::string> Export() {
    EXPECT_TRUE(JUV_USE("QS_MFAUFCheck.dbf", "EXPORT", {}, "READONLY", R"(F:\Temp\)"));
    std::vector<std::string> rows =
        Rows("EXPORT", {"MFAUFTR", "MFART", "GS_RGNR", "GSDATUM", "GSNETTO", "GSPROV", "GSVERSAND",
                        "GSMWST", "GSSUMME", "QAUFTRAG", "RG_RGNR", "RGDATUM", "RGNETTO", "RGMWST",
                        "RGSUMME", "ABRBASIS", "NEBENKOST", "ABRDAT"});
    Close("EXPORT");
    return rows;
  }

  int Run(const std::string& answers) {
    return Drive("QS_Check_MFAUF", answers, [] { (void)QS_CHECK_MFAUF(); });
  }
};

TEST_F(CheckMfaufTest, ListsTheUncoveredCreditNotesAndShowsThemInExcel) {
  const std::string before = TableBytes("MFAUF") + TableBytes("AUFSTA") + TableBytes("AUFSPL");
  EXPECT_EQ(Run("13\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "check_mfauf.golden"));
  EXPECT_EQ(Export(),
            (std::vector<std::string>{
                " |M000002|Gutschrift          |G000002|20200101|-100.00|-10.00|-2.00|-7.00|"
                "-107.00|Q1      |R1     |20191101|1000.00|70.00|1070.00|75.50|50.00|20191215",
                " |M000004|Storno              |G000004|20200302|-40.00|-4.00|-2.00|-2.80|"
                "-42.80|Q2      |R2     |20191101|1000.00|70.00|1070.00|80.00|39.99|20200301"}));
  EXPECT_EQ(TableBytes("MFAUF") + TableBytes("AUFSTA") + TableBytes("AUFSPL"), before);
}

TEST_F(CheckMfaufTest, NoListedRowLeavesOnlyTheHeadingRow) {
  ASSERT_TRUE(Use("AUFSTA"));
  ASSERT_TRUE(plat::table::CurrentTableContext().Find("AUFSTA")->Zap().ok());
  Close("AUFSTA");
  EXPECT_EQ(Run("13\n"), kJobTestDone);
  EXPECT_TRUE(Export().empty());
}

TEST_F(CheckMfaufTest, NeinOpensNothing) {
  EXPECT_EQ(Run("10\n"), kJobTestDeclined);
  EXPECT_FALSE(Exists("F/Temp/QS_MFAUFCheck.dbf"));
}

// The export table cannot be made and the user starts without it: the
// rows go nowhere and the end shows the counts.
TEST_F(CheckMfaufTest, StartedWithoutExportTableShowsTheCounts) {
  Put("F/Temp", "not a folder");
  EXPECT_EQ(Run("13\nexpect \"Fehler beim Aufbau der Exportdatei!\"\n13\n13\n"), kJobTestDone);
  EXPECT_EQ(protocol_, GoldenOf(protocol_, "check_mfauf_ohne_export.golden"));
  EXPECT_EQ(Get("F/Temp"), "not a folder");
}

TEST_F(CheckMfaufTest, AbbruchAtTheCreateErrorEndsTheProgram) {
  Put("F/Temp", "not a folder");
  EXPECT_EQ(Run("13\n27\n"), kJobTestFailed);
  EXPECT_NE(protocol_.find("LINE Abbrechen oder Druck ohne Exportdatei starten?"),
            std::string::npos);
}

}  // namespace
}  // namespace juv
