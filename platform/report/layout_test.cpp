#include "platform/report/layout.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>

#include "platform/gui/events.h"
#include "platform/report/report_codes.h"
#include "platform/report/text_fill.h"

namespace plat::report {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(JUV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LayoutTest, ShippedFormsParse) {
  struct Case {
    const char* file;
    FormKind kind;
  };
  for (const Case& c : {Case{"resources/reports/Kennzeichen_Liste.lst", FormKind::kList},
                        Case{"resources/reports/KUNDE_Adressetiketten.lbl", FormKind::kLabel},
                        Case{"resources/reports/KUNDE_Karteikarte.crd", FormKind::kCard},
                        Case{"resources/reports/Kickerspielplan_Std.lst", FormKind::kList}}) {
    SCOPED_TRACE(c.file);
    Result<Layout> layout = ParseLayout(ReadSource(c.file), c.file);
    ASSERT_TRUE(layout.ok()) << layout.status().message();
    EXPECT_EQ(layout->kind, c.kind);
  }
  Result<Layout> labels =
      ParseLayout(ReadSource("resources/reports/KUNDE_Adressetiketten.lbl"), "x");
  EXPECT_EQ(labels->grid.columns * labels->grid.rows, 24);
}

// A label form whose grid holds `grid` (lines 3 and on) besides a cell size.
std::string LabelForm(const std::string& grid) {
  return "{\"version\": 1, \"kind\": \"label\",\n\"label\": {\"width\": 70, \"height\": 37,\n" +
         grid + "}}";
}

TEST(LayoutTest, InvalidFormsNameFileAndLine) {
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  const std::string head = "{\n  \"version\": 1,\n  \"kind\": \"card\",\n";
  const Case cases[] = {
      {"syntax", head + "  \"objects\": [\n    {\"type\": \"text\",}\n  ]\n}\n",
       "F.CRD, Zeile 5: "},
      {"unknown type", head + "  \"objects\": [\n    {\"type\": \"circle\"}\n  ]\n}\n",
       "F.CRD, Zeile 5: Objekttyp \"circle\" unbekannt (text, line, box, picture)"},
      {"unknown key", head + "\n  \"colour\": 3\n}\n",
       "F.CRD, Zeile 5: unbekannter Eintrag \"colour\""},
      {"wrong version", "{\n  \"version\": 2, \"kind\": \"card\"}",
       "F.CRD, Zeile 2: Formatversion 2 wird nicht unterstützt"},
      {"list without table", "{\"version\": 1,\n \"kind\": \"list\"}",
       "F.CRD, Zeile 2: Tabelle fehlt"},
      {"number as text", head + "  \"objects\": [{\"type\": \"line\",\n \"x\": \"3\"}]}",
       "F.CRD, Zeile 5: \"x\" muss eine Zahl sein"},
      {"no object", "[1, 2]", "F.CRD, Zeile 1: kein Formular (JSON-Objekt erwartet)"},
      // Numbers out of any sensible range are refused before they become ints.
      {"label grid of 1e10 columns", LabelForm("\"columns\": 1e10, \"rows\": 1"),
       "F.CRD, Zeile 3: \"columns\" = 10000000000 liegt nicht zwischen 1 und 1000"},
      {"label grid of 65536 x 65536", LabelForm("\"columns\": 3,\n\"rows\": 65536"),
       "F.CRD, Zeile 4: \"rows\" = 65536 liegt nicht zwischen 1 und 1000"},
      {"label grid of half a column", LabelForm("\"columns\": 2.5"),
       "F.CRD, Zeile 3: \"columns\" = 2.5 liegt nicht zwischen 1 und 1000"},
      {"no columns", LabelForm("\"columns\": 0"),
       "F.CRD, Zeile 3: \"columns\" = 0 liegt nicht zwischen 1 und 1000"},
      {"huge length", head + "  \"objects\": [{\"type\": \"line\",\n \"x\": 1e300}]}",
       "F.CRD, Zeile 5: \"x\" = 1.0000000000000001e+300 ist zu groß"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Layout> layout = ParseLayout(c.json, "F.CRD");
    ASSERT_FALSE(layout.ok());
    EXPECT_EQ(layout.status().kind(), Status::Kind::kCorruption);
    EXPECT_EQ(layout.status().message().substr(0, c.message.size()), c.message);
  }
}

TEST(LayoutTest, ColumnConditionChoosesTheCellText) {
  gui::EnsureApplication();
  const std::string json =
      "{\"version\": 1, \"kind\": \"list\", \"table\": {\"columns\": [\n"
      "{\"title\": \"Nr\", \"field\": \"Spiel_NR\", \"width\": 20,\n"
      " \"if\": {\"variable\": \"_Teil_Nr_\", \"equals\": \"1\"}, \"else\": \"Tabelle_Rang\"},\n"
      "{\"title\": \"Pkt\", \"field\": \"{Tabelle_Punkte} P.\", \"width\": 20,\n"
      " \"if\": {\"variable\": \"_Teil_Nr_\", \"equals\": \"2\"}}]}}";
  Result<Layout> layout = ParseLayout(json, "K.LST");
  ASSERT_TRUE(layout.ok()) << layout.status().message();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::vector<Column>& columns = layout->table.columns;
    ASSERT_EQ(columns.size(), 2u);
    ASSERT_TRUE(columns[0].condition.has_value());
    EXPECT_EQ(columns[0].condition->variable, "_Teil_Nr_");
    EXPECT_EQ(columns[0].condition->equals, "1");
    EXPECT_EQ(columns[0].field, "{Spiel_NR}");
    EXPECT_EQ(columns[0].otherwise, "{Tabelle_Rang}");
    EXPECT_EQ(columns[1].field, "{Tabelle_Punkte} P.");
    EXPECT_EQ(columns[1].otherwise, "");
    layout = ParseLayout(LayoutToJson(*layout), "again");
    ASSERT_TRUE(layout.ok()) << layout.status().message();
  }
  const std::string no_variable =
      "{\"version\": 1, \"kind\": \"list\", \"table\": {\"columns\": [\n"
      "{\"title\": \"Nr\", \"field\": \"Spiel_NR\", \"width\": 20, \"if\": {\"equals\": \"1\"}}]}}";
  EXPECT_FALSE(ParseLayout(no_variable, "K.LST").ok());
}

TEST(LayoutTest, BlankFormsSurviveTheirOwnJson) {
  gui::EnsureApplication();
  for (FormKind kind : {FormKind::kList, FormKind::kLabel, FormKind::kCard}) {
    const Layout blank = BlankLayout(kind, {"Kennzeichen", "Bezeichnung"});
    Result<Layout> again = ParseLayout(LayoutToJson(blank), "blank");
    ASSERT_TRUE(again.ok()) << again.status().message();
    EXPECT_EQ(again->kind, kind);
    if (kind == FormKind::kList) {
      ASSERT_EQ(again->table.columns.size(), 2u);
      EXPECT_EQ(again->table.columns[1].field, "{Bezeichnung}");
    }
    if (kind == FormKind::kLabel) {
      EXPECT_EQ(again->grid.rows, 8);
    }
  }
}

TEST(TextFillTest, PlaceholdersAndFormats) {
  const std::map<std::string, DefinedValue> variables = {
      {"Name", {"Name", "  M\xFCller  ", kLlText, false}},
      {"Betrag", {"Betrag", "1234567.5", kLlNumeric, false}},
      {"Minus", {"Minus", "-0.004", kLlNumeric, false}},
      {"Rtf",
       {"Rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Zeile\\par Stra\\'dfe \\{x\\}}", kLlRtf,
        false}},
      {"Feld", {"Feld", "Variable", kLlText, false}},
      {"Eins", {"Eins", "  1", kLlNumeric, false}},
      {"Null", {"Null", "0", kLlNumeric, false}},
      {"Elf", {"Elf", "11", kLlNumeric, false}},
  };
  const std::map<std::string, DefinedValue> fields = {
      {"Feld", {"Feld", "Feldwert", kLlText, true}}};
  const Values values{&variables, &fields};
  struct Case {
    const char* text;
    QString expected;
  };
  const Case cases[] = {
      {"[{Name}]", QStringLiteral("[  Müller  ]")},
      {"[{Name|trim}]", QStringLiteral("[Müller]")},
      {"{Name|upper}", QStringLiteral("  MÜLLER  ")},
      {"{Betrag|dec2}", "1.234.567,50"},
      {"{Betrag|dec0}", "1.234.568"},
      {"{Minus|dec2}", "0,00"},
      {"{Feld}", "Feldwert"},
      {"Seite {PAGE}", "Seite 7"},
      {"{{PAGE}", "{PAGE}"},
      {"{Fehlt}x", "x"},
      {"offen {Name", "offen {Name"},
      {"{Rtf}", QStringLiteral("Zeile\r\nStraße {x}")},
      // One game is "1 Spiel", any other count takes the plural.
      {"aus {Eins|plural:Spiel:Spielen}", "aus 1 Spiel"},
      {"aus {Null|plural:Spiel:Spielen}", "aus 0 Spielen"},
      {"aus {Elf|plural:Spiel:Spielen}", "aus 11 Spielen"},
      {"{Eins|plural:B\xC3\xA4r:B\xC3\xA4ren}", QStringLiteral("1 Bär")},  // form text is UTF-8
      {"{Elf|plural:Runde}", "11 Runde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FillText(c.text, values, 7), c.expected);
  }
}

// Qt hands the user's locale to the C library; a German one must not turn
// "1234.5" into 1234 or write its own separators into the number.
TEST(TextFillTest, NumbersIgnoreTheLocaleAndKeepEveryDigit) {
  const std::map<std::string, DefinedValue> variables = {
      {"Betrag", {"Betrag", "   1234.5", kLlNumeric, false}},
      {"Gross", {"Gross", "1e70", kLlNumeric, false}},
  };
  const Values values{&variables, nullptr};
  auto check = [&values] {
    EXPECT_EQ(FillText("{Betrag|dec2}", values, 1), "1.234,50");
    QString gross = FillText("{Gross|dec0}", values, 1);
    EXPECT_TRUE(gross.startsWith("10.000.000.000.000.000.")) << gross.toStdString();
    EXPECT_EQ(gross.remove('.').size(), 71) << gross.toStdString();
  };
  check();
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool german = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      german = true;
      break;
    }
  }
  if (german) {
    SCOPED_TRACE("LC_NUMERIC German");
    check();
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace plat::report
