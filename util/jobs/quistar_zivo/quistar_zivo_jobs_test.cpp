// The Vienna service run that moves statement periods in ASBET.
#include "platform/table/table_file.h"
#include "platform/xbase/date_format.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"
#include "util/jobs/quistar_zivo/asbet_periode.h"
#include "util/jobs/quistar_zivo/ekpreis_restore.h"

namespace juv {
namespace {

plat::Value D(const std::string& text) {
  return plat::Value(text.empty() ? plat::Date() : plat::xbase::Ctod(text));
}

TEST(KorrigiertePeriode, OnlyTheWholeThirdQuarterOf2015Moves) {
  struct Case {
    std::string von, bis;
    bool moved;
  };
  const Case cases[] = {{"01.07.2015", "30.09.2015", true},  {"01.07.2015", "31.12.2015", false},
                        {"01.07.2015", "", false},           {"", "30.09.2015", false},
                        {"01.01.2015", "31.03.2015", false}, {"01.07.2016", "30.09.2016", false}};
  plat::ThreadSettings saved = plat::CurrentSettings();
  plat::CurrentSettings().date_format = "dd.mm.yyyy";
  plat::CurrentSettings().century = true;
  for (const Case& c : cases) {
    auto neu = KorrigiertePeriode(D(c.von).AsDate(), D(c.bis).AsDate());
    EXPECT_EQ(neu.has_value(), c.moved) << c.von << "-" << c.bis;
    if (neu) {
      EXPECT_EQ(neu->first, plat::Date::FromYmd(2015, 1, 1));
      EXPECT_EQ(neu->second, plat::Date::FromYmd(2015, 3, 31));
    }
  }
  plat::CurrentSettings() = saved;
}

class AsbetPeriodeTest : public QuistarJobTest {
 protected:
  void AddSetting(const std::string& zenr, const std::string& von, const std::string& bis) {
    Add("ASBET", {{"ZENR", plat::Value(zenr)}, {"ABDATVON", D(von)}, {"ABDATBIS", D(bis)}});
  }

  std::vector<std::string> Settings() {
    EXPECT_TRUE(Use("ASBET", "READONLY"));
    std::vector<std::string> rows = Rows("ASBET", {"ZENR", "ABDATVON", "ABDATBIS"});
    Close("ASBET");
    return rows;
  }
};

TEST_F(AsbetPeriodeTest, MovesThePeriodAndReportsTheAccounts) {
  MakeTable("ASBET");
  ASSERT_TRUE(Use("ASBET"));
  AddSetting("5000001", "01.07.2015", "30.09.2015");
  AddSetting("5000002", "01.07.2015", "31.12.2015");
  AddSetting("5000003", "01.01.2015", "31.03.2015");
  AddSetting("5000004", "01.07.2015", "30.09.2015");
  Close("ASBET");
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_EQ(QW_ASBET2(), JobOutcome::kDoneReal);
  EXPECT_EQ(Settings(), (std::vector<std::string>{
                            " |5000001|20150101|20150331", " |5000002|20150701|20151231",
                            " |5000003|20150101|20150331", " |5000004|20150101|20150331"}));
  const std::string sep(60, '-');
  EXPECT_EQ(Get("C/Temp/QW_ASBET2.txt"),
            JUV_CONVERT_FROM_UTF8("JUV_UTIL QS ZIVO Abrechnungsperiode korrigieren 16.12.2026 "
                                  "14:03:22\r\n" +
                                  sep +
                                  "\r\n"
                                  "geändert: 5000001\r\n"
                                  "geändert: 5000004\r\n"
                                  "geprüft  :       4\r\n"
                                  "geändert :       2\r\n" +
                                  sep + "\r\n- Verarbeitung Ende 16.12.2026 14:03:22 - "));
  EXPECT_EQ(Boxes().back(), "Ende - verarbeitet: 4/2");
  // A second run finds nothing more.
  const std::vector<std::string> after_first = Settings();
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // replace the report
  EXPECT_EQ(QW_ASBET2(), JobOutcome::kDoneReal);
  EXPECT_EQ(Settings(), after_first);
  EXPECT_NE(Get("C/Temp/QW_ASBET2.txt").find("geändert :       0\r\n"), std::string::npos);
}

TEST_F(AsbetPeriodeTest, ProgressAndCommitsEveryHundredRecords) {
  MakeTable("ASBET");
  ASSERT_TRUE(Use("ASBET"));
  for (int i = 0; i < 250; ++i) AddSetting(std::to_string(5000000 + i), "01.07.2015", "30.09.2015");
  Close("ASBET");
  responder_.AnswerKey(kKeySpecialFunctions);
  EXPECT_EQ(QW_ASBET2(), JobOutcome::kDoneReal);
  std::vector<std::string> hints;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kBusyLight && !shown.lines.empty() &&
        shown.lines.front().rfind("action: ", 0) == 0) {
      hints.push_back(shown.lines.front());
    }
  }
  EXPECT_EQ(hints, (std::vector<std::string>{"action: 100/100", "action: 200/200"}));
  EXPECT_EQ(Boxes().back(), "Ende - verarbeitet: 250/250");
  const std::string report = Get("C/Temp/QW_ASBET2.txt");
  EXPECT_EQ(report.substr(report.size() - 3), " - ");
}

