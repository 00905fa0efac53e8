// The AKM supplement window offscreen: the record-kind check before it shows,
// the folder rules of the folder field, the file count and size, the folder
// choice through the picture button and F3, and a run from the Start button.
#include "util/jobs/quistar_zivo/akm_import_window.h"

#include "framework/input/qp_get.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"
#include "util/jobs/quistar_zivo/quistar_test_fixture.h"

namespace juv {
namespace {

using plat::xbase::PadR;

class AkmImportWindowTest : public QuistarTest {
 protected:
  void SetUp() override {
    QuistarTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("GIDATA");
    MakeTable("STEXTE");
    ASSERT_TRUE(Use("GIDATA", "SHARED"));
    ASSERT_TRUE(Use("STEXTE", "SHARED"));
    for (const char* kind : {"1", "2", "3", "5", "9", "6"}) {
      Add("STEXTE", {{"ART", "PAR"}, {"KZ", std::string("SA") + kind}});
    }
    std::filesystem::create_directories(root_ / "F" / "ARCHIVE" / "AKM_IMPORT");
  }
  void TearDown() override {
    if (form_ != nullptr) {
      form_->Destroy();
      delete form_;
    }
    QuistarTest::TearDown();
  }

  std::string Folder() { return plat::xbase::Trim(form_->cargo.front().value.AsString()); }
  std::vector<std::string> Statics() {
    std::vector<std::string> texts;
    for (STD_QpStatic* s : form_->JUV_Statics) texts.push_back(s->caption().AsString());
    return texts;
  }
  // Types `text` into the folder field and leaves it.
  void Type(const std::string& text) {
    auto* field = dynamic_cast<QpGet*>(form_->cargo.front().control);
    ASSERT_NE(field, nullptr);
    form_->cargo.front().value = plat::Value(PadR(text, 300));
    field->SetData();
    EXPECT_TRUE(form_->Check_Input(1));
  }
  int FileDialogs() {
    int n = 0;
    for (const auto& shown : responder_.shown()) n += shown.kind == BoxKind::kFileDialog;
    return n;
  }

  AKM_Abr_Import_JUVGetDialog* form_ = nullptr;
};

TEST_F(AkmImportWindowTest, OpensOnTheArchiveFolderWithItsCounts) {
  Put("F/ARCHIVE/AKM_IMPORT/0004711_Zivo.txt", std::string(1150, 'x'));
  Put("F/ARCHIVE/AKM_IMPORT/0004712_Zivo.txt", std::string(2000, 'x'));
  form_ = MakeAkmImportForm();
  EXPECT_EQ(form_->title(), " Ergänzung Abrechnungsimport [QW 1.00]");
  EXPECT_EQ(form_->cargo.front().value.AsString().size(), 300u);
  EXPECT_EQ(Folder(), R"(F:\ARCHIVE\AKM_IMPORT\)");
  EXPECT_EQ(Statics(), (std::vector<std::string>{"2", "3.150 Byte", "", "", "", "", ""}));
  EXPECT_EQ(form_->run.aImportDateien.size(), 2u);
  EXPECT_TRUE(form_->lAutoDisable_All());
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(AkmImportWindowTest, FolderFieldRules) {
  Put("C/AKM/0004711_Zivo.txt", std::string(10, 'x'));
  form_ = MakeAkmImportForm();
  const struct {
    const char* typed;
    const char* folder;
    const char* count;
  } cases[] = {
      {"", R"(C:\_AKM_Import\)", "0"},
      {"   ", R"(C:\_AKM_Import\)", "0"},
      {R"(F:\ARCHIVE\AKM_IMPORT)", R"(F:\ARCHIVE\)", "0"},
      {R"(C:\AKM\0004711_Zivo.txt)", R"(C:\AKM\)", "1"},
      {R"(  C:\AKM\  )", R"(C:\AKM\)", "1"},
      {"ohne_trenner", R"(C:\_AKM_Import\)", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    EXPECT_EQ(Folder(), c.folder);
    EXPECT_EQ(form_->cargo.front().value.AsString().size(), 300u);
    EXPECT_EQ(Statics()[0], c.count);
  }
}

// A host path is a folder as well, and so is one written with "/" or with
// both separators; the folder shows with one kind of separator.
TEST_F(AkmImportWindowTest, HostPathsAndSlashesAreFolders) {
  Put("C/AKM/0004711_Zivo.txt", std::string(10, 'x'));
  Put("C/AKM/0004712_Zivo.txt", std::string(10, 'x'));
  form_ = MakeAkmImportForm();
  const std::string host = (root_ / "C" / "AKM").string();
  const struct {
    std::string typed;
    std::string folder;
  } cases[] = {
      {host + "/", host + "/"},
      {host + "/0004711_Zivo.txt", host + "/"},
      {host + R"(\)", host + "/"},
      {R"(C:/AKM/)", R"(C:/AKM/)"},
      {R"(C:\AKM/)", R"(C:\AKM/)"},
      {R"(c:\akm\)", R"(c:\akm\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    EXPECT_EQ(Folder(), c.folder);
    EXPECT_EQ(Statics()[0], "2");
    ASSERT_NE(form_->MeldeZeile, nullptr);
    EXPECT_EQ(form_->MeldeZeile->caption().AsString(), "");
  }
  // A folder that is not there says so, with the folder of this machine.
  Type(R"(C:\NICHTDA\)");
  EXPECT_EQ(Statics()[0], "0");
  EXPECT_EQ(form_->MeldeZeile->caption().AsString(),
            "Verzeichnis nicht vorhanden: " + (root_ / "C" / "NICHTDA").string() + "/");
}

// A data root given as a host path proposes its archive folder with "/" only.
TEST_F(AkmImportWindowTest, HostDataRootProposesOneKindOfSeparator) {
  std::filesystem::create_directories(root_ / "srv" / "ARCHIVE" / "AKM_IMPORT");
  Put("srv/ARCHIVE/AKM_IMPORT/0004711_Zivo.txt", std::string(10, 'x'));
  const std::string data_root = (root_ / "srv").string();
  PublicVars().Tonvera = data_root;
  form_ = MakeAkmImportForm();
  EXPECT_EQ(Folder(), data_root + "/ARCHIVE/AKM_IMPORT/");
  EXPECT_EQ(Statics()[0], "1");
}

// Over a main window the form opens centred in its area, as the other
// windows do, not in its lower left corner.
TEST_F(AkmImportWindowTest, OpensCentredOverTheMainWindow) {
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1000, 700});
  main.Create({.main = true});
  form_ = MakeAkmImportForm();
  const plat::gui::Point at = form_->position();
  EXPECT_GT(at.x, 100);
  EXPECT_GT(at.y, 100);
  form_->Destroy();
  delete form_;
  form_ = nullptr;
  main.Destroy();
}

TEST_F(AkmImportWindowTest, MissingRecordKindsWarnOnceEachBeforeTheWindow) {
  ASSERT_TRUE(plat::table::CurrentTableContext().Close("STEXTE").ok());
  std::filesystem::remove(root_ / "F/ALLGEM/DATEN/STEXTE.DBF");
  std::filesystem::remove(root_ / "F/ALLGEM/DATEN/STEXTEK1.NTX");
  MakeTable("STEXTE");
  ASSERT_TRUE(Use("STEXTE", "SHARED"));
  Add("STEXTE", {{"ART", "PAR"}, {"KZ", "SA1"}});
  Add("STEXTE", {{"ART", "PAR"}, {"KZ", "SA9"}});
  for (int i = 0; i < 4; ++i) responder_.AnswerKey(13);
  form_ = MakeAkmImportForm();
  std::vector<std::string> kinds;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kMeldung) kinds.push_back(shown.lines.at(1));
  }
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"Standardtexten, PAR/SAx: 2", "Standardtexten, PAR/SAx: 3",
                                      "Standardtexten, PAR/SAx: 5", "Standardtexten, PAR/SAx: 6"}));
}

