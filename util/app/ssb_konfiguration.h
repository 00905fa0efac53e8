#pragma once
// The button configuration dialog: gives one quick-start slot its program
// module (a candidate of the drop-down list, or "0 Button nicht anzeigen")
// and its motif (a paged grid of the 128 pictures). JUV_SSB_Konfiguration
// opens it modally over the main window in the registry row
// "WinModal_Dummy", runs its own event loop until it closes, and returns the
// choice after "~Speichern", the proposal after any other way out.
//
// Thread safety: UI thread only.

#include <array>
#include <string_view>

#include "framework/dialogs/juv_dialog.h"
#include "platform/base/value.h"
#include "util/app/quick_start.h"

namespace plat::gui {
class ComboBox;
}  // namespace plat::gui

namespace juv {

class JUVPushButton;

// The result pair aRetVar: {picture number, candidate number}; candidate 0
// means no button.
struct SsbChoice {
  int picture = 0;
  int candidate = 0;
  bool operator==(const SsbChoice&) const = default;
};

// The proposal as the dialog takes it: a non-numeric picture becomes 1001,
// a non-numeric candidate 1.
SsbChoice SsbProposal(const plat::Value& picture, const plat::Value& candidate);

// Opens the dialog with the proposal; returns the choice (see above).
SsbChoice JUV_SSB_Konfiguration(const plat::Value& picture, const plat::Value& candidate);

class JUV_SSB_Konfiguration_JUVGetDialog : public JUVDialog {
 public:
  // `result` holds the proposal and receives the choice; it must outlive
  // the dialog. `grid` and the design width W come from the main window.
  JUV_SSB_Konfiguration_JUVGetDialog(plat::gui::Object* owner, plat::gui::Point position,
                                     plat::gui::Size size, GridSize grid, int design_width,
                                     int design_y, SsbChoice& result);

  // Creates the window and its controls (create).
  void Build();

  // The list's choice: a module proposes its own motif.
  void CheckComboBox();
  // A motif clicked: becomes the chosen picture and shows in the preview.
  void MotivWahl(const plat::Value& caption);
  // "VOR" or "ZURÜCK": the next or previous page of motifs.
  void Button_Move(std::string_view direction);
  // The arrows follow the page shown.
  void JUV_Enable();
  // Copies the choice into the result pair and closes the dialog.
  void Speichern();
  // The picture number of candidate `m`, 0 for no such candidate.
  int Get_Grafik(int m) const;

  // Place `place` (row by row, ten a row) of the grid: a motif, or an empty
  // text for a disabled empty place.
  void Set_SchnellstartButton(int place, const plat::Value& caption);

  int nAktModulIndex = 0;  // the list entry number - 1
  int nAktMotivNummer = 0;
  MotifPage page{};  // nCaptionErsterButton, nCaptionLetzterButton
  GridSize grid{};
  JUVPushButton* speichern = nullptr;
  JUVPushButton* oButton_Weiter = nullptr;
  JUVPushButton* oButton_Zurueck = nullptr;
  STD_QpStatic* preview = nullptr;
  plat::gui::ComboBox* list = nullptr;
  // Owned by the drawing area; null for an empty place.
  std::array<std::array<JUVPushButton*, kQuickStartColumns>, kQuickStartRows> oSSB_Buttons{};

 private:
  void Def_Buttons();
  void Def_Statics();
  void ShowPage(int first);

  int width_;  // W, design pixels
  int y_;      // Y, design pixels
  SsbChoice& result_;
};

}  // namespace juv
