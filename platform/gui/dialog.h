#pragma once
// A window: a top-level window on the desktop (parent null), or a child
// window on another window's drawing area when that area hosts child windows
// (the main window's, where the forms live). Its children are placed on its
// drawing area, which the window makes in its constructor as its first child.
//
// Size is the outer size. A top-level window's frame belongs to the desktop,
// so its drawing area is the outer size less a nominal frame; a child
// window's drawing area is what its frame leaves.
//
// Close requests (the frame's close button, Alt+F4 of the desktop) become the
// close event; the window closes only when the program destroys it.
// Thread safety: UI thread only.

#include <optional>
#include <string>

#include "platform/gui/object.h"

class QMdiSubWindow;
class QScrollArea;

namespace plat::gui {

inline constexpr int kFrameMinimized = 1;
inline constexpr int kFrameMaximized = 2;
inline constexpr int kFrameNormal = 3;
inline constexpr int kModeless = 1;
inline constexpr int kApplicationModal = 2;
// Borders: 1 thin, no title bar; 4 the ordinary frame.
inline constexpr int kBorderThin = 1;
inline constexpr int kBorderNormal = 4;
// The frame a top-level window is taken to have around its drawing area.
inline constexpr Size kNominalFrame{8, 31};

struct Rect {
  Point position;
  Size size;
};

class Dialog : public Object {
 public:
  Dialog(Object* parent, Object* owner, Point position, Size size, Presentation presentation = {},
         bool visible = true);
  ~Dialog() override;

  void Create() override;
  void Destroy() override;

  DrawingArea* drawing_area() const { return area_; }
  // REQUIRES: before Create. Makes the drawing area a home for child windows.
  void HostChildWindows() { hosts_child_windows_ = true; }
  bool hosts_child_windows() const { return hosts_child_windows_; }
  // REQUIRES: a window that hosts child windows, created. Keeps a band of
  // `pixels` along the top of the drawing area for the window's own
  // controls: child windows are placed, moved and maximised below it.
  void SetChildWindowBand(int pixels);
  int child_window_band() const { return child_window_band_; }
  // The band as child windows see it now: a child window too tall for the
  // room below the band rises into it, over the window's own controls
  // there, by as much as it must (a window that fits stays below it).
  int child_window_top() const { return child_window_band_ - band_rise_; }
  // The same along the bottom (the status line and busy light): a child
  // window placed lower is lifted above it.
  void SetChildWindowFoot(int pixels);
  int child_window_foot() const { return child_window_foot_; }

  const std::string& title() const { return title_; }
  void SetTitle(std::string title);
  // A picture's resource number.
  void SetIcon(int resource);
  int icon() const { return icon_; }
  void SetBorder(int border) { border_ = border; }
  void SetButtons(bool minimize, bool maximize);
  void SetTaskList(bool shown) { task_list_ = shown; }

  int frame_state() const;
  void SetFrameState(int state);
  int modal_state() const { return modal_state_; }
  void SetModalState(int state);
  // Outer size limits; equal limits fix the size.
  void SetMinSize(Size size);
  void SetMaxSize(Size size);

  Size ClientSize() const override;
  // Where the window stands as it is seen, lower-left origin as every
  // position: a child window taller than its host's free part shows that
  // part, its drawing area scrolled inside (size() stays the whole window).
  Rect shown_rect() const;
  bool scrolled() const { return scrolled_; }
  void PlaceWidget() override;
  QWidget* ChildHost() const override;
  // Raises and activates the window.
  void ToFront();
  // Whether the window is the active one (a child window: the active child
  // of the active window).
  bool active() const;
  // The control of this window that had the focus last, while it lives,
  // shows and is enabled; null otherwise.
  Object* last_focus() const;
  // The active one of the child windows on this window's drawing area (the
  // one last active while another window has the desktop's focus); null
  // when there is none or the window hosts none.
  Dialog* active_child_window() const;

  // The window's menu bar, null when it has none; the drawing area starts below it.
  Object* menu_bar() const;

  // For the event queue: `control` of this window has the focus now.
  void NoteFocusInside(Object* control) { last_focus_ = control; }
  // For the event bridge.
  bool closing() const { return closing_; }
  void OnQtResize();
  void OnQtMove();

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void DefaultKeyboard(int key) override {}
  void ApplyVisible() override;
  void ApplyEnabled() override;
  bool IsChildWindow() const { return sub_window_ != nullptr; }

 private:
  QWidget* TopWidget() const;
  void StopFrameNews();
  void StayAboveOwner();
  void ReturnFocus();
  void ApplyLimits();
  void FitIntoHost(int free_height);
  // As host: lets `child` rise `pixels` into the band (0: back below it).
  void RiseIntoBand(const Dialog* child, int pixels);
  // As child window: how far it must rise into its host's band.
  int RiseWanted(const Dialog& host) const;
  int ScrollBarWidth() const;

  DrawingArea* area_;  // owned as a child
  QMdiSubWindow* sub_window_ = nullptr;
  QScrollArea* scroller_ = nullptr;  // inside sub_window_, once a window was too tall
  bool scrolled_ = false;
  Size shown_;  // the child window's frame while scrolled_
  bool hosts_child_windows_ = false;
  int child_window_band_ = 0;  // pixels kept free of child windows at the top
  int child_window_foot_ = 0;  // and at the bottom
  int band_rise_ = 0;          // how far a child window rose into the band,
  const Dialog* risen_ = nullptr;  // and that child window
  std::string title_;
  int icon_ = 0;
  int border_ = kBorderNormal;
  bool minimize_button_ = true;
  bool maximize_button_ = true;
  bool task_list_ = true;
  int modal_state_ = kModeless;
  int pending_frame_state_ = kFrameNormal;
  Size min_size_;
  Size max_size_;
  bool closing_ = false;
  Object* last_focus_ = nullptr;       // may have gone: read through last_focus()
  Object* focus_to_return_ = nullptr;  // the focus outside when the window became modal
};

// Places of top-level windows on a screen of `screen` size, lower-left
// origin as every position. A window given no place stands centred over
// `over` (its owner, when the owner shows) or else on the screen, inside it;
// one larger than the screen keeps its upper-left corner on it. A window
// given a place is moved inside the screen when it fits.
Point CentredIn(Size outer, std::optional<Rect> over, Size screen);
Point KeptInside(Point position, Size outer, Size screen);
// CentredIn on the desktop's work area, over `owner` when it is a top-level
// window that shows in its normal frame state; on the screen otherwise.
Point CentredPosition(Size outer, const Dialog* owner);

}  // namespace plat::gui
