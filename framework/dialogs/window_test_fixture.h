#pragma once
// Test fixture of the window tests: fresh configuration, PUBLICs and window
// registry, the GUI responder, and a typist that answers the windows the
// code under test opens, through the event queue as the keyboard would.
//
// The typist works through a script of steps; each step belongs to the next
// window that takes the focus, whatever its kind, and types its keys (and
// text) into the focused control. It runs on the UI thread's periodic timer,
// so it also answers windows that run their own event loop.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/gui_responder.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {

class WindowTest : public ::testing::Test {
 protected:
  struct Step {
    std::string text{};       // typed first, character by character
    std::vector<int> keys{};  // then these keys
  };
  // What the typist met: each answered window's title and the enabled state
  // of the windows watched at that moment.
  struct Seen {
    std::string title;
    std::vector<bool> watched_enabled;
  };

  void SetUp() override {
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
  }

  void TearDown() override {
    (void)plat::gui::SetTimerEvent(0, {});
    SetSpecialFunctionsCheck({});
    Drain();
  }

  void Script(std::vector<Step> steps) {
    script_ = std::deque<Step>(steps.begin(), steps.end());
    (void)plat::gui::SetTimerEvent(2, [this] { Type(); });
  }

  // Reads and hands on every pending event.
  static void Drain() {
    for (int i = 0; i < 50; ++i) {
      plat::gui::Dispatch(plat::gui::AppEvent(1));
      if (plat::gui::NextAppEvent() == plat::gui::kEventNone) break;
    }
  }

  // MELDUNG from a worker thread while this (the UI) thread keeps the events flowing.
  int MeldungFromWorker(const MeldungArgs& args) {
    int result = -1;
    std::thread worker([&] { result = MELDUNG(args); });
    plat::gui::JoinKeepingEventsFlowing(worker);
    return result;
  }

  // A registered window, open.
  JUVDialog* OpenWindow(const std::string& name, plat::gui::Size size = {300, 200}) {
    windows_.push_back(std::make_unique<JUVDialog>(nullptr, nullptr, std::nullopt, size));
    JUVDialog* w = windows_.back().get();
    w->SetTitle(name);
    w->Create({.size_block = false});
    EXPECT_TRUE(RegisterWindow(name, {}).ok());
    EXPECT_TRUE(SetWindowObject(name, static_cast<plat::gui::Dialog*>(w)));
    return w;
  }

  std::vector<plat::gui::Object*> watched_;
  std::function<void()> on_window_;  // runs as each answered window is met
  std::vector<Seen> seen_;
  std::deque<Step> script_;
  std::vector<std::unique_ptr<JUVDialog>> windows_;

  MainWindowConfigScope config_scope_;
  PublicVarsScope publics_scope_;
  WindowRegistryScope registry_scope_;
  GuiResponder responder_;
  ResponderScope responder_scope_{responder_};

 private:
  void Type() {
    using namespace plat::gui;
    Object* focus = AppFocus();
    if (focus == nullptr) return;
    Dialog* window = focus->window();
    if (window == nullptr || window->modal_state() != kApplicationModal) return;
    if (window->cargo.IsNil()) {
      if (script_.empty()) return;
      window->cargo = true;  // answered: the next step waits for another window
      Seen seen{window->title(), {}};
      for (Object* o : watched_) seen.watched_enabled.push_back(o->enabled());
      seen_.push_back(seen);
      if (on_window_) on_window_();
      const Step step = script_.front();
      script_.pop_front();
      pending_.clear();
      for (char c : step.text) pending_.push_back(static_cast<unsigned char>(c));
      pending_.insert(pending_.end(), step.keys.begin(), step.keys.end());
    }
    // One key at a time, once the one before was read, to whatever has the
    // focus then, as a typing user does.
    if (pending_.empty() || NextAppEvent() != kEventNone) return;
    PostAppEvent(kEventKeyboard, pending_.front(), {}, focus);
    pending_.pop_front();
  }

  std::deque<int> pending_;
};

}  // namespace juv