TEST_F(AsbetPeriodeTest, RefusedWriteStopsTheRunAndFails) {
  MakeTable("ASBET");
  ASSERT_TRUE(Use("ASBET"));
  AddSetting("5000001", "01.07.2015", "30.09.2015");
  AddSetting("5000002", "01.07.2015", "30.09.2015");
  Close("ASBET");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the write failure
  responder_.AnswerKey(13);  // the close: the changes are incomplete
  plat::table::TableFile::FailNthWrite(1);
  const JobOutcome outcome = QW_ASBET2();
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  bool told = false;
  for (const auto& shown : responder_.shown()) {
    told =
        told || (!shown.lines.empty() && shown.lines.front() == "Fehler beim Schreiben in ASBET!");
  }
  EXPECT_TRUE(told);
  EXPECT_NE(Boxes().back().rfind("Ende - verarbeitet", 0), 0u);
  EXPECT_NE(Get("C/Temp/QW_ASBET2.txt").find("*** ABBRUCH *** Schreibfehler bei Satznummer: 1"),
            std::string::npos);
}

TEST_F(AsbetPeriodeTest, VisibleButtonOpensNothing) {
  MakeTable("ASBET");
  const std::string before = TableBytes("ASBET");
  responder_.AnswerKey(13);
  EXPECT_EQ(QW_ASBET2(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("ASBET"), before);
  EXPECT_FALSE(Exists("C/Temp/QW_ASBET2.txt"));
}

TEST_F(AsbetPeriodeTest, TableOpenElsewhereEndsWithoutReport) {
  MakeTable("ASBET");
  ASSERT_TRUE(Use("ASBET", "SHARED"));  // another work area holds it
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // the open error of the table layer
  responder_.AnswerKey(13);
  EXPECT_THROW(QW_ASBET2(), ProgramEnd);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Öffnen ASBET gescheitert - Abbruch!"});
  EXPECT_FALSE(Exists("C/Temp/QW_ASBET2.txt"));
}

}  // namespace
}  // namespace juv

namespace juv {
namespace {

class EkpreisRestoreTest : public QuistarJobTest {
 protected:
  void SetUp() override {
    QuistarJobTest::SetUp();
    MakeTable("VARTIK");
    MakeTable("ARTINV");
  }

  void AddArticle(const std::string& alias, const std::string& nr, double preis,
                  const std::string& titel = "Sonate") {
    Add(alias, {{"ARTIKELNR", plat::Value(nr)},
                {"KOMPONIST", plat::Value(std::string("Müller"))},
                {"TITEL", plat::Value(titel)},
                {"EKPREIS", plat::Value(preis)}});
  }

  std::vector<std::string> Prices() {
    EXPECT_TRUE(Use("VARTIK", "READONLY"));
    std::vector<std::string> rows = Rows("VARTIK", {"ARTIKELNR", "EKPREIS"});
    Close("VARTIK");
    return rows;
  }
};

TEST_F(EkpreisRestoreTest, RestoresDifferingPricesAndListsUnknownArticles) {
  ASSERT_TRUE(Use("VARTIK"));
  AddArticle("VARTIK", "A1", 10);
  AddArticle("VARTIK", "A2", 20);
  AddArticle("VARTIK", "A3", 30);
  Close("VARTIK");
  ASSERT_TRUE(Use("ARTINV"));
  AddArticle("ARTINV", "A1", 1234.5);  // restored
  AddArticle("ARTINV", "A2", 20);      // equal: no line, no write
  AddArticle("ARTINV", "A3", 31);      // two copies: the later one wins
  AddArticle("ARTINV", "A3", 32);
  AddArticle("ARTINV", "X9", 5);  // unknown
  Close("ARTINV");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);
  EXPECT_EQ(QW_EKPREIS_RESTORE(), JobOutcome::kDoneReal);
  EXPECT_EQ(Prices(), (std::vector<std::string>{" |A1        |1234.50", " |A2        |20.00",
                                                " |A3        |32.00"}));
  const std::string rest = "\tMüller" + std::string(34, ' ') + "\tSonate" + std::string(54, ' ');
  EXPECT_EQ(
      Get("C/Temp/QW_Restore_EKPREIS.txt"),
      JUV_CONVERT_FROM_UTF8("Artikel\tKomponist\tTitel\tEK-Preis\tBemerkung\r\n"
                            "A1        " +
                            rest + "\t  1.234,50\t\r\n" + "A3        " + rest +
                            "\t     31,00\t\r\n" + "A3        " + rest + "\t     32,00\t\r\n" +
                            "X9        " + rest + "\t      5,00\tArtikelnummer ungültig!\r\n"));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       5",
                                                     "geändert:       3", "Fehler:       1"}));
}

TEST_F(EkpreisRestoreTest, JaAloneOpensNothing) {
  const std::string before = TableBytes("VARTIK");
  responder_.AnswerKey(10);
  EXPECT_EQ(QW_EKPREIS_RESTORE(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("VARTIK"), before);
  EXPECT_FALSE(Exists("C/Temp/QW_Restore_EKPREIS.txt"));
}

TEST_F(EkpreisRestoreTest, HintsAtHundredAndTwoHundred) {
  ASSERT_TRUE(Use("VARTIK"));
  ASSERT_TRUE(Use("ARTINV"));
  for (int i = 0; i < 250; ++i) {
    const std::string nr = "A" + std::to_string(1000 + i);
    AddArticle("VARTIK", nr, 1);
    AddArticle("ARTINV", nr, 2);
  }
  Close("VARTIK");
  Close("ARTINV");
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);
  EXPECT_EQ(QW_EKPREIS_RESTORE(), JobOutcome::kDoneReal);
  std::vector<std::string> hints;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kBusyLight && !shown.lines.empty() &&
        shown.lines.front().find('/') != std::string::npos &&
        shown.lines.front().find(' ') == std::string::npos) {
      hints.push_back(shown.lines.front());
    }
  }
  EXPECT_EQ(hints, (std::vector<std::string>{"100/99", "200/199"}));
}

}  // namespace
}  // namespace juv
