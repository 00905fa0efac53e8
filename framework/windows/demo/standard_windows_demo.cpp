// Shows one standard window with sample contents, to look at it
// (scripts/screenshot.sh): choice, input, meldememo, info, wait, multi,
// notepad, or grafik with a picture file's host path.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/windows/choice_window.h"
#include "framework/windows/grafik_window.h"
#include "framework/windows/info_box.h"
#include "framework/windows/meldememo.h"
#include "framework/windows/multi_checkbox.h"
#include "framework/windows/notepad.h"
#include "framework/windows/standard_windows.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"

int main(int argc, char** argv) {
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
  const std::string_view which = argc > 1 ? argv[1] : "choice";
  if (which == "choice") {
    FensterChoiceArgs args{.cTitle = "Bankleitzahl wählen",
                           .aUeberschrift = {"BLZ", "Bank", "Ort"},
                           .aColumns = {{8, false}, {25, true}, {11, false}},
                           .nZeilen = 12};
    const char* banks[] = {"Sparkasse", "Volksbank", "Commerzbank", "Deutsche Bank",
                           "Postbank",  "Hypovereinsbank", "GLS Bank", "Targobank"};
    for (int i = 0; i < 30; ++i) {
      args.aChoiceAr.push_back({plat::Value(std::to_string(10020030 + 1117 * i)),
                                plat::Value(std::string(banks[i % 8])),
                                plat::Value(i % 2 == 0 ? "Berlin" : "Hamburg")});
    }
    args.aExtraButton = ExtraButton{"~Neu", "Eine neue Bankleitzahl anlegen"};
    (void)JUV_FENSTERCHOICE(args);
  } else if (which == "input") {
    (void)JUV_CD_INPUT({.lines = {"Bitte geben Sie die neue Rufnummer ein.",
                                  "Vorschläge finden Sie über das Fernglas."},
                        .label = "Rufnummer:",
                        .xInputVar = std::string("030 1234567     "),
                        .title = " Rufnummer ändern",
                        .aVorschlag_Auswahl = {"030 1234567", "040 7654321"}});
  } else if (which == "meldememo") {
    std::string text;
    for (int i = 1; i <= 14; ++i) {
      text += "Zeile " + std::to_string(i) + " des Protokolls: Datensatz übernommen.\r\n";
    }
    (void)JUV_MELDEMEMO({.text = text,
                         .buttons = {{13, "~Weiter"}, {27, "~Abbruch"}},
                         .title = "Import-Protokoll",
                         .headings = {{"Datei:", "KONTEN.CSV"}, {"Alle Sätze wurden gelesen."}}});
  } else if (which == "info") {
    std::unique_ptr<PermBox> box;
    JUV_PERMBOX("CREATE", box, {"Buchungen werden übernommen", "Satz 120 von 4711"},
                " Bitte Geduld");
    for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
  } else if (which == "wait") {
    BITTEWARTEN(true);
    for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
  } else if (which == "notepad") {
    (void)plat::gui::SetClipboardText(
        "Rückruf Frau Berger wegen Lizenzabrechnung\r\nTermin Druckerei: Do 10 Uhr\r\n");
    (void)JUV_DUMMY_MEMOEDIT();
    for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
  } else if (which == "grafik" && argc > 2) {
    (void)JUV_GRAFIK_WINDOW(argv[2]);
    for (;;) plat::gui::Dispatch(plat::gui::AppEvent());
  } else if (which == "multi") {
    (void)JUV_MULTI_CHECKBOX(&main, " Druckart wählen", "Ausgabe:",
                             {"Bildschirm", "Drucker", "PDF-Datei"}, "~Drucken");
  }
  return 0;
}
