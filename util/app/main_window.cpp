#include "util/app/main_window.h"

#include <algorithm>

#include <optional>

#include "framework/access/parameter_files.h"
#include "framework/access/winapi.h"
#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/window_list.h"
#include "framework/login/login.h"
#include "framework/login/login_window.h"
#include "framework/util/logs.h"
#include "framework/windows/notepad.h"
#include "framework/windows/win_close.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/os/environment.h"
#include "platform/os/path_map.h"
#include "util/app/auto_start.h"
#include "util/app/crash_mail.h"
#include "util/app/display_scaling.h"
#include "util/app/error_handler.h"
#include "util/app/info_window.h"
#include "util/app/local_param_window.h"
#include "util/app/main_menu.h"
#include "util/app/quick_start_bar.h"
#include "util/app/ssb_definition.h"
#include "util/app/window_registry_rows.h"
#include "util/app/workstation_home.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kStartPictureWidth = 300;
constexpr int kStartPictureHeight = 399;
constexpr int kEventRaiseRequest = gui::kEventUser + 1;

// The program's own top-level windows for the window functions of
// framework/access/winapi.h: the main window and the open registered ones. A
// handle is a window's address, acted on only while it is one of these.
std::vector<gui::Dialog*> OwnWindows(Main_JUVDialog* main) {
  std::vector<gui::Dialog*> windows;
  if (main != nullptr && main->created()) windows.push_back(main);
  for (const OpenWindow& open : OpenRegisteredWindows()) {
    if (open.window != main) windows.push_back(open.window);
  }
  return windows;
}

gui::Dialog* OwnWindow(Main_JUVDialog* main, WindowHandle handle) {
  for (gui::Dialog* window : OwnWindows(main)) {
    if (reinterpret_cast<WindowHandle>(window) == handle) return window;
  }
  return nullptr;
}

WindowHandle HandleOf(gui::Dialog* window) { return reinterpret_cast<WindowHandle>(window); }

// ShowWindow commands beyond the two the callers name.
constexpr int kSwHide = 0;
constexpr int kSwShowMinimized = 2;
constexpr int kSwMinimize = 6;

WindowFunctions MakeWindowFunctions(Main_JUVDialog* main) {
  return {
      .find = [main](std::string_view title) -> WindowHandle {
        return gui::CallOnUiThread([main, t = std::string(title)]() -> WindowHandle {
          for (gui::Dialog* window : OwnWindows(main)) {
            if (window->title() == t) return HandleOf(window);
          }
          return 0;
        });
      },
      .bring_to_top =
          [main](WindowHandle handle) {
            return gui::CallOnUiThread([main, handle] {
              gui::Dialog* window = OwnWindow(main, handle);
              if (window != nullptr) window->ToFront();
              return window != nullptr;
            });
          },
      .set_foreground =
          [main](WindowHandle handle) {
            return gui::CallOnUiThread([main, handle] {
              gui::Dialog* window = OwnWindow(main, handle);
              if (window == nullptr) return false;
              window->ToFront();
              gui::SetAppFocus(window);
              return true;
            });
          },
      .set_active =
          [main](WindowHandle handle) {
            return gui::CallOnUiThread([main, handle]() -> WindowHandle {
              gui::Dialog* window = OwnWindow(main, handle);
              if (window == nullptr) return 0;
              gui::Object* before = gui::AppFocus();
              window->ToFront();
              gui::SetAppFocus(window);
              // The top-level window that was active: a form's focus counts
              // for the main window it lies on.
              gui::Dialog* was = before != nullptr ? before->window() : nullptr;
              while (was != nullptr && was->parent() != nullptr && was->parent()->window() != nullptr) {
                was = was->parent()->window();
              }
              return was != nullptr ? HandleOf(was) : 0;
            });
          },
      .show =
          [main](WindowHandle handle, int command) {
            return gui::CallOnUiThread([main, handle, command] {
              gui::Dialog* window = OwnWindow(main, handle);
              if (window == nullptr) return false;
              const bool was_visible = window->visible();
              if (command == kSwHide) {
                window->Hide();
                return was_visible;
              }
              if (command == kSwShowMaximized) {
                window->SetFrameState(gui::kFrameMaximized);
              } else if (command == kSwShowMinimized || command == kSwMinimize) {
                window->SetFrameState(gui::kFrameMinimized);
              } else {
                window->SetFrameState(gui::kFrameNormal);
              }
              window->Show();
              return was_visible;
            });
          },
  };
}