TEST_F(AkmImportWindowTest, FolderChoiceByButtonAndF3OnlyInTheField) {
  Put("C/AKM/0004711_Zivo.txt", std::string(10, 'x'));
  form_ = MakeAkmImportForm();
  responder_.AnswerText(R"(C:\AKM\)");
  form_->folder_button->Activate();
  EXPECT_EQ(Folder(), R"(C:\AKM\)");
  EXPECT_EQ(Statics()[0], "1");
  responder_.AnswerCancel();
  EXPECT_FALSE(form_->Verzeichnis_Auswahl());
  EXPECT_EQ(Folder(), R"(C:\AKM\)");
  EXPECT_EQ(FileDialogs(), 2);

  (void)plat::gui::SetAppFocus(form_->JUV_PushButtons.front());
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(FileDialogs(), 2);
  auto* field = dynamic_cast<QpGet*>(form_->cargo.front().control);
  (void)plat::gui::SetAppFocus(field);
  if (!field->HasInputFocus()) GTEST_SKIP() << "no input focus offscreen";
  responder_.AnswerText(R"(C:\AKM\)");
  form_->Keyboard(plat::gui::FunctionKey(3));
  EXPECT_EQ(FileDialogs(), 3);
}

TEST_F(AkmImportWindowTest, StartRunsTheSupplementAndShowsTheCounts) {
  Add("GIDATA", {{"AKM_ABRNR", "0004711"}, {"LFDNR", "00001"}, {"A_KOMPO", "MOZART"}});
  std::string rec = PadR("9", 228);
  rec.replace(85, 15, "MOZART WOLFGANG");
  Put("C/AKM/0004711_Zivo.txt", rec + "\n");
  form_ = MakeAkmImportForm();
  Type(R"(C:\AKM\)");
  form_->run.esc_poll = [] { return false; };
  responder_.AnswerKey(13);  // start
  responder_.AnswerKey(27);  // do not open the report
  form_->JUV_PushButtons.front()->Activate();
  EXPECT_EQ(FirstLines().back(), "Die Datenimport wurde abgeschossen.");
  const std::vector<std::string> s = Statics();
  EXPECT_EQ(s[2], "0004711_Zivo.txt");
  EXPECT_EQ(s[4], "229 Byte");
  EXPECT_EQ(s[5], "1  100,00%");
  EXPECT_EQ(s[6], "1  100,00%");
}

}  // namespace
}  // namespace juv
