#include "framework/excel/juv_excel_class2.h"

#include "framework/base/meldung.h"
#include "framework/excel/excel_test_fixture.h"
#include "platform/xbase/date_format.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;

class ExcelClassTest : public ExcelTest {
 protected:
  // A kept sheet to write into and look at.
  void KeptSheet() {
    ASSERT_TRUE(excel_.Create_Excel_Object());
    excel_.oBook = plat::office::Workbook::Kept({"T"});
    excel_.oSheet = excel_.oBook->Sheet(1);
  }

  JUV_Excel_Class2 excel_;
};

TEST_F(ExcelClassTest, ColumnNames) {
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                                               {53, "BA"}, {701, "ZY"}, {702, "ZZ"}, {0, ""},
                                               {-4, ""},   {703, ""}};
  for (const auto& [n, name] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(JUV_Excel_Class2::Get_ExcelSpaltenName(n), name);
  }
}

TEST_F(ExcelClassTest, NumberFormatsByDecimals) {
  EXPECT_EQ(ExcelNumberFormat(0), "0");
  EXPECT_EQ(ExcelNumberFormat(-1), "0");
  EXPECT_EQ(ExcelNumberFormat(2), "0.00");
  EXPECT_EQ(ExcelNumberFormat(3), "0.000");
}

TEST_F(ExcelClassTest, TabLinesBecomeTypedCells) {
  KeptSheet();
  plat::office::Worksheet& sheet = *excel_.oSheet;
  excel_.ExcelZellenSchreiben_aus_CSVString(1, "Name\t\"x\"\t5");
  EXPECT_EQ(sheet.Get(1, 1).AsString(), "Name");
  EXPECT_EQ(sheet.Get(1, 2).AsString(), "x");
  EXPECT_EQ(sheet.Get(1, 3).AsNumber(), 5);
  EXPECT_TRUE(sheet.StyleAt(1, 1).bold);
  EXPECT_TRUE(sheet.StyleAt(1, 3).bold);
  EXPECT_EQ(excel_.aSpaltenTypen, (std::vector<std::string>{"N", "C", "N"}));

  struct Case {
    const char* line;
    std::vector<Value> cells;
    int columns;
  };
  const Case cases[] = {
      {"abc\t1,5\t\"\"", {0.0, 1.5, ""}, 3},
      {"7\t\t\"a\"b\"", {7.0, 0.0, "a\"b"}, 3},
      {"2,25\t", {2.25}, 1},
      {"\"", {""}, 1},
  };
  int row = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    excel_.nSpalten = 0;
    excel_.ExcelZellenSchreiben_aus_CSVString(row, c.line);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_TRUE(sheet.Get(row, static_cast<int>(i) + 1).ExactlyEquals(c.cells[i])) << i;
    }
    EXPECT_TRUE(sheet.Get(row, static_cast<int>(c.cells.size()) + 1).IsNil());
    EXPECT_EQ(excel_.nSpalten, c.columns);
    EXPECT_EQ(excel_.nZeilen, row);
    EXPECT_FALSE(sheet.StyleAt(row, 1).bold);
    ++row;
  }
  EXPECT_EQ(excel_.aSpaltenTypen, (std::vector<std::string>{"N", "C", "N"}));
}

TEST_F(ExcelClassTest, ArrayCellsConverted) {
  const plat::Date date = plat::Date::FromYmd(2023, 11, 3);
  const ValueArray array = {ValueArray{"  12,5 ", 3.14159, date, true},
                            ValueArray{"03.11.2023", Value()}};
  struct Case {
    int row;
    int col;
    const char* type;
    Value decimals;
    Value expected;
  };
  const Case cases[] = {
      {1, 2, "C", {}, "3.14"},
      {1, 2, "C", 4, "3.1416"},
      {1, 2, "N", {}, 3.14159},
      {1, 2, "D", {}, plat::Date()},
      {1, 3, "C", {}, plat::xbase::Dtoc(date)},
      {1, 3, "N", {}, 0.0},
      {1, 3, "D", {}, date},
      {2, 1, "D", {}, date},
      {1, 1, "N", {}, 12.0},
      {1, 1, "C", {}, "  12,5 "},
      {1, 4, "N", {}, 0.0},
      {1, 4, "C", {}, ""},
      {2, 2, "C", {}, ""},
      {3, 1, "C", {}, ""},
      {3, 1, "D", {}, plat::Date()},
      {3, 1, "N", {}, 0.0},
      {1, 9, "N", {}, 0.0},
      {1, 1, "X", {}, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.col) + " " + c.type);
    const Value got = JUV_Excel_Class2::Get_Array_Inhalt(array, c.row, c.col, c.type, c.decimals);
    EXPECT_TRUE(got.ExactlyEquals(c.expected)) << got.type();
  }
}

