#include "framework/base/unattended_responder.h"

#include <cstdio>
#include <utility>

#include "framework/base/program_end.h"
#include "platform/os/file_ops.h"
#include "platform/text/cp1252.h"

namespace juv {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += " / ";
    out += line;
  }
  return out;
}

// One log line: "KIND: [title] text -> answer", leaving out what is empty.
std::string Entry(std::string_view kind, std::string_view title, std::string_view text,
                  std::string_view answer = {}) {
  while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  std::string out(kind);
  out += ':';
  if (!title.empty()) out += " [" + std::string(title) + "]";
  if (!text.empty()) out += " " + std::string(text);
  if (!answer.empty()) out += " -> " + std::string(answer);
  return out;
}

}  // namespace

namespace {
// The responder whose sink this thread is in, if any.
thread_local const UnattendedResponder* t_in_sink = nullptr;
}  // namespace

UnattendedResponder::UnattendedResponder(LogSink sink, EndHook end, LogSink fallback)
    : sink_(std::move(sink)),
      end_(std::move(end)),
      fallback_(fallback ? std::move(fallback) : ToStandardError()) {}

UnattendedResponder::LogSink UnattendedResponder::AppendToFile(std::string path) {
  return [path = std::move(path)](std::string_view message) {
    // One write per line, so that lines of several writers never interleave;
    // never through a link, a second name or into a FIFO.
    std::string line(message);
    line += "\r\n";
    (void)plat::os::AppendToFile(path, line);
  };
}

UnattendedResponder::LogSink UnattendedResponder::ToStandardError() {
  return [](std::string_view message) {
    const std::string utf8 = plat::text::Cp1252ToUtf8(message) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  };
}

void UnattendedResponder::Log(std::string_view message) {
  if (t_in_sink == this) {
    // The sink's own box: its thread holds the mutex already.
    fallback_(message);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sink_) return;
  struct InSink {
    const UnattendedResponder* outer;
    ~InSink() { t_in_sink = outer; }
  } in_sink{t_in_sink};
  t_in_sink = this;
  sink_(message);
}

int UnattendedResponder::Meldung(const MeldungArgs& args) {
  int key = args.buttons.empty() ? 0 : args.buttons.front().key;
  {
    // The same question right again is a retry loop whose default goes on
    // for ever ("~Ja" to try once more): the repeat gets its cancel key.
    // A question that comes back after other boxes (one per table of a
    // batch) keeps its default.
    // Inside the sink this thread holds the mutex already.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (t_in_sink != this) lock.lock();
    if (args.buttons.size() > 1 && last_lines_ == args.lines) {
      key = args.buttons.back().key;
      for (const MessageButton& button : args.buttons) {
        if (button.key == 27) key = 27;
      }
    }
    last_lines_ = args.lines;
  }
  if (args.logged) return key;
  Log(Entry("MELDUNG", args.title, JoinLines(args.lines), std::to_string(key)));
  return key;
}

void UnattendedResponder::MsgBox(std::string_view text, std::string_view title) {
  Log(Entry("MELDUNG", title, text));
}

std::optional<std::string> UnattendedResponder::InputBox(const InputBoxArgs& args) {
  // The initial text of a masked box is blank by convention, but it is never
  // written, whatever it holds.
  Log(Entry("EINGABE", args.title, JoinLines(args.lines),
            args.masked ? std::string("***") : "\"" + args.initial + "\""));
  return args.initial;
}

CdInputAnswer UnattendedResponder::CdInput(const CdInputArgs& args) {
  const std::string shown = args.hidden.value_or(false) ? std::string("***")
                            : args.xInputVar.IsChar()   ? "\"" + args.xInputVar.AsString() + "\""
                                                        : std::string();
  Log(Entry("EINGABE", args.title.value_or(""), JoinLines(args.lines), shown));
  return {0, args.xInputVar};
}

std::optional<std::string> UnattendedResponder::FileDialog(const FileDialogArgs& args) {
  Log(Entry("DATEIAUSWAHL", args.title, args.folder + args.file_name, "abgebrochen"));
  return std::nullopt;
}

void UnattendedResponder::Progress(const ProgressState&) {}

void UnattendedResponder::StatusLine(std::string_view) {}

void UnattendedResponder::BusyLight(bool, std::string_view) {}

void UnattendedResponder::AppQuit(int exit_code) {
  if (end_) end_(exit_code);
  throw ProgramEnd(exit_code);
}

}  // namespace juv
