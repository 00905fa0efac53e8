#pragma once
// The quick-start layout dialog: no bar, the default buttons, or a layout of
// the user's own, in which each slot of a grid of picture buttons gets a
// module and a motif through the button configuration dialog. The check
// boxes act at once on the main window's three flags (in memory); only
// "~Speichern" writes, and only the quick-start keys of the local parameter
// file (quick_start.h). The bar is built at start, so a saved layout shows
// from the next start on.
//
// JUV_SchnellstartButtons opens the dialog modally in the registry row
// "JUV_SchnellstartButtons" and returns when it has closed.
//
// Thread safety: UI thread only.

#include <array>
#include <string>

#include "framework/dialogs/juv_dialog.h"
#include "util/app/quick_start.h"

namespace plat::gui {
class CheckBox;
}  // namespace plat::gui

namespace juv {

class JUVPushButton;

void JUV_SchnellstartButtons();

class JUV_SSB_Definition_JUVGetDialog : public JUVDialog {
 public:
  // `design_width` is nFensterBreite, `design_y` yStartPos.
  JUV_SSB_Definition_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position,
                                  plat::gui::Size size, GridSize grid, int design_width,
                                  int design_y);

  // Creates the window and its controls (create).
  void Build();
  // Boxes and slots from the main window's flags and slot values.
  void Fill_Cargo();
  // Box `field` (1 to 3) was clicked.
  void Check_Input(int field);
  void JUV_Enable();
  // A picture button was clicked: the slot's module and motif.
  void Buttonkonfiguration(int slot);
  // The default buttons become the own layout.
  void Standard_Uebernehmen();
  // Writes the quick-start keys and closes; true when written.
  bool Datensatz_Speichern();
  // The boxes and slots as they were at the start or the last save.
  void MarkSaved();
  bool Modified() const;
  // Closing with changes asks to save them: "~Ja" saves (and stays when
  // that fails), "~Nein" leaves them and puts the main window's flags back,
  // "~Abbruch" stays.
  bool MayClose() override;

  // The slot's button, when its place lies in the grid shown.
  void Set_SchnellstartButton(int slot, const ButtonPicture& caption, const std::string& tip);

  GridSize grid{};
  // Pixels from one slot to the next; less than 110 where the screen is low.
  int pitch = 110;
  LayoutAssignments aSSB_AktBelegung{};
  std::array<plat::gui::CheckBox*, 3> boxes{};
  JUVPushButton* speichern = nullptr;
  JUVPushButton* oButtonsStandard_Uebernehmen = nullptr;
  // Owned by the drawing area; null where no button was made.
  std::array<std::array<JUVPushButton*, kQuickStartColumns>, kQuickStartRows> oSSB_Buttons{};

 private:
  bool Box(int field) const;
  void SetBox(int field, bool on);
  void ShowSlots();
  // Writes the quick-start keys; true when written.
  bool WriteLayout();

  struct Saved {
    std::array<bool, 3> boxes{};
    LayoutAssignments slots{};
    std::array<bool, 3> flags{};  // the main window's three flags
  };
  Saved saved_{};

  int width_;  // nFensterBreite, design pixels
  int y_;      // yStartPos, design pixels
};

}  // namespace juv
