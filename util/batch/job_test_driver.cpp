#include "util/batch/job_test_driver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "framework/access/parameter_files.h"
#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/input/invisible_get.h"
#include "framework/input/qp_get.h"
#include "framework/print/engine_binding.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/run_end_entry.h"
#include "framework/util/sound.h"
#include "platform/base/runtime_error.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/idle_handler.h"
#include "platform/gui/runtime.h"
#include "platform/os/atomic_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/report/engine_windows.h"
#include "platform/report/pdf_engine.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/form_driver.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

std::optional<int> ParseKey(std::string_view s) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  int key = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    key = key * 10 + (c - '0');
  }
  return key;
}

std::optional<plat::os::LocalTime> ParseClock(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6) {
    return std::nullopt;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return plat::os::LocalTime{
      .date = plat::Date::FromYmd(y, mo, d), .hour = h, .minute = mi, .second = s};
}

std::string Utf8(std::string_view cp1252) { return plat::text::Cp1252ToUtf8(cp1252); }

constexpr int kMaxWatchdogSeconds = 86400;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The lines a job adds to one log file of the protocol folder, as text
// without the entry's date, time, program and user. Only the entries this
// process writes count (framework/util/logs.h, LogEntryObserver): another
// workstation's or job's lines in the shared file are not this run's.
// Not file-local: the responder of the header holds it.
class LogWatch {
 public:
  explicit LogWatch(std::string file_name) : file_name_(std::move(file_name)) {}

  const std::string& file_name() const { return file_name_; }

  // From now on.
  void Mark() {
    path_ = plat::xbase::Upper(ProtocolFolder() + file_name_);
    pending_.clear();
    marked_ = true;
  }

  // An entry this process writes into `path`.
  void Observe(std::string_view path, std::string_view bytes) {
    if (marked_ && plat::xbase::Upper(path) == path_) pending_.append(bytes);
  }

  // The lines written since the last call or the mark.
  std::vector<std::string> TakeNewLines() {
    std::vector<std::string> texts;
    std::istringstream lines(std::exchange(pending_, {}));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (std::optional<std::string> text = EntryText(line)) texts.push_back(*text);
    }
    return texts;
  }

 private:
  // A head line "date|hh:mm:ss|program|user[|text]" gives its text (none
  // for the head of a list); any other line is text of the entry.
  static std::optional<std::string> EntryText(const std::string& line) {
    size_t bars[4];
    size_t found = 0;
    for (size_t from = 0; found < 4; ++found) {
      bars[found] = line.find('|', from);
      if (bars[found] == std::string::npos) break;
      from = bars[found] + 1;
    }
    if (found < 3) return line;
    const std::string time = line.substr(bars[0] + 1, bars[1] - bars[0] - 1);
    const bool stamped = time.size() == 8 && time[2] == ':' && time[5] == ':';
    if (!stamped) return line;
    if (found < 4) return std::nullopt;
    return line.substr(bars[3] + 1);
  }

  std::string file_name_;
  std::string path_;     // upper case, as compared
  std::string pending_;  // entries observed since the last take
  bool marked_ = false;
};

// Why a text answer does not fit the one-value box's field of `initial`'s
// type and `picture`, as the field would take it typed; empty when it fits.
// A date is checked by the box itself (it refuses a date that is none).
std::string RefusedByField(const plat::Value& initial, const std::optional<std::string>& picture,
                           std::string_view text) {
  if (initial.IsNumeric()) {
    // Digits, one decimal point, a leading minus, blanks around: what a
    // number field takes. Nothing is read past a character it does not take.
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (const char c : t) {
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        return "das Zahlenfeld nimmt \"" + std::string(text) + "\" nicht an";
      }
    }
    return digit || text.find_first_not_of(' ') == std::string_view::npos
               ? std::string()
               : "das Zahlenfeld nimmt \"" + std::string(text) + "\" nicht an";
  }
  if (!initial.IsChar()) return "";
  plat::Value typed = initial;
  InvisibleGet field({.get = [&typed] { return typed; },
                      .set = [&typed](const plat::Value& v) { typed = v; }},
                     {}, picture);
  field.SetFocus();
  field.Home();
  field.clear = true;
  for (const char c : text) {
    if (field.type_out()) {
      return "\"" + std::string(text) + "\" ist länger als das Feld (" +
             std::to_string(field.buffer().size()) + " Zeichen)";
    }
    if (field.Overstrike(c) != InvisibleGet::Typed::kTaken) {
      return "das Feld nimmt \"" + std::string(text) + "\" nicht an";
    }
  }
  return "";
}

// Whether a date answer is one: blank (the empty date, its separators
// allowed) or a date that exists, as the date field takes it.
bool IsDateAnswer(std::string_view text) {
  if (text.find_first_not_of(" ./-") == std::string_view::npos) return true;
  return !IsBadDateText(text) && !plat::xbase::Ctod(text).empty();
}

// ---------------------------------------------------------------------------
// The responder that answers from the script and writes the protocol.

class ScriptResponder : public Responder {
 public:
  ScriptResponder(std::vector<ScriptStep> steps, bool unattended, bool progress)
      : steps_(std::move(steps)), unattended_(unattended), progress_(progress) {}

  // While the program starts, its boxes are no part of the job: they take
  // their default answers and go to standard error, not into the protocol.
  // The end of the start is the job's start.
  void SetStarting(bool starting) {
    const bool job_starts = starting_ && !starting;
    starting_ = starting;
    Touch();
    if (job_starts && on_job_start_) on_job_start_();
  }
  bool starting() const { return starting_; }
  void OnJobStart(std::function<void()> call) { on_job_start_ = std::move(call); }

  // The logs whose new lines go into the protocol before each box and at
  // the end; the error log's mark the run as failed.
  void WatchLogs() {
    std::lock_guard<std::mutex> lock(log_mutex_);
    for (LogWatch& log : logs_) log.Mark();
  }
  // An entry this process writes into a log (any thread).
  void ObserveLog(std::string_view path, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    for (LogWatch& log : logs_) log.Observe(path, bytes);
  }
  void TakeLogLines() {
    std::vector<std::pair<const LogWatch*, std::vector<std::string>>> taken;
    {
      std::lock_guard<std::mutex> lock(log_mutex_);
      for (LogWatch& log : logs_) taken.emplace_back(&log, log.TakeNewLines());
    }
    for (const auto& [watch, texts] : taken) {
      const LogWatch& log = *watch;
      for (const std::string& text : texts) {
        Line("LOG " + log.file_name() + ": " + plat::RedactSecrets(text));
        if (&log == &logs_.front()) error_logged_ = true;
      }
    }
  }
  bool error_logged() const { return error_logged_; }
  // The lines of the last error box the job showed: the reason of a failed
  // run's end.
  const std::vector<std::string>& last_error() const { return last_error_; }

