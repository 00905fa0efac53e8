#include "platform/office/workbook.h"

#include <gtest/gtest.h>

#include "platform/office/office_test_util.h"
#include "platform/office/sheet_readers.h"
#include "platform/office/zip_archive.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"

namespace plat::office {
namespace {

class WorkbookTest : public ::testing::Test {
 protected:
  std::unique_ptr<Workbook> Added() {
    Result<std::unique_ptr<Workbook>> book = Workbook::Add(dir_.path());
    EXPECT_TRUE(book.ok());
    return std::move(book).value();
  }
  std::unique_ptr<Workbook> Opened(const std::filesystem::path& file, bool oem = false) {
    Result<std::unique_ptr<Workbook>> book = Workbook::Open(file, oem);
    EXPECT_TRUE(book.ok()) << book.status().ToString();
    return book.ok() ? std::move(book).value() : nullptr;
  }
  std::string Python(const std::string& script) { return RunPython(dir_.path(), script); }

  OfficeTempDir dir_;
};

TEST_F(WorkbookTest, StreamedSheetKeepsValuesStylesAndSettings) {
  std::unique_ptr<Workbook> book = Added();
  Worksheet& sheet = *book->ActiveSheet();
  ASSERT_TRUE(sheet.streamed());
  sheet.EditColumns(1, 1, [](CellStyle& s) { s.number_format = "@"; });
  sheet.EditColumns(2, 2, [](CellStyle& s) { s.number_format = "0.00"; });
  ASSERT_TRUE(sheet.Set(1, 1, Value("Name")).ok());
  ASSERT_TRUE(sheet.Set(1, 2, Value("Betrag")).ok());
  sheet.EditCells({1, 1, 1, 2}, [](CellStyle& s) { s.bold = true; });
  sheet.EditCells({1, 2, 1, 2}, [](CellStyle& s) { s.fill = 19; });
  ASSERT_TRUE(sheet.Set(2, 1, Value("Müller")).ok());
  ASSERT_TRUE(sheet.Set(2, 2, Value(1234.5)).ok());
  ASSERT_TRUE(sheet.Set(3, 1, Value("eine ziemlich lange Zeile")).ok());
  ASSERT_TRUE(sheet.Set(3, 2, Value(true)).ok());
  ASSERT_TRUE(sheet.Set(4, 3, Value(Date::FromYmd(2023, 11, 3))).ok());
  EXPECT_EQ(sheet.Set(2, 1, Value("zu spät")).kind(), Status::Kind::kNotSupported);
  EXPECT_TRUE(sheet.Get(2, 1).IsNil());  // written already
  sheet.AutoFit();
  sheet.AutoFilter();
  sheet.FreezeRows(1);
  sheet.SetLandscape();
  const std::filesystem::path file = dir_ / "liste.xlsx";
  ASSERT_TRUE(book->SaveAs(file).ok());
  EXPECT_EQ(book->Name(), "liste.xlsx");
  EXPECT_EQ(book->SaveAs(file).kind(), Status::Kind::kInvalidArgument);
  EXPECT_EQ(sheet.Set(9, 1, Value("danach")).kind(), Status::Kind::kNotSupported);
  book.reset();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "no temporary file left";

  std::unique_ptr<Workbook> back = Opened(file);
  ASSERT_NE(back, nullptr);
  Worksheet& read = *back->Sheet(1);
  EXPECT_EQ(read.Get(2, 1).AsString(), "Müller");
  EXPECT_EQ(read.Get(2, 2).AsNumber(), 1234.5);
  EXPECT_TRUE(read.Get(3, 2).AsLogical());
  EXPECT_EQ(read.Get(4, 3).AsDate(), Date::FromYmd(2023, 11, 3));

  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + file.string() +
                                 R"(').active
print(ws['A1'].font.b, ws['B1'].font.b, ws['A1'].fill.fill_type, ws['B1'].fill.fgColor.rgb)
print(ws['A2'].number_format, ws['B2'].number_format, ws['A2'].value)
print(ws.auto_filter.ref, ws.freeze_panes, ws.page_setup.orientation)
print(ws.column_dimensions['A'].width > ws.column_dimensions['B'].width)
)");
  EXPECT_EQ(out,
            "True True None FFFFFFCC\n"
            "@ 0.00 Müller\n"
            "A1:C4 A2 landscape\n"
            "True\n");
}

TEST_F(WorkbookTest, ReadsWhatAnotherProgramWrote) {
  const std::filesystem::path file = dir_ / "fremd.xlsx";
  ASSERT_EQ(Python(R"(
import openpyxl, datetime
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['Konto', 'Betrag', 'Datum', 'Frei'])
ws.append(['0012345', 12.5, datetime.date(2024, 2, 29), None])
ws.append([' Öl ', -3, None, True])
ws['A4'] = 'nach Lücke'
ws2 = wb.create_sheet('Zwei')
ws2['B2'] = 'zweites Blatt'
wb.save(')" + file.string() +
                   R"(')
)"),
            "");
  std::unique_ptr<Workbook> book = Opened(file);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->sheet_count(), 2);
  Worksheet& sheet = *book->Sheet(1);
  EXPECT_EQ(sheet.Get(1, 1).AsString(), "Konto");
  EXPECT_EQ(sheet.Get(2, 1).AsString(), "0012345");
  EXPECT_EQ(sheet.Get(2, 2).AsNumber(), 12.5);
  EXPECT_EQ(sheet.Get(2, 3).AsDate(), Date::FromYmd(2024, 2, 29));
  EXPECT_TRUE(sheet.Get(2, 4).IsNil());
  EXPECT_EQ(sheet.Get(3, 1).AsString(), " Öl ");
  EXPECT_EQ(sheet.Get(3, 2).AsNumber(), -3);
  EXPECT_TRUE(sheet.Get(3, 3).IsNil());
  EXPECT_TRUE(sheet.Get(3, 4).AsLogical());
  EXPECT_EQ(sheet.Get(4, 1).AsString(), "nach Lücke");
  EXPECT_EQ(book->Sheet(2)->name(), "Zwei");
  EXPECT_EQ(book->Sheet(2)->Get(2, 2).AsString(), "zweites Blatt");
  EXPECT_EQ(book->Sheet(3), nullptr);
}

