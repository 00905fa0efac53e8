#include "util/app/ssb_konfiguration.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/access/window_registry.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/text_functions.h"
#include "util/app/display_scaling.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

namespace gui = plat::gui;
namespace xb = plat::xbase;

constexpr std::string_view kSsbKonfigurationRow = "WinModal_Dummy";
constexpr int kPreviewBackground = 3;
constexpr int kArrowBack = 2005;
constexpr int kArrowForward = 2008;

int KonfigurationSize(double design) { return bSizeBlock(design); }

// The registry row number (from 1) of `name`, 0 when there is none.
int RowNumber(std::string_view name) {
  const std::vector<WindowRow> rows = aJUVWindows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (xb::Upper(rows[i].name) == xb::Upper(name)) return static_cast<int>(i) + 1;
  }
  return 0;
}

gui::Callback SsbKonfigurationAction(std::function<void()> action) {
  return [action = std::move(action)](const plat::Value&, const plat::Value&, gui::Object*) {
    action();
    return plat::Value();
  };
}

STD_QpStatic* Text(gui::Object* area, gui::Point at, gui::Size size, const std::string& text,
                   int options) {
  auto* label = new STD_QpStatic(area, nullptr, at, size);  // the area owns it
  label->type = gui::kStaticText;
  label->options = options | gui::kTextVCenter;
  label->SetCaption(text);
  return label;
}

}  // namespace

SsbChoice SsbProposal(const plat::Value& picture, const plat::Value& candidate) {
  return {picture.IsNumeric() ? static_cast<int>(picture.AsNumber()) : kFirstMotif,
          candidate.IsNumeric() ? static_cast<int>(candidate.AsNumber()) : 1};
}

JUV_SSB_Konfiguration_JUVGetDialog::JUV_SSB_Konfiguration_JUVGetDialog(
    gui::Object* owner, gui::Point position, gui::Size size, GridSize grid_size, int design_width,
    int design_y, SsbChoice& result)
    : JUVDialog(nullptr, owner, position, size, {}, true, {.lAutoDisable_All = true}),
      grid(grid_size),
      width_(design_width),
      y_(design_y),
      result_(result) {}

void JUV_SSB_Konfiguration_JUVGetDialog::Build() {
  Create({.size_block = true, .main = false, .font = PublicVars().JUVFont});
  Def_Buttons();
  const int candidates = static_cast<int>(QuickStart().aSSB_Defines.size());
  int entry = result_.candidate != 0 ? result_.candidate + 1 : 1;
  if (entry < 1 || entry > candidates + 1) entry = 1;
  nAktModulIndex = entry - 1;
  nAktMotivNummer = result_.picture;
  Def_Statics();
  InitShortCuts(this);
  JUV_FRAME_DRAW(drawing_area(), 3, 15, width_ - 10, y_ + 19);
  for (gui::Object* child : drawing_area()->children()) {
    if (!child->created()) child->Create();
  }
  list->SetCurrent(entry);
  JUV_Enable();
}

void JUV_SSB_Konfiguration_JUVGetDialog::Def_Buttons() {
  gui::Object* area = drawing_area();
  const PublicVariables& publics = PublicVars();
  speichern = new JUVPushButton(area, nullptr,
                                {KonfigurationSize(width_ - 145), KonfigurationSize(y_ - 34)},
                                {KonfigurationSize(130), KonfigurationSize(51)});
  speichern->SetCaption(std::string("~Speichern"));
  speichern->tab_stop = true;
  speichern->TipText = std::string("Einstellung speichern");
  (void)speichern->SetFontCompoundName(JUV_FONTRESIZE(publics.JUVFont, 2) + " bold");
  speichern->SetSlot(gui::Slot::kActivate, SsbKonfigurationAction([this] { Speichern(); }));

  const int arrow_y = KonfigurationSize(y_ - 26) - 100;
  const int icon_plus = static_cast<int>(publics.IconPlus);
  oButton_Zurueck = new JUVPushButton(area, nullptr, {KonfigurationSize(width_ - 55), arrow_y},
                                      {KonfigurationSize(20), KonfigurationSize(20)});
  oButton_Zurueck->SetCaption(plat::Value(static_cast<double>(kArrowBack + icon_plus)));
  oButton_Zurueck->TipText = std::string("Buttons zurückblättern");
  oButton_Zurueck->SetSlot(gui::Slot::kActivate,
                           SsbKonfigurationAction([this] { Button_Move("ZURÜCK"); }));
  oButton_Weiter = new JUVPushButton(area, nullptr, {KonfigurationSize(width_ - 35), arrow_y},
                                     {KonfigurationSize(20), KonfigurationSize(20)});
  oButton_Weiter->SetCaption(plat::Value(static_cast<double>(kArrowForward + icon_plus)));
  oButton_Weiter->TipText = std::string("Buttons vorblättern");
  oButton_Weiter->SetSlot(gui::Slot::kActivate,
                          SsbKonfigurationAction([this] { Button_Move("VOR"); }));

  ShowPage(kFirstMotif);
}