TEST_F(ExcelClassTest, ExportedSheetReadsBackAsFormatted) {
  ASSERT_TRUE(excel_.Create_Excel_Object());
  EXPECT_EQ(excel_.nExcelVersion, 16);
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Schreibe_Ueberschriften({{"KONTO", "C", 7, 0},
                                  {"DATUM", "D", 8, 0},
                                  {"BETRAG", "N", 10, 2},
                                  {"AKTIV", "L", 1, 0},
                                  {"NOTIZ", "M", 10, 0}});
  const plat::Date date = plat::Date::FromYmd(2023, 11, 3);
  // Padding of a character field goes; a memo's blanks stay.
  excel_.Schreibe_Zeile(2, {Value("0012345   "), date, 1234.5, true,
                            Value::MakeMemo("Zeile 1\r\nZeile 2\x8D\nweiter  ")});
  excel_.Schreibe_Zeile(3, {"0099999", plat::Date(), -7.0, false, Value()});
  excel_.cExcelFileName = R"(C:\TEMP\Liste)";
  excel_.Destroy_ExcelObject(true, true);
  ASSERT_EQ(excel_.cExcelFileName, R"(C:\TEMP\Liste.xlsx)");
  EXPECT_FALSE(excel_.oBook);
  EXPECT_TRUE(opened_.empty());

  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + Host("C/TEMP/Liste.xlsx") +
                                 R"(').active
print([ws.cell(1, c).value for c in range(1, 6)])
print([ws.cell(1, c).font.b for c in range(1, 6)])
print([ws.cell(1, c).fill.fgColor.rgb for c in range(1, 6)])
print([ws.cell(2, c).number_format for c in range(1, 6)])
print([ws.cell(2, c).value for c in range(1, 6)])
print([ws.cell(3, c).value for c in range(1, 6)])
print(ws['E2'].font.name, ws['E2'].font.sz, ws['E2'].font.b, int(ws.column_dimensions['E'].width))
print(ws['A2'].alignment.vertical, ws.auto_filter.ref, ws.freeze_panes, ws.page_setup.orientation)
)");
  EXPECT_EQ(out,
            "['KONTO', 'DATUM', 'BETRAG', 'AKTIV', 'NOTIZ']\n"
            "[True, True, True, True, True]\n"
            "['FF00CCFF', 'FFFFCC00', 'FFFFFFCC', 'FFFF0000', 'FF00CCFF']\n"
            "['@', 'dd.mm.yyyy', '0.00', 'General', '@']\n"
            "['0012345', datetime.datetime(2023, 11, 3, 0, 0), 1234.5, True, "
            "'Zeile 1\\nZeile 2\\nweiter  ']\n"
            "['0099999', None, -7, False, None]\n"
            "Arial 9.0 True 50\n"
            "top A1:E3 A2 landscape\n");
}

// The save replaces the workbook it writes and nothing else: a file of the
// bare name (a job report without extension) stays, and an old workbook of
// the saved name is replaced without a question.
TEST_F(ExcelClassTest, SavingTouchesOnlyTheSavedWorkbook) {
  Put("C/TEMP/Liste", "Bericht");
  Put("C/TEMP/Liste.xlsx", "alt");
  ASSERT_TRUE(excel_.Create_Excel_Object());
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Schreibe_Ueberschriften({{"KONTO", "C", 7, 0}});
  excel_.Schreibe_Zeile(2, {Value("0012345")});
  excel_.cExcelFileName = R"(C:\TEMP\Liste)";
  excel_.Destroy_ExcelObject(true, true);
  EXPECT_EQ(excel_.cExcelFileName, R"(C:\TEMP\Liste.xlsx)");
  EXPECT_EQ(Get("C/TEMP/Liste"), "Bericht");
  EXPECT_NE(Get("C/TEMP/Liste.xlsx"), "alt");
  EXPECT_TRUE(responder_.MessageLines().empty());
  EXPECT_EQ(Python("import openpyxl\nprint(openpyxl.load_workbook('" + Host("C/TEMP/Liste.xlsx") +
                   "').active['A2'].value)\n"),
            "0012345\n");
}

