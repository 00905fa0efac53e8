// The document rules of the sales class: the payment-type check of an
// order header, the standard forms from the form memo and the pending form
// prints, the past invoice date question and the article-number cleaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/xbase/date_format.h"
#include "util/sales/sales_rules.h"
#include "util/sales/sales_test_fixture.h"

namespace juv {
namespace {

plat::Date SalesDocumentsD(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

class SalesDocumentsTest : public SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    plat::os::LocalTime now;
    now.date = SalesDocumentsD(2026, 12, 17);
    plat::os::SetTestClock(now);
    MakeCodes({{"VAA", "RE ", "Rechnung", "FAKT!"},
               {"VAA", "GS ", "Gutschrift", "FAKT! VORZ-"},
               {"VAA", "LF ", "Lieferung", ""},
               {"VAA", "AU ", "Auswahl", "FAKT!"},
               {"ZAZ", "BAG", "", "ART=BAG "},
               {"ZAZ", "GBA", "", "ART=GUTSCHRIFT/BAG "},
               {"ZAZ", "GUT", "", "ART=GUTSCHRIFT "},
               {"ZAZ", "EIN", "", "ART=EINZUG "},
               {"ZAZ", "KAR", "", "ART=KARTE "},
               {"ZAZ", "STD", "", "ART=STD "}});
    Make("SKUND",
         {{"KONTO", 'C', 7},
          {"KFZ", 'C', 3},
          {"BAGMITGL", 'C', 1},
          {"BANKBLZ", 'C', 8},
          {"BANKNAME", 'C', 20},
          {"BANKKTO", 'C', 12},
          {"KK_FIRMA", 'C', 10},
          {"KK_NR", 'C', 20},
          {"KK_JJMM", 'C', 4}},
         // 1: BAG member, bank and a card valid to this month; 2: none of
         // that, a card that ran out last month; 3: a French account.
         {{"1000001", "   ", "J", "37010050", "Bank", "123", "VISA", "4111", "2612"},
          {"1000002", "   ", "N", "37010050", "", "123", "VISA", "4111", "2611"},
          {"1000003", "F  ", "N"}});
    Make("RKUND", {{"KONTO", 'C', 7}, {"KFZ", 'C', 3}}, {});
    Make("VAUFT0",
         {{"AUFTRAG", 'C', 7},   {"AUFTRART", 'C', 3}, {"RGEMPF", 'C', 7},    {"LFEMPF", 'C', 7},
          {"ZAHLART", 'C', 3},   {"RGNR", 'C', 7},     {"RGDAT", 'D', 8},     {"ZAHLNETTO", 'N', 3},
          {"ZAHLSKTAG", 'N', 3}, {"ZAHLDAT", 'D', 8},  {"ZAHLDATSK", 'D', 8}, {"AKFRM", 'C', 8},
          {"AKANZ", 'N', 2},     {"AKDAT", 'D', 8},    {"LSFRM", 'C', 8},     {"LSANZ", 'N', 2},
          {"LSDAT", 'D', 8},     {"RGFRM", 'C', 8},    {"RGANZ", 'N', 2},     {"PRFRM", 'C', 8},
          {"PRANZ", 'N', 2},     {"PRDAT", 'D', 8}},
         {{"0000001", "RE ", "1000001", "1000001", "STD", "", plat::Date(), 30.0, 10.0}},
         {"AUFTRAG"});
    Make("VAUFTF",
         {{"AUFTRAG", 'C', 7}, {"FRM_TYP", 'C', 2}, {"DAT_SOLL", 'D', 8}, {"GEDRUCKT", 'C', 1}}, {},
         {"AUFTRAG+FRM_TYP"});
    sales_.JUV_Init();
    ASSERT_TRUE(Area("VAUFT0").GoTop().ok());
    ASSERT_TRUE(*Area("VAUFT0").LockRecord());  // callers lock the header
  }
  void TearDown() override {
    (void)SetTonePlayer({});
    plat::os::ClearTestClock();
    SalesTest::TearDown();
  }

