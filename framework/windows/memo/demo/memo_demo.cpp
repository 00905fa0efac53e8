// Shows the memo window in edit mode with information lines, to look at it
// (scripts/screenshot.sh).
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/memo/memo_show.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"

int main() {
  using namespace juv;
  plat::gui::EnsureApplication();
  PublicVars().StdFontPoints = 7;
  PublicVars().FixFontPoints = 8;
  PublicVars().DeskTopSize = {1024, 720};
  GuiResponder responder;
  ResponderScope scope(responder);
  StandardWindows installed;
  JUVDialog main(nullptr, nullptr, plat::gui::Point{0, 0}, plat::gui::Size{1024, 690});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.Create({.size_block = true, .main = true});
  main.Show();
  (void)JUV_MEMOSHOW(
      {.title = "Mailtext prüfen",
       .info_lines = {{"Empfänger:", "verlag@example.org"},
                      {"Betreff:", "Abrechnung 2026", plat::gui::kColorRed},
                      {"Der Text kann vor dem Versand geändert werden."}},
       .cMemo = "Sehr geehrte Damen und Herren,\r\n\r\nanbei erhalten Sie die Abrechnung "
                "für das Jahr 2026.\r\nBitte prüfen Sie die Aufstellung und melden Sie sich "
                "bei Rückfragen.\r\n\r\nMit freundlichen Grüßen\r\nIhr Musikverlag\r\n",
       .edit = true,
       .cSMEMO_Kz = "BRF",
       .special_texts = true,
       .aSpecialTexte = {{{"Vertrag", "Gemäß § 4 des Vertrags ..."}}}});
  return 0;
}
