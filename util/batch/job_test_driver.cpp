#include "util/batch/job_test_driver.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "framework/access/window_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/util/sound.h"
#include "platform/base/runtime_error.h"
#include "platform/os/atomic_file.h"
#include "platform/os/clock.h"
#include "platform/os/path_map.h"
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/transform.h"
#include "util/batch/batch_job.h"
#include "util/batch/form_driver.h"
#include "util/batch/job_outcome.h"

namespace plat::gui {
class Dialog;
}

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

}  // namespace

// ---------------------------------------------------------------------------
// The responder that answers from the script and writes the protocol.

class ScriptResponder : public Responder {
 public:
  ScriptResponder(std::vector<ScriptStep> steps, bool unattended, bool progress)
      : steps_(std::move(steps)), unattended_(unattended), progress_(progress) {}

  // While the program starts, its boxes are no part of the job: they take
  // their default answers and go to standard error, not into the protocol.
  void SetStarting(bool starting) { starting_ = starting; }

  int Meldung(const MeldungArgs& args) override {
    if (starting_) {
      StartNote(args.lines);
      return args.buttons.empty() ? kKeyReturn : args.buttons.front().key;
    }
    Block("MELDUNG", args.title, args.picture, args.lines);
    for (const MessageButton& b : args.buttons)
      Line("BUTTON " + std::to_string(b.key) + " " + b.caption);
    const ScriptStep* step = Take(args.lines.empty() ? "" : args.lines.front());
    int key = 0;
    if (step == nullptr) {
      key = args.buttons.empty() ? kKeyReturn : args.buttons.front().key;
      Answer(std::to_string(key) + " (unattended)");
    } else if (step->kind != ScriptStep::Kind::kKey) {
      Fault(*step, "a message box needs a key code");
    } else {
      key = step->key;
      const bool fits = key == kKeyNone || key == kKeyConfirm || key == kKeySpecialFunctions ||
                        std::any_of(args.buttons.begin(), args.buttons.end(),
                                    [key](const MessageButton& b) { return b.key == key; });
      if (!fits) Fault(*step, "key " + std::to_string(key) + " is none of the box's buttons");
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
    if (step->kind != ScriptStep::Kind::kText) Fault(*step, "an input box needs text or cancel");
    Answer(args.masked ? "***" : "text " + step->text);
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
        plat::Value value(step->text);
        if (args.xInputVar.IsNumeric()) value = plat::Value(std::atof(step->text.c_str()));
        if (args.xInputVar.IsDate()) value = plat::Value(plat::xbase::Ctod(step->text));
        return {first, value};
      }
      default:
        Fault(*step, "an input box needs text, cancel or a key code");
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
    if (step->kind != ScriptStep::Kind::kFile) Fault(*step, "a file dialog needs file or cancel");
    Answer("file " + step->text);
    return step->text;
  }

  void Progress(const ProgressState& state) override {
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
    if (progress_ && !starting_) Line("STATUS " + std::string(text));
  }
  void BusyLight(bool busy, std::string_view hint) override {
    if (progress_ && !starting_)
      Line(std::string(busy ? "LIGHT ROT " : "LIGHT GRÜN ") + std::string(hint));
  }
  [[noreturn]] void AppQuit(int exit_code) override { throw ProgramEnd(exit_code); }

  // The protocol so far (1252).
  void Line(std::string_view text) {
    protocol_ += text;
    protocol_ += '\n';
  }
  const std::string& protocol() const { return protocol_; }

  bool fault() const { return fault_; }
  void NoteFault(std::string_view why) {
    if (!fault_) Line("FAULT " + std::string(why));
    fault_ = true;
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
    Line("BOX " + std::string(kind));
    Line("TITLE " + title);
    if (picture != 0) Line("PICTURE " + std::to_string(picture));
    for (const std::string& l : lines) Line("LINE " + l);
  }
  void Answer(std::string_view text) {
    Line("ANSWER " + std::string(text));
    End();
  }
  void End() { protocol_ += '\n'; }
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
      NoteFault("a box without a scripted answer: " + std::string(first));
      APPQUIT();
    }
    ++next_;
    if (step->expect && *step->expect != first) {
      Fault(*step,
            "expected \"" + *step->expect + "\", the box says \"" + std::string(first) + "\"");
    }
    return step;
  }
  [[noreturn]] void Fault(const ScriptStep& step, const std::string& why) {
    Line("ANSWER -");
    End();
    NoteFault("line " + std::to_string(step.line) + ": " + why);
    APPQUIT();
  }

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  const bool unattended_;
  const bool progress_;
  bool password_due_ = false;
  bool starting_ = false;
  bool fault_ = false;
  std::string protocol_;
};

