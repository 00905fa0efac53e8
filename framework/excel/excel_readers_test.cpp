#include "framework/excel/excel_readers.h"

#include "framework/base/meldung.h"
#include "framework/excel/excel_test_fixture.h"
#include "framework/excel/juv_excel_class2.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;

class ExcelReadersTest : public ExcelTest {
 protected:
  void WriteWithOpenpyxl() {
    ASSERT_EQ(Python(R"(
import openpyxl, datetime
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['Konto', 'Betrag', 'Datum'])
ws.append(['  0012345 ', 12.5, datetime.date(2024, 2, 29)])
ws.append(['X', None, True])
ws.append([None, None, None])
ws.append(['nach Lücke', 7, None])
wb.create_sheet('Zwei')['A1'] = 'Blatt zwei'
wb.save(')" + Host("C/TEMP/Import.xlsx") + R"(')
)"),
              "");
  }
  static EscPoll NoEsc() { return [] { return false; }; }
  static EscPoll EscAt(int call) {
    auto count = std::make_shared<int>(0);
    return [count, call] { return ++*count == call; };
  }

  std::vector<std::string> names_;
  ValueArray data_;
};

std::string Show(const Value& v) {
  switch (v.type()) {
    case 'C': return "'" + v.AsString() + "'";
    case 'N': return std::to_string(v.AsNumber()).substr(0, 4);
    case 'D': return v.AsDate().Dtos();
    case 'L': return v.AsLogical() ? ".T." : ".F.";
    case 'A': {
      std::string s = "{";
      for (const Value& e : v.AsArray()) s += Show(e) + ",";
      return s + "}";
    }
    default: return "NIL";
  }
}

std::string Show(const ValueArray& rows) { return Show(Value(rows)); }

TEST_F(ExcelReadersTest, OneArrayReadsUntilEmptyRows) {
  WriteWithOpenpyxl();
  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ONEARRAY(R"(C:\TEMP\Import.xlsx)", 1, data_, 3, {}, {},
                                             NoEsc()));
  ASSERT_EQ(data_.size(), 4u) << "stops at the first empty row, which is included";
  EXPECT_EQ(Show(data_[1]), "{'0012345',12.5,20240229,}");
  EXPECT_EQ(Show(data_[2]), "{'X','','',}");
  EXPECT_EQ(Show(data_[3]), "{'','','',}");

  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ONEARRAY(R"(C:\TEMP\Import.xlsx)", 1, data_, 2, 2, {},
                                             NoEsc()));
  ASSERT_EQ(data_.size(), 7u) << "one empty row inside is read over";
  EXPECT_EQ(Show(data_[4]), "{'nach Lücke',7.00,}");
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(ExcelReadersTest, ArraysTakeHeadingsAndDataRows) {
  WriteWithOpenpyxl();
  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Import.xlsx)", 1, names_, data_, {},
                                           NoEsc()));
  EXPECT_EQ(names_, (std::vector<std::string>{"Konto", "Betrag", "Datum"}));
  EXPECT_EQ(Show(data_), "{{'0012345',12.5,'',},{'X','','',},}");

  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Import.xlsx)", 2, names_, data_, {},
                                           NoEsc()));
  EXPECT_EQ(names_, std::vector<std::string>{"Blatt zwei"});
  EXPECT_TRUE(data_.empty());

  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Import.xlsx)", 3, names_, data_, {},
                                            NoEsc()));
  EXPECT_EQ(responder_.shown().back().lines,
            (std::vector<std::string>{"Arbeitsblatt konnte nicht geöffnet werden:",
                                      R"(C:\TEMP\Import.xlsx)", "Arbeitsblatt: 3"}));
}

