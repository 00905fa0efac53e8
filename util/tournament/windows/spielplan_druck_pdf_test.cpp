// The game plan through the shipped list form on the engine that writes PDF
// files: a valid file whose text holds the tournament, the games in the order
// of play with their results, and the ranking, umlauts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/print/engine_binding.h"
#include "platform/gui/events.h"
#include "platform/os/clock.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/xbase/date_format.h"
#include "util/tournament/kicker_test_fixture.h"
#include "util/tournament/spielplan.h"
#include "util/tournament/windows/spielplan_druck.h"

namespace juv::kicker {
namespace {

namespace fs = std::filesystem;

using plat::report::testing::KeepingWindows;
using plat::report::testing::PdfText;
using plat::report::testing::QpdfCheckPasses;

class SpielplanDruckPdfTest : public KickerTest {
 protected:
  void SetUp() override {
    KickerTest::SetUp();
    plat::gui::EnsureApplication();
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    const fs::path forms = root_ / "F/ALLGEM/FRM/LOCAX/Kickerturnier";
    fs::create_directories(forms);
    fs::copy_file(fs::path(JUV_SOURCE_DIR) / "resources/reports/Kickerspielplan_Std.lst",
                  forms / "Kickerspielplan_Std.lst");
    windows_.keep = root_ / "spielplan.pdf";
    print_.emplace();
    OpenTables();
    Teams(4);
    plat::table::WorkArea* teams = plat::table::CurrentTableContext().Find("KTEAMS_S");
    ASSERT_TRUE(teams->SetOrder(1).ok());
    ASSERT_TRUE(*teams->Seek(plat::Value("03")));
    ASSERT_TRUE(*teams->LockRecord());
    ASSERT_TRUE(teams->Put("TEAM_NAME", "Bären Köln").ok());
    ASSERT_TRUE(teams->Commit().ok());
    ASSERT_TRUE(teams->Unlock().ok());
    responder_.AnswerKey(kKeyReturn);
    Spielplan_Berechnen({});
    Result("01", 10, 8);  // 01-02
    Result("02", 7, 10);  // 01-03
    Team_Punkte_Berechnen({});
  }

  KeepingWindows windows_;
  plat::report::PdfEngine engine_{windows_};
  ReportEngineScope scope_{&engine_};
  std::optional<SpielplanDruck> print_;
};

TEST_F(SpielplanDruckPdfTest, ShippedFormPrintsGamesAndRankingIntoAValidPdf) {
  print_->cTurniername = "Pokal 2026";
  print_->Druck_Schleife("Kickerspielplan_Std.lst", 1, false, true);
  ASSERT_EQ(windows_.previews.size(), 1u)
      << (windows_.messages.empty() ? "" : windows_.messages[0]);
  ASSERT_TRUE(fs::exists(windows_.keep));
  EXPECT_TRUE(QpdfCheckPasses(windows_.keep));
  // pdftotext writes UTF-8.
  const std::string text = PdfText(windows_.keep);
  EXPECT_NE(text.find("Pokal 2026"), std::string::npos) << text;
  // The heading's day of the print.
  EXPECT_NE(text.find(plat::xbase::Dtoc(plat::os::Today())), std::string::npos) << text;
  EXPECT_NE(text.find("B\xC3\xA4ren K\xC3\xB6ln"), std::string::npos) << text;
  const size_t first = text.find("Team 1");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("10"), std::string::npos) << text;
  EXPECT_NE(text.find("10:12:00"), std::string::npos) << text;
  // The footer names the tournament (the header does too); no separator is
  // left of values this print never defines.
  EXPECT_EQ(text.find("\xC2\xB7"), std::string::npos) << "a stray middle dot: " << text;
  const size_t heading = text.find("Pokal 2026");
  EXPECT_NE(text.find("Pokal 2026", heading + 1), std::string::npos) << text;
}

// The printer dialog may stay open as long as the user likes: the progress
// box waits for its answer. A print that ends with nothing written says so.
// The designer of the plan print: the mask taken back from the form choice
// names no form, and a new name closed unsaved leaves nothing; the forms
// folder then holds what it held, and the plan print offers only that.
TEST_F(SpielplanDruckPdfTest, DesignerLeavesNoStrayFileInTheFormsFolder) {
  const fs::path forms = root_ / "F/ALLGEM/FRM/LOCAX/Kickerturnier";
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(forms)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> before = names();
  for (const char* answer : {"Kickerspielplan_*.lst", "Kickerspielplan_Neu.lst"}) {
    SCOPED_TRACE(answer);
    windows_.files = {(forms / answer).string()};
    print_->Layout();
    EXPECT_EQ(names(), before);
  }
  EXPECT_EQ(windows_.editor_values.size(), 1u);  // the editor opened for the new name only
  // Saved, the new form is there under the name given.
  windows_.save_unchanged = true;
  windows_.files = {(forms / "Kickerspielplan_Neu.lst").string()};
  print_->Layout();
  std::vector<std::string> after = before;
  after.push_back("Kickerspielplan_Neu.lst");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(names(), after);
}

TEST_F(SpielplanDruckPdfTest, TheProgressBoxWaitsForThePrinterDialog) {
  struct Case {
    const char* name;
    bool cancel_in_box;
    bool written;
    std::vector<std::string> meldung;
  };
  const Case cases[] = {
      {"printed into a file", false, true, {}},
      {"cancelled in the progress box", true, false,
       {"Druck wurde abgebrochen.", "Es wurde nichts gedruckt."}},
  };
  const fs::path pdf = root_ / "print.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pdf);
    windows_.calls.clear();
    windows_.print_choices = {{.to_file = true, .file = pdf.string()}};
    windows_.cancel_next_progress = c.cancel_in_box;
    const size_t boxes = responder_.shown().size();
    if (!c.meldung.empty()) responder_.AnswerKey(kKeyReturn);
    print_->Druck_Schleife("Kickerspielplan_Std.lst", 1, true, false);
    ASSERT_FALSE(windows_.calls.empty());
    EXPECT_EQ(windows_.calls.front(), "PrintOptions") << "something opened before the dialog";
    EXPECT_EQ(fs::exists(pdf), c.written);
    EXPECT_EQ(responder_.shown().size(), boxes + (c.meldung.empty() ? 0 : 1));
    if (!c.meldung.empty()) {
      EXPECT_EQ(LastMeldung(), c.meldung);
    }
  }
}

}  // namespace
}  // namespace juv::kicker
