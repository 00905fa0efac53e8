#include "platform/gui/events.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui/dialog.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui {
namespace {

using internal::ObjectOf;

constexpr char kObjectProperty[] = "plat_gui_object";
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 17);
const QEvent::Type kFlushActivationEvent = static_cast<QEvent::Type>(QEvent::User + 18);

struct Record {
  int code = kEventNone;
  plat::Value mp1;
  plat::Value mp2;
  Object* target = nullptr;
  std::function<void()> call;  // work for the UI thread instead of an event
};

// The queue and the objects alive: posted to from any thread, read on the UI
// thread.
class Queue {
 public:
  void Push(Record record) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
  }
  std::optional<Record> Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.empty()) return std::nullopt;
    Record r = std::move(records_.front());
    records_.pop_front();
    return r;
  }
  bool Empty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.empty();
  }
  int PeekCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Record& r : records_) {
      if (!r.call) return r.code;
    }
    return kEventNone;
  }
  // Calls waiting in the queue, taken out (for when nobody reads the queue).
  std::vector<std::function<void()>> TakeCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::function<void()>> calls;
    auto keep = std::remove_if(records_.begin(), records_.end(), [&](Record& r) {
      if (!r.call) return false;
      calls.push_back(std::move(r.call));
      return true;
    });
    records_.erase(keep, records_.end());
    return calls;
  }
  // A deleted object's events stay in line but lose their target.
  void Forget(Object* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Record& r : records_) {
      if (r.target == object) r.target = nullptr;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<Record> records_;  // guarded by mutex_
};

Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

