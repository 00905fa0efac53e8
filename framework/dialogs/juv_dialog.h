#pragma once
// JUVDialog: the base class of every window. It places a new window on the
// main window's drawing area (centred, or cascaded one step down and right
// from the window opened before), gives it a status line (MeldeZeile) along
// its bottom edge, gives the main window the busy light, fixes the outer size
// of every other window, fills the window's session identity (PORT_ID), can
// disable the rest of the application while it is open, and adds the window
// keys (Ctrl+F4, Shift+F4, Alt+F4, Esc) in front of the Alt+letter shortcuts
// of its SCManager base.
//
// The configuration members of the main window live in MainWindowConfig and
// are reached through oMainWindow(); this class keeps what belongs to a
// window object.
//
// Build order: construct (placement, optional disabling of the rest),
// change members (SetWin_Y_Size_Auto), Create, InitShortCuts, run, Destroy.
//
// Thread safety: UI thread only. The busy light and the status line of the
// main window may be switched from any thread through PostBusyLight and
// PostStatusLine.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/sc_manager.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/dialog.h"

namespace juv {

// A design value (pixels at size factor 1) in screen pixels: the integer part
// of the value times SizeFaktor.
int SizeBlock(double design);
using SizeBlockFn = std::function<int(double design)>;

// What a subclass decides before the base set-up runs.
struct JUVDialogOptions {
  bool lAutoPosition_Faecherung = false;  // cascade instead of centring
  bool lAutoDisable_All = false;          // disable the rest while open
};

// The arguments of Create beyond the dialog's own.
struct WindowCreateOptions {
  bool size_block = true;             // false: no status line and no font of its own
  bool main = false;                  // the main window ("MAIN")
  std::optional<std::string> font{};  // compound name; none: JUVFont
};

// Where a new window goes, before the dialog exists. `position`: the
// requested one; `main_area`: the main window's drawing area, none without a
// main window; `last_pos`: the main window's cascade position, moved on by a
// cascade step. Returns none where the dialog's own default applies.
std::optional<plat::gui::Point> PlaceNewWindow(std::optional<plat::gui::Point> position,
                                               std::optional<plat::gui::Size> size,
                                               std::optional<plat::gui::Size> main_area,
                                               bool cascade,
                                               std::optional<plat::gui::Point>& last_pos);

inline constexpr std::string_view kPortIdNotSet = "[PORT_ID nicht gesetzt]";

class JUVDialog : public plat::gui::Dialog, public SCManager {
 public:
  JUVDialog(plat::gui::Object* parent, plat::gui::Object* owner,
            std::optional<plat::gui::Point> position, std::optional<plat::gui::Size> size,
            plat::gui::Presentation presentation = {}, bool visible = true,
            JUVDialogOptions options = {});
  ~JUVDialog() override;

  void Create() override { Create(create_options); }
  void Create(const WindowCreateOptions& options);
  // Gives back what the construction disabled, then destroys the dialog.
  void Destroy() override;

  // Window keys, then shortcuts, then the dialog's default key handling.
  void Keyboard(int key) override;
  // Undoes a maximisation: forms keep their fixed size.
  void Window_NoSize();
  // Grows the window, after its controls are made, so that every visible
  // control of its drawing area lies inside it with `margin` pixels to the
  // right and top edges to spare; the fixed size follows. The controls keep
  // their distance to the bottom edge, so growing upward frees the top.
  // For forms whose scaled sizes do not fit the fonts of every screen.
  void GrowToFit(int margin);
  // The form's last word before its tables close (JUV_WIN_CLOSE); nothing
  // by default.
  virtual void before_JUV_Close() {}
  // Asked by JUV_WIN_CLOSE before the window closes (unless it skips its
  // question): a form with changes of its own offers to save them here;
  // false keeps the window open. True by default.
  virtual bool MayClose() { return true; }

  // The busy light: "CREATE" builds it on this window, "ROT" switches it to
  // red (a hint text replaces the hint), "GRÜN" to green (the hint is
  // cleared); the mode in any case. A font, when given, goes to the hint.
  JUVDialog& Ampel(std::string_view mode, std::optional<std::string_view> hint = std::nullopt,
                   std::optional<std::string_view> font = std::nullopt);

  bool is_main() const { return is_main_; }
  bool lAutoDisable_All() const { return options_.lAutoDisable_All; }
  bool lAutoPosition_Faecherung() const { return options_.lAutoPosition_Faecherung; }

  void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) override;
  // Gives the focus to the first enabled field, or to the first button where
  // there is none, when the window is active and no control of it has the
  // focus; runs as the window gains the display focus.
  void FocusFirstControl();

  WindowCreateOptions create_options;  // used by Create()
  bool SetWin_Y_Size_Auto = false;     // add "FENSTERPLUS" to the height at Create

  // Owned by the window through its drawing area; null until made.
  STD_QpStatic* MeldeZeile = nullptr;
  // The input field that took the focus last, noted by the field: a button
  // clicked takes the focus, an action may hand it back (may have gone:
  // check with ObjectAlive).
  plat::gui::Object* last_input_field = nullptr;
  STD_QpStatic* oStatic_Ampel = nullptr;
  STD_QpStatic* oStatic_Hinweis = nullptr;
  std::string PORT_ID;
  // Set by "GRÜN" back to none; a long run may leave a stop action here.
  std::function<void()> bBusyStop;
  // Objects that other parts of the system put on the main window.
  plat::gui::Object* oWaitWindow = nullptr;
  plat::gui::Object* Static_Benutzername = nullptr;
  plat::gui::Object* oProgStart_Static = nullptr;
  std::vector<plat::gui::Object*> aTerminStatics;

  // On the main window only: the cascade position (x of the last cascaded
  // window, y of its top edge) and the Ctrl+F4 history (registry rows, the
  // window reached last first).
  std::optional<plat::gui::Point> aLastWindowPos;
  std::vector<int> aGotFocus_By_CTRL_F4;

 protected:
  // Tab or Shift+Tab that neither a control nor a handler of the window
  // took: the focus moves on through the window's controls.
  void DefaultKeyboard(int key) override;

 private:
  void SetIdentity();
  void FixSize();
  void GiveBackDisabled();
  void SwitchToNextWindow();
  void ChooseWindow();

  JUVDialogOptions options_;
  bool is_main_ = false;
  bool disabled_rest_ = false;
  plat::gui::Size fixed_size_;
  std::vector<plat::gui::Object*> a_Autodisable_MainButtonStatus;
  std::vector<bool> a_Autodisable_MenuStatus;
  std::vector<bool> a_Autodisable_WindowStatus;
};

// The main window object; null before it is created and after it is gone.
JUVDialog* MainWindowObject();
// Whether `window` is a JUVDialog that still exists.
bool IsLiveWindow(const void* window);

// The main window's busy light and status line, from any thread: applied at
// once on the UI thread, posted to the main window from any other.
void PostBusyLight(bool busy, std::string_view hint);
void PostStatusLine(std::string_view text);

// Where the trace lines of the window keys go while oMainWindow().lTestProtokoll
// is true; the start-up connects the test protocol here.
using TestProtokollFn = std::function<void(std::string_view text, plat::gui::Object* object)>;
void SetTestProtokoll(TestProtokollFn writer);

}  // namespace juv
