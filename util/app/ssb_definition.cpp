#include "util/app/ssb_definition.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/access/parameter_files.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/pictures.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "util/app/display_scaling.h"
#include "util/app/ssb_konfiguration.h"
#include "util/app/window_registry_rows.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr std::string_view kRow = "JUV_SchnellstartButtons";
constexpr int kPictureInformation = 2026;
const ButtonPicture kFree{0, "(frei)"};
constexpr const char* kFreeTip = "Button ist nicht belegt";

// The top rows, in design units: the check boxes from the left edge, then
// "Standard-Buttons übernehmen" beside the third box, then "Speichern".
constexpr int kStandardButtonWidth = 150;
constexpr int kTopRowGap = 10;
constexpr int kSpeichernRoom = 140;
int CheckBoxWidth(const PublicVariables& publics) {
  return std::max(150, static_cast<int>(40 * publics.StdFontPoints) - 5);
}
// What the top rows need, so that the button never covers the box's text.
int TopRowsWidth(const PublicVariables& publics) {
  return 10 + CheckBoxWidth(publics) + kTopRowGap + kStandardButtonWidth + kTopRowGap +
         kSpeichernRoom;
}

int s(double design) { return bSizeBlock(design); }

gui::Callback Action(std::function<void()> action) {
  return [action = std::move(action)](const plat::Value&, const plat::Value&, gui::Object*) {
    action();
    return plat::Value();
  };
}

std::string CandidateCaption(int candidate) {
  const std::vector<QuickStartCandidate>& candidates = QuickStart().aSSB_Defines;
  return UsableCandidate(candidate, candidates)
             ? candidates[static_cast<size_t>(candidate - 1)].caption
             : std::string();
}

}  // namespace

JUV_SSB_Definition_JUVGetDialog::JUV_SSB_Definition_JUVGetDialog(gui::Object* parent,
                                                                 gui::Point position,
                                                                 gui::Size size, GridSize grid_size,
                                                                 int design_width, int design_y)
    : JUVDialog(parent, nullptr, position, size, {}, false, {.lAutoDisable_All = true}),
      grid(grid_size),
      width_(design_width),
      y_(design_y) {}

void JUV_SSB_Definition_JUVGetDialog::Build() {
  const PublicVariables& publics = PublicVars();
  Create({.size_block = true, .main = false, .font = publics.JUVFont});
  gui::Object* area = drawing_area();
  const int y3 = y_ - 34;

  const char* labels[] = {"Schnellstartbuttons anzeigen  ", "Standard-Buttons anzeigen  ",
                          "Buttons und Motive selbst festlegen  "};
  const int box_width = CheckBoxWidth(publics);
  for (int i = 0; i < 3; ++i) {
    auto* box = new gui::CheckBox(area, nullptr, {s(10), s(y_ - 17 * i)}, {s(box_width), s(16)});
    box->SetCaption(std::string(labels[i]));
    // Reached by Tab, so a keyboard user sees where Space acts.
    box->tab_stop = true;
    box->SetSlot(gui::Slot::kSelected, Action([this, i] { Check_Input(i + 1); }));
    boxes[static_cast<size_t>(i)] = box;
  }

  speichern =
      new JUVPushButton(area, nullptr, {s(width_ - kSpeichernRoom), s(y_ - 34)}, {s(130), s(51)});
  speichern->SetCaption(std::string("~Speichern"));
  speichern->tab_stop = true;
  (void)speichern->SetFontCompoundName(JUV_FONTRESIZE(publics.JUVFont, 2) + " bold");
  speichern->SetSlot(gui::Slot::kActivate, Action([this] { (void)Datensatz_Speichern(); }));

  // Beside the third check box, but clear of "Speichern": where the grid
  // makes the window narrow, the button moves left towards the box's text.
  const double standard_x =
      std::min(10 + 40 * publics.StdFontPoints,
               width_ - kSpeichernRoom - 0.0 - kTopRowGap - kStandardButtonWidth);
  oButtonsStandard_Uebernehmen =
      new JUVPushButton(area, nullptr, {s(standard_x), s(y3)}, {s(kStandardButtonWidth), s(17)});
  oButtonsStandard_Uebernehmen->SetCaption(std::string("Standard-Buttons übernehmen"));
  oButtonsStandard_Uebernehmen->tab_stop = true;
  oButtonsStandard_Uebernehmen->SetSlot(gui::Slot::kActivate,
                                        Action([this] { Standard_Uebernehmen(); }));

  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      Set_SchnellstartButton((row - 1) * kQuickStartColumns + column, kFree, kFreeTip);
    }
  }

  auto* hint = new STD_QpStatic(area, nullptr, {s(10), s(y3 - 19)}, {s(width_ - 20), s(14)});
  hint->type = gui::kStaticText;
  hint->options = gui::kTextVCenter;
  hint->SetCaption(std::string(
      "Klicken Sie auf den Button, für den Sie Funktion und Motiv festlegen möchten:   "));
  (void)hint->SetFontCompoundName(publics.JUVFont + " bold");

  InitShortCuts(this);
  JUV_FRAME_DRAW(area, 3, 15, width_ - 11, y_ + 19);
  JUV_FRAME_DRAW(area, 3, y3 - 20, width_ - 11, y3 - 3);
  for (gui::Object* child : area->children()) {
    if (!child->created()) child->Create();
  }
}