TEST_F(WorkbookTest, ReadsAnOldXlsFile) {
  const std::filesystem::path file = dir_ / "alt.xls";
  ASSERT_EQ(Python(R"(
import xlwt, datetime
wb = xlwt.Workbook()
ws = wb.add_sheet('Blatt')
ws.write(0, 0, 'Größe')
ws.write(1, 0, 42)
ws.write(1, 1, 2.25)
ws.write(2, 0, datetime.date(2023, 11, 3), xlwt.easyxf(num_format_str='DD.MM.YYYY'))
wb.add_sheet('Leer')
wb.save(')" + file.string() +
                   R"(')
)"),
            "");
  std::unique_ptr<Workbook> book = Opened(file);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->sheet_count(), 2);
  Worksheet& sheet = *book->Sheet(1);
  EXPECT_EQ(sheet.Get(1, 1).AsString(), "Größe");
  EXPECT_EQ(sheet.Get(2, 1).AsNumber(), 42);
  EXPECT_EQ(sheet.Get(2, 2).AsNumber(), 2.25);
  EXPECT_EQ(sheet.Get(3, 1).AsDate(), Date::FromYmd(2023, 11, 3));
}

TEST_F(WorkbookTest, XlsLogicalsDurationsAndErrorCellsReadAsFromXlsx) {
  const std::filesystem::path file = dir_ / "logisch.xls";
  ASSERT_EQ(Python(R"(
import xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Blatt')
ws.write(0, 0, True)
ws.write(0, 1, False)
ws.row(1).set_cell_error(0, '#DIV/0!')
ws.row(1).set_cell_error(1, 0x2A)
ws.write(2, 0, 'Text')
ws.write(3, 0, 1.25, xlwt.easyxf(num_format_str='[h]:mm:ss'))
ws.write(3, 1, 0.15625, xlwt.easyxf(num_format_str='hh:mm:ss'))
wb.add_sheet('Zwei').write(0, 0, True)
wb.save(')" + file.string() +
                   R"(')
)"),
            "");
  std::unique_ptr<Workbook> book = Opened(file);
  ASSERT_NE(book, nullptr);
  Worksheet& sheet = *book->Sheet(1);
  EXPECT_TRUE(sheet.Get(1, 1).ExactlyEquals(Value(true)));
  EXPECT_TRUE(sheet.Get(1, 2).ExactlyEquals(Value(false)));
  EXPECT_TRUE(sheet.Get(2, 1).IsNil());
  EXPECT_TRUE(sheet.Get(2, 2).IsNil());
  EXPECT_EQ(sheet.Get(3, 1).AsString(), "Text");
  EXPECT_EQ(sheet.Get(4, 1).AsNumber(), 30 * 3600) << "a duration in seconds, as from .xlsx";
  EXPECT_EQ(sheet.Get(4, 2).AsString(), "03:45:00");
  EXPECT_TRUE(book->Sheet(2)->Get(1, 1).ExactlyEquals(Value(true)));
  EXPECT_EQ(book->read_report().notes,
            std::vector<std::string>{"Blatt Blatt: 2 Fehlerzellen (#DIV/0! …) als leer gelesen"});
}

TEST_F(WorkbookTest, TableRowsBecomeSheetRows) {
  const std::filesystem::path file = dir_ / "KONTEN.DBF";
  ASSERT_TRUE(table::WorkArea::Create(file,
                                      {{"KONTO", 'C', 7, 0},
                                       {"BETRAG", 'N', 10, 2},
                                       {"DATUM", 'D', 8, 0},
                                       {"AKTIV", 'L', 1, 0}},
                                      table::TableEngine::kDbfNtx)
                  .ok());
  {
    table::OpenOptions options;
    options.path = file;
    options.mode = table::ShareMode::kExclusive;
    auto area = table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    table::WorkArea& wa = **area;
    const std::vector<std::vector<Value>> rows = {
        {"0001234", 12.5, Date::FromYmd(2023, 1, 2), true},
        {"9999999", 1.0, Date(), false},
        {std::string("M\x81ller"), -7.25, Date::FromYmd(2020, 5, 6), false},
    };
    for (const auto& row : rows) {
      ASSERT_TRUE(wa.AppendBlank().ok());
      for (size_t i = 0; i < row.size(); ++i)
        ASSERT_TRUE(wa.Put(static_cast<int>(i) + 1, row[i]).ok());
    }
    ASSERT_TRUE(wa.Goto(2).ok());
    ASSERT_TRUE(wa.Delete().ok());
    ASSERT_TRUE(wa.Close().ok());
  }
  std::unique_ptr<Workbook> book = Opened(file, /*oem=*/true);
  ASSERT_NE(book, nullptr);
  Worksheet& sheet = *book->Sheet(1);
  EXPECT_EQ(sheet.Get(1, 1).AsString(), "KONTO");
  EXPECT_EQ(sheet.Get(1, 4).AsString(), "AKTIV");
  EXPECT_EQ(sheet.Get(2, 1).AsString(), "0001234");
  EXPECT_EQ(sheet.Get(2, 2).AsNumber(), 12.5);
  EXPECT_EQ(sheet.Get(2, 3).AsDate(), Date::FromYmd(2023, 1, 2));
  EXPECT_TRUE(sheet.Get(2, 4).AsLogical());
  EXPECT_EQ(sheet.Get(3, 1).AsString(), "Müller") << "deleted record left out, OEM converted";
  EXPECT_EQ(sheet.last_row(), 3);
}

TEST_F(WorkbookTest, GermanFieldsBecomeNumbersDatesOrTexts) {
  struct Case {
    const char* field;
    Value value;
  };
  const Case cases[] = {
      {"1.234,50", 1234.5},
      {"-3", -3.0},
      {"0,5", 0.5},
      {"0", 0.0},
      {"12", 12.0},
      {"1234,5", 1234.5},
      {"03.11.2023", Date::FromYmd(2023, 11, 3)},
      {"0012345", "0012345"},
      {"1.23", "1.23"},
      {"12.3456", "12.3456"},
      {"31.02.2023", "31.02.2023"},
      {"1,", "1,"},
      {"abc", "abc"},
      {"\"12\"", "12"},
      {"\"\"", ""},
      {"", Value()},
      {"1.234.567", 1234567.0},
      {"12 Stück", "12 Stück"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const Value got = GermanFieldValue(c.field);
    EXPECT_TRUE(got.ExactlyEquals(c.value))
        << got.type() << " " << got.AsString() << got.AsNumber();
  }
}

TEST_F(WorkbookTest, TabTextSplitsLinesWithEitherEnding) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol == std::string("\n") ? "LF" : "CR LF");
    const std::string e = eol;
    const std::filesystem::path file =
        dir_.Put("liste.txt", "Konto\tBetrag\tDatum" + e + "0012345\t1.234,50\t03.11.2023" + e + e +
                                  "X\t\t7" + e);
    std::unique_ptr<Workbook> book = Opened(file);
    ASSERT_NE(book, nullptr);
    Worksheet& sheet = *book->Sheet(1);
    EXPECT_EQ(sheet.Get(1, 2).AsString(), "Betrag");
    EXPECT_EQ(sheet.Get(2, 1).AsString(), "0012345");
    EXPECT_EQ(sheet.Get(2, 2).AsNumber(), 1234.5);
    EXPECT_EQ(sheet.Get(2, 3).AsDate(), Date::FromYmd(2023, 11, 3));
    EXPECT_TRUE(sheet.Get(3, 1).IsNil());
    EXPECT_TRUE(sheet.Get(4, 2).IsNil());
    EXPECT_EQ(sheet.Get(4, 3).AsNumber(), 7);
    EXPECT_EQ(sheet.last_row(), 4);
  }
}

