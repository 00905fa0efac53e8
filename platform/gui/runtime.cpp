#include "platform/gui/runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/file_dialog_fit.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"

namespace plat::gui {
namespace {

std::mutex g_sink_mutex;
ToneSink g_tone_sink;  // guarded by g_sink_mutex
std::mutex g_starter_mutex;
DesktopStarter g_starter;  // guarded by g_starter_mutex
std::mutex g_clipboard_mutex;
ClipboardWriter g_clipboard_writer;  // guarded by g_clipboard_mutex
std::atomic<bool> g_insert_mode{false};

}  // namespace

bool SetTimerEvent(int interval_hundredths, std::function<void()> action) {
  if (!IsUiThread()) return false;
  static QTimer* timer = nullptr;  // the UI thread's one timer
  static std::function<void()> armed;
  static int generation = 0;  // a tick queued before re-arming must not run
  if (timer == nullptr) {
    timer = new QTimer(qApp);
    // The action goes through the queue so that it runs between two events,
    // not inside whatever Qt is doing at that moment.
    QObject::connect(timer, &QTimer::timeout, [] {
      if (!armed) return;
      internal::PostCall([tick = generation] {
        if (tick == generation && armed) armed();
      });
    });
  }
  ++generation;
  armed = std::move(action);
  if (interval_hundredths <= 0 || !armed) {
    armed = nullptr;
    timer->stop();
    return true;
  }
  timer->start(interval_hundredths * 10);
  return true;
}

struct PeriodicTimer::State {
  QTimer timer;
  std::function<void()> action;
  int generation = 0;  // a tick queued before re-arming must not run
};

PeriodicTimer::PeriodicTimer() : state_(std::make_shared<State>()) {
  std::weak_ptr<State> weak = state_;
  QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
    const std::shared_ptr<State> state = weak.lock();
    if (!state || !state->action) return;
    internal::PostCall([weak, tick = state->generation] {
      const std::shared_ptr<State> s = weak.lock();
      // A copy: the action may re-arm or stop its own timer.
      if (s && s->generation == tick && s->action) {
        const std::function<void()> action = s->action;
        action();
      }
    });
  });
}

PeriodicTimer::~PeriodicTimer() = default;

void PeriodicTimer::Start(int interval_hundredths, std::function<void()> action) {
  ++state_->generation;
  state_->action = std::move(action);
  if (interval_hundredths <= 0 || !state_->action) {
    Stop();
    return;
  }
  state_->timer.start(interval_hundredths * 10);
}

void PeriodicTimer::Stop() {
  ++state_->generation;
  state_->action = nullptr;
  state_->timer.stop();
}

bool PeriodicTimer::active() const { return state_->timer.isActive(); }

void Tone(int frequency_hz, int duration_hundredths) {
  ToneSink sink;
  {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    sink = g_tone_sink;
  }
  if (sink) {
    sink(frequency_hz, duration_hundredths);
  } else if (IsUiThread()) {
    QApplication::beep();
  } else {
    internal::PostCall([] { QApplication::beep(); });  // the desktop's beep is the UI's
  }
}

ToneSink SetToneSink(ToneSink sink) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  std::swap(sink, g_tone_sink);
  return sink;
}

void Pause(int hundredths) {
  if (!IsUiThread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10));
    return;
  }
  ++internal::g_pause_depth;
  struct Resume {
    ~Resume() { --internal::g_pause_depth; }
  } resume;
  QElapsedTimer clock;
  clock.start();
  const qint64 total = static_cast<qint64>(hundredths) * 10;
  while (clock.elapsed() < total) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                    static_cast<int>(total - clock.elapsed()));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(10, total)));
  }
}

Size DesktopSize() {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect work = screen->availableGeometry();
  return {work.width(), work.height()};
}

bool SetDefaultFont(std::string_view compound_name) {
  EnsureApplication();
  const std::optional<QFont> font = internal::QtFont(compound_name);
  if (!font) return false;
  QApplication::setFont(*font);
  return true;
}

bool DisplayAvailable() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = chosen != nullptr ? chosen : "";
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) {
    return true;
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

double SecondsOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 /
      10;
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + hundredths / 100.0;
}

bool InsertMode() { return g_insert_mode.load(); }
void SetInsertMode(bool on) { g_insert_mode = on; }

void SetPointer(Object* object, int pointer) {
  if (object == nullptr || object->widget() == nullptr) return;
  if (pointer == kPointerHourglass) {
    object->widget()->setCursor(Qt::WaitCursor);
  } else {
    object->widget()->unsetCursor();
  }
}

