#include "platform/gui/dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/tab_page.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {
namespace {

// The home of child windows. A band along its top can be kept for controls
// of the window itself (the quick-start bar): child windows live below it.
class ChildWindowArea : public QMdiArea {
 public:
  using QMdiArea::QMdiArea;
  void SetBands(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }
};

// A window's drawing area follows the window's client area; it is never
// placed by position like other children.
class WindowArea : public DrawingArea {
 public:
  WindowArea(Dialog* window, bool host_child_windows)
      : DrawingArea(window, window, {0, 0}, {}), host_child_windows_(host_child_windows) {}

  Size size() const override {
    if (widget_ != nullptr) return {widget_->width(), widget_->height()};
    const Size outer = parent()->size();
    return {outer.width - kNominalFrame.width, outer.height - kNominalFrame.height};
  }
  void SetSize(Size) override {}
  void PlaceWidget() override {
    Dialog* window = static_cast<Dialog*>(parent());
    if (widget_ == nullptr || window->widget() == nullptr) return;
    if (qobject_cast<QMdiSubWindow*>(window->widget()) == nullptr) {
      QRect client = window->widget()->rect();
      if (Object* bar = window->menu_bar(); bar != nullptr && bar->widget() != nullptr) {
        bar->PlaceWidget();
        client.setTop(bar->widget()->height());
      }
      widget_->setGeometry(client);
    }
  }
  void SetHostsChildWindows(bool hosts) { host_child_windows_ = hosts; }

 protected:
  QWidget* MakeWidget(QWidget* host) override {
    QWidget* w = host_child_windows_ ? new ChildWindowArea(host) : new QWidget(host);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
  }

 private:
  bool host_child_windows_;
};

// The drawing area of a child window too tall for its host. It opens on its
// lower part (forms stand on their lower edge: buttons and the hint line are
// there, an upper band is often blank), and the view follows the keyboard
// focus; keys go on to the window as they would without it.
class ScrolledArea : public QScrollArea {
 public:
  explicit ScrolledArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget*, QWidget* now) { ShowFocus(now); });
    // The range settles only as the window is laid out and shown; the view
    // stays at the end until the user scrolls.
    QObject::connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
                     [this](int, int) { ToEnd(); });
    QObject::connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
                     [this](int) { to_end_ = false; });
  }

  void StartAtEnd() {
    to_end_ = true;
    ToEnd();
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override { e->ignore(); }

 private:
  void ToEnd() {
    if (!to_end_) return;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    ShowFocus(QApplication::focusWidget());
  }

  void ShowFocus(QWidget* now) {
    if (now != nullptr && widget() != nullptr && widget()->isAncestorOf(now)) {
      ensureWidgetVisible(now, 0, kFocusMargin);
    }
  }

  static constexpr int kFocusMargin = 8;
  bool to_end_ = false;
};

// Less than this of a window's height is no view of it: such a host is
// left to cut the window as before.
constexpr int kLeastShownHeight = 120;

int ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().height() : 768;
}

Size ScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {1024, 768};
  return {screen->availableGeometry().width(), screen->availableGeometry().height()};
}

}  // namespace

Dialog::Dialog(Object* parent, Object* owner, Point position, Size size, Presentation presentation,
               bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible),
      area_(new WindowArea(this, false)) {}

Dialog::~Dialog() {
  if (sub_window_ != nullptr && parent() != nullptr && parent()->window() != nullptr) {
    parent()->window()->RiseIntoBand(this, 0);
  }
  closing_ = true;
  internal::SetModal(this, false);
  StopFrameNews();
  ReturnFocus();
}

// A modal window (a box, a choice list) hands the focus back as it goes to
// the control that had it when the window became modal, so that typing, Esc
// included, goes on there and never reaches the window behind. Unless the
// program has put the focus elsewhere meanwhile.
void Dialog::ReturnFocus() {
  Object* back = focus_to_return_;
  focus_to_return_ = nullptr;
  if (back == nullptr || !ObjectAlive(back) || !back->created()) return;
  Object* now = AppFocus();
  if (now != nullptr && now != this && ObjectAlive(now) && now->window() != this) return;
  (void)SetAppFocus(back);
}

