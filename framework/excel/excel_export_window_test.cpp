#include "framework/excel/excel_export_window.h"

#include "framework/access/window_registry.h"
#include "framework/base/meldung.h"
#include "framework/excel/excel_test_fixture.h"
#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {
namespace {

using plat::Value;
using plat::ValueArray;
namespace table = plat::table;

class ExcelExportWindowTest : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    MakeTable("C/TEMP/SKUND.DBF",
              {{"KONTO", 'C', 7, 0}, {"NAME1", 'C', 20, 0}, {"UMSATZ", 'N', 12, 2}},
              {{"0000001", "Alpha", 10.5}, {"0000002", "Beta", 20.0}}, "KONTO",
              "C/TEMP/SKUND1.NTX");
    MakeTable("C/TEMP/ERGEBNIS.DBF", {{"NR", 'N', 3, 0}, {"SKONTO", 'C', 7, 0}},
              {{2.0, "0000001"}, {1.0, "0000002"}, {3.0, "0009999"}}, "NR",
              "C/TEMP/ERGEBNISK1.NTX");
    table::OpenOptions options;
    options.path = root_ / "C/TEMP/SKUND.DBF";
    options.alias = "SKUND";
    options.indexes = {root_ / "C/TEMP/SKUND1.NTX"};
    ASSERT_TRUE(table::CurrentTableContext().Use(options).ok());
  }
  void TearDown() override {
    Drain();
    ExcelTest::TearDown();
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
  static void Drain() {
    for (int i = 0; i < 50; ++i) {
      plat::gui::Dispatch(plat::gui::AppEvent(1));
      if (plat::gui::NextAppEvent() == plat::gui::kEventNone) break;
    }
  }

  table::ContextScope tables_;
  WindowRegistryScope registry_;
};

TEST_F(ExcelExportWindowTest, WithoutItsRegistryRowNoWindowOpens) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(JUV_EXCELEXPORT("ERGEBNIS", "SKONTO", 1, "SKUND"), nullptr);
  EXPECT_EQ(responder_.MessageLines(),
            std::vector<std::string>{"Fenster WinModal_Dummy ist noch nicht definiert!"});
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(ExcelExportWindowTest, OpensWritesTheChoiceRunsAndCloses) {
  ASSERT_TRUE(RegisterWindow(kExcelExportRow, {}).ok());
  JUV_Excel_Export_JUVGetDialog* form = JUV_EXCELEXPORT("ERGEBNIS", "SKONTO", 1, "SKUND");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " Excel-Export Suchergebnis 1.02 (SKUND)");
  EXPECT_EQ(Get("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini"),
            "KONTO|C|7|0\r\nNAME1|C|20|0\r\nUMSATZ|N|12|2");
  EXPECT_EQ(form->JUV_Statics[0]->caption().AsString(), "3/3");
  EXPECT_EQ(form->JUV_Statics[1]->caption().AsString(), "3");
  EXPECT_EQ(form->rows[1].value.AsString().substr(0, 33), R"(C:\Tonvera\Temp\SQL_Ergebnis.xlsx)");

  // A second call only brings the open window forward.
  EXPECT_EQ(JUV_EXCELEXPORT("ERGEBNIS", "SKONTO", 1, "SKUND"), nullptr);

  form->rows[1].value = std::string(R"(C:\TEMP\Export.xlsx)");
  if (auto* input = dynamic_cast<QpGet*>(form->rows[1].control)) (void)input->SetData();
  responder_.AnswerKey(kKeyReturn);  // the missing source record
  responder_.AnswerKey(27);          // do not open it now
  form->Aufbau_Excel();
  EXPECT_EQ(responder_.MessageLines()[0], "Fehler lesen: SKUND Key: 0009999");
  EXPECT_EQ(responder_.shown().back().lines[0], "Die Excel-Tabelle wurde gespeichert:");
  EXPECT_EQ(Python(R"(
import openpyxl
ws = openpyxl.load_workbook(')" + Host("C/TEMP/Export.xlsx") + R"(').active
print([c.value for c in ws['A']])
)"),
            "['KONTO', '0000002', '0000001']\n");
  Drain();
  EXPECT_EQ(FindWindow(kExcelExportRow)->window, nullptr) << "the run closed the window";
  EXPECT_EQ(table::CurrentTableContext().Find("ERGEBNIS"), nullptr);
  EXPECT_NE(table::CurrentTableContext().Find("SKUND"), nullptr) << "the caller's table stays";
  EXPECT_TRUE(opened_.empty());
}

TEST_F(ExcelExportWindowTest, AnInvalidChoiceFileIsReportedAndReplaced) {
  ASSERT_TRUE(RegisterWindow(kExcelExportRow, {}).ok());
  Put("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini", "KONTO|C\r\n");
  responder_.AnswerKey(kKeyReturn);
  JUV_Excel_Export_JUVGetDialog* form = JUV_EXCELEXPORT("ERGEBNIS", "SKONTO", 1, "SKUND");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(responder_.MessageLines()[0], "Fehler beim Laden der gespeicherten Auswahl!");
  EXPECT_EQ(Get("C/Tonvera/Inputsafe/SQL_Excel_Export_SKUND.ini"),
            "KONTO|C|7|0\r\nNAME1|C|20|0\r\nUMSATZ|N|12|2");
  form->cKey_Quelle = "GETENV(SKONTO)";
  responder_.AnswerKey(kKeyReturn);
  form->Aufbau_Excel();
  EXPECT_EQ(responder_.shown().back().lines[0],
            "Der Schlüssel-Ausdruck kann nicht ausgewertet werden:");
  EXPECT_NE(FindWindow(kExcelExportRow)->window, nullptr) << "a refused run keeps the window";
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, form);
}

}  // namespace
}  // namespace juv