  // The watchdog's view: when the run last did something, and the window
  // that took script steps last.
  void Touch() { last_activity_.store(NowMs()); }
  long long last_activity() const { return starting_ ? NowMs() : last_activity_.load(); }
  std::string last_window() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_window_;
  }
  // Remembers the window that took steps last, for the watchdog's message.
  void SeeWindow(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    last_window_ = title;
  }
  // The windows that took a script step.
  void NoteStepped(const void* window) { stepped_.push_back(window); }
  bool stepped(const void* window) const {
    return std::find(stepped_.begin(), stepped_.end(), window) != stepped_.end();
  }
  // Notes the window that takes the next steps ("WINDOW" when it changes).
  void NoteWindow(const std::string& title) {
    bool changed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      changed = title != last_window_;
      last_window_ = title;
    }
    if (changed) Line("WINDOW " + title);
  }

  int Meldung(const MeldungArgs& args) override {
    if (starting_) {
      StartNote(args.lines);
      return args.buttons.empty() ? kKeyReturn : args.buttons.front().key;
    }
    Block("MELDUNG", args.title, args.picture, args.lines);
    if (args.picture == kPictureError) last_error_ = args.lines;
    for (const MessageButton& b : args.buttons)
      Line("BUTTON " + std::to_string(b.key) + " " + b.caption);
    const ScriptStep* step = Take(args.lines.empty() ? "" : args.lines.front());
    int key = 0;
    if (step == nullptr) {
      key = args.buttons.empty() ? kKeyReturn : args.buttons.front().key;
      Answer(std::to_string(key) + " (unattended)");
    } else if (step->kind != ScriptStep::Kind::kKey) {
      Fault(*step, "eine Meldung braucht einen Tastencode");
    } else {
      key = step->key;
      const bool fits = key == kKeyNone || key == kKeyConfirm || key == kKeySpecialFunctions ||
                        std::any_of(args.buttons.begin(), args.buttons.end(),
                                    [key](const MessageButton& b) { return b.key == key; });
      if (!fits)
        Fault(*step, "Taste " + std::to_string(key) + " passt zu keinem Schalter der Meldung");
      Answer(std::to_string(key));
    }
    password_due_ = key == kKeySpecialFunctions;
    return key;
  }

  void MsgBox(std::string_view text, std::string_view title) override {
    if (starting_) return StartNote({std::string(text)});
    Block("MSGBOX", std::string(title), 0, {std::string(text)});
    End();
  }

  std::optional<std::string> InputBox(const InputBoxArgs& args) override {
    if (starting_) {
      StartNote(args.lines);
      return args.initial;
    }
    Block("INPUT", args.title, 0, args.lines);
    if (args.masked && password_due_) {
      // The service prompt after Alt+Y: the password the test set, never shown.
      password_due_ = false;
      Answer("***");
      const char* password = std::getenv("JUV_TEST_SERVICE_PASSWORD");
      if (password == nullptr) return std::nullopt;
      return plat::text::Utf8ToCp1252(password);
    }
    const ScriptStep* step = Take(args.lines.empty() ? "" : args.lines.front());
    if (step == nullptr) {
      Answer(args.masked ? "*** (unattended)" : "text " + args.initial + " (unattended)");
      return args.initial;
    }
    if (step->kind == ScriptStep::Kind::kCancel) {
      Answer("cancel");
      return std::nullopt;
    }
    if (step->kind != ScriptStep::Kind::kText)
      Fault(*step, "ein Eingabefeld braucht text oder cancel");
    Answer(args.masked ? "***" : "text " + step->text);
    if (args.length > 0 && static_cast<int>(step->text.size()) > args.length) {
      Fault(*step, std::string(args.masked ? "die Eingabe" : "\"" + step->text + "\"") +
                       " ist länger als das Feld (" + std::to_string(args.length) +
                       " Zeichen)");
    }
    return step->text;
  }

  CdInputAnswer CdInput(const CdInputArgs& args) override {
    if (starting_) {
      StartNote(args.lines);
      return {0, args.xInputVar};
    }
    Block("CD_INPUT", args.title.value_or(""), 0, args.lines);
    Line("LABEL " + args.label);
    Line("VALUE " + plat::xbase::Transform(args.xInputVar, ""));
    if (args.aButtons) {
      for (const MessageButton& b : *args.aButtons) {
        Line("BUTTON " + std::to_string(b.key) + " " + b.caption);
      }
    }
    const ScriptStep* step = Take(args.lines.empty() ? "" : args.lines.front());
    if (step == nullptr) {
      Answer("cancel (unattended)");
      return {0, args.xInputVar};
    }
    const int first = args.aButtons && !args.aButtons->empty() ? args.aButtons->front().key : 13;
    switch (step->kind) {
      case ScriptStep::Kind::kCancel:
        Answer("cancel");
        return {0, args.xInputVar};
      case ScriptStep::Kind::kKey:
        Answer(std::to_string(step->key));
        return {step->key, args.xInputVar};
      case ScriptStep::Kind::kText: {
        Answer("text " + step->text);
        if (args.xInputVar.IsDate() && !IsDateAnswer(step->text)) {
          // Checked as typed into the field: refused, and the box waits
          // for the next answer.
          ShowBadDate(step->text);
          return CdInput(args);
        }
        // A character the field does not take, or more than it holds, is
        // a script fault, as in a window's field.
        if (const std::string refused = RefusedByField(args.xInputVar, args.picture, step->text);
            !refused.empty()) {
          Fault(*step, refused);
        }
        plat::Value value(step->text);
        if (args.xInputVar.IsNumeric()) value = plat::Value(plat::xbase::Val(step->text));
        if (args.xInputVar.IsDate()) value = plat::Value(plat::xbase::Ctod(step->text));
        return {first, value};
      }
      default:
        Fault(*step, "ein Eingabefeld braucht text, cancel oder einen Tastencode");
    }
  }

  std::optional<std::string> FileDialog(const FileDialogArgs& args) override {
    if (starting_) {
      StartNote({args.title});
      return std::nullopt;
    }
    Block("FILE", args.title, 0, {});
    Line("FOLDER " + args.folder);
    Line("NAME " + args.file_name);
    const ScriptStep* step = Take(args.title);
    if (step == nullptr) {
      Answer("cancel (unattended)");
      return std::nullopt;
    }
    if (step->kind == ScriptStep::Kind::kCancel) {
      Answer("cancel");
      return std::nullopt;
    }
    if (step->kind != ScriptStep::Kind::kFile)
      Fault(*step, "eine Dateiauswahl braucht file oder cancel");
    Answer("file " + step->text);
    return step->text;
  }

  void Progress(const ProgressState& state) override {
    Touch();
    if (!progress_ || starting_) return;
    if (!state.open) {
      Line("PROGRESS CLOSE");
    } else {
      Line("PROGRESS " + state.line1 + " | " + state.line2 +
           (state.total > 0 ? " " + std::to_string(state.done) + "/" + std::to_string(state.total)
                            : ""));
    }
  }
  void StatusLine(std::string_view text) override {
    Touch();
    if (progress_ && !starting_) Line("STATUS " + std::string(text));
  }
  void BusyLight(bool busy, std::string_view hint) override {
    Touch();
    if (progress_ && !starting_)
      Line(std::string(busy ? "LIGHT ROT " : "LIGHT GRÜN ") + std::string(hint));
  }
  void StillBusy() override { Touch(); }
  [[noreturn]] void AppQuit(int exit_code) override { throw ProgramEnd(exit_code); }

  // The protocol so far (1252). Any thread: the watchdog writes it too.
  void Line(std::string_view text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      protocol_ += text;
      protocol_ += '\n';
    }
    Touch();
  }
  std::string protocol() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return protocol_;
  }

  bool fault() const { return fault_; }
  void NoteFault(std::string_view why) {
    if (fault_.exchange(true)) return;
    failed_before_fault_ = LastJobOutcome() == JobOutcome::kFailed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fault_reason_ = why;
    }
    Line("FAULT " + std::string(why));
  }
  bool failed_before_fault() const { return failed_before_fault_; }
  // The first fault's text; empty without one.
  std::string fault_reason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fault_reason_;
  }
  const ScriptStep* Peek() const { return next_ < steps_.size() ? &steps_[next_] : nullptr; }
  const ScriptStep* Advance() { return next_ < steps_.size() ? &steps_[next_++] : nullptr; }
  size_t left() const { return steps_.size() - next_; }

  static bool IsFormStep(const ScriptStep& step) {
    return step.kind == ScriptStep::Kind::kField || step.kind == ScriptStep::Kind::kTick ||
           step.kind == ScriptStep::Kind::kUntick || step.kind == ScriptStep::Kind::kPress ||
           step.kind == ScriptStep::Kind::kClose;
  }

 private:
  void Block(std::string_view kind, const std::string& title, int picture,
             const std::vector<std::string>& lines) {
    TakeLogLines();
    Line("BOX " + std::string(kind));
    Line("TITLE " + title);
    if (picture != 0) Line("PICTURE " + std::to_string(picture));
    for (const std::string& l : lines) Line("LINE " + l);
  }
  void Answer(std::string_view text) {
    Line("ANSWER " + std::string(text));
    End();
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    protocol_ += '\n';
  }
  static void StartNote(const std::vector<std::string>& lines) {
    std::string text = "juv_jobtest: start:";
    for (const std::string& l : lines) text += " " + l;
    std::cerr << Utf8(text) << "\n";
  }

  // The next answer for a box whose first line is `first`; nullptr when the
  // script has none and the run is unattended. A missing answer, a form
  // step or a failed expect is a fault that ends the run.
  const ScriptStep* Take(std::string_view first) {
    const ScriptStep* step = Peek();
    if (step == nullptr || IsFormStep(*step)) {
      if (unattended_) return nullptr;
      Line("ANSWER -");
      End();
      NoteFault("Meldung ohne Antwort im Skript: " + std::string(first));
      APPQUIT();
    }
    ++next_;
    if (step->expect && *step->expect != first) {
      Fault(*step,
            "erwartet \"" + *step->expect + "\", die Meldung sagt \"" + std::string(first) + "\"");
    }
    return step;
  }
  [[noreturn]] void Fault(const ScriptStep& step, const std::string& why) {
    Line("ANSWER -");
    End();
    NoteFault("Zeile " + std::to_string(step.line) + ": " + why);
    APPQUIT();
  }

  friend class ScriptEngineWindows;

  std::function<void()> on_job_start_;
  std::mutex log_mutex_;  // guards logs_: entries come from any thread
  std::vector<LogWatch> logs_{LogWatch(std::string(kErrorLogFile)),
                              LogWatch(std::string(kSystemLogFile))};  // guarded by log_mutex_
  bool error_logged_ = false;
  std::vector<std::string> last_error_;
  std::atomic<long long> last_activity_{NowMs()};
  mutable std::mutex mutex_;
  std::string last_window_;           // guarded by mutex_
  std::vector<const void*> stepped_;  // UI thread only
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  const bool unattended_;
  const bool progress_;
  bool password_due_ = false;
  std::atomic<bool> starting_{false};
  std::atomic<bool> fault_{false};
  bool failed_before_fault_ = false;  // set with fault_
  std::string protocol_;  // guarded by mutex_
  std::string fault_reason_;  // guarded by mutex_
};

