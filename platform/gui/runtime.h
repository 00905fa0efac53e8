#pragma once
// Services of the GUI runtime besides windows: the thread's periodic timer,
// tones, pauses, the time of day, the insert mode of the edit fields, the
// mouse pointer, the size of a text, the clipboard, and the desktop's program
// for a file (the help viewer).
// Thread safety: said on each function.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/object.h"

namespace plat::gui {

// Arms the calling thread's periodic timer: `action` runs every
// `interval_hundredths`, between two events of the UI thread. Arming again
// replaces the action armed before; an interval of 0 or an empty action
// stops the timer. UI thread only: false from another thread.
[[nodiscard]] bool SetTimerEvent(int interval_hundredths, std::function<void()> action);

// A periodic timer of one user's own. The thread's timer above is shared:
// arming it replaces what another user armed (a button's tip clearing and a
// long export would stop each other's). Ticks run between two events of the
// UI thread; a tick still queued when the timer is stopped, re-armed or
// destroyed does not run. UI thread only.
class PeriodicTimer {
 public:
  PeriodicTimer();
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Replaces the action armed before. An interval of 0 stops the timer.
  void Start(int interval_hundredths, std::function<void()> action);
  void Stop();
  bool active() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A tone of `frequency_hz` for `duration_hundredths`. The desktop's beep
// unless a tone sink is set. Any thread.
inline constexpr int kDefaultToneHundredths = 10;
void Tone(int frequency_hz, int duration_hundredths = kDefaultToneHundredths);
using ToneSink = std::function<void(int frequency_hz, int duration_hundredths)>;
// Sets where tones go; returns the sink set before. Empty: the desktop's beep.
ToneSink SetToneSink(ToneSink sink);

// Waits `hundredths`. On the UI thread the windows keep painting, but no
// event of the queue is dispatched meanwhile. Any thread.
void Pause(int hundredths);

// The size of the desktop's work area (the primary screen).
Size DesktopSize();

// Whether windows can be shown at all: a platform that needs no display
// server (QT_QPA_PLATFORM offscreen, vnc, ...), or DISPLAY or
// WAYLAND_DISPLAY set. Checked before Qt starts, which aborts without one.
bool DisplayAvailable();

// The font of everything that sets none of its own (menus, plain boxes),
// from a compound name such as "13.Arial"; false when it names no font.
[[nodiscard]] bool SetDefaultFont(std::string_view compound_name);

// Seconds since midnight, local time, with hundredths.
double SecondsOfDay();

// The insert mode of the edit fields: one for the UI thread, off at start.
bool InsertMode();
void SetInsertMode(bool on);

// Mouse pointers by resource number.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 31;
void SetPointer(Object* object, int pointer);

// Width and height in pixels of `text` in the font of that compound name.
Size TextBox(std::string_view text, std::string_view font_compound_name);
// The same in the font the object shows (its own, or the one it inherits
// from its window); the program font before the object is created.
Size TextBoxOf(const Object* object, std::string_view text);
// The width a window needs for `title` to show whole in its title bar: the
// text in the title bar's font, the window's icon and its three buttons.
int TitleBarWidth(std::string_view title);

// The clipboard's text (format 1); nullopt when it holds no text.
std::optional<std::string> ClipboardText();
// Puts the text on the clipboard; false when the clipboard refused it (the
// text read back is not the text given).
[[nodiscard]] bool SetClipboardText(std::string_view text);
// What writes to the clipboard: the desktop's clipboard unless a test sets
// another (one that keeps nothing stands for a clipboard that refuses).
// Returns the writer set before; empty: the desktop's.
using ClipboardWriter = std::function<void(std::string_view text)>;
ClipboardWriter SetClipboardWriter(ClipboardWriter writer);

// Hands a host file or URL to the desktop's program for it (xdg-open's job);
// false when the desktop refused. Tests replace the starter.
using DesktopStarter = std::function<bool(const std::string& host_path_or_url)>;
DesktopStarter SetDesktopStarter(DesktopStarter starter);
[[nodiscard]] bool OpenWithDesktop(const std::string& host_path_or_url);
// The help viewer: the desktop's viewer for a help file.
[[nodiscard]] bool ShowHelpFile(const std::string& host_path);

// The runtime's plain message box: the text, an OK button, and a wait until
// it is closed. For the few messages outside the system's own message window.
void PlainMessageBox(Object* owner, std::string_view text, std::string_view title);

// The file chooser. Paths are host paths as 1252 text. nullopt when the user
// cancelled.
struct FileDialogOptions {
  std::string title;
  std::string folder;
  std::string file_name;
  // "Tabellen (*.dbf)" lines; empty: every file.
  std::vector<std::string> filters;
  bool save = false;
  // An open dialog that also takes a name not on disk yet (a new form): it
  // reads "Öffnen", as the file is opened, never written, by the choice.
  bool allow_new = false;
  // A save dialog asks before it names an existing file; a chooser of a
  // file to edit (an existing form) must not.
  bool confirm_overwrite = true;
};
std::optional<std::string> FileDialog(Object* owner, const FileDialogOptions& options);

}  // namespace plat::gui