void JUV_SSB_Konfiguration_JUVGetDialog::Def_Statics() {
  gui::Object* area = drawing_area();
  const PublicVariables& publics = PublicVars();
  STD_QpStatic* hint =
      Text(area, {KonfigurationSize(10), KonfigurationSize(y_ - 26) - 100},
           {KonfigurationSize(width_ - 100), KonfigurationSize(14)},
           "Klicken Sie auf ein Motiv um es mit dem ausgewählten Modul zu verknüpfen:", 0);
  (void)hint->SetFontCompoundName(publics.JUVFont + " bold");
  Text(area, {KonfigurationSize(10), KonfigurationSize(y_ - 26) - 42},
       {KonfigurationSize(90), KonfigurationSize(14)}, "Button-Motiv:", gui::kTextRight);

  preview = new STD_QpStatic(area, nullptr, {KonfigurationSize(110), KonfigurationSize(y_) - 102},
                             {kQuickStartButtonEdge, kQuickStartButtonEdge});
  preview->type = gui::kStaticBitmap;
  preview->SetColorBG(kPreviewBackground);
  if (IsMotif(result_.picture)) preview->SetCaption(static_cast<double>(result_.picture));

  Text(area, {KonfigurationSize(10), KonfigurationSize(y_)},
       {KonfigurationSize(90), KonfigurationSize(14)}, "Programm-Modul:", gui::kTextRight);
  // The entry field level with its label; the list opens downwards.
  const int entry_height = publics.SizeFaktor == 1 ? 16 : 15;
  list = new gui::ComboBox(area, nullptr, {KonfigurationSize(110), KonfigurationSize(y_) - 3},
                           {KonfigurationSize(250), KonfigurationSize(entry_height) + 6});
  list->tab_stop = false;
  list->SetItems(CandidateEntries(QuickStart().aSSB_Defines));
  list->SetSlot(gui::Slot::kItemSelected, SsbKonfigurationAction([this] { CheckComboBox(); }));
}

void JUV_SSB_Konfiguration_JUVGetDialog::ShowPage(int first) {
  page = MotifPageFrom(first, grid);
  for (const MotifPlace& place : page.places) {
    Set_SchnellstartButton(place.place, place.motif != 0
                                            ? plat::Value(static_cast<double>(place.motif))
                                            : plat::Value(std::string()));
  }
}

void JUV_SSB_Konfiguration_JUVGetDialog::Set_SchnellstartButton(int place,
                                                               const plat::Value& caption) {
  const SlotPlace at = PlaceOfSlot(place);
  if (at.row > grid.rows || at.column > grid.columns) return;
  JUVPushButton*& slot = oSSB_Buttons[static_cast<size_t>(at.row - 1)][static_cast<size_t>(at.column - 1)];
  if (slot != nullptr) {
    slot->Destroy();
    delete slot;
  }
  slot = new JUVPushButton(drawing_area(), nullptr,
                           {KonfigurationSize(10) + (at.column - 1) * 110,
                            KonfigurationSize(y_ - 26) - 205 - (at.row - 1) * 110},
                           {kQuickStartButtonEdge, kQuickStartButtonEdge});
  slot->tab_stop = false;
  slot->SetCaption(caption);
  slot->TipText = std::string();
  slot->cargo = caption;
  slot->SetSlot(gui::Slot::kActivate,
                SsbKonfigurationAction([this, caption] { MotivWahl(caption); }));
  if (!caption.IsNumeric()) slot->Disable();
  if (created()) {
    slot->Create();
    slot->Show();
  }
}

void JUV_SSB_Konfiguration_JUVGetDialog::Button_Move(std::string_view direction) {
  ShowPage(direction == "VOR" ? NextMotifPageStart(page) : PreviousMotifPageStart(page, grid));
  JUV_Enable();
}

void JUV_SSB_Konfiguration_JUVGetDialog::JUV_Enable() {
  if (page.first > kFirstMotif) {
    oButton_Zurueck->Enable();
  } else {
    oButton_Zurueck->Disable();
  }
  if (page.last < kLastMotif) {
    oButton_Weiter->Enable();
  } else {
    oButton_Weiter->Disable();
  }
}

void JUV_SSB_Konfiguration_JUVGetDialog::MotivWahl(const plat::Value& caption) {
  const int motif = caption.IsNumeric() ? static_cast<int>(caption.AsNumber()) : 0;
  if (!IsMotif(motif)) {
    MsgBox("Programmfehler: ungültige Auswahl!");
    return;
  }
  nAktMotivNummer = motif;
  preview->SetCaption(static_cast<double>(motif));
}

