// The Frankfurt service runs that change tables: the removal of the
// work-related lines of account 5000018 and the booking flags of FAJOUR.
#include <fstream>

#include "platform/table/table_file.h"
#include "platform/xbase/date_format.h"
#include "util/jobs/quistar_ffm/buchungsmerker_fajour.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"
#include "util/jobs/quistar_ffm/rbet01_del_5000018.h"

namespace juv {
namespace {

plat::Value D(const std::string& text) { return plat::Value(plat::xbase::Ctod(text)); }
plat::Value QuistarFfmJobsS(const std::string& text) { return plat::Value(text); }

class Rbet01DelTest : public QuistarJobTest {
 protected:
  void AddLine(const std::string& werknr, const std::string& betnr, const std::string& zenr,
               double anteil = 50) {
    Add("RBET01", {{"WERKNR", QuistarFfmJobsS(werknr)},
                   {"ART", QuistarFfmJobsS("V")},
                   {"BETNR", QuistarFfmJobsS(betnr)},
                   {"ZENR", QuistarFfmJobsS(zenr)},
                   {"EINART", QuistarFfmJobsS("AUF")},
                   {"ANTEIL", plat::Value(anteil)},
                   {"NETMIND", plat::Value(0.0)},
                   {"SALDOVERR", QuistarFfmJobsS("J")},
                   {"ANL_DAT", D("01.02.2020")},
                   {"PORT_ID", QuistarFfmJobsS("P1")}});
  }

  std::vector<std::string> Lines() {
    EXPECT_TRUE(Use("RBET01", "READONLY"));
    std::vector<std::string> rows = Rows("RBET01", {"WERKNR", "ZENR"});
    Close("RBET01");
    return rows;
  }
};

TEST_F(Rbet01DelTest, RemovesOnlyWorkRelatedLinesOfTheAccountAndReportsThem) {
  MakeTable("RBET01");
  ASSERT_TRUE(Use("RBET01"));
  AddLine("1000001", "5000001", "5000018", 33.5);
  AddLine("0000000", "5000001", "5000018");  // no work: stays
  AddLine("1000002", "5000002", "5000017");  // other account: stays
  AddLine("1000003", "5000003", "5000018", 100);
  Close("RBET01");
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_EQ(QS_RBET01_DEL_5000018(), JobOutcome::kDoneReal);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"*|1000001|5000018", " |0000000|5000018",
                                               " |1000002|5000017", "*|1000003|5000018"}));
  const std::string sep(60, '-');
  EXPECT_EQ(Get("C/Temp/QS_DEL_5000018.txt"),
            JUV_CONVERT_FROM_UTF8(
                "JUV_UTIL QS FFM löschen aller werkbezogenen Tabellen Quistar Edition (5000018) "
                "16.12.2026 14:03:22\r\n" +
                sep +
                "\r\n"
                "1000001|V|5000001|5000018|AUF|33.50|0.00|J|01.02.2020|  .  .    |P1        \r\n"
                "1000003|V|5000003|5000018|AUF|100.00|0.00|J|01.02.2020|  .  .    |P1        \r\n"
                "geprüft  :       4\r\n"
                "gelöscht :       2\r\n" +
                sep + "\r\n- Verarbeitung Ende 16.12.2026 14:03:22 - "));
  EXPECT_EQ(Boxes().back(), "Ende - verarbeitet: 4/2");
}

// A deletion that cannot be written ends the run failing, not as finished;
// a second run removes what is left.
TEST_F(Rbet01DelTest, FailedWriteEndsTheRunFailing) {
  MakeTable("RBET01");
  ASSERT_TRUE(Use("RBET01"));
  AddLine("1000001", "5000001", "5000018");
  AddLine("1000002", "5000002", "5000017");
  Close("RBET01");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);  // the failure message
  plat::table::TableFile::FailNthWrite(1);
  EXPECT_EQ(Ending([] { (void)QS_RBET01_DEL_5000018(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Fehler beim Schreiben: RBET01", "Werk: 1000001"}));

  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the old report is replaced
  EXPECT_EQ(QS_RBET01_DEL_5000018(), JobOutcome::kDoneReal);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"*|1000001|5000018", " |1000002|5000017"}));
}

TEST_F(Rbet01DelTest, EmptyTableCountsZero) {
  MakeTable("RBET01");
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_EQ(QS_RBET01_DEL_5000018(), JobOutcome::kDoneReal);
  EXPECT_NE(Get("C/Temp/QS_DEL_5000018.txt").find("gelöscht :       0\r\n"), std::string::npos);
  EXPECT_EQ(Boxes().back(), "Ende - verarbeitet: 0/0");
}

TEST_F(Rbet01DelTest, VisibleButtonOpensNothing) {
  MakeTable("RBET01");
  ASSERT_TRUE(Use("RBET01"));
  AddLine("1000001", "5000001", "5000018");
  Close("RBET01");
  const std::string before = TableBytes("RBET01");
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_RBET01_DEL_5000018(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("RBET01"), before);
  EXPECT_FALSE(Exists("C/Temp/QS_DEL_5000018.txt"));
}

