// The SQL export window offscreen: the code-page boxes' defaults and their
// exclusion, the database-name check, and Esc between two tables.
#include "util/sqlexport/sql_export_window.h"

#include <gtest/gtest.h>

#include "framework/access/table_open.h"
#include "framework/base/meldung.h"
#include "framework/base/test_responder.h"
#include "framework/input/qp_get.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "util/sqlexport/testing/sql_export_fixture.h"

namespace juv::sqlexport {
namespace {

class SqlExportWindowTest : public testing::SqlExportTest {
 protected:
  void SetUp() override {
    SqlExportTest::SetUp();
    plat::gui::EnsureApplication();
  }
  void TearDown() override {
    if (form_ != nullptr) form_->Destroy();
    form_ = nullptr;
    SqlExportTest::TearDown();
    EXPECT_TRUE(responder_.failures().empty()) << responder_.failures().front();
  }

  U_DBF_To_SQL_JUVGetDialog& Make(bool all = true) {
    form_ = U_DBF_To_SQL_Make(all);
    return *form_;
  }
  static bool Box(U_DBF_To_SQL_JUVGetDialog& form, int input) {
    return form.rows[input - 1].value.AsLogical();
  }
  static void Tick(U_DBF_To_SQL_JUVGetDialog& form, int input) {
    form.rows[input - 1].value = true;
    (void)dynamic_cast<plat::gui::DataRef*>(form.rows[input - 1].control)->SetData();
    (void)Check_Input(form, input);
  }

