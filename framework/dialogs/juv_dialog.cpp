#include "framework/dialogs/juv_dialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

#include "framework/access/parameter_files.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/window_list.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/gui/buttons.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/gui/tab_page.h"
#include "platform/os/environment.h"
#include "platform/text/case_1252.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

// Events by which other threads switch the main window's light and line.
constexpr int kEventBusyLight = plat::gui::kEventUser + 101;   // mp1 busy, mp2 hint
constexpr int kEventStatusLine = plat::gui::kEventUser + 102;  // mp1 text

// Written on the UI thread; other threads read it to post to the main window.
std::atomic<JUVDialog*> g_main{nullptr};
std::vector<JUVDialog*> g_live;                // every JUVDialog in existence
std::vector<const JUVDialog*> g_focus_placed;  // windows whose first focus was seen to

// The main window's cascade position; a throwaway one while there is no main
// window, where no cascade happens anyway.
std::optional<Point>& CascadePosition() {
  static std::optional<Point> none;
  JUVDialog* main = g_main;
  return main != nullptr ? main->aLastWindowPos : (none = std::nullopt);
}

std::mutex g_protokoll_mutex;
TestProtokollFn g_protokoll;  // guarded by g_protokoll_mutex

void Trace(std::string_view text, Object* object) {
  if (!oMainWindow().lTestProtokoll) return;
  TestProtokollFn writer;
  {
    std::lock_guard<std::mutex> lock(g_protokoll_mutex);
    writer = g_protokoll;
  }
  if (writer) writer(text, object);
}

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

std::optional<Size> MainArea() {
  JUVDialog* main = g_main;
  if (main == nullptr) return std::nullopt;
  return main->ClientSize();
}

void ApplyBusyLight(JUVDialog* main, bool busy, std::string_view hint) {
  if (main == nullptr || main->oStatic_Ampel == nullptr) return;
  main->Ampel(busy ? "ROT" : "GRÜN", hint);
}

void ApplyStatusLine(JUVDialog* main, std::string_view text) {
  if (main != nullptr && main->MeldeZeile != nullptr)
    main->MeldeZeile->SetCaption(std::string(text));
}

// The first control under `parent` (in creation order, which is the order
// the forms are built and tabbed in) that takes the focus: a field, or with
// `buttons` a push button. Child windows keep their own.
plat::gui::Object* FirstFocusable(plat::gui::Object* parent, bool buttons) {
  for (plat::gui::Object* child : parent->children()) {
    if (!child->created() || !child->visible() || !child->enabled()) continue;
    if (dynamic_cast<plat::gui::Dialog*>(child) != nullptr) continue;
    const bool button = dynamic_cast<plat::gui::PushButton*>(child) != nullptr;
    if (child->tab_stop && button == buttons) return child;
    if (plat::gui::Object* inner = FirstFocusable(child, buttons)) return inner;
  }
  return nullptr;
}

// The controls under `parent` that Tab reaches, in creation order: tab
// stops that show, are enabled and have a size. Child windows keep their own.
void CollectTabOrder(plat::gui::Object* parent, std::vector<plat::gui::Object*>& order) {
  for (plat::gui::Object* child : parent->children()) {
    if (dynamic_cast<plat::gui::Dialog*>(child) != nullptr || !child->created()) continue;
    if (child->tab_stop && child->enabled() && plat::gui::IsShowing(child) &&
        child->size().width > 0 && child->size().height > 0) {
      order.push_back(child);
    }
    CollectTabOrder(child, order);
  }
}

// Whether `a` comes before `b` in creation order under their window.
bool Before(plat::gui::Object* a, plat::gui::Object* b) {
  std::vector<plat::gui::Object*> order;
  std::function<void(plat::gui::Object*)> walk = [&](plat::gui::Object* o) {
    for (plat::gui::Object* child : o->children()) {
      order.push_back(child);
      walk(child);
    }
  };
  if (plat::gui::Dialog* window = a->window()) walk(window);
  const auto at_a = std::find(order.begin(), order.end(), a);
  const auto at_b = std::find(order.begin(), order.end(), b);
  return at_a < at_b;
}

}  // namespace

int SizeBlock(double design) {
  return static_cast<int>(std::trunc(std::trunc(design) * PublicVars().SizeFaktor));
}