// The frame outlives the window until Qt deletes it later; its state changes
// meanwhile are none of the window's business.
void Dialog::StopFrameNews() {
  // A frame destroyed with the host's widgets (widget_ null) may be gone.
  if (sub_window_ != nullptr && widget_ != nullptr && widget_ == sub_window_) {
    QObject::disconnect(sub_window_, &QMdiSubWindow::windowStateChanged, nullptr, nullptr);
  }
}

QWidget* Dialog::MakeWidget(QWidget* host) {
  // A frame of before went with its host's widgets, which Qt deletes.
  sub_window_ = nullptr;
  scroller_ = nullptr;
  scrolled_ = false;
  if (auto* mdi = qobject_cast<QMdiArea*>(host)) {
    sub_window_ = new QMdiSubWindow;
    sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
    mdi->addSubWindow(sub_window_);
    QObject::connect(sub_window_, &QMdiSubWindow::windowStateChanged,
                     [this](Qt::WindowStates before, Qt::WindowStates now) {
                       const bool was = before & Qt::WindowActive;
                       const bool is = now & Qt::WindowActive;
                       if (was != is) internal::NoteWindowActivation(this, is);
                     });
    return sub_window_;
  }
  // A window that belongs to another is a dialog to the desktop: only a
  // dialog is kept above the window it belongs to (its transient parent);
  // a plain window would go behind its owner as soon as that is clicked.
  Object* belongs_to = owner();
  const bool owned = belongs_to != nullptr && belongs_to != this && belongs_to->widget() != nullptr;
  Qt::WindowFlags flags = owned ? Qt::Dialog : Qt::Window;
  if (border_ == kBorderThin) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
             Qt::WindowSystemMenuHint;
    if (minimize_button_) flags |= Qt::WindowMinimizeButtonHint;
    if (maximize_button_) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (!task_list_) flags |= Qt::Tool;
  auto* w = new QWidget(host, flags);
  w->setFocusPolicy(Qt::NoFocus);
  // A size held before the window is made must reach the desktop with it:
  // Qt tells the desktop only then that a fixed-size window has no grip.
  if (min_size_.width > 0 && min_size_ == max_size_) {
    w->setFixedSize(std::max(0, min_size_.width - kNominalFrame.width),
                    std::max(0, min_size_.height - kNominalFrame.height));
  }
  return w;
}

void Dialog::Create() {
  RequireUiThread("Dialog::Create");
  if (created()) return;
  static_cast<WindowArea*>(area_)->SetHostsChildWindows(hosts_child_windows_);
  Object::Create();
  area_->Create();
  if (sub_window_ != nullptr) {
    sub_window_->setWidget(area_->widget());
    // Lay the frame out now: children are placed against the area's height.
    if (QLayout* layout = sub_window_->layout()) layout->activate();
    PlaceWidget();  // now that the area is there to scroll
  } else {
    area_->PlaceWidget();
    StayAboveOwner();
  }
  SetTitle(title_);
  if (icon_ != 0) SetIcon(icon_);
  ApplyLimits();
  if (pending_frame_state_ != kFrameNormal) SetFrameState(pending_frame_state_);
}

// The desktop reads whom a window belongs to as the window shows, so the
// tie is made before every showing, the first one inside Create included.
void Dialog::ApplyVisible() {
  if (visible_ && sub_window_ == nullptr) StayAboveOwner();
  if (sub_window_ != nullptr && parent() != nullptr && parent()->window() != nullptr) {
    if (visible_) {
      PlaceWidget();  // rises into the band when it must
    } else {
      parent()->window()->RiseIntoBand(this, 0);
    }
  }
  Object::ApplyVisible();
}

