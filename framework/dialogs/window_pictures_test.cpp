// Windows to look at: not tests, but the windows scripts/screenshot.sh
// pictures for the documentation. Run one with
//   fw_dialogs_test --gtest_also_run_disabled_tests
//                   --gtest_filter=WindowPictures.DISABLED_Show
// and the environment variable JUV_SHOW set to "meldung_<picture>" (2026 to
// 2029, or 0 for none), "ampel_rot" or "ampel_gruen". The window stays
// until the program is ended.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/events.h"

namespace juv {
namespace {

TEST(WindowPictures, DISABLED_Show) {
  const char* show = ::getenv("JUV_SHOW");
  ASSERT_NE(show, nullptr);
  const std::string what = show;
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 6;
  GuiResponder responder;
  ResponderScope scope(responder);

  if (what.starts_with("meldung_")) {
    const int picture = std::stoi(what.substr(8));
    const char* titles[] = {" Information", " Warnung", " Frage", " Fehler"};
    const std::string title =
        picture >= 2026 && picture <= 2029 ? titles[picture - 2026] : " JUV Meldung";
    (void)MELDUNG({.lines = {"Der Auftrag 4711 wurde gespeichert.",
                             "Soll der Lieferschein jetzt gedruckt werden?"},
                   .buttons = {{13, "~Ja"}, {27, "~Nein"}, {1, "~Vorschau"}},
                   .title = title,
                   .picture = picture,
                   .position = std::array<int, 2>{20, 20}});
    return;
  }
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{600, 120});
  main.SetTitle("JUV");
  main.Create({.main = true});
  SetMeldeZeile("Bereit.");
  if (what == "ampel_rot") {
    Ampel("ROT", "Erzeuge Fenster...");
  } else {
    Ampel("ROT", "Erzeuge Fenster...");
    Ampel("GRÜN");
  }
  for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
}

}  // namespace
}  // namespace juv