// A target outside the drives is a host path: the saved name keeps its folder.
TEST_F(ExcelClassTest, SavedHostPathKeepsItsFolder) {
  std::filesystem::create_directories(root_ / "ausserhalb");
  ASSERT_TRUE(excel_.Create_Excel_Object());
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Schreibe_Ueberschriften({{"A", "C", 1, 0}});
  excel_.cExcelFileName = Host("ausserhalb/Liste");
  excel_.Destroy_ExcelObject(true, true);
  EXPECT_EQ(excel_.cExcelFileName, Host("ausserhalb/Liste.xlsx"));
  EXPECT_TRUE(Exists("ausserhalb/Liste.xlsx"));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// The export window proposes "C:\Tonvera\Temp\", which a fresh workstation
// does not have yet; saving there makes the folder, and so does showing an
// unsaved sheet through a copy in a temp folder that is missing.
TEST_F(ExcelClassTest, SavingIntoAMissingProposedFolderMakesIt) {
  ASSERT_FALSE(Exists("C/Tonvera/Temp"));
  ASSERT_TRUE(excel_.Create_Excel_Object());
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Schreibe_Ueberschriften({{"A", "C", 1, 0}});
  excel_.cExcelFileName = R"(C:\Tonvera\Temp\SQL_Ergebnis)";
  excel_.Destroy_ExcelObject(true, true);
  EXPECT_EQ(excel_.cExcelFileName, R"(C:\Tonvera\Temp\SQL_Ergebnis.xlsx)");
  EXPECT_TRUE(Exists("C/Tonvera/Temp/SQL_Ergebnis.xlsx"));
  EXPECT_TRUE(responder_.MessageLines().empty());

  oMainWindow().JUV_Local_Temp = R"(C:\Fehlt\Temp\)";
  ASSERT_TRUE(excel_.Create_Excel_Object());
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Destroy_ExcelObject(false, true);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(opened_[0])) << opened_[0];
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(ExcelClassTest, WithoutColourNoHeadingIsFilled) {
  ASSERT_TRUE(excel_.Create_Excel_Object());
  KeptSheet();
  excel_.Schreibe_Ueberschriften({{"A", "C", 1, 0}, {"B", "M", 1, 0}}, false);
  EXPECT_EQ(excel_.oSheet->StyleAt(1, 1).fill, 0);
  EXPECT_TRUE(excel_.oSheet->StyleAt(1, 2).bold);
  EXPECT_EQ(excel_.oSheet->StyleAt(2, 1).number_format, "@");
  EXPECT_EQ(*excel_.aMEMO_Spalten, std::vector<int>{2});
}

TEST_F(ExcelClassTest, LockedCellOfAProtectedSheetIsRefused) {
  KeptSheet();
  plat::office::Worksheet& sheet = *excel_.oSheet;
  EXPECT_TRUE(excel_.SetCell_Value(1, 1, "frei"));
  EXPECT_TRUE(excel_.SetCell_Value(1, 2, true, true, 3));  // a logical is not written
  EXPECT_TRUE(sheet.Get(1, 2).IsNil());
  EXPECT_TRUE(sheet.StyleAt(1, 2).bold);
  EXPECT_EQ(sheet.StyleAt(1, 2).fill, 3);
  sheet.EditCells({2, 2, 2, 2}, [](plat::office::CellStyle& s) { s.locked = false; });
  sheet.Protect();
  EXPECT_TRUE(excel_.SetCell_Value(2, 2, "offen"));
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(excel_.SetCell_Value(3, 4, 12.5));
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"Ein Zellenwert kann nicht verändert werden, weil die Zelle für",
                                "Änderungen gesperrt ist!", "Zeile: 3", "Spalte: 4",
                                "Zelleninhalt: 12.5000", "Bitte ggf. manuell korrigieren!"}));
  EXPECT_TRUE(sheet.Get(3, 4).IsNil());
}

TEST_F(ExcelClassTest, ShowingAnUnsavedSheetOpensACopy) {
  ASSERT_TRUE(excel_.Create_Excel_Object());
  ASSERT_TRUE(excel_.Add_Workbook());
  excel_.Schreibe_Ueberschriften({{"A", "C", 1, 0}});
  excel_.Destroy_ExcelObject(false, true);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_NE(opened_[0].find("TonveraTempfile_"), std::string::npos) << opened_[0];
  EXPECT_TRUE(std::filesystem::exists(opened_[0]));
  EXPECT_TRUE(excel_.oExcel->Visible);
}

TEST_F(ExcelClassTest, CreateExcelFileAsksBeforeReplacing) {
  Put("C/TEMP/ALT.xlsx", "alt");
  responder_.AnswerKey(27);
  EXPECT_FALSE(excel_.Create_ExcelFile(R"(C:\TEMP\ALT.xlsx)"));
  EXPECT_EQ(Get("C/TEMP/ALT.xlsx"), "alt");
  responder_.AnswerKey(13);
  ASSERT_TRUE(excel_.Create_ExcelFile(R"(C:\TEMP\ALT.xlsx)"));
  EXPECT_FALSE(Exists("C/TEMP/ALT.xlsx"));
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(excel_.Create_ExcelFile(R"(C:\TEMP\NEU.xlsx)", 17));
  EXPECT_EQ(responder_.shown().back().lines[0],
            "Dieser Zugriff auf Excel setzt Version 17 voraus!");
}

}  // namespace
}  // namespace juv