// ---------------------------------------------------------------------------
// The report engine's windows, answered from the script like boxes.

class ScriptEngineWindows : public plat::report::EngineWindows {
 public:
  explicit ScriptEngineWindows(ScriptResponder& responder) : r_(responder) {}

  std::optional<std::string> ChooseFile(const plat::gui::Object*, const std::string& title,
                                        const std::string& folder, const std::string& mask,
                                        bool allow_new) override {
    const std::optional<std::string> chosen =
        r_.FileDialog({.title = title,
                       .folder = plat::os::SystemPath(folder),
                       // The mask filters the forms, as in the program.
                       .filters = {{.description = "Formulare", .mask = mask}},
                       .save = allow_new});
    if (!chosen) return std::nullopt;
    return plat::os::HostPath(*chosen).string();
  }

  plat::report::PrintChoice PrintOptions(const plat::gui::Object*, const std::string& title,
                                         const std::string& text,
                                         const plat::report::PrintChoice& proposal, bool) override {
    r_.Block("PRINT", title, 0, {text});
    r_.Line("PRINTER " + (proposal.printer.empty() ? std::string("-") : proposal.printer));
    plat::report::PrintChoice choice = proposal;
    const ScriptStep* step = r_.Take(text);
    if (step == nullptr) {
      r_.Answer("cancel (unattended)");
      choice.cancelled = true;
    } else if (step->kind == ScriptStep::Kind::kFile) {
      r_.Answer("file " + step->text);
      choice.to_file = true;
      choice.file = plat::os::HostPath(step->text).string();
    } else if (step->kind == ScriptStep::Kind::kKey && step->key == kKeyReturn) {
      r_.Answer("13");
    } else if (step->kind == ScriptStep::Kind::kCancel ||
               (step->kind == ScriptStep::Kind::kKey && step->key == kKeyEsc)) {
      r_.Answer(step->kind == ScriptStep::Kind::kCancel ? "cancel" : "27");
      choice.cancelled = true;
    } else {
      r_.Fault(*step, "die Druckeinstellungen brauchen file, 13, 27 oder cancel");
    }
    return choice;
  }