// The busy light and its hint along the bottom of the drawing area, from
// its right edge as it is now: they are made while the window still has its
// first size, and a maximised window is wider. The hint starts right of the
// status line, so that the two texts never cover each other; child windows
// keep above the three.
void PlaceStatusControls(Main_JUVDialog& window) {
  const gui::Size area = window.ClientSize();
  // The status line on the light's row: the strip they keep free of child
  // windows stays low enough for the tall windows on a 1000 pixel screen.
  if (window.MeldeZeile != nullptr) {
    window.MeldeZeile->SetPosition({window.MeldeZeile->position().x, SizeBlock(2)});
  }
  if (window.oStatic_Ampel != nullptr) {
    window.oStatic_Ampel->SetPosition(
        {area.width - SizeBlock(26), window.oStatic_Ampel->position().y});
  }
  if (window.oStatic_Hinweis != nullptr) {
    int left = area.width - SizeBlock(500);
    if (window.MeldeZeile != nullptr) {
      left = std::max(left, window.MeldeZeile->position().x + window.MeldeZeile->size().width +
                                SizeBlock(4));
    }
    const int right = area.width - SizeBlock(30);
    window.oStatic_Hinweis->SetSize({std::max(0, right - left), window.oStatic_Hinweis->size().height});
    window.oStatic_Hinweis->SetPosition({left, window.oStatic_Hinweis->position().y});
  }
  // Child windows open above the status line and the light, never under them.
  if (window.MeldeZeile != nullptr && window.created()) {
    window.SetChildWindowFoot(window.MeldeZeile->position().y + window.MeldeZeile->size().height +
                              SizeBlock(2));
  }
}

}  // namespace

Main_JUVDialog::Main_JUVDialog(gui::Object* parent, gui::Object* owner, gui::Point position,
                               gui::Size size, gui::Presentation presentation, bool visible)
    : JUVDialog(parent, owner, position, size, presentation, visible) {
  oMainWindow().lBusy = false;
  // The utilities check no module rights.
  oMainWindow().lCheckZugangsberechtigung = false;
}

void Main_JUVDialog::HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) {
  if (event != kEventRaiseRequest) {
    JUVDialog::HandleEvent(event, mp1, mp2);
    return;
  }
  SetFrameState(gui::kFrameMaximized);
  ToFront();
  AutoStartHandedOver();
}

void Main_JUVDialog::ShowStartPicture() {
  if (oProgStart_Static != nullptr) return;
  const gui::Size area = ClientSize();
  oProgStart_Static = new STD_QpStatic(
      drawing_area(), nullptr,
      {(area.width - kStartPictureWidth) / 2, (area.height - kStartPictureHeight) / 2},
      {kStartPictureWidth, kStartPictureHeight});
  oProgStart_Static->type = gui::kStaticText;
  oProgStart_Static->options = gui::kTextCenter | gui::kTextVCenter;
  oProgStart_Static->clip_siblings = true;
  oProgStart_Static->SetCaption(std::string("TONVERA Utilities\rwird geladen..."));
  oProgStart_Static->Create();
  oProgStart_Static->Show();
}

void Main_JUVDialog::RemoveStartPicture() {
  if (oProgStart_Static == nullptr) return;
  oProgStart_Static->Destroy();
  oProgStart_Static = nullptr;
}

GuiLayer::GuiLayer() { gui::EnsureApplication(); }

GuiLayer::~GuiLayer() {
  SetRaiseHandler({});
  if (help_) (void)SetJUVHelp({});
  if (crash_mail_hooks_before_) {
    SetWindowFunctions({});
    SetLoginForm(nullptr);
    (void)SetCrashMailHooks(std::move(*crash_mail_hooks_before_));
  }
  // The bar's buttons go with the window.
  aoSchnellstartButtons().clear();
  if (window_ && window_->created()) window_->Destroy();
}

void GuiLayer::Construct(std::string_view title) {
  const gui::Size desktop = gui::DesktopSize();
  init_oMainWindow(desktop.width, desktop.height, PublicVars());
  window_ = std::make_unique<Main_JUVDialog>(nullptr, nullptr, gui::Point{0, 0},
                                             gui::Size{640, 460}, gui::Presentation{}, false);
  window_->HostChildWindows();
  window_->SetTaskList(true);
  window_->SetTitle(std::string(title));
  window_->SetIcon(gui::kPictureWindowIcon);
  window_->SetSlot(gui::Slot::kClose, [](const plat::Value&, const plat::Value&, gui::Object*) {
    NoteNormalEnd();
    APPQUIT();
    return plat::Value();
  });
  // A start parameter handed over by a second start runs when the window
  // gets the focus next.
  window_->SetSlot(gui::Slot::kSetDisplayFocus,
                   [](const plat::Value&, const plat::Value&, gui::Object*) {
                     AutoStartHandedOver();
                     return plat::Value();
                   });
  Main_JUVDialog* window = window_.get();
  SetRaiseHandler([window] { gui::PostAppEvent(kEventRaiseRequest, {}, {}, window); });
  SetWindowFunctions(MakeWindowFunctions(window));
  InstallLoginWindow();
  // The crash-log offer puts the mail text into the clipboard; it has no
  // memo window to show the text in, so "Ansehen" goes straight on.
  crash_mail_hooks_before_ =
      SetCrashMailHooks({.clipboard = [](std::string_view text) { (void)gui::SetClipboardText(text); }});
}

void GuiLayer::Create() {
  window_->Create({.size_block = true, .main = true, .font = PublicVars().JUVFont});
  Main_JUVDialog* window = window_.get();
  window_->SetSlot(gui::Slot::kResize, [window](const plat::Value&, const plat::Value&, gui::Object*) {
    PlaceStatusControls(*window);
    return plat::Value();
  });
  Check_Multiuser();
}

