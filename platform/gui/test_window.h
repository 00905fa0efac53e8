#pragma once
// Test fixture for window tests: a top-level window whose drawing area has a
// known size, and a helper that reads every pending event.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"

namespace plat::gui {

class WindowTest : public ::testing::Test {
 protected:
  static constexpr Size kArea{400, 400};

  void SetUp() override {
    EnsureApplication();
    window_ = std::make_unique<Dialog>(
        nullptr, nullptr, Point{50, 50},
        Size{kArea.width + kNominalFrame.width, kArea.height + kNominalFrame.height});
    window_->Create();
    Drain();
  }

  void TearDown() override {
    window_.reset();
    Drain();
  }

  Object* area() { return window_->drawing_area(); }

  // Reads the queue until it is empty; returns what it read.
  std::vector<Event> Drain(bool dispatch = false) {
    std::vector<Event> events;
    for (;;) {
      QCoreApplication::processEvents();
      if (NextAppEvent() == kEventNone) break;
      Event e = AppEvent(1);
      if (e.code == kEventNone) break;
      if (dispatch) Dispatch(e);
      events.push_back(e);
    }
    return events;
  }

  // Types a key into a widget as the keyboard would.
  static void Type(QWidget* w, int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                   const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
    QCoreApplication::sendEvent(w, &release);
  }

  std::unique_ptr<Dialog> window_;
};

}  // namespace plat::gui