std::optional<Point> PlaceNewWindow(std::optional<Point> position, std::optional<Size> size,
                                    std::optional<Size> main_area, bool cascade,
                                    std::optional<Point>& last_pos) {
  if (position) {
    if (position->x < 0 || position->y < 0) return Point{1, 1};
    return position;
  }
  if (!size || !main_area) return std::nullopt;
  const int W = main_area->width;
  const int H = main_area->height;
  const int w = size->width;
  const int h = size->height;
  const Point centred{(W - w) / 2, (H - h) / 2 - 20};
  if (!cascade) return centred;
  if (!last_pos) last_pos = Point{100, H - 100};
  const Point candidate{last_pos->x + 20, last_pos->y - 30 - h};
  if (candidate.x + w > W || candidate.y < 0) {
    last_pos = Point{100, H - 110};
    return centred;
  }
  last_pos = Point{last_pos->x + 20, last_pos->y - 30};
  return candidate;
}

JUVDialog::JUVDialog(Object* parent, Object* owner, std::optional<Point> position,
                     std::optional<Size> size, plat::gui::Presentation presentation, bool visible,
                     JUVDialogOptions options)
    : Dialog(parent, owner,
             PlaceNewWindow(position, size, MainArea(), options.lAutoPosition_Faecherung,
                            CascadePosition())
                 .value_or(Point{}),
             size.value_or(Size{}), std::move(presentation), visible),
      options_(options) {
  g_live.push_back(this);
  // A new window brings the main window back to its full size.
  if (JUVDialog* main = g_main;
      main != nullptr && main->frame_state() != plat::gui::kFrameMaximized) {
    main->SetFrameState(plat::gui::kFrameMaximized);
    for (int hz : {100, 200, 300, 200, 100}) plat::gui::Tone(hz);
    plat::gui::Pause(10);
  }
  MainWindowConfig& config = oMainWindow();
  if (IsBlank(config.cPfadVorschauSpeichern)) {
    std::string folder = R"(C:\Tonvera\Temp\)";
    const std::string home_path = plat::os::GetEnv("HOMEPATH");
    if (!home_path.empty()) {
      std::string desktop = plat::os::GetEnv("HOMEDRIVE") + home_path;
      if (desktop.back() != '\\') desktop += '\\';
      desktop += "Desktop\\";
      if (JUV_CHECKPATH(desktop, /*check_only=*/true)) folder = desktop;
    }
    config.cPfadVorschauSpeichern = folder;
  } else if (config.cPfadVorschauSpeichern.back() != '\\') {
    config.cPfadVorschauSpeichern += '\\';
  }
  if (options_.lAutoDisable_All && g_main != nullptr) {
    // This window is not registered yet, so it stays enabled.
    a_Autodisable_MainButtonStatus = Disable_SchnellstartButtons();
    a_Autodisable_MenuStatus = DISABLEMENU();
    a_Autodisable_WindowStatus = DISABLEWINDOWS();
    disabled_rest_ = true;
  }
}

JUVDialog::~JUVDialog() {
  GiveBackDisabled();
  g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
  g_focus_placed.erase(std::remove(g_focus_placed.begin(), g_focus_placed.end(), this),
                       g_focus_placed.end());
  if (g_main == this) g_main = nullptr;
}

void JUVDialog::GiveBackDisabled() {
  if (!disabled_rest_) return;
  disabled_rest_ = false;
  Enable_SchnellstartButtons(a_Autodisable_MainButtonStatus);
  ENABLEMENU(a_Autodisable_MenuStatus);
  ENABLEWINDOWS(a_Autodisable_WindowStatus);
}

void JUVDialog::Create(const WindowCreateOptions& options) {
  using namespace plat::gui;
  if (created()) return;
  is_main_ = options.main;
  Point line_pos{8, 2};
  if (is_main_) {
    line_pos = {8, 20};
    g_main = this;
  } else {
    SetSlot(Slot::kResize, [this](const plat::Value&, const plat::Value&, Object*) {
      Window_NoSize();
      return plat::Value();
    });
  }
  const std::string font = options.font.value_or(PublicVars().JUVFont);
  Dialog::Create();
  if (options.size_block) {
    // The line runs to the window's right edge at most: a narrow form's own
    // controls stay clear of it.
    const int room = ClientSize().width - 2 * SizeBlock(line_pos.x);
    const int full = SizeBlock(is_main_ ? 400 : 700);
    const int width = room > 0 ? std::min(full, room) : full;
    MeldeZeile =
        new STD_QpStatic(drawing_area(), nullptr, {SizeBlock(line_pos.x), SizeBlock(line_pos.y)},
                         {width, SizeBlock(16)});
    MeldeZeile->type = kStaticText;
    MeldeZeile->options = kTextBottom;
    MeldeZeile->clip_siblings = true;
    MeldeZeile->SetCaption(std::string());
    (void)MeldeZeile->SetFontCompoundName(font + " bold");
    MeldeZeile->SetColorFG(kColorDarkRed);
    MeldeZeile->Create();
    MeldeZeile->Show();
    (void)SetFontCompoundName(font);
    if (is_main_) {
      Ampel("CREATE", std::nullopt, font);
      MeldeZeile->SetColorFG(kSysColorBlack);
    }
  }
  SetIdentity();
  if (!is_main_) FixSize();
}