  TestResponder responder_;
  ResponderScope scope_{responder_};
  U_DBF_To_SQL_JUVGetDialog* form_ = nullptr;
};

TEST_F(SqlExportWindowTest, CodePageBoxesStartByTheCharacterSetAndExcludeEachOther) {
  oMainWindow().lCharset_ANSI = true;
  U_DBF_To_SQL_JUVGetDialog& ansi = Make();
  EXPECT_FALSE(Box(ansi, 2));
  EXPECT_FALSE(Box(ansi, 3));
  ansi.Destroy();
  form_ = nullptr;
  oMainWindow().lCharset_ANSI = false;
  U_DBF_To_SQL_JUVGetDialog& oem = Make();
  EXPECT_TRUE(Box(oem, 2));
  EXPECT_FALSE(Box(oem, 3));
  Tick(oem, 3);
  EXPECT_FALSE(Box(oem, 2));
  EXPECT_TRUE(Box(oem, 3));
  Tick(oem, 2);
  EXPECT_TRUE(Box(oem, 2));
  EXPECT_FALSE(Box(oem, 3));
}

// The long title shows whole, not cut off with "…", and names the folder
// where the user finds the script.
TEST_F(SqlExportWindowTest, TitleShowsWhole) {
  U_DBF_To_SQL_JUVGetDialog& form = Make();
  EXPECT_EQ(form.title(), " SQL-Export DBF's -> " +
                              plat::os::ShownPath(R"(C:\Tonvera\_SQL_Export_\)") +
                              "[DB_NAME].SQL 1.28 (07.06.2019)");
  EXPECT_EQ(form.title().find('\\'), std::string::npos);
  EXPECT_GE(form.size().width, plat::gui::TitleBarWidth(form.title()));
  EXPECT_GT(plat::gui::TitleBarWidth(form.title()), plat::gui::TextBox(form.title(), "").width);
}

TEST_F(SqlExportWindowTest, NameLosesItsBlanksAndCase) {
  U_DBF_To_SQL_JUVGetDialog& form = Make();
  EXPECT_EQ(form.rows[0].value.AsString(), plat::xbase::PadR("Tonvera", 30));
  EXPECT_EQ(form.JUV_Statics[1]->caption().AsString(),
            plat::xbase::PadL(std::to_string(aJUVTables().size()), 4));
  form.rows[0].value = plat::xbase::PadR(" Juv Test", 30);
  dynamic_cast<QpGet*>(form.rows[0].control)->SetData();
  (void)Check_Input(form, 1);
  EXPECT_EQ(form.rows[0].value.AsString(), plat::xbase::PadR("juvtest", 30));
}

// Tab goes round the name, the two boxes and the Start button, in that order.
TEST_F(SqlExportWindowTest, TabReachesStart) {
  namespace gui = plat::gui;
  U_DBF_To_SQL_JUVGetDialog& form = Make();
  form.Show();
  const auto drain = [] {
    for (int i = 0; i < 200 && gui::NextAppEvent() != gui::kEventNone; ++i) {
      gui::Dispatch(gui::AppEvent(1));
    }
  };
  (void)gui::SetAppFocus(form.rows[0].control);
  drain();
  ASSERT_EQ(gui::AppFocus(), form.rows[0].control);
  std::vector<gui::Object*> reached;
  for (int i = 0; i < 4; ++i) {
    gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyTab), {}, gui::AppFocus());
    drain();
    reached.push_back(gui::AppFocus());
  }
  EXPECT_EQ(reached, (std::vector<gui::Object*>{form.rows[1].control, form.rows[2].control,
                                                form.JUV_PushButtons.front(),
                                                form.rows[0].control}));
  // The window opens with the focus on Start, set from outside the fields.
  (void)gui::SetAppFocus(form.JUV_PushButtons.front());
  drain();
  reached.clear();
  for (int i = 0; i < 4; ++i) {
    gui::PostAppEvent(gui::kEventKeyboard, plat::Value(gui::kKeyTab), {}, gui::AppFocus());
    drain();
    reached.push_back(gui::AppFocus());
  }
  EXPECT_EQ(reached, (std::vector<gui::Object*>{form.rows[0].control, form.rows[1].control,
                                                form.rows[2].control,
                                                form.JUV_PushButtons.front()}));
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(SqlExportWindowTest, EscBetweenTablesStopsTheLoopButWritesTheRest) {
  std::vector<std::string> opened;
  for (const TableRegistryRow& row : aJUVTables()) {
    ASSERT_TRUE(JUV_DBF_USE(row.name, row.name, "SHARED"));
    opened.push_back(row.name);
  }
  U_DBF_To_SQL_JUVGetDialog& form = Make();
  form.opened = opened;
  form.rows[0].value = plat::xbase::PadR("juvtest", 30);
  plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::Value(plat::gui::kKeyEsc), {}, &form);
  responder_.AnswerKey(10);  // "Konvertierung abbrechen?" ~Ja
  responder_.AnswerKey(13);  // the report
  Convert_to_SQL(form);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Tabellen konvertiert: 1"), lines.end());
  const std::string dump = Get(kDump);
  EXPECT_NE(dump.find("`kunden_stamm`"), std::string::npos);
  EXPECT_EQ(dump.find("CREATE TABLE IF NOT EXISTS `bet_stamm`"), std::string::npos);
  // The post-steps on the table written and the supplement follow all the
  // same; those naming tables the script lacks are left out.
  EXPECT_NE(dump.find("update kunden_stamm set zeitstempel = aenddat;"), std::string::npos);
  EXPECT_EQ(dump.find("ADD CONSTRAINT `FK_kunden_ansprechpartner_kunden_stamm`"),
            std::string::npos);
  EXPECT_TRUE(
      dump.ends_with("/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\r\n"));
}

TEST_F(SqlExportWindowTest, ClearCardNumbersGoOnlyWithTheServiceAnswer) {
  {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    options.indexes = {root_ / "F" / "ALLGEM" / "DATEN" / "SKUNDK1.NTX"};
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(3).ok());
    ASSERT_TRUE((*area)->Put("KK_NR", plat::Value("4111111111111111")).ok());
    (void)(*area)->Close();
  }
  std::vector<std::string> opened;
  for (const TableRegistryRow& row : aJUVTables()) {
    ASSERT_TRUE(JUV_DBF_USE(row.name, row.name, "SHARED"));
    opened.push_back(row.name);
  }
  U_DBF_To_SQL_JUVGetDialog& form = Make();
  form.opened = opened;
  form.rows[0].value = plat::xbase::PadR("juvtest", 30);
  SetSpecialFunctionsCheck([](std::string_view answer) { return answer == "geheim"; });
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerText("geheim");
  responder_.AnswerKey(13);  // the report
  Convert_to_SQL(form);
  SetSpecialFunctionsCheck({});
  // Written as stored, never deciphered or hidden.
  EXPECT_NE(Get(kDump).find(", 0, '4111111111111111', '00FF', ''"), std::string::npos);
}

}  // namespace
}  // namespace juv::sqlexport