class Bridge;
Bridge* g_bridge = nullptr;  // UI thread; made once by EnsureApplication
std::thread::id g_ui_thread;
int g_reading = 0;           // depth of AppEvent calls on the stack
Event g_last_event;
Object* g_focus = nullptr;
std::vector<Object*> g_modal;  // application-modal windows, the newest last

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool IsInside(Object* object, Object* ancestor) {
  for (Object* o = object; o != nullptr; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// Input for an object outside the newest modal window is dropped.
bool Blocked(Object* object) {
  return object != nullptr && !g_modal.empty() && !IsInside(object, g_modal.back());
}

void PushEvent(int code, plat::Value mp1, plat::Value mp2, Object* target);

// Turns Qt's input and window events into queue events.
class Bridge : public QObject {
 public:
  bool replaying = false;
  QWidget* replay_target = nullptr;
  bool replay_escaped = false;

  bool event(QEvent* e) override {
    if (e->type() == kFlushActivationEvent) {
      Flush();
      return true;
    }
    if (e->type() == kWakeEvent) {
      // Nobody reads the queue (Qt runs a loop of its own): let waiting
      // callers from other threads through anyway.
      if (g_reading == 0 && internal::g_pause_depth == 0) {
        for (auto& call : TheQueue().TakeCalls()) call();
      }
      return true;
    }
    return QObject::event(e);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // Popups (menus, a combo box's list) and the menu bar work the Qt way,
    // but a modal window keeps the menu bar of the window behind it shut.
    if (watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (qobject_cast<QMenuBar*>(w) != nullptr) return IsInput(e->type()) && Blocked(ObjectOf(w));
      if (w->window()->windowType() == Qt::Popup) return false;
    }
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        // Accepting it keeps Qt's shortcuts and mnemonics out: the key comes
        // as a key press, and the system's own shortcut table decides.
        if (ObjectOf(watched) != nullptr) {
          e->accept();
          return true;
        }
        return false;
      case QEvent::KeyPress: return OnKeyPress(watched, static_cast<QKeyEvent*>(e));
      case QEvent::InputMethod: return OnInputMethod(watched, static_cast<QInputMethodEvent*>(e));
      case QEvent::FocusIn:
      case QEvent::FocusOut: OnFocus(watched, static_cast<QFocusEvent*>(e)); return false;
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate: OnActivation(watched, e->type()); return false;
      case QEvent::Close: return OnClose(watched, static_cast<QCloseEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return OnMouse(watched, static_cast<QMouseEvent*>(e));
      case QEvent::MouseMove: OnMotion(watched, static_cast<QMouseEvent*>(e)); return false;
      case QEvent::Resize: OnResize(watched); return false;
      case QEvent::Move:
        if (auto* dialog = dynamic_cast<Dialog*>(ExactObject(watched))) dialog->OnQtMove();
        return false;
      default: return false;
    }
  }

 private:
  static Object* ExactObject(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    const QVariant v = watched->property(kObjectProperty);
    return v.isValid() ? reinterpret_cast<Object*>(v.value<quintptr>()) : nullptr;
  }

  bool OnKeyPress(QObject* watched, QKeyEvent* e) {
    if (replaying) {
      if (watched == replay_target) return false;
      if (watched->isWidgetType()) {
        replay_escaped = true;  // the target let it go to its parent
        return true;
      }
      return false;
    }
    if (!watched->isWidgetType()) return false;
    Object* object = ObjectOf(watched);
    if (object == nullptr) return false;
    if (Blocked(object)) return true;
    Flush();
    const int code =
        KeyCodeFromQt(e->key(), static_cast<int>(e->modifiers()), e->text().toStdU16String());
    if (code != 0) PushEvent(kEventKeyboard, code, {}, object);
    return true;
  }

  bool OnInputMethod(QObject* watched, QInputMethodEvent* e) {
    if (replaying || !watched->isWidgetType()) return false;
    Object* object = ObjectOf(watched);
    if (object == nullptr || e->commitString().isEmpty()) return false;
    Flush();
    if (!Blocked(object)) {
      for (QChar c : e->commitString()) {
        const int code = KeyCodeFromQt(0, 0, std::u16string(1, c.unicode()));
        if (code != 0) PushEvent(kEventKeyboard, code, {}, object);
      }
    }
    return true;
  }

  void OnFocus(QObject* watched, QFocusEvent* e) {
    // A popup (a combo box's list) leaves the control's focus where it is.
    // A window switch does not: the window's display-focus event comes first,
    // then the control's, so the controller knows not to check the field.
    if (e->reason() == Qt::PopupFocusReason) return;
    Object* object = ObjectOf(watched);
    // A window's frame taking the focus on its way to a control is no news.
    if (object == nullptr || dynamic_cast<Dialog*>(object) != nullptr) return;
    if (e->type() == QEvent::FocusIn) {
      Flush();
      g_focus = object;
      PushEvent(kEventSetInputFocus, {}, {}, object);
    } else {
      // Held until the window's own news is out (see NoteActivation).
      FlushKill();
      pending_kill_ = object;
      QCoreApplication::postEvent(this, new QEvent(kFlushActivationEvent));
    }
  }

  void OnActivation(QObject* watched, QEvent::Type type) {
    Object* object = ExactObject(watched);
    // Child windows report their activation through their frame (dialog.cpp).
    if (dynamic_cast<Dialog*>(object) == nullptr ||
        qobject_cast<QMdiSubWindow*>(watched) != nullptr) {
      return;
    }
    NoteActivation(object, type == QEvent::WindowActivate);
  }

 public:
  // The order the program hears of a window switch, whatever order Qt tells
  // it in: the old window loses the display focus, then its control the
  // input focus; then the new window gains the display focus, then its
  // control the input focus. The form's controller relies on it: it knows a
  // window switch from a move inside the form by the window's news coming
  // first. So a control's focus loss and a window's activation are held
  // until the next news, or until Qt's current batch of events is done.
  void NoteActivation(Object* window, bool active) {
    if (!active) {
      PushEvent(kEventKillDisplayFocus, {}, {}, window);
      FlushKill();
      return;
    }
    FlushActivation();
    pending_activation_ = window;
    QCoreApplication::postEvent(this, new QEvent(kFlushActivationEvent));
  }
  void Flush() {
    FlushKill();
    FlushActivation();
  }
  void FlushKill() {
    if (pending_kill_ == nullptr) return;
    PushEvent(kEventKillInputFocus, {}, {}, pending_kill_);
    pending_kill_ = nullptr;
  }
  void FlushActivation() {
    if (pending_activation_ == nullptr) return;
    PushEvent(kEventSetDisplayFocus, {}, {}, pending_activation_);
    pending_activation_ = nullptr;
  }
  void Forget(Object* object) {
    if (pending_activation_ == object) pending_activation_ = nullptr;
    if (pending_kill_ == object) pending_kill_ = nullptr;
  }

 private:
  Object* pending_activation_ = nullptr;
  Object* pending_kill_ = nullptr;

  bool OnClose(QObject* watched, QCloseEvent* e) {
    Object* object = ExactObject(watched);
    if (dynamic_cast<Dialog*>(object) == nullptr || static_cast<Dialog*>(object)->closing()) {
      return false;
    }
    // The program decides: its close handler runs when the event is read.
    e->ignore();
    Flush();
    PushEvent(kEventClose, {}, {}, object);
    return true;
  }

  // The mouse position in the object's own widget (the event may belong to
  // an inner widget, such as a list's viewport).
  static QPoint LocalPoint(QWidget* w, Object* object, QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    QWidget* own = object->widget();
    if (own == nullptr || own == w || !own->isAncestorOf(w)) return p;
    return w->mapTo(own, p);
  }

  bool OnMouse(QObject* watched, QMouseEvent* e) {
    if (!watched->isWidgetType()) return false;
    Object* object = ObjectOf(watched);
    if (object == nullptr) return false;
    if (Blocked(object)) return true;
    Flush();
    const QPoint local = LocalPoint(static_cast<QWidget*>(watched), object, e);
    const plat::Value where(plat::ValueArray{local.x(), object->size().height - local.y()});
    const bool right = e->button() == Qt::RightButton;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        PushEvent(right ? kEventRbDown : kEventLbDown, where, {}, object);
        break;
      case QEvent::MouseButtonRelease:
        PushEvent(right ? kEventRbUp : kEventLbUp, where, {}, object);
        if (right) PushEvent(kEventRbClick, where, {}, object);
        break;
      default:
        PushEvent(kEventLbDblClick, where, {}, object);
        break;
    }
    return right;  // no context menus of Qt's own
  }

  // Only objects that listen get motion events: a moving mouse makes many.
  void OnMotion(QObject* watched, QMouseEvent* e) {
    if (!watched->isWidgetType()) return;
    Object* object = ObjectOf(watched);
    if (object == nullptr || !object->slot(Slot::kMotion) || Blocked(object)) return;
    const QPoint local = LocalPoint(static_cast<QWidget*>(watched), object, e);
    PushEvent(kEventMotion, plat::ValueArray{local.x(), object->size().height - local.y()}, {},
              object);
  }

  void OnResize(QObject* watched) {
    Object* object = ExactObject(watched);
    if (object == nullptr) return;
    if (auto* dialog = dynamic_cast<Dialog*>(object)) dialog->OnQtResize();
    for (Object* child : object->children()) {
      if (child->created()) child->PlaceWidget();
    }
  }
};

void PushEvent(int code, plat::Value mp1, plat::Value mp2, Object* target) {
  TheQueue().Push(Record{code, std::move(mp1), std::move(mp2), target, nullptr});
}

void Wake() {
  if (g_bridge != nullptr) QCoreApplication::postEvent(g_bridge, new QEvent(kWakeEvent));
}

}  // namespace