  void ProgressOpen(const plat::gui::Object*, const std::string& title) override {
    r_.Progress({.open = true, .line1 = title});
  }
  bool Progress(const std::string& text, int percent) override {
    r_.Progress({.open = true, .line2 = text, .done = percent, .total = 100});
    return true;
  }
  void ProgressClose() override { r_.Progress({.open = false}); }

  bool Preview(const plat::gui::Object*, const std::string& title, const std::string& pdf,
               const std::string&) override {
    r_.Block("PREVIEW", title, 0, {});
    r_.Line("FILE " + plat::os::SystemPath(pdf));
    const ScriptStep* step = r_.Take(title);
    if (step == nullptr) {
      r_.Answer("13 (unattended)");
      return true;
    }
    if (step->kind == ScriptStep::Kind::kFile) {
      r_.Answer("file " + step->text);
      // Saved whole or not at all, as the preview's own "save as" does.
      plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(plat::os::SystemPath(pdf));
      if (!bytes.ok() ||
          !plat::os::WriteHostFileAtomic(plat::os::HostPath(step->text).string(), *bytes).ok()) {
        r_.Line("ERROR cannot save " + step->text);
      }
      return true;
    }
    if (step->kind == ScriptStep::Kind::kKey && step->key == kKeyReturn) {
      r_.Answer("13");
      return true;
    }
    if (step->kind == ScriptStep::Kind::kCancel ||
        (step->kind == ScriptStep::Kind::kKey && step->key == kKeyEsc)) {
      r_.Answer(step->kind == ScriptStep::Kind::kCancel ? "cancel" : "27");
      return false;
    }
    r_.Fault(*step, "die Vorschau braucht file, 13, 27 oder cancel");
  }

  void EditForm(const plat::gui::Object*, const std::string& title, int, const std::string& file,
                const std::string&, const std::vector<plat::report::DefinedValue>&) override {
    r_.Block("EDITOR", title, 0, {plat::os::SystemPath(file)});
    const ScriptStep* step = r_.Take(title);
    if (step == nullptr) {
      r_.Answer("27 (unattended)");
      return;
    }
    if (step->kind == ScriptStep::Kind::kCancel ||
        (step->kind == ScriptStep::Kind::kKey && step->key == kKeyEsc)) {
      r_.Answer(step->kind == ScriptStep::Kind::kCancel ? "cancel" : "27");
      return;
    }
    r_.Fault(*step, "der Formulareditor kann nur geschlossen werden: 27 oder cancel");
  }

  void ShowMessage(const std::string& title, const std::string& text) override {
    NoteEngineMessage(text);
    r_.MsgBox(text, title);
  }

 private:
  ScriptResponder& r_;
};

namespace {

// The report engine of a run: draws into PDF files, its windows answered
// from the script; installed from the job's start to the end of the run.
class ScriptReportEngine {
 public:
  explicit ScriptReportEngine(ScriptResponder& responder) : windows_(responder), engine_(windows_) {
    plat::Value plain;
    engine_.AllowPlainMail(JUV_GETPARAMETER("lMail_OhneTLS", 'L', plain) && plain.IsLogical() &&
                           plain.AsLogical());
  }

