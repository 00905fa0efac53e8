#include <filesystem>
#include <string>
#include <vector>

#include "framework/input/qp_get.h"
#include "framework/util/sound.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbcopy_window.h"
#include "util/tabletools/reindex_window.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv {
namespace {

using plat::xbase::PadR;

class DbCopyWindowTest : public TableToolsTest {
 protected:
  void SetUp() override {
    TableToolsTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->Destroy();
      delete form_;
    }
    TableToolsTest::TearDown();
  }

  dbcopy::U_DBCOPY_JUVGetDialog& Open() {
    form_ = dbcopy::U_DBCOPY_Make();
    return *form_;
  }

  // Types a name into input 1 and leaves it.
  void Leave(int input, const std::string& text) {
    form_->rows[input - 1].value = PadR(text, 80);
    auto* control = dynamic_cast<QpGet*>(form_->rows[input - 1].control);
    control->SetData();
    EXPECT_TRUE(dbcopy::Check_Input(*form_, input));
  }

  std::vector<std::string> KeyTexts() const {
    std::vector<std::string> texts;
    for (size_t i = 1; i < form_->JUV_Statics.size(); ++i) {
      texts.push_back(form_->JUV_Statics[i]->caption().AsString());
    }
    return texts;
  }
  std::string Count(int input) const {
    return form_->rows[input - 1].side_label->caption().AsString();
  }
  bool FieldInfoEnabled() const { return form_->JUV_PushButtons[3]->enabled(); }

  dbcopy::U_DBCOPY_JUVGetDialog* form_ = nullptr;
};

TEST_F(DbCopyWindowTest, StartsWithoutADescription) {
  MakeTable(R"(C:\TEMP\QUELLE.DBF)", {{"A", 'C', 3, 0}, {"B", 'N', 5, 1}});
  dbcopy::U_DBCOPY_JUVGetDialog& form = Open();
  EXPECT_EQ(form.title(), "Datenbank anlegen/kopieren");
  EXPECT_EQ(form.rows[0].value.AsString(), PadR(R"(C:\CLDDF\*.DDF)", 80));
  EXPECT_EQ(form.JUV_Statics.size(), 19u);
  EXPECT_EQ(form.nFirstKeyStatic, 2);
  EXPECT_EQ(form.JUV_Statics[0]->caption().AsString(), "");
  EXPECT_EQ(Count(1), "");
  EXPECT_EQ(Count(2), "(2)");
  ASSERT_EQ(form.JUV_PushButtons.size(), 6u);
  const std::vector<bool> enabled = {true, true, true, false, true, true};
  for (size_t i = 0; i < enabled.size(); ++i) {
    EXPECT_EQ(form.JUV_PushButtons[i]->enabled(), enabled[i]) << i;
  }
  // Leaving the input with the pattern reads nothing and says nothing.
  Leave(1, R"(C:\CLDDF\*.DDF)");
  EXPECT_TRUE(responder_.MessageLines().empty());
  EXPECT_FALSE(FieldInfoEnabled());
}

// The proposed source exists: the "QUELLE.DBF" of the temporary folder the
// code page chooses, else that folder, else nothing; no box either way.
TEST_F(DbCopyWindowTest, ProposesASourceThatExists) {
  struct Case {
    const char* what;
    bool ansi;
    bool folder;
    bool table;
    std::string proposed;
  };
  const Case cases[] = {
      {"OEM, table there", false, true, true, R"(C:\TEMP\QUELLE.DBF)"},
      {"OEM, folder only", false, true, false, R"(C:\TEMP\)"},
      {"OEM, no folder", false, false, false, ""},
      {"ANSI, table there", true, true, true, R"(F:\TEMP\QUELLE.DBF)"},
      {"ANSI, folder only", true, true, false, R"(F:\TEMP\)"},
      {"ANSI, no folder", true, false, false, ""},
      // A host data root: one kind of separator.
      {"ANSI, host root", true, true, true, (root_ / "F" / "TEMP" / "QUELLE.DBF").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"C/TEMP", "F/TEMP"}) std::filesystem::remove_all(root_ / folder);
    const std::string folder = c.ansi ? R"(F:\TEMP\)" : R"(C:\TEMP\)";
    if (c.folder) std::filesystem::create_directories(plat::os::HostPath(folder));
    if (c.table) MakeTable(folder + "QUELLE.DBF", {{"A", 'C', 3, 0}});
    oMainWindow().lCharset_ANSI = c.ansi;
    PublicVars().Tonvera = c.proposed.starts_with('/') ? (root_ / "F").string() : "F:";
    dbcopy::U_DBCOPY_JUVGetDialog& form = Open();
    EXPECT_EQ(form.rows[1].value.AsString(), PadR(c.proposed, 80));
    // The description's pattern in the same form: one kind of path.
    const std::string pattern = plat::xbase::AllTrim(form.rows[0].value.AsString());
    if (c.proposed.starts_with('/')) {
      EXPECT_TRUE(pattern.starts_with('/')) << pattern;
      EXPECT_TRUE(pattern.ends_with("/CLDDF/*.DDF")) << pattern;
      EXPECT_EQ(pattern.find('\\'), std::string::npos) << pattern;
    } else {
      EXPECT_EQ(pattern, R"(C:\CLDDF\*.DDF)");
    }
    EXPECT_EQ(Count(2), c.table ? "(1)" : "");
    EXPECT_TRUE(responder_.MessageLines().empty());
    form_->Destroy();
    delete form_;
    form_ = nullptr;
  }
  oMainWindow().lCharset_ANSI = false;
  PublicVars().Tonvera = "F:";
}

