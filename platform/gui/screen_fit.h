#pragma once
// Keeps a top-level Qt window, frame and title bar included, inside the free
// part of its screen when it is shown: a window larger than that shrinks to
// it, one placed across its edge (by the program or by the window manager)
// moves back. The window manager adds the frame only after the window shows,
// so the check runs once more when the frame is known. Qt headers: only
// inside platform/gui and platform/report.
//
// Thread safety: UI thread only.

class QSize;
class QWidget;

namespace plat::gui {

// What a window manager may add around a client area: title bar and
// borders of the usual desktops, with room to spare.
inline constexpr int kFrameAllowance = 60;

// Watches `window` from now on; the watcher is a child of the window.
void KeepOnScreen(QWidget* window);

// `preferred`, cut to what the free part of the screen of `near` (the
// primary screen without it) leaves for a window and its frame.
QSize SizeForScreen(const QWidget* near, const QSize& preferred);

}  // namespace plat::gui