bool JUV_SSB_Definition_JUVGetDialog::Box(int field) const {
  return boxes[static_cast<size_t>(field - 1)]->value() != 0;
}

void JUV_SSB_Definition_JUVGetDialog::SetBox(int field, bool on) {
  boxes[static_cast<size_t>(field - 1)]->SetValue(on ? 1 : 0);
}

void JUV_SSB_Definition_JUVGetDialog::Fill_Cargo() {
  const MainWindowConfig& config = oMainWindow();
  aSSB_AktBelegung = LoadedAssignments(config, QuickStart());
  if (!config.lSchnellStartButtons) {
    SetBox(1, false);
    SetBox(2, false);
    SetBox(3, false);
  } else {
    SetBox(1, true);
    SetBox(2, config.lSchnellStartDefault);
    SetBox(3, !config.lSchnellStartDefault);
  }
  ShowSlots();
  JUV_Enable();
}

void JUV_SSB_Definition_JUVGetDialog::ShowSlots() {
  for (int slot = 1; slot <= kQuickStartSlots; ++slot) {
    const std::optional<SlotAssignment>& assigned = aSSB_AktBelegung[static_cast<size_t>(slot - 1)];
    if (assigned) {
      Set_SchnellstartButton(slot, assigned->caption, CandidateCaption(assigned->candidate));
    } else {
      Set_SchnellstartButton(slot, kFree, kFreeTip);
    }
  }
}

void JUV_SSB_Definition_JUVGetDialog::Check_Input(int field) {
  if (MeldeZeile != nullptr) MeldeZeile->SetCaption(std::string());
  if (gui::LastAppEvent().code == gui::kEventClose) return;
  MainWindowConfig& config = oMainWindow();
  const bool on = Box(field);
  bool changed = false;
  if (field == 1 && on != config.lSchnellStartButtons) {
    config.lSchnellStartButtons = on;
    changed = true;
  } else if (field == 2 && on != config.lSchnellStartDefault) {
    config.lSchnellStartDefault = on;
    SetBox(3, !on);
    config.lSchnellStartIndividuell = !on;
    changed = true;
  } else if (field == 3 && on != config.lSchnellStartIndividuell) {
    config.lSchnellStartIndividuell = on;
    SetBox(2, !on);
    config.lSchnellStartDefault = !on;
    changed = true;
  }
  if (changed) Fill_Cargo();
  // The focus stays on the box: moved on to "Speichern", the next Space
  // (meant for the box) saved and closed the window.
  (void)gui::SetAppFocus(boxes[static_cast<size_t>(field - 1)]);
}

void JUV_SSB_Definition_JUVGetDialog::JUV_Enable() {
  const bool bar = Box(1);
  boxes[0]->Enable();
  for (int field : {2, 3}) {
    if (bar) {
      boxes[static_cast<size_t>(field - 1)]->Enable();
    } else {
      boxes[static_cast<size_t>(field - 1)]->Disable();
    }
  }
  for (auto& row : oSSB_Buttons) {
    for (JUVPushButton* button : row) {
      if (button != nullptr) button->Enable();
    }
  }
  if (Box(3)) {
    oButtonsStandard_Uebernehmen->Enable();
  } else {
    oButtonsStandard_Uebernehmen->Disable();
  }
}

