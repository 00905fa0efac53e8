#include "framework/excel/excel_export.h"

#include "framework/base/meldung.h"
#include "framework/excel/excel_test_fixture.h"
#include "framework/util/low_level_file.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;
namespace table = plat::table;

class ExcelExportTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // SKUND: the searched table, order 1 on KONTO.
    MakeTable("C/TEMP/SKUND.DBF", {{"KONTO", 'C', 7, 0}, {"NAME1", 'C', 20, 0},
                                   {"UMSATZ", 'N', 12, 2}, {"SEIT", 'D', 8, 0}},
              {{"0000001", "Alpha", 10.5, plat::Date::FromYmd(2020, 1, 2)},
               {"0000002", "Beta", 20.0, plat::Date()},
               {"0000003", "Gamma", -3.25, plat::Date::FromYmd(2021, 3, 4)}},
              "KONTO", "C/TEMP/SKUND1.NTX");
    // The result table: keys in the order of its index on NR.
    MakeTable("C/TEMP/ERGEBNIS.DBF", {{"NR", 'N', 3, 0}, {"SKONTO", 'C', 7, 0}},
              {{1.0, "0000003"}, {3.0, "0000001"}, {2.0, "0009999"}, {4.0, "0000003"}}, "NR",
              "C/TEMP/ERGEBNISK1.NTX");
    Use("C/TEMP/SKUND.DBF", "SKUND", "C/TEMP/SKUND1.NTX");
    Use("C/TEMP/ERGEBNIS.DBF", "ERGEBNIS", "C/TEMP/ERGEBNISK1.NTX");
  }

  void MakeTable(const std::string& file, std::vector<table::FieldDescriptor> fields,
                 const std::vector<ValueArray>& rows, const std::string& key,
                 const std::string& index) {
    ASSERT_TRUE(table::WorkArea::Create(root_ / file, fields, table::TableEngine::kDbfNtx).ok());
    table::OpenOptions options;
    options.path = root_ / file;
    options.mode = table::ShareMode::kExclusive;
    auto area = table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const ValueArray& row : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_TRUE((*area)->Put(static_cast<int>(i) + 1, row[i]).ok());
      }
    }
    ASSERT_TRUE((*area)->CreateIndex({.file = root_ / index, .key_expression = key}).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  void Use(const std::string& file, const std::string& alias, const std::string& index) {
    table::OpenOptions options;
    options.path = root_ / file;
    options.alias = alias;
    options.indexes = {root_ / index};
    ASSERT_TRUE(table::CurrentTableContext().Use(options).ok());
  }

  ExcelExportQuelle quelle_{"ERGEBNIS", "SKONTO", 1, "SKUND"};
  table::ContextScope tables_;
  JUV_Excel_Class2 excel_;
};

TEST_F(ExcelExportTest, FirstChoiceIsTheWholeStructureAndIsWritten) {
  const std::vector<ExcelFeld> structure = ExcelExportStruktur("SKUND");
  ASSERT_EQ(structure.size(), 4u);
  const std::string file = FeldAuswahlDatei("SKUND");
  EXPECT_EQ(file, R"(C:\Tonvera\Inputsafe\SQL_Excel_Export_SKUND.ini)");
  EXPECT_EQ(Auswahl_Laden(file, structure).size(), 4u) << "no file: the whole structure";
  (void)Auswahl_Schreiben(file, {}, structure);
  EXPECT_EQ(Get("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini"),
            "KONTO|C|7|0\r\nNAME1|C|20|0\r\nUMSATZ|N|12|2\r\nSEIT|D|8|0");
}

TEST_F(ExcelExportTest, SavedChoiceLoadsInTableOrderAndDropsUnknownFields) {
  const std::vector<ExcelFeld> structure = ExcelExportStruktur("SKUND");
  const std::string file = FeldAuswahlDatei("SKUND");
  Put("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini",
      "UMSATZ|N|12|2|mehr\r\nWEG|C|3|0\r\nKONTO|C|7|0");
  responder_.AnswerKey(kKeyReturn);
  const std::vector<ExcelFeld> loaded = Auswahl_Laden(file, structure, true);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].cName, "KONTO");
  EXPECT_EQ(loaded[1].cName, "UMSATZ");
  EXPECT_EQ(responder_.MessageLines(), std::vector<std::string>{"Gespeicherte Auswahl wurde geladen!"});
}

TEST_F(ExcelExportTest, InvalidChoiceIsReportedAndReplaced) {
  const std::vector<ExcelFeld> structure = ExcelExportStruktur("SKUND");
  const std::string file = FeldAuswahlDatei("SKUND");
  for (const char* content : {"KONTO|C|7|0\r\n\r\nNAME1|C|20|0", "KONTO|C|7"}) {
    SCOPED_TRACE(content);
    Put("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini", content);
    responder_.AnswerKey(kKeyReturn);
    EXPECT_EQ(Auswahl_Laden(file, structure).size(), 4u);
    EXPECT_EQ(responder_.shown().back().lines[0], "Fehler beim Laden der gespeicherten Auswahl!");
    EXPECT_EQ(Get("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini"),
              "KONTO|C|7|0\r\nNAME1|C|20|0\r\nUMSATZ|N|12|2\r\nSEIT|D|8|0");
  }
}

TEST_F(ExcelExportTest, ChooserListBecomesChoiceInTableOrder) {
  const std::vector<ExcelFeld> structure = ExcelExportStruktur("SKUND");
  const std::vector<ExcelFeld> choice = AuswahlAusNamen(structure, {"SEIT", "KONTO", "FREMD"});
  ASSERT_EQ(choice.size(), 2u);
  EXPECT_EQ(choice[0].cName, "KONTO");
  EXPECT_EQ(choice[1].cName, "SEIT");
}

