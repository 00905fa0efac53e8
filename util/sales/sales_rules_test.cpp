#include "util/sales/sales_rules.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "platform/os/clock.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/sales/sales_test_fixture.h"

namespace juv {
namespace {

// Header fields the tests fill, in this order, then the computed ones.
const std::vector<plat::table::FieldDescriptor> kHeader = {
    {"AUFTRAG", 'C', 7},       {"AUFTRART", 'C', 3},     {"RGEMPF", 'C', 7},
    {"MWSTBER", 'C', 1},       {"LIEFERWEG", 'C', 3},    {"VSMWSTKZ", 'C', 3},
    {"VSMWSTSATZ", 'N', 6, 2}, {"VSNETTO", 'N', 12, 2},  {"VSBRUTTO", 'N', 12, 2},
    {"GEWICHT", 'N', 10, 3},   {"AUFTRDAT", 'D', 8},     {"KDBESTNR", 'C', 20},
    {"WAEHRUNG", 'C', 3},      {"PORT_ID", 'C', 10},     {"BAGABR", 'C', 1},
    {"LFEMPF", 'C', 7},        {"ZAHLART", 'C', 3},      {"ANZPOS", 'N', 3},
    {"SUMNET1", 'N', 12, 2},   {"MWSTKZ1", 'C', 3},      {"MWSTSATZ1", 'N', 6, 2},
    {"MWSTABS1", 'N', 12, 2},  {"SUMNET2", 'N', 12, 2},  {"MWSTKZ2", 'C', 3},
    {"MWSTSATZ2", 'N', 6, 2},  {"MWSTABS2", 'N', 12, 2}, {"SUMBRUT", 'N', 12, 2},
    {"RUNDDIFF", 'N', 12, 2},  {"VSKONTO", 'C', 10}};
const std::vector<plat::table::FieldDescriptor> kLine = {
    {"AUFTRAG", 'C', 7},     {"POSITION", 'C', 3},       {"MWSTKZ", 'C', 3},
    {"MWSTPROZ", 'N', 6, 2}, {"SUMNET", 'N', 12, 2},     {"SUMBRUT", 'N', 12, 2},
    {"GEWICHT", 'N', 10, 3}, {"POSART", 'C', 3},         {"VORMERKER", 'C', 1},
    {"ARTIKELNR", 'C', 15},  {"MENGEBEREC", 'N', 10, 2}, {"PARTIE", 'C', 10}};

class Tarif : public Vl_Vertrieb_Funktionen {
 public:
  double OLB_Versandkosten(std::string_view, double) override {
    ++calls;
    return 4.20;
  }
  int calls = 0;
};

class SalesRulesTest : public SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    MakeCodes({{"VAA", "RE ", "Rechnung", "FAKT!"},
               {"VAA", "AU ", "Automatik", "FAKT! AUTO"},
               {"VAA", "NO ", "Nova", "NOVA"},
               {"VAA", "RS ", "Reise", "REISE"},
               {"LFW", "P  ", "Post", "FREI>100 sonst Tarif"},
               {"MWS", "V19", "19,00", ""},
               {"MWS", "E07", "7,00", ""},
               {"MWS", "V16", "16,00", ""},
               {"ZAZ", "STD", "Standard", "ART=STD NETTOTAGE=30 SKONTOTAGE=10 SKONTO=2,5"},
               {"ZAZ", "VAR", "variabel", "ART=std [VARIABEL] SKONTO=1 "},
               {"ZAZ", "F15", "Fixtag", "ART=STD FIXTAG=15 SKONTO=2 "},
               {"ZAZ", "F31", "Fixtag", "ART=STD FIXTAG=31 "},
               {"ZAZ", "FXL", "Fixtag", "ART=STD FIXTAG=99999999999 "},
               {"ZAZ", "BAD", "kaputt", "ART=STD/X NETTOTAGE=5 "},
               {"ZAZ", "ERS", "Ersatz", "STD->VAR BAR->XYZ "}});
    Make("SKUND",
         {{"KONTO", 'C', 7},
          {"KFZ", 'C', 3},
          {"USTID", 'C', 15},
          {"KDGR", 'C', 3},
          {"ZAHLNETTO", 'N', 3},
          {"ZAHLSKTAG", 'N', 3},
          {"ZAHLSKPROZ", 'N', 5, 2}},
         {{"1000001", "   ", "", "K1 ", 14, 7, 3},
          {"1000002", "F  ", "", "K1 "},
          {"1000003", "F  ", "FR123", "K1 "},
          {"1000004", "GB ", "", "K1 "},
          {"4999999", "CH ", ""}});
    Make("RKUND", {{"KONTO", 'C', 7}, {"KFZ", 'C', 3}}, {{"5000000", "GB "}});
    Make("SLAND", {{"KFZ", 'C', 3}, {"EUMITGL", 'C', 1}}, {{"F  ", "J"}, {"GB ", "N"}}, {"KFZ"});
    Make("FBEKTT",
         {{"TYP", 'C', 10},
          {"INL_0700", 'C', 10},
          {"INL_1900", 'C', 10},
          {"EU_0000", 'C', 10},
          {"EU_0700", 'C', 10},
          {"EU_1900", 'C', 10},
          {"NONEG_0000", 'C', 10}},
         {{"VERSAND   ", "8300", "8400", "8125", "8310", "8315", "8120"}}, {"TYP"});
    MakeArticles({{"ART1", "", "LF ", "G1 "}, {"ART2", "", "LF ", "G2 "}});
    Make("VRABAT",
         {{"RABKEY", 'C', 26},
          {"RABNORMAL", 'N', 6, 2},
          {"RABNORMA2", 'N', 6, 2},
          {"RABNMENGE", 'N', 6},
          {"RABREISE", 'N', 6, 2},
          {"RABREISE2", 'N', 6, 2},
          {"RABRMENGE", 'N', 6}},
         {{"2ART1           K1 ", 12.5, 20, 10, 4, 6, 0}, {"1G2 K1        ", 2, 0, 0, 3, 0, 0}},
         {"RABKEY"});
    sales_.JUV_Init();
  }

