#include "platform/gui/events.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/gui/dialog.h"
#include "platform/gui/event_bridge.h"
#include "platform/gui/idle_handler.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {
namespace {

struct Record {
  int code = kEventNone;
  plat::Value mp1;
  plat::Value mp2;
  Object* target = nullptr;
  std::uint64_t life = 0;      // which object lived at `target` when queued
  std::function<void()> call;  // work for the UI thread instead of an event
};

// The queue and the objects alive: posted to from any thread, read on the UI
// thread. Each object gets a number of its own for its life, so that an event
// can tell its target from a later object at the same address.
class Queue {
 public:
  // False (and nothing queued) when the target named has gone already.
  bool Push(Record record) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record.target != nullptr) {
      const auto it = alive_.find(record.target);
      if (it == alive_.end()) return false;
      record.life = it->second;
    }
    records_.push_back(std::move(record));
    return true;
  }
  std::optional<Record> Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.empty()) return std::nullopt;
    Record r = std::move(records_.front());
    records_.pop_front();
    if (r.target != nullptr && !AliveLocked(r.target, r.life)) {
      r.target = nullptr;
      r.life = 0;
    }
    return r;
  }
  std::uint64_t Register(const Object* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t life = ++last_life_;
    alive_[object] = life;
    return life;
  }
  // life 0: any object at that address.
  bool Alive(const Object* object, std::uint64_t life = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    return AliveLocked(object, life);
  }
  std::uint64_t LifeOf(const Object* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = alive_.find(object);
    return it == alive_.end() ? 0 : it->second;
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
  // Events (not calls) that `take` wants, taken out in order.
  std::vector<Event> Take(const std::function<bool(const Event&)>& take) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> taken;
    auto keep = std::remove_if(records_.begin(), records_.end(), [&](Record& r) {
      if (r.call) return false;
      Event e{r.code, r.mp1, r.mp2, r.target, r.life};
      if (e.target != nullptr && !AliveLocked(e.target, e.target_life)) {
        e.target = nullptr;
        e.target_life = 0;
      }
      if (!take(e)) return false;
      taken.push_back(std::move(e));
      return true;
    });
    records_.erase(keep, records_.end());
    return taken;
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
    alive_.erase(object);
    for (Record& r : records_) {
      if (r.target == object) {
        r.target = nullptr;
        r.life = 0;
      }
    }
  }

 private:
  bool AliveLocked(const Object* object, std::uint64_t life) const {
    const auto it = alive_.find(object);
    return it != alive_.end() && (life == 0 || it->second == life);
  }

  std::mutex mutex_;
  std::deque<Record> records_;                              // guarded by mutex_
  std::unordered_map<const Object*, std::uint64_t> alive_;  // guarded by mutex_
  std::uint64_t last_life_ = 0;                             // guarded by mutex_
};

Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

// Read by every thread (IsUiThread, RequireUiThread), set once by the UI thread.
std::atomic<bool> g_ready{false};  // EnsureApplication has run
std::atomic<std::thread::id> g_ui_thread{};
int g_reading = 0;  // depth of AppEvent calls on the stack
Event g_last_event;
Object* g_focus = nullptr;
std::vector<Object*> g_modal;  // application-modal windows, the newest last
IdleHandler g_idle;            // answers waits in place of a user

void Wake() {
  if (QObject* bridge = internal::BridgeObject()) {
    QCoreApplication::postEvent(bridge, new QEvent(internal::kWakeEvent));
  }
}