  void Set(const std::string& field, const plat::Value& value) {
    ASSERT_TRUE(Area("VAUFT0").Put(field, value).ok()) << field;
  }
  plat::Date DateOf(const std::string& alias, const std::string& field) {
    return Area(alias).Get(field)->AsDate();
  }
  double Num(const std::string& field) { return Area("VAUFT0").Get(field)->AsNumber(); }

  void MakeMemo(const std::string& text, const std::string& kz = "VFR") {
    Make("SMEMO", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 30}, {"BEZMEMO", 'M', 10}},
         {{"PAR", kz, "Formulare", text}}, {"ART+KZ"});
  }

  // The form prints of order 1: type, due date, printed flag.
  std::vector<std::string> Prints() {
    std::vector<std::string> rows;
    plat::table::WorkArea& area = Area("VAUFTF");
    (void)area.SetOrder(1);
    for ((void)area.GoTop(); !area.eof(); (void)area.Skip(1)) {
      rows.push_back(Field("VAUFTF", "FRM_TYP") + " " +
                     plat::xbase::Dtoc(DateOf("VAUFTF", "DAT_SOLL")) + " " +
                     Field("VAUFTF", "GEDRUCKT"));
    }
    return rows;
  }

  Vl_Vertrieb_Funktionen sales_;
};

TEST_F(SalesDocumentsTest, PaymentTypeFitsKindAndAccount) {
  const std::string credit = "Für die Gutschrift ist keine Gutschrifts-Zahlungsart|ausgewählt!";
  const std::string invoice = "Für die Rechnung ist eine Gutschrifts-Zahlungsart|ausgewählt!";
  const std::string bag = "BAG-Zahlungsart gewählt, aber kein BAG-Kunde!";
  const std::string bank = "Bankeinzug gewählt, aber kein Konto hinterlegt!";
  const std::string card =
      "Kartenzahlung gewählt, aber keine gültigen Kreditkarten-|Daten hinterlegt!";
  const struct {
    const char* kind;
    const char* zahlart;
    const char* konto;
    bool passes;
    std::vector<std::string> messages;  // the specific lines of each box
  } cases[] = {
      {"GS ", "BAG", "1000001", false, {credit}},  // a BAG member: no second box
      {"GS ", "BAG", "1000002", false, {credit, bag}},
      {"GS ", "GBA", "1000001", true, {}},
      {"GS ", "GBA", "1000002", false, {bag}},
      {"LF ", "GUT", "1000001", true, {}},  // not invoiced: no credit rule
      {"RE ", "GUT", "1000001", false, {invoice}},
      {"RE ", "EIN", "1000001", true, {}},
      {"RE ", "EIN", "1000002", false, {bank}},
      {"RE ", "KAR", "1000001", true, {}},  // valid through this month
      {"RE ", "KAR", "1000002", false, {card}},
      {"RE ", "STD", "9999999", false, {}},  // unknown recipient: silently false
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.zahlart + c.konto);
    Set("AUFTRART", plat::Value(c.kind));
    Set("ZAHLART", plat::Value(c.zahlart));
    Set("RGEMPF", plat::Value(c.konto));
    const size_t before = Boxes().size();
    for (size_t i = 0; i < c.messages.size(); ++i) responder_.AnswerKey(13);
    EXPECT_EQ(sales_.VAUFT0_Check_Update_Zahlungsart("VAUFT0", true, false,
                                                     SalesDocumentsD(2026, 12, 17)),
              c.passes);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size() - before, c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(boxes[before + i],
                "Die Prüfung der Zahlungsart ergab einen Fehler:|Auftrag: "
                "0000001|Kunde: " +
                    std::string(c.konto) + "|" + c.messages[i] + "|Bitte korrigieren!");
    }
    // Without messages the answer is the same, silently.
    EXPECT_EQ(sales_.VAUFT0_Check_Update_Zahlungsart("VAUFT0", false, false,
                                                     SalesDocumentsD(2026, 12, 17)),
              c.passes);
    EXPECT_EQ(Boxes().size(), boxes.size());
  }
}

