#include "util/sales/order_statistics_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "platform/xbase/transform.h"
#include "util/sales/sales_job_test_fixture.h"
#include "util/sales/sales_rules.h"

namespace juv {
namespace {

using Row = std::vector<std::pair<std::string, plat::Value>>;
plat::Date OrderStatisticsCheckD(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

constexpr char kHeaderLine[] =
    "\"Auftrag\"\t\"-Art\"\t\"Position\"\t\"Datum\"\t\"RechnungNr\"\t\"RechnungDat\"\t"
    "\"Lieferschein\"\t\"PosArt\"\t\"Artikelnr\"\t\"AnzBerechnet\"\t\"Partie\"\t\"Bemerkung\"\r\n";

class OrderStatisticsCheckTest : public SalesJobTest {
 protected:
  void SetUp() override {
    SalesJobTest::SetUp();
    MakeTable("STEXTE");
    for (const char* name : {"VAUFT0", "VAUFT1", "VSTATE"}) MakeSalesTable(name);
    ASSERT_TRUE(Use("STEXTE"));
    for (const auto& [art, kz, bez2] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"VAA", "RE ", "FAKT!"},
             {"VAA", "GS ", "FAKT! VORZ-"},
             {"VAB", "001", "*L-*V+"},
             {"VAB", "002", "*L- *W+"},
             {"VAB", "003", "*L-*S+"}}) {
      Add("STEXTE", {{"ART", art}, {"KZ", kz}, {"BEZ2", bez2}});
    }
    ASSERT_TRUE(UseSales("VAUFT0", "SHARED"));
    ASSERT_TRUE(UseSales("VAUFT1", "SHARED"));
    ASSERT_TRUE(UseSales("VSTATE", "SHARED"));
    // 1: an invoice with a sale and a promotion line; 2: a credit note of
    // 2008 with a shrinkage line (no sale: free = charged + free); 3: not
    // invoiced, a line that books no stock: no statistics row.
    AddRow("VAUFT0", {{"AUFTRAG", "0000001"},
                      {"AUFTRART", "RE "},
                      {"AUFTRDAT", OrderStatisticsCheckD(2026, 5, 2)},
                      {"RGEMPF", "1000001"},
                      {"RGNR", "0000011"},
                      {"RGDAT", OrderStatisticsCheckD(2026, 5, 4)},
                      {"LSDAT", OrderStatisticsCheckD(2026, 5, 3)},
                      {"LSGEDRUCKT", "J"}});
    AddRow("VAUFT0", {{"AUFTRAG", "0000002"},
                      {"AUFTRART", "GS "},
                      {"AUFTRDAT", OrderStatisticsCheckD(2008, 1, 9)},
                      {"RGEMPF", "1000002"},
                      {"RGNR", "0000012"},
                      {"RGDAT", OrderStatisticsCheckD(2008, 1, 10)},
                      {"REISERAB", 2.5}});
    AddRow("VAUFT0", {{"AUFTRAG", "0000003"},
                      {"AUFTRART", "RE "},
                      {"AUFTRDAT", OrderStatisticsCheckD(2026, 6, 1)},
                      {"RGEMPF", "1000001"},
                      {"LSGEDRUCKT", "N"}});
    AddLine("0000001", "001", "001", "J", 3, 1, 10.0, 30.0);
    AddLine("0000001", "002", "002", "J", 2, 0, 0.0, 0.0);
    AddLine("0000002", "001", "003", "J", 5, 2, 4.0, 20.0);
    AddLine("0000003", "001", "001", "N", 1, 0, 5.0, 5.0);
    Vl_Vertrieb_Funktionen sales;
    sales.JUV_Init();
    for (const char* auftrag : {"0000001", "0000002", "0000003"}) {
      ASSERT_TRUE(LESEN("VAUFT0", 1, std::string(auftrag)));
      (void)sales.VSTATE_Schreiben(auftrag, "VAUFT0", "VSTATE");
    }
    (void)plat::table::CurrentTableContext().CloseAll();
  }

