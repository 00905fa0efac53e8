#include "framework/dialogs/chooser.h"

#include <algorithm>
#include <cmath>

#include "framework/access/parameter_files.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_factories.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/text/case_1252.h"

namespace juv {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

namespace {

constexpr int kListGap = 50;  // between the lists: the arrows and the OK button
constexpr int kWindowExtra = 70;
constexpr int kHeadingHeight = 17;
constexpr int kMinListWidth = 100;
constexpr int kMinListHeight = 140;
constexpr int kMemoRowHeight = 14;
constexpr int kSmallScreenHeight = 900;
constexpr int kSmallScreenMaxRows = 26;

std::vector<int> Descending(std::vector<int> positions) {
  std::sort(positions.begin(), positions.end(), std::greater<int>());
  return positions;
}

bool InRange(const ItemList& items, int position) {
  return position >= 1 && position <= static_cast<int>(items.size());
}

}  // namespace

void MoveMarkedItems(ItemList& from, std::vector<int> marked, ItemList& to) {
  for (int p : Descending(std::move(marked))) {
    if (!InRange(from, p)) continue;
    to.push_back(from[p - 1]);
    from.erase(from.begin() + (p - 1));
  }
}

void SortItems(ItemList& items) { std::sort(items.begin(), items.end()); }

std::vector<int> MoveMarkedUp(ItemList& items, std::vector<int> marked) {
  std::sort(marked.begin(), marked.end());
  std::vector<int> reached;
  for (int p : marked) {
    if (p == 1 || !InRange(items, p)) continue;
    std::swap(items[p - 2], items[p - 1]);
    reached.push_back(p - 1);
  }
  return reached;
}

std::vector<int> MoveMarkedDown(ItemList& items, std::vector<int> marked) {
  std::vector<int> reached;
  const int count = static_cast<int>(items.size());
  for (int p : Descending(std::move(marked))) {
    if (p == count || !InRange(items, p)) continue;
    std::swap(items[p - 1], items[p]);
    reached.push_back(p + 1);
  }
  return reached;
}

Size ChooserListSize(std::optional<Size> given, std::optional<double> memo_zeilen, int app_height) {
  if (!given) return kChooserDefaultListSize;
  Size size{std::max(given->width, kMinListWidth), std::max(given->height, kMinListHeight)};
  double rows = memo_zeilen.value_or(0);
  if (rows > 15 && rows < 50) {
    if (app_height <= kSmallScreenHeight && rows > kSmallScreenMaxRows) rows = kSmallScreenMaxRows;
    size.height = std::max(size.height, static_cast<int>(std::trunc(rows * kMemoRowHeight)));
  }
  return size;
}

Doppel_Auswahl_Fenster_JUVGetDialog::Doppel_Auswahl_Fenster_JUVGetDialog(
    Object* parent, Object* owner, std::optional<Point> position, std::optional<Size> size)
    : JUVDialog(parent, owner, position, size) {}

void Doppel_Auswahl_Fenster_JUVGetDialog::Create() {
  JUVDialog::Create();
  Def_Eingabe();
  Def_Buttons();
  Def_Statics();
  InitShortCuts(this);
}

plat::gui::ListBox* Doppel_Auswahl_Fenster_JUVGetDialog::MakeList(int x, const ItemList& items,
                                                                  const char* on_select) {
  auto* list =
      new plat::gui::ListBox(drawing_area(), nullptr, {ScaleDesign(x), ScaleDesign(yStartPos)},
                             {ScaleDesign(nxListBox), ScaleDesign(nyListBox)});
  list->multi_select = true;
  list->tab_stop = true;
  list->Create();
  list->Show();
  list->SetItems(items);
  list->SetSlot(plat::gui::Slot::kItemSelected,
                [this, on_select](const plat::Value&, const plat::Value&, Object*) {
                  Item_Move(on_select);
                  return plat::Value();
                });
  return list;
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Def_Eingabe() {
  ItemList none;
  ItemList* left = oCallWindow != nullptr ? oCallWindow->ListMember(caLinks) : nullptr;
  ItemList* right = oCallWindow != nullptr ? oCallWindow->ListMember(caRechts) : nullptr;
  oListBoxLinks = MakeList(10, left != nullptr ? *left : none, "LINKS-RECHTS");
  oListBoxRechts =
      MakeList(10 + nxListBox + kListGap, right != nullptr ? *right : none, "RECHTS-LINKS");
}

void Doppel_Auswahl_Fenster_JUVGetDialog::MakeButton(int x, int y, int width,
                                                     const plat::Value& caption, bool tab_stop,
                                                     const char* tip,
                                                     std::function<void()> action) {
  auto* button = new JUVPushButton(drawing_area(), nullptr, {ScaleDesign(x), ScaleDesign(y)},
                                   {ScaleDesign(width), ScaleDesign(20)});
  button->tab_stop = tab_stop;
  button->SetCaption(caption);
  button->TipText = std::string(tip);
  button->Create();
  button->Show();
  button->SetSlot(plat::gui::Slot::kActivate,
                  [action = std::move(action)](const plat::Value&, const plat::Value&, Object*) {
                    action();
                    return plat::Value();
                  });
  JUV_PushButtons.push_back(button);
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Def_Buttons() {
  const int icon_plus = static_cast<int>(PublicVars().IconPlus);
  const int x = nxListBox + 15;
  if (!lAutoSortieren) {
    MakeButton(x, 160, 20, plat::gui::kPictureArrowUp + icon_plus, false,
               "Markierte Elemente nach oben verschieben (nur linkes Fenster)",
               [this] { Item_Move("LINKS-OBEN"); });
  }
  MakeButton(x, 140, 20, plat::gui::kPictureArrowLeft + icon_plus, false,
             "Markierte Elemente ins linke Fenster verschieben",
             [this] { Item_Move("RECHTS-LINKS"); });
  MakeButton(nxListBox + 35, 140, 20, plat::gui::kPictureArrowRight + icon_plus, false,
             "Markierte Elemente ins rechte Fenster verschieben",
             [this] { Item_Move("LINKS-RECHTS"); });
  if (!lAutoSortieren) {
    MakeButton(x, 120, 20, plat::gui::kPictureArrowDown + icon_plus, false,
               "Markierte Elemente nach unten verschieben (nur linkes Fenster)",
               [this] { Item_Move("LINKS-UNTEN"); });
  }
  MakeButton(nxListBox + 20, yStartPos, 30, "~OK", true, "Änderungen speichern / Fenster schließen",
             [this] { Speichern(); });
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Def_Statics() {
  const int y = nyListBox + yStartPos + 5;
  const std::pair<int, const std::string*> headings[] = {{10, &cLinks},
                                                         {10 + nxListBox + kListGap, &cRechts}};
  for (const auto& [x, text] : headings) {
    auto* heading = new STD_QpStatic(drawing_area(), nullptr, {ScaleDesign(x), ScaleDesign(y)},
                                     {ScaleDesign(nxListBox), ScaleDesign(kHeadingHeight)});
    heading->options = plat::gui::kTextVCenter;
    heading->SetCaption(*text);
    heading->Create();
    heading->Show();
    (void)heading->SetFontCompoundName(BoldFont(PublicVars().JUVFont));
  }
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Item_Move(std::string_view cAction) {
  ItemList left = oListBoxLinks->items();
  ItemList right = oListBoxRechts->items();
  if (cAction == "LINKS-RECHTS") {
    MoveMarkedItems(left, oListBoxLinks->Marked(), right);
    SortItems(right);  // the right list is always kept sorted
    oListBoxLinks->SetItems(left);
    oListBoxRechts->SetItems(right);
  } else if (cAction == "LINKS-OBEN" || cAction == "LINKS-UNTEN") {
    const std::vector<int> reached = cAction == "LINKS-OBEN"
                                         ? MoveMarkedUp(left, oListBoxLinks->Marked())
                                         : MoveMarkedDown(left, oListBoxLinks->Marked());
    oListBoxLinks->SetItems(left);
    oListBoxLinks->SetMarked(reached);
  } else if (cAction == "RECHTS-LINKS") {
    MoveMarkedItems(right, oListBoxRechts->Marked(), left);
    if (lAutoSortieren) SortItems(left);
    oListBoxLinks->SetItems(left);
    oListBoxRechts->SetItems(right);
  } else {
    MsgBox("Fehler cAction: " + std::string(cAction));
  }
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Speichern() {
  if (oCallWindow != nullptr) {
    if (ItemList* left = oCallWindow->ListMember(caLinks)) *left = oListBoxLinks->items();
    if (ItemList* right = oCallWindow->ListMember(caRechts)) *right = oListBoxRechts->items();
  }
  plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, this);
}

void Doppel_Auswahl_Fenster_JUVGetDialog::Keyboard(int key) {
  if (key == kKeyReturn) {
    Speichern();
    return;
  }
  JUVDialog::Keyboard(key);
}

void DOPPEL_AUSWAHL_FENSTER(const DoppelAuswahlArgs& args) {
  JUVDialog* main = MainWindowObject();
  Ampel("ROT", "Erzeuge Fenster...");
  if (args.caller != nullptr) args.caller->Disable();

  std::optional<double> memo_zeilen;
  if (args.list_size) {
    plat::Value rows = 0;
    if (JUV_GETPARAMETER("MEMO_ZEILEN", 'N', rows)) memo_zeilen = rows.AsNumber();
  }
  const int app_height = main != nullptr ? main->size().height : plat::gui::DesktopSize().height;
  const Size list = ChooserListSize(args.list_size, memo_zeilen, app_height);

  Size outer{ScaleDesign(kWindowExtra + 2 * list.width), ScaleDesign(kWindowExtra + list.height)};
  plat::Value plus = 0;
  if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) outer.height += static_cast<int>(plus.AsNumber());

  std::optional<Point> position;
  if (main != nullptr) {
    const Size area = main->drawing_area()->size();
    position = Point{(area.width - outer.width) / 2 + main->position().x,
                     (area.height - outer.height) / 2 + main->position().y};
  }

  Doppel_Auswahl_Fenster_JUVGetDialog chooser(nullptr, main, position, outer);
  if (main != nullptr) chooser.SetIcon(main->icon());
  chooser.SetButtons(false, false);
  chooser.SetTaskList(true);
  chooser.SetBorder(plat::gui::kBorderNormal);
  chooser.SetTitle(args.title.value_or("Doppel_Auswahl_Fenster()"));
  chooser.SetSlot(plat::gui::Slot::kClose,
                  [](const plat::Value&, const plat::Value&, Object*) { return plat::Value(); });
  chooser.oCallWindow = dynamic_cast<ListMembers*>(args.caller);
  chooser.caLinks = args.caLinks;
  chooser.caRechts = args.caRechts;
  chooser.cLinks = args.cLinks;
  chooser.cRechts = args.cRechts;
  chooser.nxListBox = list.width;
  chooser.nyListBox = list.height;
  if (plat::text::Upper1252(args.options).find("NOSORT") != std::string::npos) {
    chooser.lAutoSortieren = false;
  }

  // A wrong call is the programmer's error: say which member is missing and
  // give the caller its window back instead of ending the program.
  const std::pair<const std::string*, const char*> members[] = {
      {&args.caLinks, "Var-Fehler / caLinks - Abbruch!"},
      {&args.caRechts, "Var-Fehler / caRechts - Abbruch!"}};
  for (const auto& [name, message] : members) {
    if (chooser.oCallWindow == nullptr || chooser.oCallWindow->ListMember(*name) == nullptr) {
      MELDUNG({.lines = {message}, .picture = kPictureError});
      Ampel("GRÜN");
      if (args.caller != nullptr) args.caller->Enable();
      return;
    }
  }

  chooser.create_options = {.size_block = true};
  chooser.Create();
  chooser.SetModalState(plat::gui::kApplicationModal);
  chooser.Show();
  plat::gui::SetAppFocus(&chooser);
  Ampel("GRÜN");

  for (;;) {
    const plat::gui::Event event = plat::gui::AppEvent();
    plat::gui::Dispatch(event);
    if (event.code == plat::gui::kEventClose && event.target == &chooser) break;
  }

  chooser.SetModalState(plat::gui::kModeless);
  chooser.Destroy();
  if (args.caller != nullptr) {
    args.caller->Enable();
    args.caller->ToFront();
  }
  if (args.after_close) args.after_close();
  if (args.caller != nullptr) plat::gui::SetAppFocus(args.caller);
}

}  // namespace juv