 private:
  ScriptEngineWindows windows_;
  plat::report::PdfEngine engine_;
  ReportEngineScope scope_{&engine_};
};

// One script step on `window`; "" when done, else what was not found.
// A window that `waits` in its own event loop is closed by the close event,
// as the frame's close button does, so that the loop sees it.
std::string ApplyFormStep(plat::gui::Dialog& window, const ScriptStep& step,
                          ScriptResponder& responder, bool waits) {
  FormDriver form(window);
  switch (step.kind) {
    case ScriptStep::Kind::kField:
      responder.Line("FIELD " + step.label + "=" + step.text);
      return form.Field(step.label, step.text);
    case ScriptStep::Kind::kTick:
    case ScriptStep::Kind::kUntick: {
      const bool on = step.kind == ScriptStep::Kind::kTick;
      responder.Line((on ? "TICK " : "UNTICK ") + step.label);
      return form.Tick(step.label, on);
    }
    case ScriptStep::Kind::kPress:
      responder.Line("PRESS " + step.label);
      return form.Press(step.label);
    case ScriptStep::Kind::kClose:
      responder.Line("CLOSE");
      if (waits) {
        plat::gui::PostAppEvent(plat::gui::kEventClose, {}, {}, &window);
      } else {
        form.Close();
      }
      return "";
    case ScriptStep::Kind::kKey: {
      // Typed where the window's focus is, as a user would.
      responder.Line("KEY " + std::to_string(step.key));
      plat::gui::Object* focus = plat::gui::AppFocus();
      if (focus == nullptr || focus->window() != &window) focus = &window;
      plat::gui::PostAppEvent(plat::gui::kEventKeyboard, plat::Value(static_cast<double>(step.key)),
                              {}, focus);
      return "";
    }
    default:
      return "";
  }
}

// The window the program waits on: the newest modal one, else the newest
// registered window the job opened.
plat::gui::Dialog* WaitingWindow(const std::vector<const void*>& before) {
  if (auto* modal = dynamic_cast<plat::gui::Dialog*>(plat::gui::ModalWindow())) return modal;
  const void* newest = nullptr;
  for (const void* window : OpenWindowObjects()) {
    if (std::find(before.begin(), before.end(), window) == before.end()) newest = window;
  }
  // The registry holds each window's Dialog address.
  return static_cast<plat::gui::Dialog*>(const_cast<void*>(newest));
}

std::string WindowName(const plat::gui::Dialog& window) {
  const std::string title = plat::xbase::AllTrim(window.title());
  return title.empty() ? std::string("(ohne Titel)") : title;
}

// The program waits for input: the script's next step goes to the waiting
// window, or the run ends with a fault naming it. False when no window
// waits (the watchdog looks after that wait).
bool DriveWaitingWindow(ScriptResponder& responder, const std::vector<const void*>& before) {
  if (responder.starting()) return false;
  plat::gui::Dialog* window = WaitingWindow(before);
  if (window == nullptr) return false;
  const std::string name = WindowName(*window);
  responder.NoteWindow(name);
  const ScriptStep* step = responder.Peek();
  if (step == nullptr) {
    responder.NoteFault("Fenster ohne Antwort im Skript: " + name);
    APPQUIT();
  }
  if (!ScriptResponder::IsFormStep(*step) && step->kind != ScriptStep::Kind::kKey) {
    responder.NoteFault("Zeile " + std::to_string(step->line) + ": das Fenster " + name +
                        " wartet auf einen Formularschritt oder eine Taste");
    APPQUIT();
  }
  (void)responder.Advance();
  responder.NoteStepped(window);
  const std::string missing = ApplyFormStep(*window, *step, responder, /*waits=*/true);
  if (!missing.empty()) {
    responder.NoteFault("Zeile " + std::to_string(step->line) + ": " + missing + " in " + name);
    APPQUIT();
  }
  return true;
}

// Ends a run in which nothing happened for the set time: no box, no script
// step, no progress. The UI thread may be stuck anywhere, so the watchdog
// writes the protocol itself and ends the process.
class Watchdog {
 public:
  Watchdog(int seconds, ScriptResponder& responder, std::function<void()> fire)
      : seconds_(seconds), responder_(responder), fire_(std::move(fire)) {
    if (seconds_ > 0) thread_ = std::thread([this] { Watch(); });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void Watch() {
    const long long limit = static_cast<long long>(seconds_) * 1000;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      const long long idle = NowMs() - responder_.last_activity();
      if (idle >= limit) {
        fire_();
        return;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(std::min(limit - idle, 1000LL)));
    }
  }

  const int seconds_;
  ScriptResponder& responder_;
  std::function<void()> fire_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace

Responder& JobTestSession::responder() { return responder_; }
std::string JobTestSession::fault_reason() const { return responder_.fault_reason(); }
void JobTestSession::SetStarting(bool starting) { responder_.SetStarting(starting); }

std::optional<plat::Value> JobTestSession::JobArgument(
    std::optional<plat::Value> menu_default) const {
  if (!options_.argument) return menu_default;
  const std::string upper = plat::xbase::Upper(*options_.argument);
  if (upper == ".T." || upper == ".F.") return plat::Value(upper == ".T.");
  return plat::Value(plat::text::Utf8ToCp1252(*options_.argument));
}

std::vector<const void*> OpenWindowObjects() {
  std::vector<const void*> open;
  for (const WindowRow& row : aJUVWindows()) {
    if (row.window != nullptr) open.push_back(row.window);
  }
  return open;
}

void JobTestSession::DriveForms(const std::vector<const void*>& before) {
  for (;;) {
    const ScriptStep* step = responder_.Peek();
    if (step == nullptr || !ScriptResponder::IsFormStep(*step)) return;
    const void* newest = nullptr;
    for (const void* window : OpenWindowObjects()) {
      if (std::find(before.begin(), before.end(), window) == before.end()) newest = window;
    }
    (void)responder_.Advance();
    if (newest == nullptr) {
      responder_.NoteFault("Zeile " + std::to_string(step->line) + ": kein Formular offen");
      APPQUIT();
    }
    // The registry holds each window's Dialog address.
    auto& window = *static_cast<plat::gui::Dialog*>(const_cast<void*>(newest));
    responder_.NoteStepped(newest);
    responder_.SeeWindow(WindowName(window));
    const std::string missing = ApplyFormStep(window, *step, responder_, /*waits=*/false);
    if (!missing.empty()) {
      responder_.NoteFault("Zeile " + std::to_string(step->line) + ": " + missing);
      APPQUIT();
    }
  }
}

void JobTestSession::RequireWindowSteps(const std::vector<const void*>& before) {
  for (const void* window : OpenWindowObjects()) {
    if (std::find(before.begin(), before.end(), window) != before.end()) continue;
    if (responder_.stepped(window)) continue;
    const std::string name = WindowName(*static_cast<const plat::gui::Dialog*>(window));
    responder_.NoteFault("a window without a scripted answer: " + name);
    APPQUIT();
  }
}

// ---------------------------------------------------------------------------

ParsedJobTestArgs ParseJobTestArgs(const std::vector<std::string>& args) {
  JobTestOptions options;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--root") {
      if (!value(options.root)) return {std::nullopt, "--root needs a folder"};
    } else if (a == "--work") {
      if (!value(v)) return {std::nullopt, "--work needs a folder"};
      options.work = v;
    } else if (a == "--drive") {
      if (!value(v) || v.size() < 3 || v[1] != '=' ||
          !std::isalpha(static_cast<unsigned char>(v[0]))) {
        return {std::nullopt, "--drive needs X=DIR"};
      }
      options.drives.emplace_back(static_cast<char>(std::toupper(v[0])), v.substr(2));
    } else if (a == "--answers") {
      if (!value(v)) return {std::nullopt, "--answers needs a file"};
      options.answers = v;
    } else if (a == "--protocol") {
      if (!value(v)) return {std::nullopt, "--protocol needs a file"};
      options.protocol = v;
    } else if (a == "--clock") {
      if (!value(v) || !ParseClock(v))
        return {std::nullopt, "--clock needs \"YYYY-MM-DD HH:MM:SS\""};
      options.clock = v;
    } else if (a == "--watchdog") {
      const std::optional<int> seconds = value(v) ? ParseKey(v) : std::nullopt;
      if (!seconds || *seconds < 1 || *seconds > kMaxWatchdogSeconds) {
        return {std::nullopt, "--watchdog needs seconds (1 to 86400)"};
      }
      options.watchdog_seconds = *seconds;
    } else if (a == "--unattended") {
      options.unattended = true;
    } else if (a == "--progress") {
      options.progress = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return {std::nullopt, "unknown option " + a};
    } else {
      positional.push_back(a);
    }
  }
  if (options.root.empty()) return {std::nullopt, "--root is missing"};
  if (positional.empty() || positional.size() > 2) return {std::nullopt, "JOB [ARGUMENT] expected"};
  options.job = positional[0];
  if (positional.size() == 2) options.argument = positional[1];
  return {std::move(options), ""};
}