void JUVDialog::SetIdentity() {
  MainWindowConfig& config = oMainWindow();
  std::string id;
  if (config.lSetPORT_ID_To_Benutzername) {
    id = config.User_Name;
  } else {
    id = config.User_ID;
    if (IsBlank(id)) id = CONV_BEDINGT_TOOEMCP(plat::os::GetEnv("PORT_ID"));
  }
  if (IsBlank(id)) id = std::string(kPortIdNotSet);
  PORT_ID = id;
  if (is_main_) config.PORT_ID = PORT_ID;
  if (!config.User_Name.empty() && config.PORT_ID == kPortIdNotSet) {
    config.PORT_ID = config.User_Name;
  }
  if (!is_main_) PORT_ID = config.PORT_ID;
  // The super-user flag is never derived from this identity: PORT_ID may come
  // from the environment. Only the service prompt and the log-in set it.
}

void JUVDialog::FixSize() {
  const Size outer = size();
  const Size area = ClientSize();
  const int extra_width = outer.width - area.width - 8;
  int extra_height = 0;
  if (SetWin_Y_Size_Auto) {
    plat::Value plus;
    if (JUV_GETPARAMETER("FENSTERPLUS", 'N', plus))
      extra_height = static_cast<int>(plus.AsNumber());
  }
  if (extra_width > 0 || extra_height > 0) {
    SetSize({outer.width + extra_width, outer.height + extra_height});
  }
  fixed_size_ = size();
  SetMinSize(fixed_size_);
  SetMaxSize(fixed_size_);
}

void JUVDialog::Destroy() {
  GiveBackDisabled();
  Dialog::Destroy();
}

void JUVDialog::GrowToFit(int margin) {
  const Size area = ClientSize();
  int right = 0;
  int top = 0;
  for (plat::gui::Object* child : drawing_area()->children()) {
    if (!child->visible() || child == MeldeZeile || dynamic_cast<Dialog*>(child) != nullptr) {
      continue;
    }
    right = std::max(right, child->position().x + child->size().width);
    top = std::max(top, child->position().y + child->size().height);
  }
  const int wider = std::max(0, right + margin - area.width);
  const int taller = std::max(0, top + margin - area.height);
  if (wider == 0 && taller == 0) return;
  const Size outer = size();
  const Size grown{outer.width + wider, outer.height + taller};
  if (fixed_size_.width > 0) {
    fixed_size_ = grown;
    SetMaxSize(grown);
    SetMinSize(grown);
  }
  SetSize(grown);
}

void JUVDialog::Window_NoSize() {
  if (frame_state() != plat::gui::kFrameMaximized) return;
  Hide();
  SetFrameState(plat::gui::kFrameNormal);
  // Not every window system remembers the size from before; the form's is fixed.
  if (fixed_size_.width > 0) SetSize(fixed_size_);
  Show();
}

