#include "util/app/main_window.h"

#include <optional>

#include "framework/access/parameter_files.h"
#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/pictures.h"
#include "platform/gui/runtime.h"
#include "platform/gui/static_control.h"
#include "platform/os/path_map.h"
#include "util/app/auto_start.h"
#include "util/app/display_scaling.h"
#include "util/app/error_handler.h"
#include "util/app/info_window.h"
#include "util/app/local_param_window.h"
#include "util/app/main_menu.h"
#include "util/app/window_registry_rows.h"
#include "util/app/workstation_home.h"

namespace juv {
namespace {

namespace gui = plat::gui;

constexpr int kStartPictureWidth = 300;
constexpr int kStartPictureHeight = 399;
constexpr int kEventRaiseRequest = gui::kEventUser + 1;

// Runs a start parameter a second start left in the hand-over file.
void TakeHandOver() {
  if (auto line = TakeStartParameterHandOver(oMainWindow().JUV_Local_Home)) AutoStart(*line);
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
  TakeHandOver();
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
    APPQUIT();
    return plat::Value();
  });
  // A start parameter handed over by a second start runs when the window
  // gets the focus next.
  window_->SetSlot(gui::Slot::kSetDisplayFocus,
                   [](const plat::Value&, const plat::Value&, gui::Object*) {
                     TakeHandOver();
                     return plat::Value();
                   });
  Main_JUVDialog* window = window_.get();
  SetRaiseHandler([window] { gui::PostAppEvent(kEventRaiseRequest, {}, {}, window); });
}

void GuiLayer::Create() {
  window_->Create({.size_block = true, .main = true, .font = PublicVars().JUVFont});
  Check_Multiuser();
  window_->SetFrameState(gui::kFrameMaximized);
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
  window_->Show();
  window_->ToFront();
  gui::SetAppFocus(window_.get());
}

void GuiLayer::SetTitle(std::string_view title) { window_->SetTitle(std::string(title)); }

void GuiLayer::SetHelp(std::string_view help_file) {
  help_ = true;
  const std::string host = plat::os::HostPath(help_file).string();
  RegisterMenuFunction(
      "JUV_Help", [host](const std::optional<plat::Value>&) { (void)gui::ShowHelpFile(host); });
}

void GuiLayer::BuildMenu() {
  RegisterMenuFunction("Tonvera_Info", [](const std::optional<plat::Value>&) { Tonvera_Info(); });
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
  // The button bar belongs to the quick-start module; until it is part of
  // the program the lists stay filled for it and no bar is shown.
}

void GuiLayer::RunEventLoop() {
  for (;;) {
    const gui::Event event = gui::AppEvent();
    ClearFailureMark();
    gui::Dispatch(event);
  }
}

void GuiLayer::CloseWindows() {
  // The later a window's row, the earlier it closes. Each window closes
  // through its own close handler first, which may ask to save changes.
  const std::vector<WindowRow> rows = aJUVWindows();
  const std::vector<OpenWindow> open = OpenRegisteredWindows();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->window == window_.get()) continue;
    it->window->HandleEvent(gui::kEventClose, {}, {});
    if (IsLiveWindow(it->window)) it->window->Destroy();
    if (it->row >= 1 && it->row <= static_cast<int>(rows.size())) {
      CloseRegisteredWindow(rows[it->row - 1].name);
    }
  }
}

std::string GuiLayer::RuntimeVersion() { return "Qt 6"; }

int RunJuvUtil(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
  return RunWithErrorHandling([&] {
    if (MatchUnattendedJob(argument)) return StartJuvUtil(argument, {});
    GuiLayer layer;
    GuiResponder responder;
    return StartJuvUtil(argument, {.window = &layer, .responder = &responder});
  });
}

}  // namespace juv