  void AddRow(const std::string& alias, const Row& values) {
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(alias);
    ASSERT_TRUE(area.AppendBlank().ok());
    for (const auto& [field, value] : values) ASSERT_TRUE(area.Put(field, value).ok()) << field;
    ASSERT_TRUE(area.Commit().ok());
    (void)area.Unlock();
  }
  void AddLine(const std::string& auftrag, const std::string& position, const std::string& posart,
               const std::string& lagerbew, double menge, double partie, double preis,
               double netto) {
    AddRow("VAUFT1", {{"AUFTRAG", auftrag},
                      {"POSITION", position},
                      {"POSART", posart},
                      {"ARTIKELNR", "ART1"},
                      {"LAGERBEW", lagerbew},
                      {"LAGER_NR", "1"},
                      {"MENGEBEREC", menge},
                      {"PARTIE", partie},
                      {"VKPREIS", preis},
                      {"SUMNET", netto}});
  }

  int Check(const std::string& answers) {
    return Drive("CHK_VAUFT1_VSTATE", answers, [](JobTestSession&) { (void)CHK_VAUFT1_VSTATE(); });
  }
  std::string Report() const { return Get("C/Temp/CHK_VAUFT1_VSTATE.txt"); }

  // Changes field values of the statistics row `key` (AUFTRAG + POSITION).
  void ChangeRow(const std::string& key, const Row& values) {
    ASSERT_TRUE(UseSales("VSTATE"));
    ASSERT_TRUE(LESEN("VSTATE", 1, key)) << key;
    for (const auto& [field, value] : values) {
      ASSERT_TRUE(Area("VSTATE").Put(field, value).ok()) << field;
    }
    (void)plat::table::CurrentTableContext().CloseAll();
  }