void JUV_SSB_Definition_JUVGetDialog::Set_SchnellstartButton(int slot, const ButtonPicture& caption,
                                                             const std::string& tip) {
  const SlotPlace at = PlaceOfSlot(slot);
  if (at.row > grid.rows || at.column > grid.columns) return;
  JUVPushButton*& button =
      oSSB_Buttons[static_cast<size_t>(at.row - 1)][static_cast<size_t>(at.column - 1)];
  if (button != nullptr) {
    button->Destroy();
    delete button;
  }
  const int y3 = y_ - 34;
  const int edge = std::min(kQuickStartButtonEdge, pitch - 10);
  button = new JUVPushButton(
      drawing_area(), nullptr,
      {s(10) + (at.column - 1) * pitch, s(y3 - 29) - edge - (at.row - 1) * pitch}, {edge, edge});
  button->tab_stop = false;
  if (caption.motif != 0) {
    button->SetCaption(static_cast<double>(caption.motif));
  } else {
    button->SetCaption(caption.text);
  }
  button->TipText = tip;
  button->cargo = static_cast<double>(slot);
  button->SetSlot(gui::Slot::kActivate, Action([this, slot] { Buttonkonfiguration(slot); }));
  if (created()) {
    button->Create();
    button->Show();
  }
}

void JUV_SSB_Definition_JUVGetDialog::Buttonkonfiguration(int slot) {
  if (!Box(3)) {
    MELDUNG({.lines = {"Sie können die Buttons nur dann konfigurieren, wenn Sie",
                       "'Buttons und Motive selbst festlegen' aktiviert haben!"},
             .picture = kPictureError});
    return;
  }
  std::optional<SlotAssignment>& assigned = aSSB_AktBelegung[static_cast<size_t>(slot - 1)];
  const SsbChoice proposal =
      assigned ? SsbChoice{assigned->caption.motif, assigned->candidate} : SsbChoice{0, 0};
  const SsbChoice choice = JUV_SSB_Konfiguration(static_cast<double>(proposal.picture),
                                                 static_cast<double>(proposal.candidate));
  if (choice.candidate != 0) {
    assigned = SlotAssignment{{choice.picture, {}}, choice.candidate};
    Set_SchnellstartButton(slot, assigned->caption, CandidateCaption(choice.candidate));
  } else {
    assigned.reset();
    Set_SchnellstartButton(slot, kFree, kFreeTip);
  }
  (void)gui::SetAppFocus(speichern);
}

void JUV_SSB_Definition_JUVGetDialog::Standard_Uebernehmen() {
  aSSB_AktBelegung = DefaultAssignments(QuickStart());
  ShowSlots();
  JUV_Enable();
}

bool JUV_SSB_Definition_JUVGetDialog::Datensatz_Speichern() {
  if (!WriteLayout()) return false;
  gui::PostAppEvent(gui::kEventClose, {}, {}, this);
  return true;
}

void JUV_SSB_Definition_JUVGetDialog::MarkSaved() {
  const MainWindowConfig& config = oMainWindow();
  saved_ = {
      {Box(1), Box(2), Box(3)},
      aSSB_AktBelegung,
      {config.lSchnellStartButtons, config.lSchnellStartDefault, config.lSchnellStartIndividuell}};
}

bool JUV_SSB_Definition_JUVGetDialog::Modified() const {
  return std::array<bool, 3>{Box(1), Box(2), Box(3)} != saved_.boxes ||
         aSSB_AktBelegung != saved_.slots;
}

bool JUV_SSB_Definition_JUVGetDialog::MayClose() {
  if (!Modified()) return true;
  const int key =
      MELDUNG({.lines = {"Die Schnellstartbuttons wurden geändert.", "Änderungen speichern?"},
               .buttons = {{10, "~Ja"}, {13, "~Nein"}, {27, "~Abbruch"}},
               .picture = kPictureQuestion});
  if (key == 10) return WriteLayout();
  if (key != 13) return false;
  // Left unsaved: the bar of this session stays as it was.
  MainWindowConfig& config = oMainWindow();
  config.lSchnellStartButtons = saved_.flags[0];
  config.lSchnellStartDefault = saved_.flags[1];
  config.lSchnellStartIndividuell = saved_.flags[2];
  return true;
}