TEST_F(ExcelExportTest, RunWritesFoundRecordsInResultOrderAndNamesTheMissingOnce) {
  const std::vector<ExcelFeld> choice =
      AuswahlAusNamen(ExcelExportStruktur("SKUND"), {"KONTO", "NAME1", "UMSATZ", "SEIT"});
  responder_.AnswerKey(kKeyReturn);  // the missing record
  const ExcelExportErgebnis result =
      ExcelExportRun(excel_, quelle_, choice, R"(C:\TEMP\Export.XlSx)");
  EXPECT_EQ(result.ende, ExcelExportEnde::kFertig);
  EXPECT_EQ(result.nZeilen, 3);
  EXPECT_EQ(result.aFehlend, std::vector<std::string>{"0009999"});
  EXPECT_EQ(responder_.MessageLines(), std::vector<std::string>{"Fehler lesen: SKUND Key: 0009999"});
  EXPECT_EQ(excel_.cExcelFileName, R"(C:\TEMP\Export.XlSx)");
  EXPECT_FALSE(oMainWindow().lBusy);
  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + Host("C/TEMP/Export.XlSx") + R"(').active
print([[c.value for c in row] for row in ws.iter_rows()])
print(ws['D2'].number_format)
)");
  // Texts without the field's padding, dates as dates: the same as a
  // job's table handed to the office program.
  EXPECT_EQ(out,
            "[['KONTO', 'NAME1', 'UMSATZ', 'SEIT'], "
            "['0000003', 'Gamma', -3.25, datetime.datetime(2021, 3, 4, 0, 0)], "
            "['0000001', 'Alpha', 10.5, datetime.datetime(2020, 1, 2, 0, 0)], "
            "['0000003', 'Gamma', -3.25, datetime.datetime(2021, 3, 4, 0, 0)]]\n"
            "dd.mm.yyyy\n");
}

TEST_F(ExcelExportTest, RunRefusesBadInputBeforeStarting) {
  const std::vector<ExcelFeld> all = ExcelExportStruktur("SKUND");
  struct Case {
    const char* name;
    std::vector<ExcelFeld> choice;
    const char* key;
    const char* target;
    const char* message;
  };
  const Case cases[] = {
      {"no fields", {}, "SKONTO", "", "Keine Felder für den Export gewählt!"},
      {"csv target", all, "SKONTO", R"(C:\TEMP\A.csv)",
       "Der Excel-Dateiname muss mit .xls oder .xlsx enden!"},
      {"xlsm target", all, "SKONTO", R"(C:\TEMP\A.xlsm)",
       "Der Excel-Dateiname muss mit .xls oder .xlsx enden!"},
      {"unknown function", all, "SHELL(SKONTO)", "",
       "Der Schlüssel-Ausdruck kann nicht ausgewertet werden:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExcelExportQuelle quelle = quelle_;
    quelle.cKey_Quelle = c.key;
    responder_.AnswerKey(kKeyReturn);
    EXPECT_EQ(ExcelExportRun(excel_, quelle, c.choice, c.target).ende,
              ExcelExportEnde::kNichtGestartet);
    EXPECT_EQ(responder_.shown().back().lines[0], c.message);
    EXPECT_FALSE(excel_.oBook);
  }
}

TEST_F(ExcelExportTest, RunWithoutSavingShowsTheSheet) {
  responder_.AnswerKey(kKeyReturn);  // the missing record
  const ExcelExportErgebnis result =
      ExcelExportRun(excel_, {"ERGEBNIS", "SKONTO", 1, "SKUND"},
                     AuswahlAusNamen(ExcelExportStruktur("SKUND"), {"KONTO"}), "",
                     {.esc_pressed = [] { return false; }});
  (void)result;
  EXPECT_EQ(excel_.cExcelFileName, "");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_NE(opened_[0].find("TonveraTempfile_"), std::string::npos);
}

TEST_F(ExcelExportTest, SimpleSatzDazuWritesAtTheOffset) {
  for (bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "ANSI tables" : "OEM tables");
    oMainWindow().lCharset_ANSI = ansi;
    const int handle = FCreate(R"(C:\TEMP\SATZ.TXT)");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SimpleSatzDazu(handle, 0, "abc"), 3);
    EXPECT_EQ(SimpleSatzDazu(handle, 3, "\xC4"), 4);
    ASSERT_TRUE(FClose(handle));
    EXPECT_EQ(Get("C/TEMP/SATZ.TXT"), ansi ? "abc\xC4" : "abc\x8E");
  }
}

TEST_F(ExcelExportTest, ProgressTexts) {
  struct Case {
    int seconds, lead, done, total;
    const char* elapsed;
    const char* remaining;
  };
  const Case cases[] = {
      {5, 0, 0, 100, "00:05", ""},
      {2, 0, 50, 100, "00:02", ""},
      {10, 0, 1, 100, "00:10", ""},
      {10, 0, 10, 100, "00:10 Gesamt: 01:40", "01:30"},
      {3600, 0, 0, 10, "01:00:00", ""},
      {12, 2, 50, 100, "00:12 Gesamt: 00:22", "00:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Fortschritt f = ExcelExportFortschritt(c.seconds, c.lead, c.done, c.total);
    EXPECT_EQ(f.verstrichen, c.elapsed);
    EXPECT_EQ(f.verbleibend, c.remaining);
  }
}

}  // namespace
}  // namespace juv
