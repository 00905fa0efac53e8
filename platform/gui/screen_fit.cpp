#include "platform/gui/screen_fit.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace plat::gui {
namespace {

// What a window manager reports late: the frame's size arrives after the map.
constexpr int kFrameSettleMs = 500;

void Fit(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  const QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  if (free.contains(frame)) return;
  const QRect inner = window->geometry();
  const int frame_width = frame.width() - inner.width();
  const int frame_height = frame.height() - inner.height();
  const int width = std::min(inner.width(), free.width() - frame_width);
  const int height = std::min(inner.height(), free.height() - frame_height);
  if (width != inner.width() || height != inner.height()) window->resize(width, height);
  const int outer_width = window->frameGeometry().width();
  const int outer_height = window->frameGeometry().height();
  // move() places a window's frame, not its client area.
  const int x = std::clamp(frame.x(), free.left(), std::max(free.left(), free.right() + 1 - outer_width));
  const int y = std::clamp(frame.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer_height));
  if (x != frame.x() || y != frame.y()) window->move(x, y);
}

class ScreenFit : public QObject {
 public:
  explicit ScreenFit(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) {
      Fit(window_);
      settling_.start();
      QPointer<QWidget> window = window_;
      QTimer::singleShot(0, this, [window] { Fit(window); });
      QTimer::singleShot(kFrameSettleMs, this, [window] { Fit(window); });
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               settling_.isValid() && settling_.elapsed() < kPlacementSettleMs) {
      // The window manager frames and places the window when it gets to it:
      // a busy first paint (a page drawn) can hold that back past the timers.
      QPointer<QWidget> window = window_;
      QTimer::singleShot(0, this, [window] { Fit(window); });
    }
    return false;
  }

 private:
  // How long after the show a move or resize is taken as the window
  // manager's placement rather than the user's.
  static constexpr int kPlacementSettleMs = 3000;
  QWidget* window_;
  QElapsedTimer settling_;
};

}  // namespace

QSize SizeForScreen(const QWidget* near, const QSize& preferred) {
  const QScreen* screen = near != nullptr ? near->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return preferred;
  const QRect free = screen->availableGeometry();
  return preferred.boundedTo(
      QSize(free.width() - kFrameAllowance, free.height() - kFrameAllowance));
}

void KeepOnScreen(QWidget* window) {
  if (window == nullptr) return;
  new ScreenFit(window);
}

}  // namespace plat::gui
