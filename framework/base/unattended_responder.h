#pragma once
// The responder of runs without a user (a job started by program parameter,
// batch runs): every message goes to the error log through a sink, every box
// takes its default answer, nothing ever waits.
//
// Default answers: MELDUNG the first (preselected) button, except for a
// question (more than one button) asked again right after itself with the
// same lines: that gets its cancel button (key 27, else the last one), so
// no retry loop can hold an unattended run; an input box its
// initial text; the one-value input box closed without a button (its value
// unchanged); a file dialog is cancelled (there is nobody to choose a file).
// Status line and busy light are not logged: they are progress, not messages;
// nor is a box whose caller logged its lines already (MeldungArgs::logged).
// APPQUIT calls the end hook when one is set, and throws ProgramEnd when the
// hook returns or when none is set.
//
// A box the sink itself shows (a log that cannot be written says so in a
// box) is not logged through the sink again: that would wait for the mutex
// its own thread holds. Its line goes to the fallback sink instead
// (standard error unless given), and the box takes its default as any other.
//
// Thread safety: any thread; the sink is called under a mutex, one message at
// a time.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/responder.h"

namespace juv {

class UnattendedResponder : public Responder {
 public:
  // Receives one message as one line of 1252 text, without line end.
  using LogSink = std::function<void(std::string_view message)>;
  using EndHook = std::function<void(int exit_code)>;

  explicit UnattendedResponder(LogSink sink, EndHook end = {}, LogSink fallback = {});

  // A sink that appends each message with CR LF to the file at `path` (a
  // system path, or a host path from "/") in one write, creating the file
  // when missing; a link, a second name or a FIFO at the name is left alone.
  // Failures to write are dropped: a message about a failed log has nowhere
  // to go.
  static LogSink AppendToFile(std::string path);
  // A sink that writes each message to standard error as UTF-8.
  static LogSink ToStandardError();

  int Meldung(const MeldungArgs& args) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  std::optional<std::string> InputBox(const InputBoxArgs& args) override;
  std::optional<std::string> FileDialog(const FileDialogArgs& args) override;
  CdInputAnswer CdInput(const CdInputArgs& args) override;
  void Progress(const ProgressState& state) override;
  void StatusLine(std::string_view text) override;
  void BusyLight(bool busy, std::string_view hint) override;
  [[noreturn]] void AppQuit(int exit_code) override;

 private:
  void Log(std::string_view message);

  std::mutex mutex_;
  LogSink sink_;                         // guarded by mutex_
  std::vector<std::string> last_lines_;  // of the box before; guarded by mutex_
  EndHook end_;
  LogSink fallback_;  // for what the sink's own boxes say
};

}  // namespace juv