// Focus given to a control while its window was disabled never reached the
// keyboard (a disabled window takes none); it does once the window is back.
void Dialog::ApplyEnabled() {
  Object::ApplyEnabled();
  if (!enabled()) return;
  Object* focus = AppFocus();
  if (focus == nullptr || focus == this || !ObjectAlive(focus) || !focus->created() ||
      focus->window() != this || !focus->enabled() || focus->widget()->hasFocus()) {
    return;
  }
  focus->widget()->setFocus(Qt::OtherFocusReason);
}

// A top-level window stays above the window that owns it, so that a box
// can never open behind the main window. Only the desktop's stacking is
// tied: the window's life stays the program's.
void Dialog::StayAboveOwner() {
  QWidget* own = widget();
  Object* owner = this->owner();
  // The owner may have gone before the box (its pointer is then stale).
  if (own == nullptr || !own->isWindow() || owner == nullptr || !ObjectAlive(owner) ||
      owner->widget() == nullptr) {
    return;
  }
  QWidget* above = owner->widget()->window();
  if (above == own) return;
  (void)above->winId();
  (void)own->winId();
  if (own->windowHandle() != nullptr && above->windowHandle() != nullptr) {
    own->windowHandle()->setTransientParent(above->windowHandle());
  }
}

void Dialog::Destroy() {
  RequireUiThread("Dialog::Destroy");
  closing_ = true;
  internal::SetModal(this, false);
  StopFrameNews();
  Object* focus = AppFocus();
  const bool had_focus = focus == nullptr || !ObjectAlive(focus) || focus->window() == this;
  Dialog* host = sub_window_ != nullptr && parent() != nullptr ? parent()->window() : nullptr;
  if (host != nullptr) host->RiseIntoBand(this, 0);
  Object::Destroy();
  sub_window_ = nullptr;
  closing_ = false;
  ReturnFocus();
  // A child window that goes with the focus hands it to the child window
  // active before it, so that the next key does not reach the main window.
  if (had_focus && focus_to_return_ == nullptr && host != nullptr && host->created() &&
      host->active_child_window() != nullptr) {
    (void)SetAppFocus(host);
  }
}

void Dialog::PlaceWidget() {
  if (widget_ == nullptr) return;
  if (sub_window_ != nullptr) {
    // Child windows live below the host's band; none opens with its title
    // bar above the band's edge, where it could not be seen or taken.
    Dialog* host = parent() != nullptr ? parent()->window() : nullptr;
    if (host != nullptr) host->RiseIntoBand(this, RiseWanted(*host));
    const int band = host != nullptr ? host->child_window_top() : 0;
    const int foot = host != nullptr ? host->child_window_foot() : 0;
    const bool was_scrolled = scrolled_;
    FitIntoHost(ParentClientHeight() - band - foot);
    if (scrolled_ || was_scrolled) ApplyLimits();
    const Size shown = scrolled_ ? shown_ : size_;
    int top = ParentClientHeight() - band - position_.y - size_.height;
    top = std::min(top, ParentClientHeight() - band - foot - shown.height);
    sub_window_->setGeometry(position_.x, std::max(top, 0), shown.width, shown.height);
    return;
  }
  // Top level: the desktop draws the frame around the client area. A window
  // opened on another window's area stands over that area. Either way a
  // window that fits the screen stays on it, whatever place it was given.
  const int left = kNominalFrame.width / 2;
  const int top = kNominalFrame.height - left;
  const Size screen = ScreenSize();
  const bool fits = size_.width <= screen.width && size_.height <= screen.height;
  Point place = fits ? KeptInside(position_, size_, screen) : position_;
  QPoint at(place.x + left, screen.height - place.y - size_.height + top);
  if (QWidget* host = parent() != nullptr ? parent()->ChildHost() : nullptr) {
    at = host->mapToGlobal(
        QPoint(position_.x + left, host->height() - position_.y - size_.height + top));
    if (fits) {
      place =
          KeptInside({at.x() - left, screen.height - (at.y() - top) - size_.height}, size_, screen);
      at = QPoint(place.x + left, screen.height - place.y - size_.height + top);
    }
  }
  widget_->setGeometry(at.x(), at.y(), size_.width - kNominalFrame.width,
                       size_.height - kNominalFrame.height);
  area_->PlaceWidget();
}