TEST_F(WorkbookTest, OpenedSheetIsChangedAnywhereAndSaved) {
  const std::filesystem::path source =
      dir_.Put("quelle.txt", "A\tB\tC\r\n1\t2,5\tx\r\n3\t4\ty\r\n");
  std::unique_ptr<Workbook> book = Opened(source);
  ASSERT_NE(book, nullptr);
  Worksheet& sheet = *book->Sheet(1);
  ASSERT_TRUE(sheet.Set(1, 1, Value("Konto")).ok());
  ASSERT_TRUE(sheet.Set(1, 5, Value("weiter")).ok());
  sheet.EditCells(*ParseRange("B:C"), [](CellStyle& s) { s.number_format = "0.00"; });
  sheet.EditCells(*ParseRange("A1:F1"), [](CellStyle& s) { s.fill = 15; });
  sheet.EditCells(*ParseRange("A3"), [](CellStyle& s) { s.number_format = "@"; });
  const std::filesystem::path target = dir_ / "ziel.xlsx";
  ASSERT_TRUE(book->SaveAs(target).ok());
  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + target.string() +
                                 R"(').active
print(ws['A1'].value, ws['E1'].value, ws['B2'].value, ws['B2'].number_format, ws['C3'].number_format)
print(' '.join(ws[c + '1'].fill.fgColor.rgb for c in 'ABCDEF'), ws['A3'].number_format)
)");
  EXPECT_EQ(
      out, "Konto weiter 2.5 0.00 0.00\nFFC0C0C0 FFC0C0C0 FFC0C0C0 FFC0C0C0 FFC0C0C0 FFC0C0C0 @\n");
}