  void TearDown() override {
    plat::os::ClearTestClock();
    SalesTest::TearDown();
  }

  void MakeOrder(const std::vector<plat::Value>& header,
                 const std::vector<std::vector<plat::Value>>& lines) {
    Make("VAUFT0", kHeader, {header}, {"AUFTRAG"});
    Make("VAUFT1", kLine, lines, {"AUFTRAG+POSITION"});
    ASSERT_TRUE(Area("VAUFT0").GoTop().ok());
    ASSERT_TRUE(*Area("VAUFT0").LockRecord());  // callers lock the header
  }

  double Num(const std::string& alias, const std::string& field) {
    return Area(alias).Get(field)->AsNumber();
  }

  void FixToday(int year, int month, int day) {
    plat::os::LocalTime t;
    t.date = plat::Date::FromYmd(year, month, day);
    t.hour = 10;
    plat::os::SetTestClock(t);
  }

  Vl_Vertrieb_Funktionen sales_;
};

TEST_F(SalesRulesTest, NetFromGross) {
  const struct {
    double brutto, rate, netto;
  } cases[] = {{11.90, 19, 10.00}, {-11.90, 19, -10.00}, {-5, 19, -4.20},
               {5, 0, 5},          {5, 100, 5},          {0.05, 19, 0.04}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Vl_Vertrieb_Funktionen::Get_NettoBetrag(c.brutto, c.rate), c.netto)
        << c.brutto;
  }
}

