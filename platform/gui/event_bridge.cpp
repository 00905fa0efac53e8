#include "platform/gui/event_bridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/idle_handler.h"
#include "platform/gui/keys.h"
#include "platform/gui/palette.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui::internal {
namespace {

constexpr char kObjectProperty[] = "plat_gui_object";

// The object bound to `o`; none when it has gone while Qt still holds the
// widget (a widget waiting for its deleteLater).
Object* BoundObject(QObject* o) {
  const QVariant v = o->property(kObjectProperty);
  if (!v.isValid()) return nullptr;
  auto* object = reinterpret_cast<Object*>(v.value<quintptr>());
  return IsAlive(object) ? object : nullptr;
}

const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::User + 18);
class EventBridge;
EventBridge* g_bridge = nullptr;  // UI thread; made once by InstallEventBridge

// A top-level window that none of our objects owns, such as a dialog that
// Qt made for us.
bool InForeignWindow(QWidget* w) {
  QWidget* window = w->window();
  return window != nullptr && BoundObject(window) == nullptr &&
         !window->property(kObjectProperty).isValid();
}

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

// Turns Qt's input and window events into queue events.
class EventBridge : public QObject {
 public:
  bool replaying = false;
  QWidget* replay_target = nullptr;
  bool replay_escaped = false;

