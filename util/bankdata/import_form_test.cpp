// The twin import forms offscreen: what they show, the file choice through
// the picture button and F3, the SWIFT_BIC warning and a run from the
// Start button.
#include "util/bankdata/import_form.h"

#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "util/bankdata/bankdata_test_fixture.h"

namespace juv {
namespace {

class ImportFormTest : public BankdataTest {
 protected:
  void SetUp() override {
    BankdataTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->Destroy();
      delete form_;
    }
    BankdataTest::TearDown();
  }

  void Open(const ImportFormDesign& design) { form_ = MakeImportForm(design); }
  std::string Field() { return form_->cargo.front().value.AsString(); }
  std::vector<std::string> Statics() {
    std::vector<std::string> texts;
    for (STD_QpStatic* s : form_->JUV_Statics) texts.push_back(s->caption().AsString());
    return texts;
  }

  int FileDialogs() {
    int n = 0;
    for (const auto& shown : responder_.shown()) n += shown.kind == BoxKind::kFileDialog;
    return n;
  }

  Import_JUVGetDialog* form_ = nullptr;
};

TEST_F(ImportFormTest, TwinsDifferOnlyByTheirTable) {
  const struct {
    const ImportFormDesign& design;
    const char* table;
    const char* title;
    std::string path;
  } cases[] = {
      {BlzImportDesign(), "SBLZ", " Import BLZ-Verzeichnis 2.00", R"(C:\A-NEU\)"},
      {PlzImportDesign(), "SPLZ", " Import PLZ-Verzeichnis 1.00", R"(C:\A-NEU\plz_import.txt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    MakeTable(c.table);
    ASSERT_TRUE(Use(c.table));
    Open(c.design);
    EXPECT_EQ(form_->title(), c.title);
    EXPECT_EQ(Field(), plat::xbase::PadR(c.path, 50));
    EXPECT_EQ(Statics(), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(form_->lAutoDisable_All());
    EXPECT_EQ(form_->lImport_SWIFT, c.design.kind == ImportKind::kBlz);
    EXPECT_TRUE(responder_.MessageLines().empty());
    form_->Destroy();
    delete form_;
    form_ = nullptr;
    (void)plat::table::CurrentTableContext().Close(c.table);
  }
}

TEST_F(ImportFormTest, BankCodeTableWithoutSwiftFieldWarnsAndStaysUsable) {
  MakeTable("SBLZ", {"SWIFT_BIC"});
  ASSERT_TRUE(Use("SBLZ"));
  responder_.AnswerKey(13);
  Open(BlzImportDesign());
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Achtung: Feld SWIFT_BIC ist nicht in SBLZ!"}));
  EXPECT_EQ(responder_.shown().back().picture, 2027);
  EXPECT_FALSE(form_->lImport_SWIFT);
}

TEST_F(ImportFormTest, FileChoiceFillsTheFieldOrLeavesIt) {
  MakeTable("SPLZ");
  ASSERT_TRUE(Use("SPLZ"));
  Open(PlzImportDesign());
  // The picture button; a path longer than the field is cut to 50.
  const std::string chosen = R"(C:\A-NEU\ein\sehr\langer\ordnername\fuer\die\liste\plz.txt)";
  responder_.AnswerText(chosen);
  form_->file_button->Activate();
  EXPECT_EQ(Field(), chosen.substr(0, 50));
  // Cancelled: the field keeps its text.
  responder_.AnswerCancel();
  EXPECT_FALSE(form_->Datei_Auswahl());
  EXPECT_EQ(Field(), chosen.substr(0, 50));
  EXPECT_EQ(FileDialogs(), 2);
  for (const auto& shown : responder_.shown()) {
    if (shown.kind != BoxKind::kFileDialog) continue;
    EXPECT_EQ(shown.title, "Verzeichnis/Datei wählen ");
    EXPECT_EQ(shown.lines, (std::vector<std::string>{R"(C:\A-NEU\plz_import.txt)"}));
    break;
  }
}

TEST_F(ImportFormTest, F3OpensTheChoiceOnlyFromTheField) {
  MakeTable("SPLZ");
  ASSERT_TRUE(Use("SPLZ"));
  Open(PlzImportDesign());
  auto* field = dynamic_cast<QpGet*>(form_->cargo.front().control);
  ASSERT_NE(field, nullptr);
  (void)plat::gui::SetAppFocus(form_->start_button);
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(FileDialogs(), 0);
  (void)plat::gui::SetAppFocus(field);
  if (!field->HasInputFocus()) GTEST_SKIP() << "no input focus offscreen";
  responder_.AnswerText(R"(C:\A-NEU\liste.txt)");
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(Field(), plat::xbase::PadR(R"(C:\A-NEU\liste.txt)", 50));
}

TEST_F(ImportFormTest, StartButtonRunsTheImportAndShowsTheCounters) {
  MakeTable("SPLZ");
  ASSERT_TRUE(Use("SPLZ"));
  Open(PlzImportDesign());
  std::string list = "id,ort,plz,land\n";
  for (int i = 0; i < 60; ++i)
    list += std::to_string(i) + ",Ort " + std::to_string(i) + "," + std::to_string(10000 + i) +
            ",Bayern\n";
  Put("C/A-NEU/plz_import.txt", list);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  form_->start_button->Activate();
  EXPECT_EQ(FirstLines().back(), "Dateiimport Fehlerfrei beendet...");
  EXPECT_EQ(Statics(), (std::vector<std::string>{"10059 Ort 59", "        61", "        60"}));
}

}  // namespace
}  // namespace juv
