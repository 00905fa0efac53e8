#pragma once
// Fixture of the quick-start dialog tests: a start-up workstation, the start's
// candidate lists, the window registry, a main window of a chosen width, and
// a way to act inside a dialog's own event loop once its window is open.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"
#include "util/app/app_start.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"

namespace juv {

class QuickStartDialogTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    FillUtilWindowRegistry();
    QuickStart() = {.aSSB_Defines = {{1008, "APPQUIT", "Programm beenden"},
                                     {1088, "Win_U_DBMANU", "Manuelle Dateibearbeitung"},
                                     {1087, "Win_U_DBCOPY", "Datei anlegen/kopieren"},
                                     {1054, "Kickerturnier", "Kickerturnier"},
                                     {1081, "Kickerturnier_Monitor", "Kickerturnier Monitor"},
                                     {1054, "KickerEinzel", "Kickerturnier (Einzel)"},
                                     {1081, "KickerEinzel_Monitor", "Kickerturnier (Einzel) Monitor"}},
                    .aSSB_Default = {{1088, 2}, {1087, 3}, {1008, 1}}};
  }
  void TearDown() override {
    timer_.Stop();
    if (main_) main_->Destroy();
    main_.reset();
    QuickStart() = {};
    StartTest::TearDown();
  }

  void MakeMainWindow(int width, int height = 900) {
    main_ = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                        plat::gui::Size{width, height});
    main_->Create({.size_block = true, .main = true});
  }

  // Runs `act` inside a dialog's own event loop as soon as the registry row
  // `row` holds a window of type T that has the focus. Steps run in the order given; a step may
  // add further steps (for a dialog it opens).
  template <typename T>
  void WhenOpen(std::string row, std::function<void(T&)> act) {
    steps_.push_back({std::move(row), [act](plat::gui::Dialog* dialog) {
                        T* form = dynamic_cast<T*>(dialog);
                        if (form != nullptr) act(*form);
                        return form != nullptr;
                      }});
    if (!timer_.active()) timer_.Start(2, [this] { NextStep(); });
  }

  std::unique_ptr<JUVDialog> main_;

 private:
  struct Step {
    std::string row;
    std::function<bool(plat::gui::Dialog*)> act;
  };
  void NextStep() {
    if (steps_.empty()) return;
    const std::optional<WindowRow> found = FindWindow(steps_.front().row);
    if (!found || found->window == nullptr) return;
    auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(found->window));
    // Only once the window has the focus: a dialog it opened has closed.
    plat::gui::Object* focus = plat::gui::AppFocus();
    if (focus == nullptr || focus->window() != dialog) return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (!step.act(dialog)) steps_.push_front(std::move(step));  // another window there yet
  }
  std::deque<Step> steps_;
  plat::gui::PeriodicTimer timer_;
};

}  // namespace juv