  bool event(QEvent* e) override {
    if (e->type() == kFlushEvent) {
      Flush();
      return true;
    }
    if (e->type() == kWakeEvent) {
      // Nobody reads the queue (Qt runs a loop of its own): let waiting
      // callers from other threads through anyway.
      if (!QueueIsRead()) {
        for (auto& call : TakeWaitingCalls()) call();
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
      if (qobject_cast<QMenuBar*>(w) != nullptr) {
        // The bar's own mnemonic shortcuts stay out: the menu bar opens its
        // menus by the program's keys (MenuBar::HandleKey), the same letter
        // moving on to the next menu that marks it.
        if (e->type() == QEvent::ShortcutOverride) {
          e->accept();
          return true;
        }
        return IsInput(e->type()) && InputBlocked(ObjectOf(w));
      }
      if (w->window()->windowType() == Qt::Popup) return false;
      // Qt's own dialogs (file chooser, print dialog, message boxes) read
      // their keys, clicks and focus themselves: nothing of theirs may be
      // queued for, or replayed into, the window behind them.
      if (InForeignWindow(w)) return false;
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
      case QEvent::KeyPress:
        return OnKeyPress(watched, static_cast<QKeyEvent*>(e));
      case QEvent::InputMethod:
        return OnInputMethod(watched, static_cast<QInputMethodEvent*>(e));
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        OnFocus(watched, static_cast<QFocusEvent*>(e));
        return false;
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        OnActivation(watched, e->type());
        return false;
      case QEvent::Close:
        return OnClose(watched, static_cast<QCloseEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return OnMouse(watched, static_cast<QMouseEvent*>(e));
      case QEvent::MouseMove:
        OnMotion(watched, static_cast<QMouseEvent*>(e));
        return false;
      case QEvent::Wheel:
        return OnWheel(watched, static_cast<QWheelEvent*>(e));
      case QEvent::Resize:
        OnResize(watched);
        return false;
      case QEvent::Move:
        if (auto* dialog = dynamic_cast<Dialog*>(ExactObject(watched))) dialog->OnQtMove();
        return false;
      default:
        return false;
    }
  }

 private:
  static Object* ExactObject(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    return BoundObject(watched);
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
    if (InputBlocked(object)) return true;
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
    if (!InputBlocked(object)) {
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
      // A window going away hands Qt's focus from one of its dying controls
      // to the next; the focus the program gave elsewhere meanwhile stays.
      if (Dialog* window = object->window(); window != nullptr && window->closing()) return;
      Flush();
      NoteFocus(object);
      PushEvent(kEventSetInputFocus, {}, {}, object);
    } else {
      // Held until the window's own news is out (see NoteActivation).
      FlushKill();
      pending_kill_ = object;
      QCoreApplication::postEvent(this, new QEvent(kFlushEvent));
    }
  }

  void OnActivation(QObject* watched, QEvent::Type type) {
    Object* object = ExactObject(watched);
    // Child windows report their activation through their frame (dialog.cpp).
    if (dynamic_cast<Dialog*>(object) == nullptr ||
        qobject_cast<QMdiSubWindow*>(watched) != nullptr) {
      return;
    }
    if (type == QEvent::WindowActivate && InputBlocked(object)) ActivateModalLater();
    NoteActivation(object, type == QEvent::WindowActivate);
  }

  // A click on a window behind a modal one (its title bar, say) makes the
  // desktop activate it, and its keys would be dropped: the modal window,
  // still standing above it, takes the keyboard back, as its clicks and
  // keys stay its own.
  static void ActivateModalLater() {
    QMetaObject::invokeMethod(
        qApp,
        [] {
          Object* modal = ModalWindow();
          QWidget* w = modal != nullptr && modal->widget() != nullptr ? modal->widget()->window()
                                                                       : nullptr;
          if (w == nullptr || !w->isVisible() || w->isActiveWindow()) return;
          w->raise();
          w->activateWindow();
        },
        Qt::QueuedConnection);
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
    QCoreApplication::postEvent(this, new QEvent(kFlushEvent));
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
  quint64 last_wheel_time_ = 0;
  QPointF last_wheel_at_;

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
  static QPoint LocalPoint(QWidget* w, Object* object, QSinglePointEvent* e) {
    const QPoint p = e->position().toPoint();
    QWidget* own = object->widget();
    if (own == nullptr || own == w || !own->isAncestorOf(w)) return p;
    return w->mapTo(own, p);
  }

  bool OnMouse(QObject* watched, QMouseEvent* e) {
    if (!watched->isWidgetType()) return false;
    Object* object = ObjectOf(watched);
    if (object == nullptr) return false;
    if (InputBlocked(object)) return true;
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
  bool OnWheel(QObject* watched, QWheelEvent* e) {
    if (!watched->isWidgetType()) return false;
    Object* object = ObjectOf(watched);
    if (object == nullptr) return false;
    if (InputBlocked(object)) return true;
    const int distance = e->angleDelta().y();
    if (distance == 0) return false;  // a sideways turn
    // Qt hands a wheel event up the parents the widget leaves it to: one
    // turn is queued once, for the widget that saw it first.
    if (e->timestamp() != 0 && e->timestamp() == last_wheel_time_ &&
        e->globalPosition() == last_wheel_at_) {
      return false;
    }
    last_wheel_time_ = e->timestamp();
    last_wheel_at_ = e->globalPosition();
    Flush();
    const QPoint local = LocalPoint(static_cast<QWidget*>(watched), object, e);
    PushEvent(kEventWheel, plat::ValueArray{local.x(), object->size().height - local.y()},
              plat::ValueArray{static_cast<int>(e->modifiers()), distance}, object);
    return false;
  }

  void OnMotion(QObject* watched, QMouseEvent* e) {
    if (!watched->isWidgetType()) return;
    Object* object = ObjectOf(watched);
    if (object == nullptr || !object->slot(Slot::kMotion) || InputBlocked(object)) return;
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
}  // namespace

void InstallEventBridge() {
  if (g_bridge != nullptr) return;
  g_bridge = new EventBridge;
  qApp->installEventFilter(g_bridge);
}

QObject* BridgeObject() { return g_bridge; }

void FlushFocusNews() {
  if (g_bridge != nullptr) g_bridge->Flush();
}

void ForgetInBridge(Object* object) {
  if (g_bridge != nullptr) g_bridge->Forget(object);
}

void BindWidget(QWidget* widget, Object* object) {
  widget->setProperty(kObjectProperty, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

void UnbindWidget(QWidget* widget) { widget->setProperty(kObjectProperty, QVariant()); }

Object* ObjectOf(QObject* o) {
  for (; o != nullptr; o = o->parent()) {
    if (!o->isWidgetType()) continue;
    if (Object* object = BoundObject(o)) return object;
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
  EventBridge& b = *g_bridge;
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

void NoteWindowActivation(Object* window, bool active) {
  if (g_bridge != nullptr && IsAlive(window)) g_bridge->NoteActivation(window, active);
}

}  // namespace plat::gui::internal