TEST_F(DbCopyWindowTest, ShowsTheDescriptionReadOnLeavingTheInput) {
  WriteFile(R"(C:\CLDDF\SMAT01.DDF)", kSmat01Ddf);
  Open();
  Leave(1, R"(C:\CLDDF\SMAT01.DDF)");
  EXPECT_EQ(form_->JUV_Statics[0]->caption().AsString(), R"(F:\ALLGEM\DATEN\)");
  std::vector<std::string> keys = {"SMAT01K1", "WERKNR", "SMAT01K2", "UPPER(TITEL)+WERKNR"};
  keys.resize(18);
  EXPECT_EQ(KeyTexts(), keys);
  EXPECT_EQ(Count(1), "(5)");
  EXPECT_EQ(Count(2), "");  // no source
  EXPECT_TRUE(FieldInfoEnabled());

  // A wrong name empties the display again.
  Leave(1, R"(C:\CLDDF\NIX.DDF)");
  EXPECT_EQ(form_->JUV_Statics[0]->caption().AsString(), "");
  EXPECT_EQ(KeyTexts(), std::vector<std::string>(18));
  EXPECT_EQ(Count(1), "");
  EXPECT_FALSE(FieldInfoEnabled());
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(DbCopyWindowTest, DescriptionWithoutFieldsShowsZero) {
  WriteFile(R"(C:\CLDDF\LEER.DDF)", "#PFAD#C:\\TEMP#");
  Open();
  Leave(1, R"(C:\CLDDF\LEER.DDF)");
  EXPECT_EQ(Count(1), "(0)");
  EXPECT_FALSE(FieldInfoEnabled());
  responder_.AnswerKey(13);
  dbcopy::DDF_FeldInfo(*form_);
  EXPECT_EQ(responder_.MessageLines().back(), "Nanu? Keine Felder in ::aFelder...");
}

TEST_F(DbCopyWindowTest, F3ChoosesADescriptionFile) {
  WriteFile(R"(C:\CLDDF\SMAT01.DDF)", kSmat01Ddf);
  Open();
  auto* input = dynamic_cast<QpGet*>(form_->rows[0].control);
  (void)plat::gui::SetAppFocus(input);
  if (!input->HasInputFocus()) GTEST_SKIP() << "no input focus on this platform";

  responder_.AnswerCancel();
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(form_->description.cPfad, "");
  EXPECT_EQ(plat::gui::NextAppEvent(), plat::gui::kEventNone);

  responder_.AnswerText(R"(C:\CLDDF\smat01.ddf)");
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(form_->rows[0].value.AsString(), PadR(R"(C:\CLDDF\smat01.ddf)", 80));
  EXPECT_EQ(form_->description.cDatei, "SMAT01");
  EXPECT_EQ(plat::gui::NextAppEvent(), plat::gui::kEventKeyboard);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST(ReindexValueTextsTest, FormatsCountsAsTheWindowShowsThem) {
  reindex::ReindexState state;
  state.nAktuell_Index = 12;
  state.cAktuell_Datei = "SKUND";
  state.aKeys = {"SKUNDK1", "SKUNDK2", "SKUNDK3"};
  const auto init = reindex::ReindexValueTexts("INIT", state, 0, 0);
  EXPECT_EQ(*init[1], "   0");
  EXPECT_EQ(*init[6], "");
  struct Case {
    uint32_t records;
    const char* shown;
  };
  // Seven digits: four, a point and three, as the picture has it.
  for (const Case& c : {Case{123, "123"}, Case{12345, "12.345"}, Case{1234567, "1234.567"}}) {
    const auto file = reindex::ReindexValueTexts("DATEI", state, 3, c.records);
    EXPECT_FALSE(file[0].has_value());
    EXPECT_EQ(*file[2], "12");
    EXPECT_EQ(*file[3], "SKUND");
    EXPECT_EQ(*file[4], c.shown);
    EXPECT_EQ(*file[5], "3");
    EXPECT_EQ(*file[6], "Abbruch mit <Esc> nach der aktuellen Datei");
  }
}

}  // namespace
}  // namespace juv