namespace internal {

int g_pause_depth = 0;

void BindWidget(QWidget* widget, Object* object) {
  widget->setProperty(kObjectProperty, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

void UnbindWidget(QWidget* widget) { widget->setProperty(kObjectProperty, QVariant()); }

Object* ObjectOf(QObject* o) {
  for (; o != nullptr; o = o->parent()) {
    if (!o->isWidgetType()) continue;
    const QVariant v = o->property(kObjectProperty);
    if (v.isValid()) return reinterpret_cast<Object*>(v.value<quintptr>());
  }
  return nullptr;
}

std::optional<QColor> QtColor(int color) {
  const std::optional<uint32_t> rgb = RgbOfColor(color);
  if (!rgb) return std::nullopt;
  return QColor::fromRgb(static_cast<QRgb>(*rgb));
}

std::optional<QFont> QtFont(std::string_view compound_name) {
  const std::optional<CompoundFont> parsed = ParseFontCompoundName(compound_name);
  if (!parsed) return std::nullopt;
  QFont font(ToQt(parsed->family));
  font.setPixelSize(PixelSizeOfPoints(parsed->points));
  font.setBold(parsed->bold);
  font.setItalic(parsed->italic);
  font.setUnderline(parsed->underline);
  return font;
}

bool ReplayKey(QWidget* widget, int key) {
  const QtKeyPress press = QtKeyFromCode(key);
  if (press.key == 0 || g_bridge == nullptr) return false;
  QKeyEvent event(QEvent::KeyPress, press.key, Qt::KeyboardModifiers(press.modifiers),
                  QString::fromStdU16String(press.text));
  Bridge& b = *g_bridge;
  const bool was_replaying = b.replaying;
  QWidget* const old_target = b.replay_target;
  b.replaying = true;
  b.replay_target = widget;
  b.replay_escaped = false;
  QCoreApplication::sendEvent(widget, &event);
  const bool consumed = !b.replay_escaped && event.isAccepted();
  b.replaying = was_replaying;
  b.replay_target = old_target;
  b.replay_escaped = false;
  return consumed;
}

void ForgetObject(Object* object) {
  if (g_bridge != nullptr) g_bridge->Forget(object);
  TheQueue().Forget(object);
  if (g_focus == object) g_focus = nullptr;
  if (g_last_event.target == object) g_last_event.target = nullptr;
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), object), g_modal.end());
}