TEST_F(Rbet01DelTest, MissingTableEndsBeforeAnyReport) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the open error of the table layer
  responder_.AnswerKey(13);
  EXPECT_THROW(QS_RBET01_DEL_5000018(), ProgramEnd);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Öffnen RBET01 gescheitert - Abbruch!"});
  EXPECT_FALSE(Exists("C/Temp/QS_DEL_5000018.txt"));
}

TEST_F(Rbet01DelTest, RefusedReplaceQuestionLeavesTableAndOldReport) {
  MakeTable("RBET01");
  ASSERT_TRUE(Use("RBET01"));
  AddLine("1000001", "5000001", "5000018");
  Close("RBET01");
  const std::string before = TableBytes("RBET01");
  std::filesystem::create_directories(root_ / "C" / "Temp");
  { std::ofstream(root_ / "C" / "Temp" / "QS_DEL_5000018.txt") << "alt"; }
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(27);
  EXPECT_THROW(QS_RBET01_DEL_5000018(), ProgramEnd);
  EXPECT_EQ(TableBytes("RBET01"), before);
  EXPECT_EQ(Get("C/Temp/QS_DEL_5000018.txt"), "alt");
}

class BuchungsmerkerTest : public QuistarJobTest {
 protected:
  void AddRow(const std::string& rgnr, const std::string& rgdat, const std::string& druckkz) {
    Add("FAJOUR", {{"RGNR", QuistarFfmJobsS(rgnr)},
                   {"LFDNR", plat::Value(1.0)},
                   {"RGDAT", rgdat.empty() ? plat::Value(plat::Date()) : D(rgdat)},
                   {"ABRQUELLE", QuistarFfmJobsS("X")},
                   {"DRUCKKZ", QuistarFfmJobsS(druckkz)}});
  }

  std::vector<std::string> Flags() {
    EXPECT_TRUE(Use("FAJOUR", "READONLY"));
    std::vector<std::string> rows = Rows("FAJOUR", {"RGNR", "DRUCKKZ"});
    Close("FAJOUR");
    return rows;
  }

  void MakeJournal() {
    MakeTable("FAJOUR");
    ASSERT_TRUE(Use("FAJOUR"));
    AddRow("R1", "30.06.2022", " ");  // on the cut-off day
    AddRow("R2", "01.07.2022", " ");  // one day after
    AddRow("R3", "", "1");            // no date: earlier than every date
    AddRow("R4", "01.01.2020", "2");  // booked already
    AddRow("R5", "29.06.2022", "1");
    Close("FAJOUR");
  }
};

TEST_F(BuchungsmerkerTest, RuleOfTheCutOffDate) {
  const plat::Date bis = plat::Date::FromYmd(2022, 6, 30);
  struct Case {
    plat::Date rgdat;
    std::string druckkz;
    bool flagged;
  };
  const Case cases[] = {{plat::Date::FromYmd(2022, 6, 30), " ", true},
                        {plat::Date::FromYmd(2022, 7, 1), " ", false},
                        {plat::Date(), "1", true},
                        {plat::Date::FromYmd(2000, 1, 1), "2", false},
                        {plat::Date(), "2", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FajourLineToFlag(c.rgdat, c.druckkz, bis), c.flagged)
        << plat::xbase::Dtoc(c.rgdat) << "/" << c.druckkz;
  }
}

TEST_F(BuchungsmerkerTest, FlagsLinesUpToTheCutOffDay) {
  MakeJournal();
  responder_.AnswerText("30.06.2022");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(Flags(), (std::vector<std::string>{" |R1        |2", " |R2        | ", " |R3        |2",
                                               " |R4        |2", " |R5        |2"}));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       5",
                                                     "Updates:       3"}));
  // A second run with the same date flags nothing more.
  responder_.AnswerText("30.06.2022");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung().back(), "Updates:       0");
}

TEST_F(BuchungsmerkerTest, CancelledDateOrNoLeavesJournal) {
  MakeJournal();
  const std::string before = TableBytes("FAJOUR");
  responder_.AnswerCancel();
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDeclined);
  responder_.AnswerText("31.12.2030");
  responder_.AnswerKey(27);
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("FAJOUR"), before);
}

// A flag that cannot be written ends the run failing, not as finished; a
// second run flags what is left.
TEST_F(BuchungsmerkerTest, FailedWriteEndsTheRunFailing) {
  MakeJournal();
  responder_.AnswerText("30.06.2022");
  responder_.AnswerKey(10);
  responder_.AnswerKey(0);  // the failure message
  plat::table::TableFile::FailNthWrite(1);
  EXPECT_EQ(Ending([] { (void)QS_BUCHUNGSMERKER_FAJOUR(); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Fehler beim Schreiben: FAJOUR", "Beleg: R1"}));

  responder_.AnswerText("30.06.2022");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(Flags(), (std::vector<std::string>{" |R1        |2", " |R2        | ", " |R3        |2",
                                               " |R4        |2", " |R5        |2"}));
}

TEST_F(BuchungsmerkerTest, EmptyJournal) {
  MakeTable("FAJOUR");
  responder_.AnswerText("30.06.2022");
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(QS_BUCHUNGSMERKER_FAJOUR(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       0",
                                                     "Updates:       0"}));
}

}  // namespace
}  // namespace juv