// A child window taller than the free part of its host shows that part with
// a scroll bar; its drawing area keeps the whole height, so every control
// keeps its place and the program sees the window it made.
void Dialog::FitIntoHost(int free_height) {
  QWidget* inner = area_->widget();
  if (sub_window_ == nullptr || inner == nullptr) return;
  const bool maximized = (sub_window_->windowState() & Qt::WindowMaximized) != 0;
  const bool scroll = !maximized && size_.height > free_height && free_height >= kLeastShownHeight;
  const bool was_scrolled = scrolled_;
  scrolled_ = scroll;
  if (!scroll && scroller_ == nullptr) return;
  if (scroller_ == nullptr) {
    scroller_ = new ScrolledArea(sub_window_);
    sub_window_->setWidget(scroller_);
    scroller_->setWidget(inner);
  }
  if (scroll) {
    const QMargins frame = sub_window_->contentsMargins();
    shown_ = {size_.width + ScrollBarWidth(), free_height};
    scroller_->setWidgetResizable(false);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inner->setFixedSize(size_.width - frame.left() - frame.right(),
                        size_.height - frame.top() - frame.bottom());
    if (!was_scrolled) static_cast<ScrolledArea*>(scroller_)->StartAtEnd();
  } else {
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner->setMinimumSize(0, 0);
    inner->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scroller_->setWidgetResizable(true);
  }
}

int Dialog::ScrollBarWidth() const {
  QWidget* on = scroller_ != nullptr ? static_cast<QWidget*>(scroller_) : widget_;
  return on->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, on);
}

Rect Dialog::shown_rect() const {
  if (!scrolled_) return {position_, size_};
  return {{position_.x, position_.y + size_.height - shown_.height}, shown_};
}

QWidget* Dialog::ChildHost() const { return widget_; }

Object* Dialog::menu_bar() const {
  for (Object* child : children()) {
    if (dynamic_cast<MenuBar*>(child) != nullptr) return child;
  }
  return nullptr;
}

Size Dialog::ClientSize() const { return area_->size(); }

void Dialog::OnQtResize() {
  if (widget_ == nullptr) return;
  const Size before = size_;
  if (sub_window_ != nullptr) {
    // A scrolled window keeps the size the program gave it.
    if (!scrolled_) size_ = {sub_window_->width(), sub_window_->height()};
  } else {
    size_ = {widget_->width() + kNominalFrame.width, widget_->height() + kNominalFrame.height};
    area_->PlaceWidget();
  }
  if (before != size_) {
    PostAppEvent(kEventResize, plat::ValueArray{before.width, before.height},
                 plat::ValueArray{size_.width, size_.height}, this);
  }
}

void Dialog::OnQtMove() {
  if (widget_ == nullptr) return;
  if (sub_window_ != nullptr) {
    Dialog* host = parent() != nullptr ? parent()->window() : nullptr;
    const int band = host != nullptr ? host->child_window_top() : 0;
    position_ = {sub_window_->x(), ParentClientHeight() - band - sub_window_->y() - size_.height};
    return;
  }
  const int left = kNominalFrame.width / 2;
  const int top = kNominalFrame.height - left;
  QPoint client = widget_->geometry().topLeft();
  int height = ScreenHeight();
  if (QWidget* host = parent() != nullptr ? parent()->ChildHost() : nullptr) {
    client = host->mapFromGlobal(client);
    height = host->height();
  }
  position_ = {client.x() - left, height - (client.y() - top) - size_.height};
}

void Dialog::SetTitle(std::string title) {
  RequireUiThread("Dialog::SetTitle");
  title_ = std::move(title);
  // Qt puts its application name ("juv") into an empty title bar.
  if (widget_ != nullptr) {
    widget_->setWindowTitle(title_.empty() ? QStringLiteral(" ") : ToQt(title_));
  }
}