bool IsInside(Object* object, Object* ancestor) {
  for (Object* o = object; o != nullptr; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// The window keeps its focused control, to hand the focus back to it.
void RememberInWindow(Object* object) {
  if (dynamic_cast<Dialog*>(object) != nullptr) return;
  if (Dialog* window = object->window()) window->NoteFocusInside(object);
}

// Where the focus goes when the program gives it to `object`: a window (or
// its drawing area) passes it on to the control of it that had it last, a window hosting
// child windows first to its active child window. Only a window without
// such a control takes it itself, its frame taking typed keys.
Object* FocusTarget(Object* object) {
  // A window's drawing area stands for its window.
  if (auto* owner = dynamic_cast<Dialog*>(object->parent());
      owner != nullptr && owner->drawing_area() == object) {
    object = owner;
  }
  auto* window = dynamic_cast<Dialog*>(object);
  for (int depth = 0; window != nullptr && depth < 8; ++depth) {
    // A child window disabled for the moment still gets it: its enabling
    // hands it on to the keyboard (Dialog::ApplyEnabled).
    if (Dialog* child = window->active_child_window(); child != nullptr) {
      window = child;
      continue;
    }
    if (Object* control = window->last_focus()) return control;
    return window;
  }
  return object;
}

// Input for an object outside the newest modal window is dropped.
bool Blocked(Object* object) {
  return object != nullptr && !g_modal.empty() && !IsInside(object, g_modal.back());
}

}  // namespace

namespace internal {

int g_pause_depth = 0;

void PushEvent(int code, plat::Value mp1, plat::Value mp2, Object* target) {
  // News of an object that has gone (Qt may tell of a widget after its
  // object) is no news.
  (void)TheQueue().Push(Record{code, std::move(mp1), std::move(mp2), target, 0, nullptr});
}

void RegisterObject(const Object* object) { (void)TheQueue().Register(object); }

bool IsAlive(const Object* object) { return object != nullptr && TheQueue().Alive(object); }

bool InputBlocked(Object* object) { return Blocked(object); }

bool QueueIsRead() { return g_reading > 0 || g_pause_depth > 0; }

std::vector<std::function<void()>> TakeWaitingCalls() { return TheQueue().TakeCalls(); }

void ForgetObject(Object* object) {
  ForgetInBridge(object);
  TheQueue().Forget(object);
  if (g_focus == object) g_focus = nullptr;
  if (g_last_event.target == object) {
    g_last_event.target = nullptr;
    g_last_event.target_life = 0;
  }
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), object), g_modal.end());
}

void SetModal(Object* window, bool modal) {
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), window), g_modal.end());
  if (modal) g_modal.push_back(window);
}

void NoteFocus(Object* object) {
  if (!IsAlive(object)) return;
  g_focus = object;
  RememberInWindow(object);
}

void PostCall(std::function<void()> call) {
  (void)TheQueue().Push(Record{kEventNone, {}, {}, nullptr, 0, std::move(call)});
  Wake();
}

}  // namespace internal

namespace {
// Qt's own dialogs (file chooser, print dialog, message box buttons) speak
// the program's language, German.
void LoadGermanTranslations() {
  // Sizes, file types and dates in Qt's dialogs follow the default locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_de", "qt_de"}) {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLatin1String(name), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      delete translator;
    }
  }
}
// Qt's file dialog writes sizes and dates in the system locale ("158 bytes",
// "19 Dec 2026"), which Qt reads from the environment once, while the
// application starts. For that moment the environment names German; then
// the user's settings come back, for the C library and for child programs.
class GermanSystemLocale {
 public:
  GermanSystemLocale() {
    if (const char* all = std::getenv("LC_ALL")) old_ = all;
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  ~GermanSystemLocale() {
    (void)QLocale::system();  // read now, while the environment says German
    if (old_) {
      ::setenv("LC_ALL", old_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, "");
  }
  GermanSystemLocale(const GermanSystemLocale&) = delete;
  GermanSystemLocale& operator=(const GermanSystemLocale&) = delete;

 private:
  std::optional<std::string> old_;
};
// Qt says on standard error what it made of the environment: a runtime
// folder it had to choose itself (a start under su, cron or a bare
// session), and without a display (offscreen, minimal) what the platform
// plugin cannot do (raise a window, pass size hints on). Standard error is
// for the run's own words, so those notices go, in every start; every other
// message of Qt goes on to the handler that was there before.
QtMessageHandler g_previous_handler = nullptr;
bool IsPlatformNotice(const QString& message) {
  return message.startsWith(QLatin1String("This plugin does not support")) ||
         message.startsWith(QLatin1String("QStandardPaths: "));
}

void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg && IsPlatformNotice(message)) return;
  if (g_previous_handler != nullptr) {
    g_previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

void DropPlatformNoticesFromNowOn() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_handler = qInstallMessageHandler(DropPlatformNotices); });
}

// A field or button that cannot be used still shows what it holds. The
// style's pale grey falls far below a readable contrast on white, on the
// window's grey and on the yellow of the field highlight; this grey keeps
// at least 4.5:1 on all three and still looks unlike black.
void UseReadableDisabledText() {
  constexpr QRgb kDisabledText = 0x595959;
  QPalette palette = QApplication::palette();
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
    palette.setColor(QPalette::Disabled, role, QColor(kDisabledText));
  }
  QApplication::setPalette(palette);
}
}  // namespace