  plat::table::WorkArea& Area(const std::string& alias) {
    return *plat::table::CurrentTableContext().Find(alias);
  }
};

TEST_F(OrderStatisticsCheckTest, WrittenStatisticsGiveAnEmptyReportAndChangeNothing) {
  const char* const tables[] = {"VAUFT0", "VAUFT1", "VSTATE"};
  std::vector<std::string> before;
  for (const char* t : tables) before.push_back(SalesBytes(t));
  const std::string stexte = TableBytes("STEXTE");
  ASSERT_EQ(Check("10\n13\n"), kJobTestDone) << protocol_;
  EXPECT_EQ(Report(), kHeaderLine);
  for (size_t i = 0; i < std::size(tables); ++i) {
    EXPECT_EQ(SalesBytes(tables[i]), before[i]) << tables[i];
  }
  EXPECT_EQ(TableBytes("STEXTE"), stexte);
  EXPECT_TRUE(ProtocolHas("LINE Prüfung VSTATE nach VAUFT1\n")) << protocol_;
  EXPECT_TRUE(
      ProtocolHas("LINE Sätze gelesen:       3\nLINE Fehler entdeckt:       0\n"
                  "LINE Protokoll: C:\\Temp\\CHK_VAUFT1_VSTATE.txt\n"
                  "LINE Ende der Verarbeitung\n"))
      << protocol_;
}

TEST_F(OrderStatisticsCheckTest, DifferencesAndRowsWithoutLinesAreReported) {
  ChangeRow("0000001001", {{"SUMNET", 31.0}});
  // Same month of another year: no finding; the shrinkage flag of an
  // invoice of 2008 is compared.
  ChangeRow("0000002001", {{"RGDAT", OrderStatisticsCheckD(2007, 1, 28)}, {"SCHWUND_JN", "N"}});
  ASSERT_TRUE(UseSales("VSTATE"));
  AddRow("VSTATE", {{"AUFTRAG", "0000003"}, {"POSITION", "001"}});
  (void)plat::table::CurrentTableContext().CloseAll();

  ASSERT_EQ(Check("10\n13\n"), kJobTestDone) << protocol_;
  EXPECT_EQ(Report(),
            std::string(kHeaderLine) +
                "\"0000001\"\t\"RE\"\t\"001\"\t\"02.05.2026\"\t\"0000011\"\t\"04.05.2026\"\t"
                "\"03.05.2026\"\t\"001\"\t\"ART1\"\t\"3\"\t\"1\"\t"
                "\"Abweichende Summe:      31,00      30,00\"\r\n"
                "\"0000002\"\t\"GS\"\t\"001\"\t\"09.01.2008\"\t\"0000012\"\t\"10.01.2008\"\t"
                "\"\"\t\"003\"\t\"ART1\"\t\"5\"\t\"2\"\t\"Abweichender Merker Schwund: N J\"\r\n"
                "\"\"\t\"RE\"\t\"\"\t\"01.06.2026\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t"
                "\"VSTATE-Satz ohne VAUFT1-Satz!!!0000003 001\"\r\n");
  EXPECT_TRUE(ProtocolHas("LINE Sätze gelesen:       3\nLINE Fehler entdeckt:       3\n"))
      << protocol_;
}

TEST_F(OrderStatisticsCheckTest, EachExpectedValueIsHeldAgainstItsRow) {
  // field changed in the row of 0000002/001 -> the finding (the credit note
  // expects negative amounts; its kind sells nothing: charged 0, free 7).
  struct Case {
    const char* field;
    plat::Value value;
    const char* finding;
  };
  const Case cases[] = {
      {"RGEMPF", plat::Value("1000009"), "Abweichender Rechnungsempfänger: 1000009 1000002"},
      {"RGNR", plat::Value("0000099"), "Abweichende Rechnungsnummer: 0000099 0000012"},
      {"ARTIKELNR", plat::Value("ART9"), "Abweichende Artikelnummer: ART9       ART1"},
      {"RGDAT", plat::Value(OrderStatisticsCheckD(2008, 2, 10)),
       "Abweichendes Rechnungsdatum: 10.02.2008 10.01.2008"},
      {"VKPREIS", plat::Value(5.0), "Abweichender VK-Preis:       5,00       4,00"},
      {"SUMNET", plat::Value(20.0), "Abweichende Summe:      20,00     -20,00"},
      {"RABATT", plat::Value(1.0), "Abweichender Rabatt:       1,00       0,00"},
      {"REISERAB", plat::Value(0.0), "Abweichender Sonderrabatt:       0,00       2,50"},
      {"ANZBEREC", plat::Value(-5.0), "Abweichende Anzahl Berechnet:      -5       0"},
      {"ANZFREI", plat::Value(7.0), "Abweichende Freiex.:       7      -7"},
      {"WERBUNG_JN", plat::Value("J"), "Abweichender Merker Werbung: J N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_TRUE(UseSales("VSTATE"));
    ASSERT_TRUE(LESEN("VSTATE", 1, "0000002001"));
    const plat::Value old = *Area("VSTATE").Get(c.field);
    ASSERT_TRUE(Area("VSTATE").Put(c.field, c.value).ok());
    (void)plat::table::CurrentTableContext().CloseAll();
    ASSERT_EQ(Check(Exists("C/Temp/CHK_VAUFT1_VSTATE.txt") ? "10\n13\n13\n" : "10\n13\n"),
              kJobTestDone)
        << protocol_;
    const std::string report = Report();
    const size_t at = report.rfind("\t\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report.substr(at + 2), std::string(c.finding) + "\"\r\n");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2);
    ChangeRow("0000002001", {{c.field, old}});
  }
}

TEST_F(OrderStatisticsCheckTest, NoAtThePromptOpensNothing) {
  ASSERT_EQ(Check("27\n"), kJobTestDeclined) << protocol_;
  EXPECT_FALSE(Exists("C/Temp/CHK_VAUFT1_VSTATE.txt"));
}

}  // namespace
}  // namespace juv