bool JUV_SSB_Definition_JUVGetDialog::WriteLayout() {
  const std::string path = LocalParameterFilePath();
  const std::vector<std::string> lines = MergeQuickStartLines(
      ReadParameterFileLines(path), {Box(1), Box(2), Box(3)}, aSSB_AktBelegung);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  if (!plat::os::WriteFileAtomic(path, bytes).ok()) {
    // The old file stays; the user may try again or leave without saving.
    MELDUNG({.lines = {"Datei konnte nicht geschrieben werden:", plat::os::ShownPath(path),
                       "Bitte Service anfordern!"},
             .picture = kPictureError});
    return false;
  }
  MELDUNG({.lines = {"Die Einstellungen wurden gespeichert, sind aber erst",
                     "nach dem Neustart des Programm aktiv!"},
           .picture = kPictureInformation});
  MarkSaved();
  return true;
}

void JUV_SchnellstartButtons() {
  if (QuickStart().aSSB_Defines.empty()) {
    MELDUNG({.lines = {"Keine Schnellstartbuttons definiert ( :aSSB_Defines )",
                       "Bitte Service anfordern!"},
             .picture = kPictureError});
    return;
  }
  JUVDialog* main = MainWindowObject();
  if (main == nullptr) return;
  const PublicVariables& publics = PublicVars();
  const GridSize grid = QuickStartGrid(main->size().width);
  const double factor = publics.SizeFaktor;
  int plus_height = 0;
  if (plat::Value plus; JUV_GETPARAMETER("FENSTERPLUS", 'N', plus)) {
    plus_height = static_cast<int>(plus.AsNumber());
  }
  // Every slot of the bar is shown: where the free part of the main window
  // (below the bar, above the status line) is too low or narrow for them,
  // the slots move closer together.
  gui::Size area = main->ClientSize();
  area.height -= main->child_window_band() + main->child_window_foot();
  constexpr int kMinPitch = 60;
  int pitch = 110;
  const auto design_width = [&] { return static_cast<int>(grid.columns * pitch / factor) + 20; };
  const auto design_height = [&] { return static_cast<int>(grid.rows * pitch / factor) + 140; };
  while (pitch > kMinPitch &&
         (static_cast<int>(factor * design_height()) + plus_height > area.height ||
          static_cast<int>(factor * design_width()) > area.width)) {
    --pitch;
  }
  // Never narrower than the top rows need.
  const int width = std::max(design_width(), TopRowsWidth(publics));
  const int height = design_height();
  gui::Size size{static_cast<int>(factor * width), static_cast<int>(factor * height)};
  size.height += plus_height;
  const gui::Point at{std::max(0, (area.width - size.width) / 2),
                      std::max(0, (area.height - size.height) / 2) + main->child_window_foot()};

  std::unique_ptr<JUV_SSB_Definition_JUVGetDialog> form;
  const void* open = OpenRegisteredWindow(
      kRow, "JUV_SCHNELLSTARTBUTTONS",
      {.make = [&]() -> const void* {
         form = std::make_unique<JUV_SSB_Definition_JUVGetDialog>(main->drawing_area(), at, size,
                                                                  grid, width, height - 60);
         form->pitch = pitch;
         form->SetIcon(gui::kPictureWindowIcon);
         form->SetTitle(" Einrichtung Schnellstartbuttons");
         form->Build();
         form->Hide();
         form->SetModalState(gui::kApplicationModal);
         return static_cast<gui::Dialog*>(form.get());
       },
       .to_front =
           [](const void* window) {
             auto* dialog = static_cast<gui::Dialog*>(const_cast<void*>(window));
             dialog->SetFrameState(gui::kFrameNormal);
             dialog->Show();
             (void)gui::SetAppFocus(dialog);
           }});
  if (form == nullptr || open != static_cast<gui::Dialog*>(form.get())) return;

  // However the loop ends, the row forgets the window before it goes.
  struct RowRelease {
    ~RowRelease() {
      if (const std::optional<WindowRow> row = FindWindow(kRow); row && row->window != nullptr) {
        CloseRegisteredWindow(kRow);
      }
    }
  } release;

  form->Fill_Cargo();
  form->MarkSaved();
  form->Show();
  form->ToFront();
  // The first box, not "Speichern": a Space typed first must not save.
  (void)gui::SetAppFocus(form->boxes[0]);
  // Its close action (JUV_WIN_CLOSE) destroys the window.
  while (form->created()) gui::Dispatch(gui::AppEvent());
}

}  // namespace juv