void EnsureApplication() {
  if (g_ready) return;
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "juv";
    static char* argv[] = {name, nullptr};
    // The application's construction already looks for the runtime folder,
    // which a run under cron or su lacks: every start filters from before it.
    DropPlatformNoticesFromNowOn();
    GermanSystemLocale german;
    new QApplication(argc, argv);  // lives until the program ends
  }
  // Qt takes the user's locale for the C library; under a German one
  // printf and strtod would write and read "1234,50", and index keys,
  // DBF numbers and SQL scripts depend on the point.
  std::setlocale(LC_NUMERIC, "C");
  g_ui_thread = std::this_thread::get_id();
  // Windows close when the program destroys them, and the program ends
  // when it says so, not when Qt sees no window left.
  QApplication::setQuitOnLastWindowClosed(false);
  internal::InstallEventBridge();
  DropPlatformNoticesFromNowOn();
  LoadGermanTranslations();
  UseReadableDisabledText();
  // A window that names no icon of its own shows the program's, not Qt's.
  if (std::optional<QPixmap> icon = internal::PictureOf(kPictureWindowIcon, 32)) {
    QApplication::setWindowIcon(QIcon(*icon));
  }
  g_ready = true;
  if (std::optional<QFont> font = internal::QtFont("8.Arial")) QApplication::setFont(*font);
}

bool ObjectAlive(const Object* object) { return internal::IsAlive(object); }

bool IsUiThread() { return g_ready && std::this_thread::get_id() == g_ui_thread; }

void RequireUiThread(const char* call) {
  if (!g_ready || std::this_thread::get_id() == g_ui_thread) return;
  std::fprintf(stderr, "plat::gui: %s called outside the UI thread\n", call);
  std::fflush(stderr);
  std::abort();
}

int WheelDistance(const Event& event) {
  if (event.code != kEventWheel || !event.mp2.IsArray()) return 0;
  const plat::ValueArray& parts = event.mp2.AsArray();
  return parts.size() < 2 ? 0 : static_cast<int>(parts[1].AsNumber());
}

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
      g_last_event = Event{r->code, std::move(r->mp1), std::move(r->mp2), r->target, r->life};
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
    // A step of the handler may open a window that waits in turn: its wait
    // calls the handler again.
    if (timeout_hundredths == 0 && g_idle && TheQueue().Empty() && g_idle()) continue;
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

std::vector<Event> TakeAppEvents(const std::function<bool(const Event&)>& take,
                                 int timeout_hundredths) {
  EnsureApplication();
  if (!IsUiThread()) return {};
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_hundredths * 10);
  for (;;) {
    // Qt's news of typed keys and clicks reaches the queue here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    internal::FlushFocusNews();
    std::vector<Event> taken = TheQueue().Take(take);
    if (!taken.empty() || Clock::now() >= deadline) return taken;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

const Event& LastAppEvent() { return g_last_event; }

void Dispatch(const Event& event) {
  if (event.target == nullptr || event.code == kEventNone) return;
  // A copy of an event may outlive its target (a handler before deleted it).
  if (!TheQueue().Alive(event.target, event.target_life)) return;
  event.target->HandleEvent(event.code, event.mp1, event.mp2);
}

void PostAppEvent(int code, plat::Value mp1, plat::Value mp2, Object* target) {
  if (IsUiThread()) internal::FlushFocusNews();  // Qt's news of before comes first
  internal::PushEvent(code, std::move(mp1), std::move(mp2), target);
  Wake();
}

Object* SetAppFocus(Object* object) {
  RequireUiThread("SetAppFocus");
  Object* before = g_focus;
  if (object == nullptr || !object->created()) return before;
  object = FocusTarget(object);
  QWidget* w = object->widget();
  if (Dialog* window = object->window(); window != nullptr) window->ToFront();
  w->setFocus(Qt::OtherFocusReason);
  // The program moves the focus itself, Tab included, so Qt never sees the
  // keyboard do it and would draw no focus mark: the mark shows all the same.
  w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  w->update();
  g_focus = object;
  RememberInWindow(object);
  return before;
}

Object* AppFocus() { return g_focus; }

IdleHandler SetIdleHandler(IdleHandler handler) {
  RequireUiThread("SetIdleHandler");
  IdleHandler before = std::move(g_idle);
  g_idle = std::move(handler);
  return before;
}

Object* ModalWindow() { return g_modal.empty() ? nullptr : g_modal.back(); }

Object* KeyboardFocus() {
  QWidget* w = QApplication::focusWidget();
  return w != nullptr ? internal::ObjectOf(w) : nullptr;
}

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