JUVDialog& JUVDialog::Ampel(std::string_view mode, std::optional<std::string_view> hint,
                            std::optional<std::string_view> font) {
  using namespace plat::gui;
  const std::string upper = plat::text::Upper1252(mode);
  const int icon_plus = static_cast<int>(PublicVars().IconPlus);
  if (upper == "CREATE") {
    SetFrameState(kFrameMaximized);
    // Measured from the drawing area's right edge: from the outer edge the
    // frame would cut the light off.
    const Size outer = ClientSize();
    oStatic_Ampel =
        new STD_QpStatic(drawing_area(), nullptr, {outer.width - SizeBlock(26), SizeBlock(4)},
                         {SizeBlock(22), SizeBlock(12)});
    oStatic_Ampel->type = kStaticBitmap;
    oStatic_Ampel->clip_siblings = true;
    oStatic_Ampel->SetCaption(kPictureBusyIdle);
    oStatic_Ampel->Create();
    oStatic_Ampel->Show();
    oStatic_Hinweis =
        new STD_QpStatic(drawing_area(), nullptr, {outer.width - SizeBlock(500), SizeBlock(2)},
                         {SizeBlock(470), SizeBlock(12)});
    oStatic_Hinweis->type = kStaticText;
    oStatic_Hinweis->options = kTextRight | kTextBottom;
    oStatic_Hinweis->clip_siblings = true;
    oStatic_Hinweis->SetCaption(std::string());
    oStatic_Hinweis->Create();
    oStatic_Hinweis->Show();
  } else if (upper == "ROT" && oStatic_Ampel != nullptr) {
    oMainWindow().lBusy = true;
    oStatic_Ampel->SetCaption(kPictureBusyWorking + icon_plus);
    if (hint) oStatic_Hinweis->SetCaption(std::string(*hint));
  } else if (upper == "GRÜN" && oStatic_Ampel != nullptr) {
    oMainWindow().lBusy = false;
    oStatic_Ampel->SetCaption(kPictureBusyIdle + icon_plus);
    oStatic_Hinweis->SetCaption(std::string());
    bBusyStop = nullptr;
  }
  if (font && oStatic_Hinweis != nullptr) (void)oStatic_Hinweis->SetFontCompoundName(*font);
  return *this;
}

void JUVDialog::HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) {
  if (event == kEventBusyLight) {
    ApplyBusyLight(this, mp1.AsLogical(), mp2.AsString());
    return;
  }
  if (event == kEventStatusLine) {
    ApplyStatusLine(this, mp1.AsString());
    return;
  }
  Dialog::HandleEvent(event, mp1, mp2);
  // The window's own news is out, so its controller (if any) has put the
  // focus where it wants it; a window left without one gets its first field.
  if (event == plat::gui::kEventSetDisplayFocus) FocusFirstControl();
}

void JUVDialog::FocusFirstControl() {
  using namespace plat::gui;
  // The main window's only own controls are the quick-start buttons: typing
  // must never land there.
  if (is_main_ || !created() || !active()) return;
  const bool opening =
      std::find(g_focus_placed.begin(), g_focus_placed.end(), this) == g_focus_placed.end();
  if (opening) g_focus_placed.push_back(this);
  Object* field = FirstFocusable(drawing_area(), false);
  Object* button = FirstFocusable(drawing_area(), true);
  Object* focus = AppFocus();
  // A control disabled or hidden since it got the focus has lost it to
  // nothing: typing would reach no field at all.
  const bool usable = focus != nullptr && ObjectAlive(focus) && focus->created() &&
                      focus->enabled() && IsShowing(focus);
  if (usable && focus != this && focus->window() == this) {
    // A child window's frame hands the focus to its first control, button
    // or not; as the window opens, a field comes first. A control the
    // program chose itself stays.
    const bool frame_choice = focus == button && (field == nullptr || !Before(field, button));
    if (!(opening && frame_choice && field != nullptr)) {
      // Chosen while its window could not take it (disabled for a moment):
      // the keyboard gets it now.
      if (KeyboardFocus() != focus) (void)SetAppFocus(focus);
      return;
    }
  }
  Object* first = field != nullptr ? field : button;
  if (first != nullptr) (void)SetAppFocus(first);
}

void JUVDialog::Keyboard(int key) {
  using namespace plat::gui;
  if (key == kKeyCtrlF4 && !is_main_) {
    SwitchToNextWindow();
    return;
  }
  if (key == kKeyShiftF4) {
    ChooseWindow();
    return;
  }
  if (key == kKeyAltF4) {
    Trace("JUVDialog:keyboard: ALT+F4 empfngen", this);
    PostAppEvent(kEventClose, {}, {}, this);
    return;
  }
  if (key == kKeyEsc) {
    Trace("JUVDialog:keyboard: ESC empfngen", this);
    if (is_main_) {
      const int answer = MELDUNG({.lines = {"Programm beenden?"},
                                  .buttons = {{kKeyReturn, "~Ja"}, {juv::kKeyEsc, "~Nein"}},
                                  .title = "Esc gedrückt!",
                                  .picture = kPictureQuestion});
      if (answer == kKeyReturn) PostAppEvent(kEventClose, {}, {}, this);
    } else {
      PostAppEvent(kEventKeyboard, kKeyAltF4, {}, this);
    }
    return;
  }
  if (HandleShortcut(key)) return;
  // The menus belong to the main window, but their letters work from every
  // form that does not hold the program in a modal wait.
  if (JUVDialog* main = g_main.load();
      main != nullptr && main != this && main->enabled() && modal_state() != kApplicationModal) {
    auto* bar = dynamic_cast<plat::gui::MenuBar*>(main->menu_bar());
    if (bar != nullptr && bar->HandleKey(key)) return;
  }
  Dialog::Keyboard(key);
}