Responder& JobTestSession::responder() { return responder_; }
void JobTestSession::SetStarting(bool starting) { responder_.SetStarting(starting); }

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
      responder_.NoteFault("line " + std::to_string(step->line) + ": no form is open");
      APPQUIT();
    }
    // The registry holds each window's Dialog address.
    FormDriver form(*static_cast<plat::gui::Dialog*>(const_cast<void*>(newest)));
    std::string missing;
    switch (step->kind) {
      case ScriptStep::Kind::kField:
        responder_.Line("FIELD " + step->label + "=" + step->text);
        missing = form.Field(step->label, step->text);
        break;
      case ScriptStep::Kind::kTick:
      case ScriptStep::Kind::kUntick: {
        const bool on = step->kind == ScriptStep::Kind::kTick;
        responder_.Line((on ? "TICK " : "UNTICK ") + step->label);
        missing = form.Tick(step->label, on);
        break;
      }
      case ScriptStep::Kind::kPress:
        responder_.Line("PRESS " + step->label);
        missing = form.Press(step->label);
        break;
      case ScriptStep::Kind::kClose:
        responder_.Line("CLOSE");
        form.Close();
        break;
      default:
        break;
    }
    if (!missing.empty()) {
      responder_.NoteFault("line " + std::to_string(step->line) + ": " + missing);
      APPQUIT();
    }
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

int StatusOfOutcome(JobOutcome outcome, bool ended) {
  switch (outcome) {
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

}  // namespace

int RunJobTest(const JobTestOptions& options, const JobStarter& start) {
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
  JobStart started = JobStart::kRan;
  bool ended = false;
  bool runtime_error = false;
  {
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
      responder.Line(std::string("ERROR ") + e.what());
      runtime_error = true;
    }
  }
  SetJobEscPoll(old_poll);
  SetTonePlayer(old_player);
  plat::os::SetDesktopOpener(old_opener);
  if (options.clock) plat::os::ClearTestClock();

  int status = kJobTestDone;
  if (started == JobStart::kUnknownJob) {
    responder.Line("UNKNOWN JOB " + plat::text::Utf8ToCp1252(options.job));
    status = kJobTestUsage;
  } else if (started == JobStart::kRootNotLoadable) {
    status = kJobTestUsage;
  } else if (responder.fault()) {
    status = kJobTestScriptFault;
  } else if (responder.left() > 0) {
    responder.NoteFault("answers left over: " + std::to_string(responder.left()));
    status = kJobTestScriptFault;
  } else if (runtime_error) {
    status = kJobTestFailed;
  } else {
    status = StatusOfOutcome(LastJobOutcome(), ended);
  }
  responder.Line("END " + std::to_string(status) + " " +
                 std::string(JobOutcomeName(LastJobOutcome())));

  const std::string text = Utf8(responder.protocol());
  if (options.protocol) {
    // Whole or not at all: a protocol cut short by a full disk would pass
    // for the job's own, and its status with it.
    if (!plat::os::WriteHostFileAtomic(*options.protocol, text).ok()) {
      std::cerr << "juv_jobtest: cannot write " << *options.protocol << "\n";
      return kJobTestUsage;
    }
  } else {
    std::cout << text;
  }
  return status;
}

int JobTestMain(const std::vector<std::string>& args, const JobStarter& start) {
  const ParsedJobTestArgs parsed = ParseJobTestArgs(args);
  if (!parsed.options) {
    std::cerr << "juv_jobtest: " << parsed.error << "\n"
              << "usage: juv_jobtest --root DIR [--work DIR] [--drive X=DIR] [--answers FILE]\n"
                 "                   [--protocol FILE] [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
                 "                   [--unattended] [--progress] JOB [ARGUMENT]\n";
    return kJobTestUsage;
  }
  return RunJobTest(*parsed.options, start);
}

}  // namespace juv