TEST_F(WorkbookTest, OpenRefusesWhatItCannotRead) {
  EXPECT_EQ(Workbook::Open(dir_ / "fehlt.xlsx").status().kind(), Status::Kind::kNotFound);
  EXPECT_EQ(Workbook::Open(dir_.Put("a.csv", "1;2")).status().kind(), Status::Kind::kNotSupported);
  EXPECT_EQ(Workbook::Open(dir_.Put("kaputt.xlsx", "kein zip")).status().kind(),
            Status::Kind::kCorruption);
}

TEST_F(WorkbookTest, ReadsDatesTimesDurationsAndErrorsAsOfficeProgramsWriteThem) {
  struct Case {
    const char* file;
    const char* setup;  // Python lines run on `wb` before the cells are written
    Date early;         // the second date, as the system can hold it
  };
  const Case cases[] = {
      {"w1900.xlsx", "", Date::FromYmd(1900, 3, 1)},
      {"w1904.xlsx", "wb.epoch = CALENDAR_MAC_1904", Date::FromYmd(1904, 1, 2)},
      {"iso.xlsx", "wb.iso_dates = True", Date::FromYmd(1900, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = dir_ / c.file;
    const int y = c.early.year(), m = c.early.month(), d = c.early.day();
    ASSERT_EQ(Python(R"(
import openpyxl, datetime
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
)" + std::string(c.setup) +
                     R"(
ws = wb.active
ws['A1'] = datetime.date(2024, 2, 29)
ws['A2'] = datetime.date()" +
                     std::to_string(y) + ", " + std::to_string(m) + ", " + std::to_string(d) + R"()
ws['A3'] = datetime.time(10, 15, 30)
ws['A4'] = datetime.timedelta(hours=27, minutes=3, seconds=45)
ws['A5'] = True
ws['A6'] = '#DIV/0!'
ws['A7'] = '#N/A'
ws['A8'] = 'Dvo\u0159ák'
wb.save(')" + file.string() +
                     R"(')
)"),
              "");
    std::unique_ptr<Workbook> book = Opened(file);
    ASSERT_NE(book, nullptr);
    Worksheet& sheet = *book->Sheet(1);
    EXPECT_EQ(sheet.Get(1, 1).AsDate(), Date::FromYmd(2024, 2, 29));
    EXPECT_EQ(sheet.Get(2, 1).AsDate(), c.early);
    EXPECT_EQ(sheet.Get(3, 1).AsString(), "10:15:30");
    EXPECT_EQ(sheet.Get(4, 1).AsNumber(), 27 * 3600 + 3 * 60 + 45) << "a duration in seconds";
    EXPECT_TRUE(sheet.Get(5, 1).AsLogical());
    EXPECT_TRUE(sheet.Get(6, 1).IsNil());
    EXPECT_TRUE(sheet.Get(7, 1).IsNil());
    EXPECT_EQ(sheet.Get(8, 1).AsString(), "Dvorák");
    EXPECT_EQ(book->read_report().replaced_chars, 1);
    EXPECT_EQ(book->read_report().notes,
              std::vector<std::string>{"Blatt Sheet: 2 Fehlerzellen (#DIV/0! …) als leer gelesen"});
  }
}

TEST_F(WorkbookTest, PrefixedSpreadsheetElementsAreReadByTheirNamespace) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::vector<ZipSource> parts = {
      {"xl/workbook.xml",
       dir_.Put("w", text::Cp1252ToUtf8("<x:workbook xmlns:x=\"" + main + "\" xmlns:rel=\"" + rel +
                                        "\"><x:sheets><x:sheet name=\"Präfix\" rel:id=\"a\"/>"
                                        "</x:sheets></x:workbook>"))},
      {"xl/_rels/workbook.xml.rels",
       dir_.Put("r",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\"><Relationship Id=\"a\" Type=\"http://schemas."
                "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/daten.xml\"/></Relationships>")},
      {"xl/worksheets/daten.xml",
       dir_.Put("d", "<x:worksheet xmlns:x=\"" + main +
                         "\" xmlns:o=\"urn:other\"><x:sheetData><x:row r=\"2\">"
                         "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>drin</x:t></x:is></x:c>"
                         "<o:c r=\"C2\"><o:v>9</o:v></o:c><x:c r=\"D2\"><x:v>4.5</x:v></x:c>"
                         "</x:row></x:sheetData></x:worksheet>")},
  };
  const std::filesystem::path file = dir_ / "praefix.xlsx";
  ASSERT_TRUE(ZipFiles(file, parts).ok());
  std::unique_ptr<Workbook> book = Opened(file);
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->sheet_count(), 1);
  Worksheet& sheet = *book->Sheet(1);
  EXPECT_EQ(sheet.name(), "Präfix");
  EXPECT_EQ(sheet.Get(2, 2).AsString(), "drin");
  EXPECT_TRUE(sheet.Get(2, 3).IsNil()) << "an element of another namespace is no cell";
  EXPECT_EQ(sheet.Get(2, 4).AsNumber(), 4.5);
}