TEST_F(SalesDocumentsTest, PassedCheckSetsInvoiceAndDueDates) {
  ASSERT_TRUE(
      sales_.VAUFT0_Check_Update_Zahlungsart("VAUFT0", false, true, SalesDocumentsD(2026, 12, 20)));
  EXPECT_EQ(DateOf("VAUFT0", "RGDAT"), SalesDocumentsD(2026, 12, 20));
  EXPECT_EQ(DateOf("VAUFT0", "ZAHLDAT"), SalesDocumentsD(2027, 1, 19));
  EXPECT_EQ(DateOf("VAUFT0", "ZAHLDATSK"), SalesDocumentsD(2026, 12, 30));
  // A failed check writes nothing.
  Set("ZAHLART", plat::Value("KAR"));
  Set("RGEMPF", plat::Value("1000002"));
  EXPECT_FALSE(
      sales_.VAUFT0_Check_Update_Zahlungsart("VAUFT0", false, true, SalesDocumentsD(2027, 2, 1)));
  EXPECT_EQ(DateOf("VAUFT0", "RGDAT"), SalesDocumentsD(2026, 12, 20));
  EXPECT_EQ(DateOf("VAUFT0", "ZAHLDAT"), SalesDocumentsD(2027, 1, 19));
}

TEST_F(SalesDocumentsTest, StandardFormsByKindAndLanguage) {
  MakeMemo(
      "RE -AK-D=AKFORM1<\r\nRE -LS-X=LSFORM /ANZ=03<\r\nXXX-RG-E=RGENG /SPERRE /ANZ=02<\r\n"
      "XXX-RG-X=RGSTD<\r\nXXX-PR-X=/SPERRE<\r\n");
  Set("RGEMPF", plat::Value("1000003"));  // French: the "E" items
  const plat::Date planned = SalesDocumentsD(2026, 12, 18);
  ASSERT_TRUE(sales_.FormularStandards("0000001", "VAUFT0", planned));
  EXPECT_EQ(Field("VAUFT0", "AKFRM"), "AKFORM1 ");
  EXPECT_EQ(Num("AKANZ"), 1);
  EXPECT_EQ(DateOf("VAUFT0", "AKDAT"), planned);
  EXPECT_EQ(Field("VAUFT0", "LSFRM"), "LSFORM  ");
  EXPECT_EQ(Num("LSANZ"), 3);
  EXPECT_EQ(Field("VAUFT0", "RGFRM"), "RGENG   ");
  EXPECT_EQ(Num("RGANZ"), 2);  // "/ANZ=" wins over "/SPERRE"
  EXPECT_EQ(Field("VAUFT0", "PRFRM"), "        ");
  EXPECT_EQ(Num("PRANZ"), 0);
  EXPECT_TRUE(DateOf("VAUFT0", "PRDAT").empty());

  // A kind without an "AK" item: only that type loses its copies.
  Set("AUFTRART", plat::Value("AU "));
  Set("LFEMPF", plat::Value("1000003"));
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);  // "LS" has no item for "AU " either
  ASSERT_TRUE(sales_.FormularStandards("0000001", "VAUFT0"));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            "Achtung Datenfehler!|Es sind kein Standardformular für den Eintrag: XXX-AK-X=|in den "
            "Standard-MEMOs (PAR/VFR) gefunden worden!|Bitte Service anfordern und Formulare "
            "manuelle wählen!");
  EXPECT_EQ(Num("AKANZ"), 0);
  EXPECT_EQ(Field("VAUFT0", "AKFRM"), "        ");
  EXPECT_EQ(Num("RGANZ"), 2);
}

TEST_F(SalesDocumentsTest, MissingMemoOrWrongOrderChangesNothing) {
  MakeMemo("XXX-AK-X=AK<", "VFX");
  responder_.AnswerKey(13);
  EXPECT_FALSE(sales_.FormularStandards("0000001", "VAUFT0"));
  EXPECT_EQ(Boxes().back(),
            "Parameter-Fehler (Formular-Standards) SMEMO/PAR/VFR!|Keine Formularstandards "
            "definiert!|Bitte Service anfordern!");
  EXPECT_EQ(Num("AKANZ"), 0);
  responder_.AnswerKey(13);
  EXPECT_EQ(
      EndsWithCode([&] { (void)sales_.FormularBereitstellung("0000002", "VAUFT0", "VAUFTF"); }), 1);
  EXPECT_EQ(Boxes().back(),
            "Fehlerhafter Aufruf ::FormularBereitstellung()|Auftragsnummer stimmt nicht mit "
            "aktivem Satz überein:|Auftrag: 0000002|aktiv: 0000001|Datei: VAUFT0|Abbruch!");
}