void JUVDialog::DefaultKeyboard(int key) {
  using namespace plat::gui;
  if (key != kKeyTab && key != kKeyShiftTab) return;
  std::vector<Object*> order;
  CollectTabOrder(drawing_area(), order);
  if (order.empty()) return;
  const int n = static_cast<int>(order.size());
  const auto at = std::find(order.begin(), order.end(), AppFocus());
  // From outside the order Tab starts at the first control, Shift+Tab at the last.
  const int from = at != order.end() ? static_cast<int>(at - order.begin())
                   : key == kKeyTab  ? n - 1
                                     : 0;
  (void)SetAppFocus(order[(from + (key == kKeyTab ? 1 : n - 1)) % n]);
}

void JUVDialog::SwitchToNextWindow() {
  SetFrameState(plat::gui::kFrameMinimized);
  std::vector<int> candidates;
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    if (open.window != this && open.window != g_main) candidates.push_back(open.row);
  }
  if (candidates.empty()) return;
  JUVDialog* main = g_main.load() != nullptr ? g_main.load() : this;
  main->aGotFocus_By_CTRL_F4 = NextCtrlF4History(
      candidates, main->aGotFocus_By_CTRL_F4,
      [](int row) {
        JUVDialog* w = RegisteredWindow(row);
        return w != nullptr && w->enabled();
      },
      [](int row) { return RegisteredWindow(row) != nullptr; });
  if (main->aGotFocus_By_CTRL_F4.empty()) return;
  if (JUVDialog* next = RegisteredWindow(main->aGotFocus_By_CTRL_F4.front())) {
    plat::gui::SetAppFocus(next);
    next->SetFrameState(plat::gui::kFrameNormal);
  }
}

void JUVDialog::ChooseWindow() {
  std::vector<JUVDialog*> windows;
  WindowChoiceArgs args{.title = "Bitte Fenster wählen:", .heading = "Fenstername"};
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    if (open.window == g_main || !open.window->enabled()) continue;
    windows.push_back(open.window);
    args.rows.push_back(open.window->title());
  }
  if (windows.size() < 2) return;
  args.visible_rows = std::min(static_cast<int>(windows.size()) + 1, 15);
  args.parent = this;
  const int chosen = OfferWindowChoice(args);
  if (chosen < 1 || chosen > static_cast<int>(windows.size())) return;
  JUVDialog* target = windows[chosen - 1];
  if (!IsLiveWindow(target)) return;
  SetFrameState(plat::gui::kFrameMinimized);
  plat::gui::SetAppFocus(target);
  target->SetFrameState(plat::gui::kFrameNormal);
}

JUVDialog* MainWindowObject() { return g_main; }

bool IsLiveWindow(const void* window) {
  return window != nullptr && std::any_of(g_live.begin(), g_live.end(), [window](JUVDialog* w) {
           return static_cast<const void*>(static_cast<plat::gui::Dialog*>(w)) == window;
         });
}

void PostBusyLight(bool busy, std::string_view hint) {
  if (plat::gui::IsUiThread()) {
    ApplyBusyLight(g_main, busy, hint);
    return;
  }
  // Read without the UI thread's help: the main window outlives the threads
  // that switch its light (the start-up ends them before it goes).
  if (JUVDialog* main = g_main) {
    plat::gui::PostAppEvent(kEventBusyLight, busy, std::string(hint), main);
  }
}

void PostStatusLine(std::string_view text) {
  if (plat::gui::IsUiThread()) {
    ApplyStatusLine(g_main, text);
    return;
  }
  if (JUVDialog* main = g_main)
    plat::gui::PostAppEvent(kEventStatusLine, std::string(text), {}, main);
}

void SetTestProtokoll(TestProtokollFn writer) {
  std::lock_guard<std::mutex> lock(g_protokoll_mutex);
  g_protokoll = std::move(writer);
}

}  // namespace juv
