// The individual ranking's game plan through its shipped list form on the
// engine that writes PDF files: a valid file holding the games, the current
// ranking and the final table, umlauts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "framework/base/main_window_config.h"
#include "framework/print/engine_binding.h"
#include "platform/gui/events.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/testing/pdf_check.h"
#include "util/tournament/einzel_test_fixture.h"
#include "util/tournament/windows/einzel_druck.h"

namespace juv::einzel {
namespace {

namespace fs = std::filesystem;

using plat::report::testing::KeepingWindows;
using plat::report::testing::PdfText;
using plat::report::testing::QpdfCheckPasses;

class EinzelDruckPdfTest : public EinzelTest {
 protected:
  void SetUp() override {
    EinzelTest::SetUp();
    plat::gui::EnsureApplication();
    OpenTables();
    oMainWindow().JUV_Local_Home = "C:\\Temp\\";
    const fs::path forms = root_ / "F/ALLGEM/FRM/LOCAX/Kickerturnier2";
    fs::create_directories(forms);
    fs::copy_file(
        fs::path(JUV_SOURCE_DIR) / "resources/reports/kickerturnier2/Kickerspielplan_Std.lst",
        forms / "Kickerspielplan_Std.lst");
    windows_.keep = root_ / "einzel.pdf";
  }

  KeepingWindows windows_;
  plat::report::PdfEngine engine_{windows_};
  ReportEngineScope scope_{&engine_};
};

TEST_F(EinzelDruckPdfTest, ShippedFormPrintsGamesRankingAndFinalTableIntoAValidPdf) {
  Player({.id = "001", .name = "Jürgen"});
  Player({.id = "002", .name = "Bernd"});
  Player({.id = "003", .name = "Cem"});
  Player({.id = "004", .name = "Dora"});
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  Game("002", {"001", "003", "002", "004"}, 2, 5, "N", "J");
  EinzelTurnier turnier;
  turnier.Team_Punkte_Berechnen();
  EinzelDruck druck(turnier);
  druck.cTurniername = "Pokal 2011";
  druck.bPreDruck = [](const PreDruckArgs&) {
    return PreDruckErgebnis{.cFormular = "Kickerspielplan_Std.lst", .nAnzahl = 1, .lPreview = true};
  };
  ASSERT_TRUE(druck.Druck_Spielplan());
  ASSERT_EQ(windows_.previews.size(), 1u)
      << (windows_.messages.empty() ? "" : windows_.messages[0]);
  ASSERT_TRUE(fs::exists(windows_.keep));
  EXPECT_TRUE(QpdfCheckPasses(windows_.keep));
  const std::string text = PdfText(windows_.keep);
  EXPECT_NE(text.find("Pokal 2011"), std::string::npos) << text;
  // pdftotext writes UTF-8. Games with their pairs and results, then the
  // ranking: Bernd won both games.
  EXPECT_NE(text.find("J\xC3\xBCrgen & Bernd"), std::string::npos) << text;
  EXPECT_NE(text.find("Bernd & Dora"), std::string::npos) << text;
  // pdftotext may drop the blanks around the colon.
  std::string tight = text;
  std::erase(tight, ' ');
  EXPECT_NE(tight.find("5:3Cem&Dora"), std::string::npos) << text;
  EXPECT_NE(tight.find("2:5Bernd&Dora"), std::string::npos) << text;
  const size_t best = text.find("1. Bernd");
  ASSERT_NE(best, std::string::npos) << text;
  // The percentage as the ranking window shows it.
  EXPECT_NE(text.find("100,00 % aus 2 Spielen", best), std::string::npos) << text;
  EXPECT_NE(tight.find("1.Bernd10:5100,00%aus2Spielen5"), std::string::npos) << text;
  EXPECT_EQ(text.find("0000 %"), std::string::npos) << text;
}

TEST_F(EinzelDruckPdfTest, OneGameIsCountedInTheSingular) {
  for (const char* id : {"001", "002", "003", "004"}) Player({.id = id, .name = id});
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  EinzelTurnier turnier;
  turnier.Team_Punkte_Berechnen();
  EinzelDruck druck(turnier);
  druck.bPreDruck = [](const PreDruckArgs&) {
    return PreDruckErgebnis{.cFormular = "Kickerspielplan_Std.lst", .nAnzahl = 1, .lPreview = true};
  };
  ASSERT_TRUE(druck.Druck_Spielplan());
  ASSERT_TRUE(fs::exists(windows_.keep));
  const std::string text = PdfText(windows_.keep);
  EXPECT_NE(text.find("100,00 % aus 1 Spiel"), std::string::npos) << text;
  EXPECT_EQ(text.find("aus 1 Spielen"), std::string::npos) << text;
}

// The printer dialog is answered before anything else opens; a print the
// user cancels in the progress box writes nothing and says so.
TEST_F(EinzelDruckPdfTest, ACancelledPrintSaysThatNothingWasPrinted) {
  for (const char* id : {"001", "002", "003", "004"}) Player({.id = id, .name = id});
  Game("001", {"001", "002", "003", "004"}, 5, 3, "J", "N");
  EinzelTurnier turnier;
  turnier.Team_Punkte_Berechnen();
  EinzelDruck druck(turnier);
  const fs::path pdf = root_ / "print.pdf";
  windows_.print_choices = {{.to_file = true, .file = pdf.string()}};
  windows_.cancel_next_progress = true;
  responder_.AnswerKey(kKeyReturn);
  druck.Druck_Schleife("Kickerspielplan_Std.lst", 1, true, false);
  ASSERT_FALSE(windows_.calls.empty());
  EXPECT_EQ(windows_.calls.front(), "PrintOptions");
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Druck wurde abgebrochen.", "Es wurde nichts gedruckt."}));
}

}  // namespace
}  // namespace juv::einzel