LoaderHooks GuiLayer::loader_hooks() {
  Main_JUVDialog* window = window_.get();
  return {.show_start_picture = [window] { window->ShowStartPicture(); },
          .insert_mode_on = [] { gui::SetInsertMode(true); },
          .apply_font =
              [window](std::string_view font) {
                (void)window->drawing_area()->SetFontCompoundName(font);
              }};
}

void GuiLayer::ShowAndFocus() {
  // Maximised as it first shows: boxes of the start before this stand on
  // the screen, not over a window the user cannot see yet.
  window_->SetFrameState(gui::kFrameMaximized);
  // The configuration has chosen the program font by now: menus and boxes
  // that set none of their own follow it.
  (void)gui::SetDefaultFont(PublicVars().JUVFont);
  window_->Show();
  window_->ToFront();
  gui::SetAppFocus(window_.get());
  PlaceStatusControls(*window_);
}

void GuiLayer::SetTitle(std::string_view title) { window_->SetTitle(std::string(title)); }

void GuiLayer::SetHelp(std::string_view help_file) {
  help_ = true;
  const std::string host = plat::os::HostPath(help_file).string();
  // The help object; the menu's "JUV_Help" reaches it through JUV_HELP.
  (void)SetJUVHelp([host](std::string_view) { (void)gui::ShowHelpFile(host); });
  RegisterMenuFunction("JUV_Help", [](const std::optional<plat::Value>&) { JUV_HELP(); });
}

void GuiLayer::BuildMenu() {
  RegisterMenuFunction("Tonvera_Info", [](const std::optional<plat::Value>&) { Tonvera_Info(); });
  RegisterMenuFunction("JUV_Dummy_MemoEdit",
                       [](const std::optional<plat::Value>&) { (void)JUV_DUMMY_MEMOEDIT(); });
  RegisterMenuFunction("JUV_SchnellstartButtons",
                       [](const std::optional<plat::Value>&) { JUV_SchnellstartButtons(); });
  RegisterStartFunction("Tonvera_Info", [](const std::vector<std::string>&) { Tonvera_Info(); });
  // Started by name with the variables to edit; what was saved goes into
  // the local parameter file.
  RegisterStartFunction("JUV_LOCAL_INI_CHANGE", [](const std::vector<std::string>& names) {
    const BindingRegistry variables = MakeUtilBindings();
    if (JUV_LOCAL_INI_CHANGE(names, variables)) JUV_LOCAL_INI_WRITE(names, {&variables});
  });
  auto* bar = new gui::MenuBar(window_.get());  // owned by the window
  AppMenu(bar);
  MenuCreate(AppMenu(), MainMenuSpec(CurrentMenuConditions(help_)));
  bar->Create();
}

void GuiLayer::InitShortCuts() { window_->InitShortCuts(window_.get()); }

void GuiLayer::RemoveStartPicture() { window_->RemoveStartPicture(); }

void GuiLayer::CreateQuickStartButtons() {
  // The window manager gives a maximised window its size a moment after it
  // shows; the bar is placed once, from the final height, so wait for it.
  constexpr int kSettleSteps = 40;
  const gui::Size desktop = gui::DesktopSize();
  for (int i = 0; i < kSettleSteps && window_->frame_state() == gui::kFrameMaximized &&
                  window_->size().height < desktop.height * 9 / 10;
       ++i) {
    gui::Pause(5);
  }
  PlaceStatusControls(*window_);
  Create_SchnellStartButtons(*window_);
}

void GuiLayer::RunEventLoop() {
  for (;;) {
    const gui::Event event = gui::AppEvent();
    ClearFailureMark();
    gui::Dispatch(event);
  }
}

void CloseRegisteredWindows(const JUVDialog* keep) {
  const std::vector<WindowRow> rows = aJUVWindows();
  for (int row = static_cast<int>(rows.size()); row >= 1; --row) {
    JUVDialog* open = RegisteredWindow(row);
    if (open == nullptr || open == keep) continue;
    (void)JUV_WIN_CLOSE(row, rows[row - 1].name, false, /*program_end=*/true);
  }
}

void GuiLayer::CloseWindows() { CloseRegisteredWindows(window_.get()); }

std::string GuiLayer::RuntimeVersion() { return "Qt 6"; }

int RunJuvUtil(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
  // Every workstation's programs share the error log: each entry says
  // which program and process wrote it.
  NameErrorLogWriter("juv_util");
  return RunWithErrorHandling([&] {
    if (MatchUnattendedJob(argument)) {
      // A job shows nothing and must run where there is no display (cron, a
      // service): whatever reaches Qt on the way draws off screen.
      (void)plat::os::SetEnv("QT_QPA_PLATFORM", "offscreen");
      return StartJuvUtil(argument, {});
    }
    // Qt would abort without a display; the user gets a reason instead.
    if (!gui::DisplayAvailable()) return EndWithoutDisplay();
    GuiLayer layer;
    GuiResponder responder;
    return StartJuvUtil(argument, {.window = &layer, .responder = &responder});
  });
}

}  // namespace juv
