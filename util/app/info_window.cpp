#include "util/app/info_window.h"

#include <memory>
#include <vector>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/util/starters.h"
#include "platform/gui/buttons.h"
#include "platform/gui/dialog.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/gui/static_control.h"
#include "platform/os/clock.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"
#include "util/app/main_menu.h"

namespace juv {
namespace {

namespace gui = plat::gui;

// The maker's contact data shown beside the edition.
struct MakerContact {
  const char* phone;
  const char* fax;
  const char* mobile;
  const char* web;
  const char* mail;
};
constexpr MakerContact kMaker = {"+49 69 000000-0", "+49 69 000000-9", "+49 170 0000000",
                                 "https://www.tonvera.de", "service@tonvera.de"};

// Window coordinates are base units; one is 1.65 pixels whatever the
// program's size factor.
int Px(double base) { return static_cast<int>(base * 1.65); }

std::string YesNo(bool yes) { return yes ? "Ja" : "Nein"; }

}  // namespace

InfoEdition ChooseInfoEdition(const MainWindowConfig& config) {
  if (config.lIstBuchverlag.has_value()) {
    return {"TONVERA uxa", "Software für Buch- und Musikverlage", false};
  }
  if (config.cJUV_Kunde && *config.cJUV_Kunde == "TONVERA_KELDA") {
    return {"TONVERA Kelda", "Software für das Handwerk", true};
  }
  if (config.cJUV_Kunde && *config.cJUV_Kunde == "TOBRAK_AUTOMOBILE") {
    return {"TONVERA", "Wohnwagen-Handel", true};
  }
  return {"TONVERA", "Software für Musikverlage", true};
}

ConnectionState MainConnectionState(const MainWindowConfig& config) {
  return {.remote = config.lADS_Datenbank,
          .local = !plat::xbase::AllTrim(config.cADS_Local_Server).empty()};
}

std::string InfoText(const MainWindowConfig& config, const PublicVariables& publics,
                     const ConnectionState& connections, int current_year) {
  const InfoEdition edition = ChooseInfoEdition(config);
  const std::string year = std::to_string(current_year);
  std::vector<std::string> lines = {
      edition.heading + " - " + edition.subheading,
      "Version " + config.Tonvera_Version,
      "Copyright © Tonvera Software 2000-" + year,
      "",
      "Entwicklungsumgebung C++20 (GNU Compiler Collection) mit Qt 6:",
      "Qt © The Qt Company Ltd. 2008-" + year,
      "",
      "Datenbank: dBASE-Tabellen mit eingebetteter SQL-Schicht (SQLite)",
      "SQLite: gemeinfrei",
      "",
      "*** Datenbank-Info ***",
      "",
      "Datenbankverzeichnis: " + plat::os::ShownPath(publics.Tonvera),
      std::string("Zeichensatz: ") + (config.lCharset_ANSI ? "Ansi" : "OEM"),
      "",
      "ADS-Remote-Server aktiviert: " + YesNo(config.lADS_Datenbank),
      "ADS-Remote-Server verbunden: " + YesNo(connections.remote),
      "ADS-Remote-Server-1: " + config.cADS_ServerName,
      "ADS-Remote-Server-2: " + config.cADS_2_Server,
      "",
      "ADS-Local-Server aktiviert: " +
          YesNo(!plat::xbase::AllTrim(config.cADS_Local_Server).empty()),
      "ADS-Local-Server verbunden: " + YesNo(connections.local),
      "ADS-Local-Server (Laufwerk): " + config.cADS_Local_Server,
      "",
      "ADS-Data Dictionary: " + config.cADS_DataDict_Server +
          (config.cADS_DataDict_Server.empty() ? "[Kein Dictionary angelegt]" : ""),
  };
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

void Tonvera_Info() {
  const MainWindowConfig& config = oMainWindow();
  const InfoEdition edition = ChooseInfoEdition(config);
  const std::string text =
      InfoText(config, PublicVars(), MainConnectionState(config), plat::os::Now().date.year());
  gui::Object* focus_before = gui::SetAppFocus(nullptr);
  (void)gui::SetAppFocus(focus_before);

  // The layout fills the drawing area; the title bar and frame come on top.
  const gui::Size size{Px(330) + gui::kNominalFrame.width, Px(282) + gui::kNominalFrame.height};
  JUVDialog* main = MainWindowObject();
  auto window = std::make_unique<JUVDialog>(nullptr, main, gui::CentredPosition(size, main), size);
  window->SetTaskList(true);
  window->SetBorder(gui::kBorderNormal);
  window->SetButtons(false, false);
  window->SetTitle("Info");
  window->Create({.size_block = false, .main = false, .font = std::string("13.Arial")});
  window->SetModalState(gui::kApplicationModal);
  gui::Object* area = window->drawing_area();

  bool closed = false;
  auto* ok = new gui::PushButton(area, nullptr, {Px(125), Px(10)}, {Px(80), Px(20)});
  ok->SetCaption(std::string("~OK"));
  ok->tab_stop = true;
  ok->SetSlot(gui::Slot::kActivate,
              [&closed](const plat::Value&, const plat::Value&, gui::Object*) {
                closed = true;
                return plat::Value();
              });

  auto label = [area](double x, double y, double w, double h, const std::string& caption,
                      const char* font) {
    auto* s = new STD_QpStatic(area, nullptr, {Px(x), Px(y)}, {Px(w), Px(h)});
    s->type = gui::kStaticText;
    s->options = gui::kTextVCenter;
    s->SetCaption(caption);
    (void)s->SetFontCompoundName(font);
    return s;
  };
  STD_QpStatic* heading = label(120, 250, 200, 24, edition.heading, "22.Arial bold italic");
  heading->options = gui::kTextCenter | gui::kTextVCenter;
  heading->SetColorFG(gui::kColorDarkRed);
  label(120, 234, 200, 15, edition.subheading, "13.Arial bold")->options =
      gui::kTextCenter | gui::kTextVCenter;
  label(120, 212, 60, 15, "Telefon:", "13.Arial");
  label(185, 212, 125, 15, kMaker.phone, "13.Arial bold");
  label(120, 197, 60, 15, "Fax:", "13.Arial");
  label(185, 197, 125, 15, kMaker.fax, "13.Arial bold");
  if (edition.mobile_row) {
    label(120, 182, 60, 15, "Mobil:", "13.Arial");
    label(185, 182, 125, 15, kMaker.mobile, "13.Arial bold");
  }
  label(120, 167, 60, 15, "web:", "13.Arial");
  auto* web = new gui::PushButton(area, nullptr, {Px(185), Px(167)}, {Px(125), Px(15)});
  web->SetCaption(std::string(kMaker.web));
  web->tab_stop = true;
  web->SetSlot(gui::Slot::kActivate, [](const plat::Value&, const plat::Value&, gui::Object*) {
    (void)JUV_STARTINTERNET(kMaker.web);
    return plat::Value();
  });
  label(120, 152, 60, 15, "eMail:", "13.Arial");
  auto* mail = new gui::PushButton(area, nullptr, {Px(185), Px(152)}, {Px(125), Px(15)});
  mail->SetCaption(std::string(kMaker.mail));
  mail->tab_stop = true;
  mail->SetSlot(gui::Slot::kActivate, [](const plat::Value&, const plat::Value&, gui::Object*) {
    (void)JUV_SENDEMAIL(kMaker.mail);
    return plat::Value();
  });
  auto* picture = new gui::Static(area, nullptr, {Px(20), Px(152)}, {140, 186});
  picture->type = gui::kStaticBitmap;
  picture->SetCaption(plat::Value(gui::kPictureInformation + gui::kPictureLargeOffset));
  auto* info = new gui::MultiLineEdit(area, nullptr, {Px(20), Px(35)}, {Px(300), Px(106)});
  info->word_wrap = true;
  (void)info->SetFontCompoundName("8.Arial");

  for (gui::Object* child : area->children()) child->Create();
  info->SetText(text);
  info->SetEditable(false);
  window->Show();
  window->InitShortCuts(window.get());
  (void)gui::SetAppFocus(ok);

  gui::Dialog* self = window.get();
  while (!closed) {
    gui::Event event = gui::AppEvent();
    if (event.code == gui::kEventClose && event.target == self) break;
    if (event.code == gui::kEventKeyboard && event.mp1.AsNumber() == gui::kKeyReturn) {
      event.mp1 = plat::Value(gui::kKeySpace);  // Enter presses the focused button
    }
    gui::Dispatch(event);
  }
  window->SetModalState(gui::kModeless);
  window->Destroy();
  if (main != nullptr) main->ToFront();
  if (focus_before != nullptr) (void)gui::SetAppFocus(focus_before);
}

}  // namespace juv