ParsedScript ParseAnswerScript(std::string_view utf8) {
  ParsedScript parsed;
  std::optional<std::string> expect;
  int number = 0;
  std::istringstream in{std::string(utf8)};
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string line = Trim(plat::text::Utf8ToCp1252(raw));
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    ScriptStep step;
    step.line = number;
    const auto bad = [&](const std::string& why) {
      parsed.steps.clear();
      parsed.error = "line " + std::to_string(number) + ": " + why;
      return parsed;
    };
    if (const std::optional<int> key = ParseKey(word); key && rest.empty()) {
      step.kind = ScriptStep::Kind::kKey;
      step.key = *key;
    } else if (word == "text") {
      step.kind = ScriptStep::Kind::kText;
      step.text = rest;
    } else if (word == "cancel" && rest.empty()) {
      step.kind = ScriptStep::Kind::kCancel;
    } else if (word == "file" && !rest.empty()) {
      step.kind = ScriptStep::Kind::kFile;
      step.text = rest;
    } else if (word == "expect") {
      const std::string quoted = Trim(rest);
      if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return bad("expect needs a quoted first line");
      }
      expect = quoted.substr(1, quoted.size() - 2);
      continue;
    } else if (word == "field" && rest.find('=') != std::string::npos) {
      step.kind = ScriptStep::Kind::kField;
      step.label = Trim(rest.substr(0, rest.find('=')));
      step.text = rest.substr(rest.find('=') + 1);
    } else if ((word == "tick" || word == "untick" || word == "press") && !rest.empty()) {
      step.kind = word == "tick"     ? ScriptStep::Kind::kTick
                  : word == "untick" ? ScriptStep::Kind::kUntick
                                     : ScriptStep::Kind::kPress;
      step.label = Trim(rest);
    } else if (word == "close" && rest.empty()) {
      step.kind = ScriptStep::Kind::kClose;
    } else {
      return bad("unknown answer \"" + line + "\"");
    }
    if (expect) {
      if (ScriptResponder::IsFormStep(step)) return bad("expect stands before an answer");
      step.expect = std::move(expect);
      expect.reset();
    }
    parsed.steps.push_back(std::move(step));
  }
  if (expect) {
    parsed.steps.clear();
    parsed.error = "expect without an answer after it";
  }
  return parsed;
}

namespace {

// Environment variables set for the run and restored afterwards.
class EnvScope {
 public:
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

int StatusOfOutcome(JobOutcome outcome, bool ended);

// What the run's status is made of, and the status: the first that holds
// of usage, script fault, runtime error, the job's outcome, data left out
// and a line in the error log.
struct RunState {
  JobStart started = JobStart::kRan;
  bool fault = false;
  size_t answers_left = 0;
  bool failed_before_fault = false;  // the job had noted its failure when the fault came
  bool runtime_error = false;
  JobOutcome outcome = JobOutcome::kNone;
  bool ended = false;  // the program ended inside the job
  long left_out = 0;
  bool error_logged = false;
  bool log_failed = false;  // a log the run could not write
};
int StatusOfRun(const RunState& run) {
  if (run.started != JobStart::kRan) return kJobTestUsage;
  // A script written for a run that goes through meets a box it has no
  // answer for once the job has failed: the run failed.
  if (run.fault && run.failed_before_fault) return kJobTestFailed;
  if (run.fault || run.answers_left > 0) return kJobTestScriptFault;
  if (run.runtime_error) return kJobTestFailed;
  const int status = StatusOfOutcome(run.outcome, run.ended);
  if (status == kJobTestDone && run.left_out > 0) return kJobTestLeftOut;
  if (status == kJobTestDone && (run.error_logged || run.log_failed)) return kJobTestFailed;
  return status;
}

int StatusOfOutcome(JobOutcome outcome, bool ended) {
  switch (outcome) {
    case JobOutcome::kBadArgument:
      return kJobTestUsage;
    case JobOutcome::kDoneReal:
    case JobOutcome::kDoneTest:
      return kJobTestDone;
    case JobOutcome::kDeclined:
      return kJobTestDeclined;
    case JobOutcome::kFailed:
      return kJobTestFailed;
    case JobOutcome::kNone:
      break;
  }
  // Not a batch job: its end decides.
  return ended ? kJobTestFailed : kJobTestDone;
}

// A relative path counts from the working folder at the start: the run
// itself moves HOME and XDG_CONFIG_HOME, which must be absolute to count.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(path, failed);
  return failed ? path : full.lexically_normal().string();
}

JobTestOptions WithAbsolutePaths(JobTestOptions options) {
  options.root = Absolute(options.root);
  if (options.work) options.work = Absolute(*options.work);
  for (auto& drive : options.drives) drive.second = Absolute(drive.second);
  if (options.answers) options.answers = Absolute(*options.answers);
  if (options.protocol) options.protocol = Absolute(*options.protocol);
  return options;
}

// The protocol in its place, whole or not at all: a protocol cut short by a
// full disk would pass for the job's own, and its status with it.
bool WriteProtocol(const JobTestOptions& options, const std::string& protocol) {
  const std::string text = Utf8(protocol);
  if (!options.protocol) {
    std::cout << text << std::flush;
    return true;
  }
  if (plat::os::WriteHostFileAtomic(*options.protocol, text).ok()) return true;
  std::cerr << "juv_jobtest: cannot write " << *options.protocol << "\n";
  return false;
}

// Why the folders and the protocol of a run cannot serve, before anything
// of the job runs; empty when they can. A job that had written its reports
// before its protocol was found unwritable would have run for nothing.
std::string UnusableArgument(const JobTestOptions& options) {
  std::error_code failed;
  if (!std::filesystem::is_directory(options.root, failed)) {
    return "--root: no folder " + options.root;
  }
  // A drive or work folder that is not there would let the job run on
  // folders it makes for itself, or fail half-way: no folder either.
  const auto no_folder = [&failed](const std::string& path) {
    return !std::filesystem::is_directory(path, failed);
  };
  if (options.work && no_folder(*options.work)) return "--work: no folder " + *options.work;
  for (const auto& [drive, folder] : options.drives) {
    if (no_folder(folder)) return std::string("--drive ") + drive + ": no folder " + folder;
  }
  if (options.protocol) {
    // Made beside it as the protocol will be, and removed again.
    const std::string& protocol = *options.protocol;
    if (std::filesystem::is_directory(protocol, failed)) return "cannot write " + protocol;
    plat::os::OsResult<plat::os::AtomicFile> probe = plat::os::AtomicFile::Create(protocol);
    if (!probe.ok()) return "cannot write " + protocol;
  }
  return "";
}

}  // namespace