TEST_F(SalesDocumentsTest, FormPrintsFollowTheCopies) {
  Set("AKANZ", plat::Value(1.0));
  Set("AKDAT", plat::Value(SalesDocumentsD(2026, 12, 1)));
  Set("LSANZ", plat::Value(3.0));
  Set("RGANZ", plat::Value(2.0));
  Set("RGNR", plat::Value("0000077"));
  Set("RGDAT", plat::Value(SalesDocumentsD(2026, 11, 30)));  // numbered: no question
  sales_.VAUFTF_SchreibenLoeschen("VAUFTF", "0000001", "PR", "WRITE", SalesDocumentsD(2026, 1, 1));
  sales_.FormularBereitstellung("0000001", "VAUFT0", "VAUFTF", SalesDocumentsD(2026, 12, 24), true);
  EXPECT_EQ(Prints(),
            (std::vector<std::string>{"AK 01.12.2026 N", "LS 24.12.2026 N", "RG 30.11.2026 N"}));
  sales_.VAUFTF_SchreibenLoeschen("VAUFTF", "0000001", "LS", "UPDATE");
  EXPECT_EQ(Prints()[1], "LS 24.12.2026 J");
  // Without kept dates every print is due on the given day; printed ones
  // are pending again.
  sales_.FormularBereitstellung("0000001", "VAUFT0", "VAUFTF");
  EXPECT_EQ(Prints(),
            (std::vector<std::string>{"AK 17.12.2026 N", "LS 17.12.2026 N", "RG 17.12.2026 N"}));
  EXPECT_TRUE(Boxes().empty());
  responder_.AnswerKey(13);
  EXPECT_EQ(
      EndsWithCode([&] { sales_.VAUFTF_SchreibenLoeschen("VAUFTF", "0000001", "RG", "ÄNDERN"); }),
      1);
  EXPECT_EQ(Boxes().back(), "::VAUFTF_SchreibenLoeschen() mit falschem Parameter: ÄNDERN Abbruch!");
}

TEST_F(SalesDocumentsTest, PastInvoiceDateIsAskedBeforeTheInvoicePrint) {
  Set("RGANZ", plat::Value(1.0));
  Set("RGDAT", plat::Value(SalesDocumentsD(2026, 12, 1)));  // no number yet, in the past
  for (const int answer : {10, 13}) {
    SCOPED_TRACE(answer);
    responder_.AnswerKey(answer);
    sales_.FormularBereitstellung("0000001", "VAUFT0", "VAUFTF", SalesDocumentsD(2026, 12, 24),
                                  true);
    EXPECT_EQ(Boxes().back(),
              "Achtung: das Rechnungsdatum liegt in der Vergangenheit!|Möchten Sie wirklich die "
              "Rechnung mit Datum: 01.12.2026|drucken, oder vielleicht doch das heutige Datum "
              "verwenden?|Bitte wählen:");
    // Today's button makes today the invoice date, and so the print's due date.
    EXPECT_EQ(Prints(),
              std::vector<std::string>{answer == 13 ? "RG 17.12.2026 N" : "RG 01.12.2026 N"});
  }
  EXPECT_EQ(DateOf("VAUFT0", "RGDAT"), SalesDocumentsD(2026, 12, 17));
}

TEST_F(SalesDocumentsTest, ArticleNumberKeepsPrintableAndUpperUmlauts) {
  std::vector<Tone> tones;
  (void)SetTonePlayer([&](const Tone& t) { tones.push_back(t); });
  EXPECT_EQ(sales_.ArtikelNr_Formatieren("ÄB\tcö-1"), "ÄBc-1  ");
  EXPECT_EQ(tones, (std::vector<Tone>{{400, 1}, {200, 2}, {400, 1}, {200, 2}}));
}

}  // namespace
}  // namespace juv