Size TextBox(std::string_view text, std::string_view font_compound_name) {
  EnsureApplication();
  const std::optional<QFont> font = internal::QtFont(font_compound_name);
  const QFontMetrics metrics(font ? *font : QApplication::font());
  return {metrics.horizontalAdvance(ToQt(text)), metrics.height()};
}

Size TextBoxOf(const Object* object, std::string_view text) {
  EnsureApplication();
  const QFont font = object != nullptr && object->widget() != nullptr ? object->widget()->font()
                                                                      : QApplication::font();
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(ToQt(text)), metrics.height()};
}

int TitleBarWidth(std::string_view title) {
  EnsureApplication();
  // Child windows draw their title bold in the font Qt keeps for them.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  constexpr int kIconAndButtons = 5;  // icon, three buttons, margins: one bar height each
  return metrics.horizontalAdvance(ToQt(title)) + kIconAndButtons * bar;
}

std::optional<std::string> ClipboardText() {
  EnsureApplication();
  const QClipboard* clipboard = QApplication::clipboard();
  if (clipboard == nullptr || !clipboard->mimeData() || !clipboard->mimeData()->hasText()) {
    return std::nullopt;
  }
  return FromQt(clipboard->text());
}

ClipboardWriter SetClipboardWriter(ClipboardWriter writer) {
  std::lock_guard<std::mutex> lock(g_clipboard_mutex);
  std::swap(writer, g_clipboard_writer);
  return writer;
}

bool SetClipboardText(std::string_view text) {
  EnsureApplication();
  ClipboardWriter writer;
  {
    std::lock_guard<std::mutex> lock(g_clipboard_mutex);
    writer = g_clipboard_writer;
  }
  if (writer) {
    writer(text);
  } else if (QClipboard* clipboard = QApplication::clipboard()) {
    clipboard->setText(ToQt(text));
  }
  // Another program may own the clipboard and keep our text out: only what
  // reads back counts.
  return ClipboardText().value_or(std::string()) == text;
}

DesktopStarter SetDesktopStarter(DesktopStarter starter) {
  std::lock_guard<std::mutex> lock(g_starter_mutex);
  std::swap(starter, g_starter);
  return starter;
}

bool OpenWithDesktop(const std::string& host_path_or_url) {
  DesktopStarter starter;
  {
    std::lock_guard<std::mutex> lock(g_starter_mutex);
    starter = g_starter;
  }
  if (starter) return starter(host_path_or_url);
  EnsureApplication();
  const QString target = ToQt(host_path_or_url);
  // A plain path is a file, never a command line or an option.
  const QUrl url = target.contains(QStringLiteral("://")) || target.startsWith(u"mailto:") ||
                           target.startsWith(u"tel:")
                       ? QUrl(target)
                       : QUrl::fromLocalFile(target);
  return QDesktopServices::openUrl(url);
}

bool ShowHelpFile(const std::string& host_path) { return OpenWithDesktop(host_path); }

void PlainMessageBox(Object* owner, std::string_view text, std::string_view title) {
  EnsureApplication();
  QWidget* parent = owner != nullptr ? owner->widget() : nullptr;
  QMessageBox box(QMessageBox::NoIcon, ToQt(title), ToQt(text), QMessageBox::Ok, parent);
  box.exec();
}

namespace {

bool HoldsWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// A name with a wildcard, typed or proposed, filters the list as a mask
// does; it names no file.
class FileChooser : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QString name = QFileInfo(files.front()).fileName();
      if (HoldsWildcard(name)) {
        setNameFilter(name);
        selectFile(QString());
        return;
      }
    }
    QFileDialog::accept();
  }
};

}  // namespace

std::optional<std::string> FileDialog(Object* owner, const FileDialogOptions& options) {
  EnsureApplication();
  QStringList filters;
  for (const std::string& f : options.filters) filters << ToQt(f);
  QString start = ToQt(options.folder);
  if (!options.file_name.empty() && !HoldsWildcard(ToQt(options.file_name))) {
    start = start.isEmpty() ? ToQt(options.file_name) : start + u'/' + ToQt(options.file_name);
  }
  QWidget* parent = owner != nullptr ? owner->widget() : nullptr;
  FileChooser dialog(parent, ToQt(options.title), start, filters.join(QStringLiteral(";;")));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(options.save || options.allow_new ? QFileDialog::AnyFile
                                                      : QFileDialog::ExistingFile);
  if (!options.confirm_overwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  FitFileDialog(dialog, parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  if (chosen.isEmpty() || HoldsWildcard(QFileInfo(chosen).fileName())) return std::nullopt;
  return FromQt(chosen);
}

}  // namespace plat::gui