TEST_F(SalesRulesTest, TotalsOfTenSmallLines) {
  std::vector<std::vector<plat::Value>> lines;
  for (int i = 1; i <= 10; ++i) {
    lines.push_back({"0000001", plat::xbase::StrZero(i, 3), "V19", 19.0, 0.04, 0.05, 0.5});
  }
  MakeOrder({"0000001", "RE ", "1000001", "J", "", "   ", 0.0, 0.0, 0.0}, lines);
  sales_.AuftragsSummenBerechnen("0000001", "VAUFT0", false);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMBRUT"), 0.50);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMNET1"), 0.42);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "MWSTABS1"), 0.08);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "RUNDDIFF"), 0.02);
  EXPECT_EQ(Field("VAUFT0", "MWSTKZ1"), "V19");
  EXPECT_EQ(Field("VAUFT0", "MWSTKZ2"), "   ");
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMNET2"), 0);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "ANZPOS"), 10);
  EXPECT_DOUBLE_EQ(Num("VAUFT0", "GEWICHT"), 5);
  EXPECT_EQ(Selected(), "VAUFT0");
}

TEST_F(SalesRulesTest, TotalsFromGrossBothSigns) {
  for (double sign : {1.0, -1.0}) {
    MakeOrder({"0000001", "RE ", "1000001", "J", "", "   ", 0.0, 0.0, 0.0},
              {{"0000001", "001", "V19", 19.0, sign * 9.99, sign * 11.90},
               {"0000001", "002", "E07", 7.0, sign * 10.0, sign * 10.70}});
    sales_.AuftragsSummenBerechnen("0000001", "VAUFT0", false);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMNET1"), sign * 10.00);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "MWSTABS1"), sign * 1.90);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMNET2"), sign * 10.00);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "MWSTABS2"), sign * 0.70);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMBRUT"), sign * 22.60);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "RUNDDIFF"), sign * 0.01);
    (void)Tables().CloseAll();
    SalesRulesTest::SetUp();
  }
}

TEST_F(SalesRulesTest, ThirdVatPairEndsTheProgram) {
  MakeOrder({"0000001", "RE ", "1000001", "J", "", "   ", 0.0, 0.0, 0.0},
            {{"0000001", "001", "V19", 19.0, 1.0, 1.19},
             {"0000001", "002", "V19", 16.0, 1.0, 1.16},
             {"0000001", "003", "E07", 7.0, 1.0, 1.07}});
  responder_.AnswerKey(13);
  EXPECT_EQ(EndsWithCode([&] { sales_.AuftragsSummenBerechnen("0000001", "VAUFT0", false); }), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Fehler aufgetreten bei Position: 003|MwSt-Kz/-Satz     >E07<   7.00|"
                            "MwSt-Kz/-Satz (1) >V19<  19.00|MwSt-Kz/-Satz (2) >V19<  16.00"),
            std::string::npos)
      << Boxes()[0];
}

TEST_F(SalesRulesTest, FreeShippingLimit) {
  for (double sum : {100.00, 99.99}) {
    MakeOrder({"0000001", "RE ", "1000001", "J", "P  ", "   ", 0.0, 0.0, 0.0},
              {{"0000001", "001", "V19", 19.0, 0.0, sum}});
    Tarif tarif;
    tarif.JUV_Init();
    tarif.Versand_Berechnen("VAUFT0");
    EXPECT_EQ(tarif.calls, sum < 100 ? 1 : 0) << sum;
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "VSNETTO"), sum < 100 ? 4.20 : 0) << sum;
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "VSBRUTTO"), sum < 100 ? 5.00 : 0) << sum;
    EXPECT_EQ(Field("VAUFT0", "VSKONTO"), sum < 100 ? "8400      " : "          ");
    (void)Tables().CloseAll();
    SalesRulesTest::SetUp();
  }
}

TEST_F(SalesRulesTest, AutoKindKeepsItsAmountsOnEveryCall) {
  MakeOrder({"0000001", "AU ", "1000001", "J", "", "V19", 19.0, 4.20, 5.00},
            {{"0000001", "001", "V19", 19.0, 10.0, 11.90}});
  for (int call = 0; call < 2; ++call) {
    sales_.AuftragsSummenBerechnen("0000001", "VAUFT0", true);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "VSNETTO"), 4.20);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "VSBRUTTO"), 5.00);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMBRUT"), 16.90);
    EXPECT_DOUBLE_EQ(Num("VAUFT0", "SUMNET1"), 14.20);
  }
}