TEST_F(WorkbookTest, LineBreaksInACellAreWrittenAsLfAlone) {
  std::unique_ptr<Workbook> book = Workbook::Kept({"Blatt"});
  ASSERT_TRUE(book->Sheet(1)->Set(1, 1, Value("Zeile 1\r\nZeile 2")).ok());
  ASSERT_TRUE(book->Sheet(1)->Set(2, 1, Value("alt\rneu")).ok());
  ASSERT_TRUE(book->Sheet(1)->Set(3, 1, Value("Größe\r\n")).ok());
  const std::filesystem::path file = dir_ / "zeilen.xlsx";
  ASSERT_TRUE(book->SaveAs(file).ok());
  EXPECT_EQ(Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" +
                   file.string() + R"(').active
print(repr(ws['A1'].value), repr(ws['A2'].value), repr(ws['A3'].value))
)"),
            "'Zeile 1\\nZeile 2' 'alt\\nneu' 'Größe\\n'\n");
}

// Sheet names come from the file read: one the format refuses, or one that
// takes the name the writer would give it, must not end the save.
TEST_F(WorkbookTest, SheetsWhoseNamesTheFormatRefusesAreSavedUnderOthers) {
  std::unique_ptr<Workbook> book =
      Workbook::Kept({"Sheet2", "a*b", "Tabelle1", std::string(40, 'x'), "tabelle1", ""});
  for (int i = 1; i <= book->sheet_count(); ++i) {
    ASSERT_TRUE(book->Sheet(i)->Set(1, 1, Value(static_cast<double>(i))).ok());
  }
  const std::filesystem::path file = dir_ / "namen.xlsx";
  ASSERT_TRUE(book->SaveAs(file).ok());
  EXPECT_EQ(Python(R"(
import openpyxl
wb = openpyxl.load_workbook(')" +
                   file.string() + R"(')
print(' '.join(ws.title + '=' + str(ws['A1'].value) for ws in wb.worksheets))
)"),
            "Sheet2=1 Tabelle1=2 Tabelle2=3 Tabelle3=4 Tabelle4=5 Tabelle5=6\n");
}

// A text file's sheet is named after the file, in the program's code page.
TEST_F(WorkbookTest, SheetOfATextFileIsNamedAfterItInTheProgramsText) {
  std::unique_ptr<Workbook> book = Opened(dir_.Put(text::Cp1252ToUtf8("Übersicht.txt"), "a\r\n"));
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->Sheet(1)->name(), "Übersicht");
}

TEST(SerialDateTest, CountsFromTheFormatsEpoch) {
  EXPECT_EQ(DateToSerial(Date::FromYmd(2023, 11, 3)), 45233);
  EXPECT_EQ(SerialToDate(45233), Date::FromYmd(2023, 11, 3));
  EXPECT_EQ(SerialToDate(45233.75), Date::FromYmd(2023, 11, 3));
  EXPECT_EQ(SerialToDate(61), Date::FromYmd(1900, 3, 1));
  EXPECT_EQ(SerialToDate(1), Date::FromYmd(1900, 1, 1));
  EXPECT_TRUE(SerialToDate(0).empty());
}

}  // namespace
}  // namespace plat::office
