#pragma once
// The three global change windows on one form: the participation change
// (standard and with contract and billing dates) and the work-master
// change. A description per window gives its rows, switches, sizes and
// title; the form asks, checks its fields and shows, and the passes run in
// participation_change.h and work_master_change.h.
//
// The window function (util/app) opens the registry row's tables, then
// MakeGlobalChangeForm disables the menu and the other windows, builds the
// form and shows it; the close gives both back before the tables close.
//
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"
#include "util/globalchange/form_checks.h"
#include "util/globalchange/participation_change.h"
#include "util/globalchange/work_master_change.h"

namespace juv {

enum class GlobalChangeKind { kRbet1, kRbet2, kSmat01 };

// A change line with a value: the switch's caption and the unit text right
// of a number field (none for a date).
struct ValueLine {
  std::string_view caption;
  bool date = false;
  std::string_view unit;
};

struct GlobalChangeDescription {
  GlobalChangeKind kind;
  std::string_view registry_row;   // "Win_H_RBET_1"
  std::string_view function_name;  // named in the open failure
  std::string_view title;
  int width = 410;
  int height = 350;
  int yStartPos = 252;
  int yPosButtons = 20;
  const SwitchLayout* switches = nullptr;
  std::vector<ValueLine> value_lines{};  // participation changes: rows 8/9 on
};

const GlobalChangeDescription& Rbet1Description();
const GlobalChangeDescription& Rbet2Description();
const GlobalChangeDescription& Smat01Description();

class GlobalChangeForm : public JUVGetDialog {
 public:
  GlobalChangeForm(const GlobalChangeDescription& description, plat::gui::Object* parent,
                   plat::gui::Point position, plat::gui::Size size);
  ~GlobalChangeForm() override;

  // F3 in a condition field opens its look-up; other keys go to the base.
  void Keyboard(int key) override;
  // The close gives the menu and the windows back before the tables close.
  void before_JUV_Close() override { FensterSchliessen(); }

  void FensterSchliessen();
  void Def_Eingabe();
  void Def_Buttons();
  void FeldShow(int first, int last);
  bool Check_Input(int n);
  // Says that the code typed into row n is unknown; false keeps it there.
  bool RefuseUnknown(int n, const std::string& what);
  // The look-ups return 0 when nothing was chosen.
  int STEXTE_Auswahl(int row);
  int RKUND_Suche(int row);
  int BetArt_Auswahl(int row);
  // "PRÜFEN" or "ÄNDERN".
  void Bet_Aendern(std::string_view action);

  // The rows' values as the passes take them.
  BetForm ParticipationValues();
  WerkForm WorkValues();
  int row_count() const { return static_cast<int>(cargo.size()); }

  const GlobalChangeDescription& description;
  std::vector<JUVPushButton*> JUV_PushButtons;  // the two buttons, then the look-ups
  std::vector<STD_QpStatic*> JUV_Statics;       // the two headings
  int yStartPos;
  int yPosButtons;
  std::function<void()> bEnable_Other;
  MaskRows cargo;

 private:
  std::string Text(int row);
  void SetText(int row, const std::string& value);
  bool Ticked(int row);
  void ReadBox(int row);
};

class H_RBET_1_JUVGetDialog : public GlobalChangeForm {
 public:
  H_RBET_1_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position, plat::gui::Size size)
      : GlobalChangeForm(Rbet1Description(), parent, position, size) {}
};

class H_RBET_2_JUVGetDialog : public GlobalChangeForm {
 public:
  H_RBET_2_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position, plat::gui::Size size)
      : GlobalChangeForm(Rbet2Description(), parent, position, size) {}
};

class H_SMAT01_JUVGetDialog : public GlobalChangeForm {
 public:
  H_SMAT01_JUVGetDialog(plat::gui::Object* parent, plat::gui::Point position, plat::gui::Size size)
      : GlobalChangeForm(Smat01Description(), parent, position, size) {}
};

// Disables the menu and the other windows, builds the form of `kind` on the
// main window, shows it with the focus on "Beteiligt:" and returns it.
GlobalChangeForm* MakeGlobalChangeForm(GlobalChangeKind kind);

}  // namespace juv