TEST_F(SalesRulesTest, PaymentTerms) {
  ZahlArtBedingungen b = sales_.ZahlArtRead("STD");
  EXPECT_EQ(b.cArt, "STD");
  EXPECT_EQ(b.nNettoTage, 30);
  EXPECT_EQ(b.nSkontoTage, 10);
  EXPECT_DOUBLE_EQ(b.nSkonto, 2.5);

  ASSERT_TRUE(Area("SKUND").GoBottom().ok());
  const long former = Recno("SKUND");
  b = sales_.ZahlArtRead("VAR", std::string_view("1000001"));
  EXPECT_EQ(b.cArt, "STD");
  EXPECT_EQ(b.nNettoTage, 14);
  EXPECT_EQ(b.nSkontoTage, 7);
  EXPECT_EQ(b.nSkonto, 3);
  EXPECT_EQ(Recno("SKUND"), former);

  EXPECT_EQ(sales_.ZahlArtRead("???").cArt, "UNGÜLTIG");
  responder_.AnswerKey(13);
  EXPECT_EQ(sales_.ZahlArtRead("BAD").nNettoTage, 0);
  EXPECT_EQ(Boxes().back(), "Zahlungsart: BAD ART-Eintrag fehlerhaft in STEXTE...");
}

TEST_F(SalesRulesTest, FixedDueDay) {
  const struct {
    const char* code;
    int month, day;
    plat::Date due;
  } cases[] = {
      {"F15", 12, 20, plat::Date::FromYmd(2027, 1, 15)},
      {"F15", 4, 14, plat::Date::FromYmd(2026, 4, 15)},
      {"F15", 4, 15, plat::Date::FromYmd(2026, 5, 15)},
      {"F31", 4, 10, plat::Date::FromYmd(2026, 4, 30)},
      {"FXL", 4, 10, plat::Date::FromYmd(2026, 4, 30)},
  };
  for (const auto& c : cases) {
    FixToday(2026, c.month, c.day);
    const ZahlArtBedingungen b = sales_.ZahlArtRead(c.code);
    const int days = c.due - plat::Date::FromYmd(2026, c.month, c.day);
    EXPECT_EQ(b.nNettoTage, days) << c.code << " " << c.day << "." << c.month;
    EXPECT_EQ(b.nSkontoTage, days);
  }
}

TEST_F(SalesRulesTest, PaymentTypeReplacement) {
  EXPECT_EQ(sales_.ZahlArt_Ersatz("STD", "ERS"), "VAR");
  EXPECT_EQ(sales_.ZahlArt_Ersatz("NNN", "ERS"), "NNN");
  responder_.AnswerKey(13);
  EXPECT_EQ(sales_.ZahlArt_Ersatz("BAR", "ERS"), "BAR");
  EXPECT_EQ(Boxes().back().substr(0, 50), "Fehler in der Verschlüsselung für den Ersatz einer");
}