void SetModal(Object* window, bool modal) {
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), window), g_modal.end());
  if (modal) g_modal.push_back(window);
}

void NoteFocus(Object* object) { g_focus = object; }

void NoteWindowActivation(Object* window, bool active) {
  if (g_bridge != nullptr) g_bridge->NoteActivation(window, active);
}

void PostCall(std::function<void()> call) {
  TheQueue().Push(Record{kEventNone, {}, {}, nullptr, std::move(call)});
  Wake();
}

}  // namespace internal

void EnsureApplication() {
  if (g_bridge != nullptr) return;
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "juv";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the program ends
  }
  g_ui_thread = std::this_thread::get_id();
  // Windows close when the program destroys them, and the program ends
  // when it says so, not when Qt sees no window left.
  QApplication::setQuitOnLastWindowClosed(false);
  g_bridge = new Bridge;
  qApp->installEventFilter(g_bridge);
  if (std::optional<QFont> font = internal::QtFont("8.Arial")) QApplication::setFont(*font);
}

bool IsUiThread() { return g_bridge != nullptr && std::this_thread::get_id() == g_ui_thread; }

Event AppEvent(int timeout_hundredths) {
  EnsureApplication();
  if (!IsUiThread()) return Event{};
  ++g_reading;
  struct Leave {
    ~Leave() { --g_reading; }
  } leave;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_hundredths * 10);
  QTimer alarm;
  alarm.setSingleShot(true);
  bool armed = false;
  bool rang = false;
  QObject::connect(&alarm, &QTimer::timeout, [&rang] { rang = true; });
  for (;;) {
    while (std::optional<Record> r = TheQueue().Pop()) {
      if (r->call) {
        r->call();
        continue;
      }
      g_last_event = Event{r->code, std::move(r->mp1), std::move(r->mp2), r->target};
      return g_last_event;
    }
    if (timeout_hundredths > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        g_last_event = Event{};
        return g_last_event;
      }
      if (!armed) {
        alarm.start(static_cast<int>(left.count()));  // wakes the wait below
        armed = true;
      }
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Block only while the alarm is still to ring, or it would never wake us.
    if (!rang && TheQueue().Empty()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
}

int NextAppEvent() {
  EnsureApplication();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return TheQueue().PeekCode();
}

const Event& LastAppEvent() { return g_last_event; }

void Dispatch(const Event& event) {
  if (event.target != nullptr && event.code != kEventNone) {
    event.target->HandleEvent(event.code, event.mp1, event.mp2);
  }
}

void PostAppEvent(int code, plat::Value mp1, plat::Value mp2, Object* target) {
  if (IsUiThread()) g_bridge->Flush();  // Qt's news of before comes first
  PushEvent(code, std::move(mp1), std::move(mp2), target);
  Wake();
}

Object* SetAppFocus(Object* object) {
  Object* before = g_focus;
  if (object == nullptr || !object->created()) return before;
  QWidget* w = object->widget();
  if (Dialog* window = object->window(); window != nullptr) window->ToFront();
  w->setFocus(Qt::OtherFocusReason);
  g_focus = object;
  return before;
}

Object* AppFocus() { return g_focus; }

void WaitKeepingEventsFlowing(const std::function<bool()>& done) {
  while (!done()) {
    const Event e = AppEvent(5);
    Dispatch(e);
  }
}

void JoinKeepingEventsFlowing(std::thread& thread) {
  if (!thread.joinable()) return;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // The thread cannot tell us when it ends; a helper that joins it can.
  std::thread joiner([&thread, ended] {
    thread.join();
    *ended = true;
    Wake();
  });
  WaitKeepingEventsFlowing([&ended] { return ended->load(); });
  joiner.join();
}

void CaptureMouse(Object* object) {
  if (object != nullptr && object->widget() != nullptr) object->widget()->grabMouse();
}

void ReleaseMouse() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

}  // namespace plat::gui
