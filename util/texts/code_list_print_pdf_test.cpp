// The print of one kind through the shipped list project, on the engine
// that writes PDF files, and the designer button's project choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/print/engine_binding.h"
#include "framework/util/conversions.h"
#include "platform/gui/events.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/testing/pdf_check.h"
#include "util/texts/code_list_print.h"
#include "util/texts/code_list_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

using plat::report::testing::PdfText;

// Keeps the preview, and records the project choice.
class KeepingWindows : public plat::report::testing::KeepingWindows {
 public:
  std::vector<std::string> choices;  // title and mask of each project choice

  std::optional<std::string> ChooseFile(const plat::gui::Object* owner, const std::string& title,
                                        const std::string& folder, const std::string& mask,
                                        bool allow_new) override {
    choices.push_back(title + " " + mask);
    return plat::report::testing::KeepingWindows::ChooseFile(owner, title, folder, mask, allow_new);
  }
};

class KindPrint : public StexteDruck {
 public:
  KindPrint() {
    cFRMPath = R"(F:\ALLGEM\FRM\LOCAX\STEXTE)";
    cPrinterPath = R"(C:\JUV\LOCAX\STEXTE)";
    cFRM_Maske = "Kennzeichen_*.lst";
    cFRM_Standard = "Kennzeichen_Liste.lst";
    BoxTitle = "Druck Standardtexte";
  }

 protected:
  std::string Druck_Art() override { return "MWS"; }
};

class CodeListPrintPdfTest : public CodeListTest {
 protected:
  void SetUp() override {
    CodeListTest::SetUp();
    plat::gui::EnsureApplication();
    saved_charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true});
    const fs::path forms = root_ / "F/ALLGEM/FRM/LOCAX/STEXTE";
    fs::create_directories(forms);
    fs::copy_file(fs::path(JUV_SOURCE_DIR) / "resources/reports/Kennzeichen_Liste.lst",
                  forms / "Kennzeichen_Liste.lst");
    windows_.keep = root_ / "stexte_druck.pdf";
    MakeStexte({Row("000", "MWS", "Mehrwertsteuer", "Steuerschluessel"),
                Row("MWS", "V19", "19,00", "voll"),
                Row("MWS", "E07", "sieben\x8d\nProzent", "ermaessigt"),
                Row("MWS", "V07", "7,00", "Verlagsleistungen"), Row("ZZZ", "001", "Nachbar")});
    OpenStexte();
  }
  void TearDown() override {
    SetCharsetSettings(saved_charset_);
    CodeListTest::TearDown();
  }

  CharsetSettings saved_charset_;
  KeepingWindows windows_;
  plat::report::PdfEngine engine_{windows_};
  ReportEngineScope scope_{&engine_};
  KindPrint print_;
};

TEST_F(CodeListPrintPdfTest, ShippedProjectListsTheKindsCodesInOrder) {
  print_.Druck_Schleife("Kennzeichen_Liste.lst", 1, false, true);
  ASSERT_EQ(windows_.previews.size(), 1u)
      << (windows_.messages.empty() ? "" : windows_.messages[0]);
  const std::string text = PdfText(windows_.keep);
  EXPECT_NE(text.find("Mehrwertsteuer"), std::string::npos) << text;
  EXPECT_NE(text.find("Steuerschluessel"), std::string::npos) << text;
  const size_t e07 = text.find("E07");
  const size_t v07 = text.find("V07");
  const size_t v19 = text.find("V19");
  ASSERT_NE(e07, std::string::npos) << text;
  EXPECT_LT(e07, v07);
  EXPECT_LT(v07, v19);
  EXPECT_NE(text.find("sieben Prozent"), std::string::npos) << text;
  EXPECT_NE(text.find("Verlagsleistungen"), std::string::npos) << text;
  EXPECT_EQ(text.find("Nachbar"), std::string::npos);
  // The preview file itself is gone after the print.
  EXPECT_TRUE(fs::is_empty(root_ / "C/JUV/LOCAX/STEXTE"));
}

TEST_F(CodeListPrintPdfTest, DesignerOffersTheListProjectsWithThePrintsValues) {
  windows_.files.push_back((root_ / "F/ALLGEM/FRM/LOCAX/STEXTE/Kennzeichen_Liste.lst").string());
  print_.Layout();
  ASSERT_EQ(windows_.choices.size(), 1u);
  EXPECT_EQ(windows_.choices[0].rfind("Auswahl Formular ", 0), 0u) << windows_.choices[0];
  EXPECT_NE(windows_.choices[0].find("Kennzeichen_*.lst"), std::string::npos)
      << windows_.choices[0];
  ASSERT_EQ(windows_.editor_values.size(), 1u);
  std::vector<std::string> names;
  for (const plat::report::DefinedValue& v : windows_.editor_values[0]) {
    names.push_back(std::string(v.field ? "F " : "V ") + v.name);
  }
  for (const char* name : {"V Kz_Art_Kz", "V Kz_Art_Bez", "V Kz_Art_Bez2", "F Kennzeichen",
                           "F Bezeichnung", "F Bezeichnung_2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace juv