void Dialog::SetIcon(int resource) {
  RequireUiThread("Dialog::SetIcon");
  icon_ = resource;
  if (widget_ == nullptr) return;
  if (std::optional<QPixmap> picture = internal::PictureOf(resource, 32)) {
    widget_->setWindowIcon(QIcon(*picture));
  }
}

void Dialog::SetButtons(bool minimize, bool maximize) {
  RequireUiThread("Dialog::SetButtons");
  minimize_button_ = minimize;
  maximize_button_ = maximize;
}

int Dialog::frame_state() const {
  if (widget_ == nullptr) return pending_frame_state_;
  const Qt::WindowStates state = widget_->windowState();
  if (state & Qt::WindowMinimized) return kFrameMinimized;
  if (state & Qt::WindowMaximized) return kFrameMaximized;
  return kFrameNormal;
}

void Dialog::SetFrameState(int state) {
  RequireUiThread("Dialog::SetFrameState");
  pending_frame_state_ = state;
  if (widget_ == nullptr) return;
  switch (state) {
    case kFrameMinimized:
      widget_->showMinimized();
      break;
    case kFrameMaximized:
      widget_->showMaximized();
      break;
    default:
      widget_->showNormal();
      break;
  }
  visible_ = true;
}

void Dialog::SetModalState(int state) {
  RequireUiThread("Dialog::SetModalState");
  if (state == kApplicationModal && modal_state_ != kApplicationModal) {
    Object* focus = AppFocus();
    focus_to_return_ =
        focus != nullptr && ObjectAlive(focus) && focus->window() != this ? focus : nullptr;
  }
  modal_state_ = state;
  internal::SetModal(this, state == kApplicationModal);
  if (state == kApplicationModal) ToFront();
}

void Dialog::SetMinSize(Size size) {
  RequireUiThread("Dialog::SetMinSize");
  min_size_ = size;
  ApplyLimits();
}

void Dialog::SetMaxSize(Size size) {
  RequireUiThread("Dialog::SetMaxSize");
  max_size_ = size;
  ApplyLimits();
}

void Dialog::ApplyLimits() {
  if (widget_ == nullptr) return;
  const Size frame = sub_window_ != nullptr ? Size{} : kNominalFrame;
  // A scrolled window is held to what it shows.
  const auto on_screen = [&](Size limit) {
    QSize out(std::max(0, limit.width - frame.width), std::max(0, limit.height - frame.height));
    if (scrolled_) {
      out.rwidth() += shown_.width - size_.width;
      out.setHeight(std::min(out.height(), shown_.height));
    }
    return out;
  };
  if (min_size_.width > 0 || min_size_.height > 0) widget_->setMinimumSize(on_screen(min_size_));
  if (max_size_.width > 0 || max_size_.height > 0) widget_->setMaximumSize(on_screen(max_size_));
}

void Dialog::ToFront() {
  RequireUiThread("Dialog::ToFront");
  if (widget_ == nullptr) return;
  if (sub_window_ != nullptr) {
    if (QMdiArea* mdi = sub_window_->mdiArea()) mdi->setActiveSubWindow(sub_window_);
    if (QWidget* top = sub_window_->window()) top->activateWindow();
    return;
  }
  widget_->raise();
  widget_->activateWindow();
}

void Dialog::SetChildWindowBand(int pixels) {
  RequireUiThread("Dialog::SetChildWindowBand");
  child_window_band_ = std::max(pixels, 0);
  band_rise_ = std::min(band_rise_, child_window_band_);
  if (auto* mdi = dynamic_cast<ChildWindowArea*>(area_->widget())) {
    mdi->SetBands(child_window_top(), child_window_foot_);
  }
}

void Dialog::SetChildWindowFoot(int pixels) {
  RequireUiThread("Dialog::SetChildWindowFoot");
  child_window_foot_ = std::max(pixels, 0);
  if (auto* mdi = dynamic_cast<ChildWindowArea*>(area_->widget())) {
    mdi->SetBands(child_window_top(), child_window_foot_);
  }
}