TEST_F(SalesRulesTest, Discounts) {
  oMainWindow().nNOVA_ZusatzRabatt = 3;
  const struct {
    const char* article;
    const char* konto;
    const char* kind;
    double menge;
    double rabatt;
  } cases[] = {
      {"ART1", "1000001", "NO ", 1, 15.13}, {"ART1", "1000001", "RE ", 9, 12.5},
      {"ART1", "1000001", "RE ", 10, 20},   {"ART1", "1000001", "RS ", 10, 4},
      {"ART2", "1000001", "RE ", 1, 2},     {"ART2", "1000001", "RS ", 1, 3},
      {"NONE", "1000001", "RE ", 1, 0},     {"ART1", "9999999", "RE ", 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(
        sales_.Rabattermittlung(plat::xbase::PadR(c.article, 15), c.konto, c.kind, c.menge),
        c.rabatt)
        << c.article << " " << c.kind << " " << c.menge;
  }
}

TEST_F(SalesRulesTest, DocumentLanguage) {
  const struct {
    const char* konto;
    const char* letter;
  } cases[] = {{"4999999", "D"}, {"5000000", "E"}, {"1000004", "E"},
               {"1000002", "F"}, {"1000001", "D"}, {"1234567", "D"}};
  for (const auto& c : cases) EXPECT_EQ(GETSPRACHE(c.konto), c.letter) << c.konto;
}

TEST_F(SalesRulesTest, VatForAccount) {
  const struct {
    const char* konto;
    bool charged;
  } cases[] = {{"1000001", true},
               {"1000002", true},
               {"1000003", false},
               {"1000004", false},
               {"7777777", true}};
  for (const auto& c : cases)
    EXPECT_EQ(sales_.MwStBerechnung_fuer_Konto(c.konto), c.charged) << c.konto;
}

TEST_F(SalesRulesTest, NewOrderNumbers) {
  FixToday(2026, 12, 17);
  Make("VAUFT0", kHeader, {{"0000041"}}, {"AUFTRAG"});
  ASSERT_TRUE(sales_.Auftrag_Neu("VAUFT0", false));
  EXPECT_EQ(Field("VAUFT0", "AUFTRAG"), "0000042");
  EXPECT_EQ(Field("VAUFT0", "KDBESTNR"), "Daten übernommen    ");
  EXPECT_EQ(Area("VAUFT0").Get("AUFTRDAT")->AsDate(), plat::Date::FromYmd(2026, 12, 17));
  EXPECT_TRUE(Area("VAUFT0").record_locked(Area("VAUFT0").recno()));

  responder_.AnswerKey(27);
  EXPECT_FALSE(sales_.Auftrag_Neu("VAUFT0"));

  (void)Tables().CloseAll();
  Make("VAUFT0", kHeader, {{"9999998"}}, {"AUFTRAG"});
  responder_.AnswerKey(13);
  EXPECT_EQ(EndsWithCode([&] { (void)sales_.Auftrag_Neu("VAUFT0", false); }), 1);
  EXPECT_EQ(Boxes().back(), "Keine Nummern mehr frei: bitte Service anfordern! ABBRUCH");
}

TEST_F(SalesRulesTest, NewPositionNumbers) {
  Make("VAUFT1", kLine,
       {{"0000001", "005"}, {"0000002", "001"}, {"0000002", "007"}, {"0000003", "999"}},
       {"AUFTRAG+POSITION"});
  ASSERT_TRUE(sales_.Position_Neu("VAUFT1", "0000002"));
  EXPECT_EQ(Field("VAUFT1", "POSITION"), "008");
  ASSERT_TRUE(sales_.Position_Neu("VAUFT1", "0000004"));  // after the last order
  EXPECT_EQ(Field("VAUFT1", "POSITION"), "001");
  ASSERT_TRUE(sales_.Position_Neu("VAUFT1", "0000000"));  // before the first
  EXPECT_EQ(Field("VAUFT1", "POSITION"), "001");
  ASSERT_TRUE(sales_.Position_Neu("VAUFT1", "0000001", 2));
  EXPECT_EQ(Field("VAUFT1", "POSITION"), "002");

  responder_.AnswerKey(13);
  EXPECT_FALSE(sales_.Position_Neu("VAUFT1", "0000003"));
  EXPECT_EQ(Boxes().back(),
            "Fehler!|Das Programm versucht eine neue Position anzulegen,|der Auftrag enthält aber "
            "schon 999 "
            "Positionen!");
  responder_.AnswerKey(13);
  EXPECT_EQ(EndsWithCode([&] { (void)sales_.Position_Neu("VAUFT1", "0000001", 5); }), 1);
}

TEST_F(SalesRulesTest, BackOrderFollowsTheLineFlag) {
  MakeOrder({"0000001", "RE ", "1000001"},
            {{"0000001", "001", "V19", 19.0, 1.0, 1.19, 0.0, "001", "J", "ART1", 3.0, "P1"}});
  Make("VORMER",
       {{"AUFTRAG", 'C', 7},
        {"POSITION", 'C', 3},
        {"RGEMPF", 'C', 7},
        {"ARTIKELNR", 'C', 15},
        {"MENGEBEREC", 'N', 10, 2},
        {"PARTIE", 'C', 10},
        {"AUFTRART", 'C', 3}},
       {}, {"AUFTRAG+POSITION"});
  ASSERT_TRUE(Area("VAUFT1").GoTop().ok());
  ASSERT_TRUE(*Area("VAUFT1").LockRecord());
  sales_.Vormerker_Action("CHECK", "VORMER", "VAUFT0", "VAUFT1", "0000001", "001");
  ASSERT_TRUE(LESEN("VORMER", 1, "0000001001"));
  EXPECT_EQ(Field("VORMER", "RGEMPF"), "1000001");
  EXPECT_EQ(Field("VORMER", "AUFTRART"), "RE ");
  EXPECT_EQ(Num("VORMER", "MENGEBEREC"), 3);

  ASSERT_TRUE(Area("VAUFT1").Put("MENGEBEREC", 5.0).ok());
  sales_.Vormerker_Action("CHECK", "VORMER", "VAUFT0", "VAUFT1", "0000001", "001");
  EXPECT_EQ(*Area("VORMER").RecordCount(), 1u);
  ASSERT_TRUE(LESEN("VORMER", 1, "0000001001"));
  EXPECT_EQ(Num("VORMER", "MENGEBEREC"), 5);

  ASSERT_TRUE(Area("VAUFT1").Put("VORMERKER", "N").ok());
  sales_.Vormerker_Action("CHECK", "VORMER", "VAUFT0", "VAUFT1", "0000001", "001");
  EXPECT_FALSE(LESEN("VORMER", 1, "0000001001"));
  EXPECT_EQ(Selected(), "VORMER");

  for (const char* action : {"check", "CHECK"}) {
    responder_.AnswerKey(13);
    EXPECT_EQ(EndsWithCode([&] {
                sales_.Vormerker_Action(action, "VORMER", "VAUFT0", "VAUFT1", "0000001", "002");
              }),
              1)
        << action;
  }
  EXPECT_EQ(
      Boxes().back(),
      "Programmfehler: Falscher Aufruf Vormerker_Action()|Auftrag/Position ungleich -  Abbruch!");
}

// Two processes append orders to one table at the same time: the file lock
// from reading the last number to the append keeps every number unique.
TEST_F(SalesRulesTest, TwoProcessesNeverShareANumber) {
  constexpr int kEach = 200;
  Make("VAUFT0", kHeader, {}, {"AUFTRAG"});
  (void)Tables().CloseAll();
  // On a busy machine one process can wait out the quiet attempts while the
  // other appends; its user then clicks OK until the box stops, as it asks.
  for (int i = 0; i < 50; ++i) responder_.AnswerKey(13);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  auto run = [&] {
    plat::table::ContextScope own;
    if (!JUV_USE("VAUFT0", "VAUFT0", {"VAUFT0K1"}, "SHARED", kData)) return false;
    Vl_Vertrieb_Funktionen sales;
    for (int i = 0; i < kEach; ++i) {
      if (!sales.Auftrag_Neu("VAUFT0", false)) return false;
      (void)Area("VAUFT0").Unlock();
    }
    return true;
  };
  if (child == 0) _exit(run() ? 0 : 1);
  const bool ok = run();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(JUV_USE("VAUFT0", "VAUFT0", {"VAUFT0K1"}, "SHARED", kData));
  std::set<std::string> numbers;
  ASSERT_TRUE(Area("VAUFT0").GoTop().ok());
  for (; !Area("VAUFT0").eof(); (void)Area("VAUFT0").Skip(1)) {
    numbers.insert(Field("VAUFT0", "AUFTRAG"));
  }
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(*numbers.rbegin(), "0000400");
}

}  // namespace
}  // namespace juv