int RunJobTest(const JobTestOptions& given, const JobStarter& start) {
  const JobTestOptions options = WithAbsolutePaths(given);
  if (const std::string unusable = UnusableArgument(options); !unusable.empty()) {
    std::cerr << "juv_jobtest: " << unusable << "\n";
    return kJobTestUsage;
  }
  ParsedScript script;
  if (options.answers) {
    std::ifstream in(*options.answers, std::ios::binary);
    if (!in) {
      std::cerr << "juv_jobtest: cannot read " << *options.answers << "\n";
      return kJobTestUsage;
    }
    script = ParseAnswerScript(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (!script.error.empty()) {
      std::cerr << "juv_jobtest: " << *options.answers << ": " << script.error << "\n";
      return kJobTestScriptFault;
    }
  }

  EnvScope env;
  env.Set("JUV_DRIVE_F", options.root);
  env.Set("TONVERA", "F:");
  if (options.work) {
    const std::string work = *options.work;
    env.Set("JUV_DRIVE_C", work + "/C");
    env.Set("HOME", work + "/home");
    env.Set("XDG_DATA_HOME", work + "/xdg");
    env.Set("XDG_CONFIG_HOME", work + "/config");
    env.Set("JUV_UNC_ROOT", work + "/UNC");
  }
  for (const auto& [drive, folder] : options.drives) {
    env.Set(std::string("JUV_DRIVE_") + drive, folder);
  }
  if (options.clock) plat::os::SetTestClock(*ParseClock(*options.clock));
  // The error log and standard error name the data root by its folder, as
  // the program started on that folder does.
  struct LoggedRootScope {
    ~LoggedRootScope() { SetLoggedDataRoot({}, {}); }
  } logged_root;
  SetLoggedDataRoot("F:", plat::text::Utf8ToCp1252(options.root));

  ScriptResponder responder(std::move(script.steps), options.unattended, options.progress);
  const plat::os::DesktopOpener old_opener =
      plat::os::SetDesktopOpener([&responder](const std::string& host_target) {
        const bool address = host_target.find("://") != std::string::npos ||
                             host_target.rfind("mailto:", 0) == 0 ||
                             host_target.rfind("tel:", 0) == 0;
        responder.Line("OPEN " + (address ? plat::text::Utf8ToCp1252(host_target)
                                          : plat::os::SystemPath(host_target)));
        return plat::os::OsStatus::Ok();
      });
  const TonePlayer old_player = SetTonePlayer([&responder](const Tone& tone) {
    responder.Line("TONE " + std::to_string(static_cast<int>(tone.frequency)) + " " +
                   std::to_string(tone.duration));
  });
  const JobEscPoll old_poll = SetJobEscPoll([] { return false; });

  ClearJobOutcome();
  ForgetLeftOut();
  ForgetEndEntry();
  (void)TakeUnshownError();
  JobStart started = JobStart::kRan;
  bool ended = false;
  bool runtime_error = false;
  std::mutex failed_mutex;
  std::vector<std::string> failed_logs;  // guarded by failed_mutex
  {
    // From the job's start: the windows open before it are not the job's,
    // the logs count from there, print windows answer from the script.
    std::vector<const void*> before = OpenWindowObjects();
    std::optional<ScriptReportEngine> engine;
    responder.WatchLogs();
    responder.OnJobStart([&] {
      before = OpenWindowObjects();
      responder.WatchLogs();
      engine.emplace(responder);
    });
    struct IdleScope {
      plat::gui::IdleHandler old;
      ~IdleScope() { (void)plat::gui::SetIdleHandler(std::move(old)); }
    } idle{plat::gui::SetIdleHandler(
        [&responder, &before] { return DriveWaitingWindow(responder, before); })};
    const Watchdog watchdog(options.watchdog_seconds, responder, [&options, &responder] {
      const std::string window = responder.last_window();
      const std::string why = "seit " + std::to_string(options.watchdog_seconds) +
                              " s geschieht nichts" +
                              (window.empty() ? std::string() : "; letztes Fenster: " + window);
      std::cerr << "juv_jobtest: " << Utf8(why) << std::endl;
      // No destructor runs after this: unfinished files go here.
      plat::os::RemoveUncommittedTempFiles();
      responder.NoteFault(why);
      responder.Line("END " + std::to_string(kJobTestScriptFault) + " " +
                     std::string(JobOutcomeName(LastJobOutcome())));
      (void)WriteProtocol(options, responder.protocol());
      std::_Exit(kJobTestScriptFault);
    });
    // What the job writes into the error log goes to standard error as well,
    // as in an unattended run of the program: whoever started the run reads
    // why it failed without opening the shared log.
    struct MirrorScope {
      ErrorLogMirror old;
      ~MirrorScope() { (void)SetErrorLogMirror(std::move(old)); }
    } mirror{SetErrorLogMirror([](std::string_view entry) {
      std::cerr << "juv_jobtest: LOG " + Utf8(plat::RedactSecrets(std::string(entry))) + "\n";
    })};
    struct ObserverScope {
      LogEntryObserver old;
      ~ObserverScope() { (void)SetLogEntryObserver(std::move(old)); }
    } observer{SetLogEntryObserver([&responder](std::string_view path, std::string_view bytes) {
      responder.ObserveLog(path, bytes);
    })};
    // A log that cannot be written is named once on standard error, and
    // the run fails: the service would find nothing of it there.
    struct FailureScope {
      LogFailureObserver old;
      ~FailureScope() { (void)SetLogFailureObserver(std::move(old)); }
    } failure{SetLogFailureObserver([&failed_logs, &failed_mutex](std::string_view path,
                                                                  int code) {
      const std::lock_guard<std::mutex> lock(failed_mutex);
      const std::string name(path);
      if (std::find(failed_logs.begin(), failed_logs.end(), name) != failed_logs.end()) return;
      failed_logs.push_back(name);
      std::cerr << "juv_jobtest: " + Utf8(LogFailureLine(path, code)) + "\n";
    })};
    ResponderScope scope(responder);
    JobTestSession session(options, responder);
    try {
      started = start(session);
      ended = session.program_ended();
    } catch (const ProgramEnd&) {
      ended = true;
    } catch (const plat::ErrorBreak& broken) {
      // A runtime error nobody answered: the run failed, and the protocol
      // must still be written.
      const plat::RuntimeError& error = broken.error();
      std::string text = error.description.value_or("runtime error");
      if (!error.operation.empty()) text += " (" + error.operation + ")";
      if (!error.file_name.empty()) text += " " + error.file_name;
      responder.Line("ERROR " + plat::RedactSecrets(text));
      runtime_error = true;
    } catch (const std::exception& e) {
      responder.Line("ERROR " + plat::RedactSecrets(e.what()));
      runtime_error = true;
    }
    responder.TakeLogLines();
    responder.OnJobStart({});
  }
  SetJobEscPoll(old_poll);
  SetTonePlayer(old_player);
  plat::os::SetDesktopOpener(old_opener);
  if (options.clock) plat::os::ClearTestClock();

  const LeftOutNote left_out = LeftOutSoFar();
  const int status = StatusOfRun({.started = started,
                                  .fault = responder.fault(),
                                  .answers_left = responder.left(),
                                  .failed_before_fault = responder.failed_before_fault(),
                                  .runtime_error = runtime_error,
                                  .outcome = LastJobOutcome(),
                                  .ended = ended,
                                  .left_out = left_out.count,
                                  .error_logged = responder.error_logged(),
                                  .log_failed = !failed_logs.empty()});
  if (started == JobStart::kUnknownJob) {
    responder.Line("UNKNOWN JOB " + plat::text::Utf8ToCp1252(options.job));
  } else if (started == JobStart::kRan && !responder.fault() && responder.left() > 0) {
    responder.NoteFault("Antworten nicht verwendet: " + std::to_string(responder.left()));
  } else {
    // A run that failed or left data out while the program itself ended
    // cleanly (a line in the error log, input the job refused, gaps) gets
    // the entry the program writes for such an end, with its status, in the
    // error log and on standard error: one status wherever the caller looks.
    if ((status == kJobTestFailed || status == kJobTestLeftOut) && !EndEntryWritten() &&
        started == JobStart::kRan) {
      std::vector<std::string> reason = TakeFailingEndReason();
      if (std::vector<std::string> unshown = TakeUnshownError(); reason.empty()) {
        reason = std::move(unshown);
      }
      if (reason.empty()) reason = responder.last_error();
      const std::vector<std::string> entry =
          status == kJobTestLeftOut ? LeftOutEndEntry(left_out) : FailingEndEntry(status, reason);
      // The driver's entry, not the job's: not a line of the protocol.
      WriteEndEntry(entry, 0);
      for (const std::string& line : entry) {
        std::cerr << "juv_jobtest: LOG " << Utf8(plat::RedactSecrets(LoggedText(line))) << "\n";
      }
    }
    if (status == kJobTestLeftOut) {
      // Ran to its end with gaps: what it logged is why, no failure of its own.
      responder.Line("LEFT OUT " + std::to_string(left_out.count));
      for (const std::string& reason : left_out.reasons) {
        responder.Line("REASON " + plat::RedactSecrets(reason));
      }
    }
  }
  responder.Line("END " + std::to_string(status) + " " +
                 std::string(JobOutcomeName(LastJobOutcome())));
  if (!WriteProtocol(options, responder.protocol())) return kJobTestUsage;
  return status;
}

int JobTestSession::FailingEndStatus() const {
  const int status = StatusOfRun({.fault = responder_.fault(),
                                  .answers_left = responder_.left(),
                                  .failed_before_fault = responder_.failed_before_fault(),
                                  .outcome = LastJobOutcome(),
                                  .ended = true,
                                  .left_out = LeftOutSoFar().count,
                                  .error_logged = responder_.error_logged()});
  // The entry of the failing end is itself a line in the error log.
  return status == kJobTestDone ? kJobTestFailed : status;
}

int JobTestMain(const std::vector<std::string>& args, const JobStarter& start) {
  // Qt ends the program without a display; the driver shows nothing anyway.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr || !plat::gui::DisplayAvailable()) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  const ParsedJobTestArgs parsed = ParseJobTestArgs(args);
  if (!parsed.options) {
    std::cerr << "juv_jobtest: " << parsed.error << "\n"
              << "usage: juv_jobtest --root DIR [--work DIR] [--drive X=DIR] [--answers FILE]\n"
                 "                   [--protocol FILE] [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
                 "                   [--watchdog SECONDS] [--unattended] [--progress] JOB\n"
                 "                   [ARGUMENT]\n";
    return kJobTestUsage;
  }
  return RunJobTest(*parsed.options, start);
}

}  // namespace juv