void JUV_SSB_Konfiguration_JUVGetDialog::CheckComboBox() {
  if (list->text().empty()) {
    // A list without free text: show its first entry again.
    nAktModulIndex = 0;
    list->SetCurrent(1);
    return;
  }
  nAktModulIndex = list->current() - 1;
  if (const int picture = Get_Grafik(nAktModulIndex); picture != 0) MotivWahl(picture);
}

int JUV_SSB_Konfiguration_JUVGetDialog::Get_Grafik(int m) const {
  const std::vector<QuickStartCandidate>& candidates = QuickStart().aSSB_Defines;
  return UsableCandidate(m, candidates) ? candidates[static_cast<size_t>(m - 1)].bitmap : 0;
}

void JUV_SSB_Konfiguration_JUVGetDialog::Speichern() {
  result_ = {nAktMotivNummer, nAktModulIndex};
  gui::PostAppEvent(gui::kEventClose, {}, {}, this);
}

SsbChoice JUV_SSB_Konfiguration(const plat::Value& picture, const plat::Value& candidate) {
  SsbChoice result = SsbProposal(picture, candidate);
  const PublicVariables& publics = PublicVars();
  JUVDialog* main = MainWindowObject();
  const gui::Size main_size =
      main != nullptr ? main->size()
                      : gui::Size{publics.DeskTopSize[0], publics.DeskTopSize[1]};
  // The window lies on the main window's drawing area: it must fit there,
  // below the menu and beside the quick-start bar.
  gui::Size room = main != nullptr ? main->ClientSize() : main_size;
  if (main != nullptr) {
    room.height -= main->child_window_band() + main->child_window_foot();
  }
  GridSize grid = QuickStartGrid(main_size.width);
  const double factor = publics.SizeFaktor;
  int plus_height = 0;
  if (plat::Value plus; JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) {
    plus_height = static_cast<int>(plus.AsNumber());
  }
  const auto design_height = [factor](int rows) {
    return static_cast<int>((rows * 110 + 100) / factor) + 110;
  };
  // Fewer rows (columns) a page where the screen is low (narrow): the
  // arrows page through the rest.
  while (grid.rows > 1 &&
         static_cast<int>(factor * design_height(grid.rows)) + plus_height > room.height) {
    --grid.rows;
  }
  const auto design_width = [factor](int columns) {
    return static_cast<int>(columns * 110 / factor) + 18;
  };
  while (grid.columns > 1 && static_cast<int>(factor * design_width(grid.columns)) > room.width) {
    --grid.columns;
  }
  const int width = design_width(grid.columns);
  const int height = design_height(grid.rows);
  gui::Size size{static_cast<int>(factor * width), static_cast<int>(factor * height)};
  size.height += plus_height;
  const gui::Point at{
      std::max(0, (room.width - size.width) / 2),
      std::max(0, (room.height - size.height) / 2) + (main != nullptr ? main->child_window_foot() : 0)};

  std::unique_ptr<JUV_SSB_Konfiguration_JUVGetDialog> form;
  const void* open = OpenRegisteredWindow(
      kSsbKonfigurationRow, "JUV_SSB_KONFIGURATION", {.make = [&]() -> const void* {
        form = std::make_unique<JUV_SSB_Konfiguration_JUVGetDialog>(
            main != nullptr ? main->drawing_area() : nullptr, at, size, grid, width, height - 60,
            result);
        form->SetIcon(gui::kPictureWindowIcon);
        form->SetButtons(false, false);
        form->SetBorder(4);
        form->SetTaskList(true);
        form->SetTitle(" Schnellstartbutton: Zuweisung Programm-Modul und Motiv");
        form->Build();
        form->SetModalState(gui::kApplicationModal);
        return static_cast<gui::Dialog*>(form.get());
      }});
  if (form == nullptr || open != static_cast<gui::Dialog*>(form.get())) return result;

  // However the loop ends, the row forgets the window before it goes.
  struct RowRelease {
    JUV_SSB_Konfiguration_JUVGetDialog* form;
    ~RowRelease() {
      const std::optional<WindowRow> row = FindWindow(kSsbKonfigurationRow);
      if (row && row->window == static_cast<gui::Dialog*>(form)) {
        (void)JUV_WIN_CLOSE(RowNumber(kSsbKonfigurationRow), kSsbKonfigurationRow, true);
      }
    }
  } release{form.get()};

  form->Show();
  form->ToFront();
  (void)gui::SetAppFocus(form->speichern);
  for (;;) {
    const gui::Event event = gui::AppEvent();
    gui::Dispatch(event);
    if (event.code == gui::kEventClose && event.target == form.get()) break;
  }
  form->Hide();
  return result;
}

}  // namespace juv