TEST_F(ExcelReadersTest, ReadsWorkbooksOfTheClassAndOldXlsFiles) {
  JUV_Excel_Class2 excel;
  ASSERT_TRUE(excel.Create_Excel_Object());
  ASSERT_TRUE(excel.Add_Workbook());
  excel.Schreibe_Ueberschriften({{"KONTO", "C", 7, 0}, {"BETRAG", "N", 10, 2}});
  excel.Schreibe_Zeile(2, {"0012345", 99.5});
  excel.cExcelFileName = R"(C:\TEMP\Klasse.xlsx)";
  excel.Destroy_ExcelObject(true, true);
  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Klasse.xlsx)", 1, names_, data_, {},
                                           NoEsc()));
  EXPECT_EQ(names_, (std::vector<std::string>{"KONTO", "BETRAG"}));
  EXPECT_EQ(Show(data_), "{{'0012345',99.5,},}");

  ASSERT_EQ(Python(R"(
import xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Alt')
ws.write(0, 0, 'Titel')
ws.write(1, 0, 'Größe')
ws.write(2, 0, 3)
wb.save(')" + Host("C/TEMP/alt.xls") + R"(')
)"),
            "");
  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\alt.xls)", 1, names_, data_, {}, NoEsc()));
  EXPECT_EQ(names_, std::vector<std::string>{"Titel"});
  EXPECT_EQ(Show(data_), "{{'Größe',},{3.00,},}");
}

TEST_F(ExcelReadersTest, TabFilesByLineWithEitherLineEnd) {
  Put("C/TEMP/Import.txt", "A\tB\tC\tD\r\n1\t2\r\n\r\n1\t2\t3\t4\t5\t6\r\n");
  ASSERT_TRUE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Import.txt)", 1, names_, data_, {},
                                           NoEsc()));
  EXPECT_EQ(names_, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(Show(data_),
            "{{'1','2','','',},{'','','','',},{'1','2','3','4','5','6',},}");

  Put("C/TEMP/Lf.txt", "A\tB\n x \ty\n");
  ASSERT_TRUE(JUV_READ_TXT_TAB_FILE_TO_ARRAYS(R"(C:\TEMP\Lf.txt)", 1, names_, data_, {},
                                              NoEsc()));
  EXPECT_EQ(Show(data_), "{{' x ','y',},}");

  Put("C/TEMP/Kopf.txt", "A\tB\r\n");
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_READ_TXT_TAB_FILE_TO_ARRAYS(R"(C:\TEMP\Kopf.txt)", 1, names_, data_, {},
                                               NoEsc()));
  EXPECT_EQ(responder_.shown().back().lines[0], "Datei hat ein ungültiges Format oder ist leer: ");
  EXPECT_FALSE(JUV_READ_TXT_TAB_FILE_TO_ARRAYS(R"(C:\TEMP\Fehlt.txt)", 1, names_, data_, false,
                                               NoEsc()));
}

TEST_F(ExcelReadersTest, EscAnsweredYesEmptiesTheResults) {
  WriteWithOpenpyxl();
  std::string text = "A\tB\r\n";
  for (int i = 0; i < 250; ++i) text += std::to_string(i) + "\tx\r\n";
  Put("C/TEMP/Lang.txt", text);

  responder_.AnswerKey(27);  // "~Nein": reading goes on
  ASSERT_TRUE(JUV_READ_TXT_TAB_FILE_TO_ARRAYS(R"(C:\TEMP\Lang.txt)", 1, names_, data_, {},
                                              EscAt(1)));
  EXPECT_EQ(data_.size(), 250u);

  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_READ_TXT_TAB_FILE_TO_ARRAYS(R"(C:\TEMP\Lang.txt)", 1, names_, data_, {},
                                               EscAt(2)));
  EXPECT_TRUE(names_.empty());
  EXPECT_TRUE(data_.empty());

  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_READ_EXCELFILE_TO_ARRAYS(R"(C:\TEMP\Import.xlsx)", 1, names_, data_, {},
                                            EscAt(1)));
  EXPECT_TRUE(data_.empty());
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_READ_EXCELFILE_TO_ONEARRAY(R"(C:\TEMP\Import.xlsx)", 1, data_, {}, {}, {},
                                              EscAt(2)));
  EXPECT_TRUE(data_.empty());
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], "Esc gedrückt:");
  EXPECT_EQ(lines[7], "Möchten Sie den Import abbrechen?");
  EXPECT_FALSE(oMainWindow().lBusy);
}

}  // namespace
}  // namespace juv
