#pragma once
// The income-type code change window: the old and the new code, checked as
// they are left, and the button "Kennzeichen ändern", which runs the
// change (income_type_change.h). While the window is open it holds only
// STEXTE, read-only, for its checks, the text beside the old code and the
// F3 list; the button gives STEXTE up, lets the run hold its nine tables
// EXCLUSIVE, and opens the window's own again afterwards.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/globalchange/income_type_change.h"

namespace juv {

inline constexpr char kEinArtRegistryRow[] = "Win_H_EinArt";

class H_EinArt_JUVGetDialog : public JUVGetDialog {
 public:
  H_EinArt_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position, plat::gui::Size size);
  ~H_EinArt_JUVGetDialog() override;

  // F3 in the old-code field opens the income-type list.
  void Keyboard(int key) override;
  void before_JUV_Close() override { FensterSchliessen(); }

  void FensterSchliessen();
  void Def_Eingabe();
  void Def_Buttons();
  void Def_Statics();
  void FeldShow(int first, int last);
  bool Check_Input(int row);
  int STEXTE_Auswahl(int row);
  void Kz_Aendern();

  std::vector<JUVPushButton*> JUV_PushButtons;
  std::vector<STD_QpStatic*> JUV_Statics;  // [0] the progress line
  int yStartPos = 77;
  int nWinBreite = 500;
  std::function<void()> bEnable_Other;
  const std::vector<KzTable>& aDateien;
  MaskRows cargo;
};

// Disables the menu and the other windows, builds the form on the main
// window, shows it with the focus on the old code and returns it.
H_EinArt_JUVGetDialog* MakeEinArtForm();

}  // namespace juv
