// A window of the GUI layer to look at: the main window with its menu bar,
// status line and busy light, and a form with the usual controls as a child
// window on its drawing area. scripts/screenshot.sh pictures it.

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"

using namespace plat::gui;

namespace {

template <typename T>
T* Make(Object* parent, Point at, Size size, plat::Value caption = {}) {
  auto* control = new T(parent, nullptr, at, size);
  if (!caption.IsNil()) control->SetCaption(caption);
  return control;
}

Static* Label(Object* parent, Point at, int width, const char* text) {
  auto* label = Make<Static>(parent, at, {width, 18}, text);
  label->options = kTextRight | kTextVCenter;
  return label;
}

void CreateTree(Object* parent) {
  for (Object* child : parent->children()) {
    child->Create();
    CreateTree(child);
  }
}

}  // namespace

// Every numbered picture, small and large, with its number.
int ShowPictures() {
  const int numbers[] = {kPictureWindowIcon, kPictureArrowLeft,   kPictureArrowRight,
                         kPictureArrowUp,    kPictureArrowDown,   kPictureSearch,
                         kPictureDetails,    kPictureInformation, kPictureWarning,
                         kPictureQuestion,   kPictureError,       kPictureBusyIdle,
                         kPictureBusyWorking};
  Dialog window(nullptr, nullptr, {40, 40}, {560, 40 + 46 * 7});
  window.SetTitle("Bilder nach Nummer");
  window.Create();
  Object* area = window.drawing_area();
  const int top = window.ClientSize().height;
  int i = 0;
  for (int n : numbers) {
    const int x = (i % 2) * 270 + 10;
    const int y = top - 46 * (i / 2 + 1);
    Make<Static>(area, {x, y + 8}, {60, 18}, std::to_string(n).c_str())->Create();
    auto* small = Make<Static>(area, {x + 60, y}, {50, 40}, n);
    small->type = kStaticBitmap;
    small->Create();
    if (n != kPictureWindowIcon) {  // the window icon has one size only
      auto* large = Make<Static>(area, {x + 120, y}, {60, 44}, n + kPictureLargeOffset);
      large->type = kStaticBitmap;
      large->Create();
    }
    ++i;
  }
  for (;;) Dispatch(AppEvent());
}

int main(int argc, char** argv) {
  EnsureApplication();
  if (argc > 1 && std::string(argv[1]) == "pictures") return ShowPictures();
  Dialog main(nullptr, nullptr, {0, 0}, {1000, 680});
  main.HostChildWindows();
  main.SetTitle("Tonvera Utilities");
  main.SetIcon(kPictureWindowIcon);
  main.Create();

  auto* bar = new MenuBar(&main);
  for (const char* title : {"~Datei", "~Stammdaten", "~Abrechnung", "~Fenster", "~Hilfe"}) {
    auto* menu = new Menu(bar);
    menu->SetCaption(title);
    menu->AddItem("~Öffnen...");
    menu->AddSeparator();
    menu->AddItem("~Beenden");
    bar->AddMenu(menu);
  }
  bar->Create();

  Object* desk = main.drawing_area();
  const Size desk_size = main.ClientSize();
  auto* status = Make<Static>(desk, {8, 4}, {400, 16}, "Bereit.");
  status->options = kTextBottom;
  status->SetColorFG(kColorBlack);
  status->Create();
  auto* light = Make<Static>(desk, {desk_size.width - 34, 4}, {25, 13}, kPictureBusyIdle);
  light->type = kStaticBitmap;
  light->Create();

  Dialog form(desk, &main, {40, desk_size.height - 40 - 430}, {620, 430});
  form.SetTitle("Kunden bearbeiten");
  form.SetButtons(false, false);
  form.Create();
  Object* area = form.drawing_area();
  const int top = form.ClientSize().height;

  Make<Static>(area, {10, top - 34}, {64, 32}, kPictureInformation)->type = kStaticBitmap;
  auto* intro = Make<Static>(area, {84, top - 34}, {500, 32},
                             "Kundendaten ändern und speichern: Pflichtfelder sind fett.");
  intro->options = kTextVCenter;
  Label(area, {10, top - 64}, 110, "Kunden-Nr.:");
  auto* number = Make<LineEdit>(area, {130, top - 64}, {90, 20});
  number->SetText("100427");
  Make<PushButton>(area, {224, top - 64}, {22, 20}, kPictureSearch);
  Label(area, {10, top - 90}, 110, "Name:");
  auto* name = Make<LineEdit>(area, {130, top - 90}, {260, 20});
  name->SetText("Müller & Söhne Musikverlag");
  Label(area, {10, top - 116}, 110, "Ort:");
  auto* city = Make<ComboBox>(area, {130, top - 116}, {180, 22});
  city->editable = true;
  city->SetItems({"Köln", "Düsseldorf", "München"});
  Make<CheckBox>(area, {130, top - 142}, {200, 20}, "~Aktiver Kunde")->SetValue(1);

  auto* group = Make<Static>(area, {410, top - 150}, {190, 100}, "Versand");
  group->type = kStaticGroupBox;
  const char* ways[] = {"~Post", "~Kurier", "~Abholung"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = Make<RadioButton>(group, {12, 60 - 22 * i}, {150, 20}, ways[i]);
    radio->group = i == 0 ? kGroupStart : i == 2 ? kGroupEnd : kGroupMember;
    if (i == 0) radio->SetChecked(true);
  }

  auto* page1 = Make<TabPage>(area, {10, 50}, {590, top - 210}, "~Adresse");
  auto* page2 = Make<TabPage>(area, {10, 50}, {590, top - 210}, "~Bemerkungen");
  auto* notes = Make<MultiLineEdit>(page2, {8, 8}, {560, 150});
  notes->SetText("Lieferung nur werktags.\r\nRechnung per E-Mail.");
  auto* titles = Make<ListBox>(page1, {8, 8}, {560, 150});
  titles->multi_select = true;
  titles->SetItems({"Sinfonie Nr. 3 – Partitur", "Streichquartett op. 12 – Stimmen",
                    "Lieder für Singstimme und Klavier", "Kammerkonzert – Klavierauszug"});
  Make<PushButton>(area, {10, 10}, {100, 26}, "~Speichern");
  Make<PushButton>(area, {120, 10}, {100, 26}, "~Abbruch");
  auto* hint = Make<Static>(area, {240, 14}, {360, 18}, "Alt+Buchstabe wählt das Feld.");
  hint->SetColorFG(kColorDarkRed);
  CreateTree(area);
  city->SetData(plat::Value("Köln"));
  page1->Maximize();
  page2->Minimize();
  titles->SetMarked({1, 3});
  form.ToFront();
  SetAppFocus(name);

  main.SetSlot(Slot::kClose, [](const plat::Value&, const plat::Value&, Object*) {
    PostAppEvent(kEventUser, {}, {}, nullptr);
    return plat::Value();
  });
  for (;;) {
    const Event e = AppEvent();
    if (e.code == kEventUser) break;
    Dispatch(e);
  }
  return 0;
}