int Dialog::RiseWanted(const Dialog& host) const {
  if (sub_window_ == nullptr || closing_) return 0;
  if ((sub_window_->windowState() & Qt::WindowMaximized) != 0) return 0;
  const int room = ParentClientHeight() - host.child_window_band() - host.child_window_foot();
  if (size_.height <= room) return 0;
  // Rising that does not bring the whole window in helps nobody: it scrolls.
  if (size_.height > room + host.child_window_band()) return 0;
  return size_.height - room;
}

void Dialog::RiseIntoBand(const Dialog* child, int pixels) {
  if (child != risen_ && (pixels == 0 || (risen_ != nullptr && band_rise_ >= pixels))) return;
  const int rise = std::clamp(pixels, 0, child_window_band_);
  if (rise == band_rise_ && child == risen_) return;
  band_rise_ = rise;
  risen_ = rise > 0 ? child : nullptr;
  auto* mdi = dynamic_cast<ChildWindowArea*>(area_->widget());
  if (mdi == nullptr) return;
  mdi->SetBands(child_window_top(), child_window_foot_);
  // The window's own controls in the band lie above the child windows'
  // home; a risen window must lie above them, and they again once it goes.
  if (rise > 0) {
    mdi->viewport()->raise();
  } else {
    mdi->viewport()->lower();
  }
}

bool Dialog::active() const {
  if (widget_ == nullptr || !widget_->isVisible()) return false;
  if (sub_window_ != nullptr) {
    QMdiArea* mdi = sub_window_->mdiArea();
    return mdi != nullptr && mdi->activeSubWindow() == sub_window_ && mdi->isActiveWindow();
  }
  return widget_->isActiveWindow();
}

Object* Dialog::last_focus() const {
  Object* control = last_focus_;
  if (control == nullptr || !ObjectAlive(control) || !control->created()) return nullptr;
  if (control->window() != this || !control->enabled() || !IsShowing(control)) return nullptr;
  return control;
}

Dialog* Dialog::active_child_window() const {
  if (!hosts_child_windows_ || area_->widget() == nullptr) return nullptr;
  auto* mdi = qobject_cast<QMdiArea*>(area_->widget());
  // The current one stays while a box above has the desktop's focus, when
  // no child window is active.
  if (mdi == nullptr) return nullptr;
  QMdiSubWindow* sub = mdi->currentSubWindow();
  // One that is going: the one active before it.
  if (sub == nullptr || !sub->isVisible()) {
    sub = nullptr;
    for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::ActivationHistoryOrder)) {
      if (w->isVisible() && internal::ObjectOf(w) != nullptr) sub = w;
    }
  }
  if (sub == nullptr) return nullptr;
  return dynamic_cast<Dialog*>(internal::ObjectOf(sub));
}

Point CentredIn(Size outer, std::optional<Rect> over, Size screen) {
  const Rect area = over.value_or(Rect{{0, 0}, screen});
  const Point centred{area.position.x + (area.size.width - outer.width) / 2,
                      area.position.y + (area.size.height - outer.height) / 2};
  return KeptInside(centred, outer, screen);
}

Point KeptInside(Point position, Size outer, Size screen) {
  // Right and bottom edges first, so that a window wider or higher than the
  // screen ends with its left and top edges on it.
  Point p = position;
  p.x = std::max(std::min(p.x, screen.width - outer.width), 0);
  p.y = std::min(std::max(p.y, 0), screen.height - outer.height);
  return p;
}

Point CentredPosition(Size outer, const Dialog* owner) {
  std::optional<Rect> over;
  // A maximised owner covers the screen; its place may not be known yet
  // while the desktop is still maximising it.
  if (owner != nullptr && owner->widget() != nullptr && owner->widget()->isVisible() &&
      owner->widget()->isWindow() && owner->frame_state() == kFrameNormal) {
    over = Rect{owner->position(), owner->size()};
  }
  return CentredIn(outer, over, ScreenSize());
}

}  // namespace plat::gui
