#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/excel/excel_test_fixture.h"
#include "framework/excel/juv_excel_class2.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;

class OpenDbfTest : public ExcelTest {
 protected:
  // A table below C:\TEMP with `fields` and one record per row.
  void MakeTable(const std::string& name, const std::vector<plat::table::FieldDescriptor>& fields,
                 const std::vector<ValueArray>& rows) {
    const std::filesystem::path file = root_ / "C/TEMP" / name;
    ASSERT_TRUE(
        plat::table::WorkArea::Create(file, fields, plat::table::TableEngine::kDbfNtx).ok());
    plat::table::OpenOptions options;
    options.path = file;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const ValueArray& row : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_TRUE((*area)->Put(static_cast<int>(i) + 1, row[i]).ok());
      }
    }
    ASSERT_TRUE((*area)->Close().ok());
  }
  void MakeTable() {
    MakeTable("ISMNQS.dbf",
              {{"KONTO", 'C', 7, 0},
               {"UMSATZ", 'N', 12, 2},
               {"MENGE", 'N', 8, 0},
               {"PREIS", 'N', 10, 3},
               {"NAME", 'C', 20, 0}},
              {ValueArray{"0012345", 1234.5, 3.0, 9.995, "Müller"},
               ValueArray{"0000007", -2.0, 1.0, 0.5, "Schmidt"}});
  }
  static ValueArray Headings() { return {"Konto", "Umsatz", "Menge", "Preis", "Name", "Extra"}; }
  static ValueArray Attributes() {
    return {ValueArray{"numberformat", -1, 2, 4, "0.00"}, ValueArray{"BACKGROUND", 1, 1, 6, 15},
            ValueArray{"background", 2, 1, 1, 3}};
  }

  JUV_Excel_Class2 job_;
};

TEST_F(OpenDbfTest, TableBecomesAFormattedWorkbookBesideIt) {
  MakeTable();
  const std::string before = Get("C/TEMP/ISMNQS.dbf");
  const std::string name =
      job_.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", Headings(), Attributes());
  EXPECT_EQ(name, R"(C:\TEMP\ISMNQS.XLSX)");
  EXPECT_EQ(Get("C/TEMP/ISMNQS.dbf"), before) << "the table is not changed";
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], Host("C/TEMP/ISMNQS.XLSX"));
  EXPECT_FALSE(oMainWindow().lBusy);

  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + Host("C/TEMP/ISMNQS.XLSX") +
                                 R"(').active
print([ws.cell(1, c).value for c in range(1, 7)])
print([ws.cell(2, c).value for c in range(1, 6)])
print([ws.cell(2, c).number_format for c in range(1, 6)])
print([ws.cell(1, c).fill.fgColor.rgb for c in range(1, 8)])
print(ws['A2'].fill.fill_type, ws.freeze_panes, ws.auto_filter.ref)
)");
  EXPECT_EQ(out,
            "['Konto', 'Umsatz', 'Menge', 'Preis', 'Name', 'Extra']\n"
            "['0012345', 1234.5, 3, 9.995, 'Müller']\n"
            "['General', '0.00', '0.00', '0.00', 'General']\n"
            "['FFC0C0C0', 'FFC0C0C0', 'FFC0C0C0', 'FFC0C0C0', 'FFC0C0C0', 'FFC0C0C0', '00000000']\n"
            "None A2 A1:F3\n");
}

TEST_F(OpenDbfTest, MemoLineBreaksBecomeOneLf) {
  MakeTable("NOTIZEN.dbf", {{"NR", 'C', 3, 0}, {"NOTIZ", 'M', 10, 0}},
            {ValueArray{"001", "erste Zeile\r\nzweite Zeile"}});
  ASSERT_EQ(job_.Open_DBF_mit_Excel(R"(C:\Temp\NOTIZEN.dbf)", Value(), Value()),
            R"(C:\TEMP\NOTIZEN.XLSX)");
  EXPECT_EQ(Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" +
                   Host("C/TEMP/NOTIZEN.XLSX") + R"(').active
print(repr(ws['B2'].value))
)"),
            "'erste Zeile\\nzweite Zeile'\n");
}

TEST_F(OpenDbfTest, AnExistingTargetIsAskedFor) {
  MakeTable();
  Put("C/TEMP/ISMNQS.XLSX", "alt");
  responder_.AnswerKey(27);
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", Headings()), "");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Achtung! Die Datei:", R"(C:\TEMP\ISMNQS.XLSX)",
                                      "Möchten Sie die Datei ersetzen?"}));
  EXPECT_EQ(Get("C/TEMP/ISMNQS.XLSX"), "alt");
  EXPECT_TRUE(opened_.empty());

  responder_.AnswerKey(13);
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", Headings(), {}, false),
            R"(C:\TEMP\ISMNQS.XLSX)");
  EXPECT_NE(Get("C/TEMP/ISMNQS.XLSX"), "alt");
  EXPECT_TRUE(opened_.empty()) << "not shown when asked not to";

  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", {}, {}, false, true),
            R"(C:\TEMP\ISMNQS.XLSX)");
}

// The old workbook goes only when the new one is saved over it.
TEST_F(OpenDbfTest, AnUnreadableSourceKeepsTheOldWorkbook) {
  Put("C/TEMP/ISMNQS.dbf", "kein dBASE");
  Put("C/TEMP/ISMNQS.XLSX", "alt");
  responder_.AnswerKey(13);
  responder_.AnswerKey(kKeyReturn);
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\Temp\ISMNQS.dbf)", Headings()), "");
  EXPECT_EQ(FirstLines(), (std::vector<std::string>{
                              "Achtung! Die Datei:", "Excel-Datei konnte nicht geöffnet werden:",
                              "Datei konnte nicht geöffnet werden:"}));
  EXPECT_EQ(Get("C/TEMP/ISMNQS.XLSX"), "alt");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(OpenDbfTest, OtherFileKindsAndMissingFilesAreRefused) {
  Put("C/TEMP/Liste.csv", "a;b\r\n");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\TEMP\Liste.csv)"), "");
  EXPECT_EQ(Get("C/TEMP/Liste.csv"), "a;b\r\n");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\TEMP\FEHLT.DBF)"), "");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{
                "Dateityp nicht unterstützt (nur .DBF oder .TXT):", R"(C:\TEMP\Liste.csv)",
                "Datei nicht gefunden:", R"(C:\TEMP\FEHLT.DBF)"}));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(OpenDbfTest, TabFileWithLfLineEndsConverts) {
  Put("C/TEMP/QW_ASBET2.txt", "Konto\tBetrag\n0012345\t1.234,50\n0000007\t-3\n");
  Ampel("ROT", "Job läuft");
  EXPECT_EQ(job_.Open_DBF_mit_Excel(R"(C:\TEMP\QW_ASBET2.txt)", ValueArray{"Kontonummer"}),
            R"(C:\TEMP\QW_ASBET2.xlsx)");
  EXPECT_TRUE(oMainWindow().lBusy) << "a red light stays red";
  Ampel("GRÜN");
  const std::string out = Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + Host("C/TEMP/QW_ASBET2.xlsx") +
                                 R"(').active
print([[c.value for c in row] for row in ws.iter_rows()])
)");
  EXPECT_EQ(out, "[['Kontonummer', 'Betrag'], ['0012345', 1234.5], ['0000007', -3]]\n");
}

}  // namespace
}  // namespace juv
