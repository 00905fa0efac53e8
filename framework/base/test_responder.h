#pragma once
// The responder for tests: records every text the system shows, in order and
// with its kind, and answers each box from a script the test queues first.
//
//   TestResponder responder;
//   ResponderScope scope(responder);
//   responder.AnswerKey(27);                 // the next box: its "~Nein" button
//   EXPECT_FALSE(DeleteAccount(...));
//   EXPECT_EQ(responder.shown()[0].lines[0], "Konto wirklich löschen?");
//
// A box that needs an answer (MELDUNG, input box, file dialog) takes the next
// scripted answer. When the script is empty, or the next answer does not fit
// the box (a text for a MELDUNG, a key that is none of its buttons; closing
// with 0, Alt+Q and Alt+Y are always possible), the box is recorded in
// failures() and, with the default policy kFail, an UnscriptedBox is thrown so
// that the test fails at that line (should the code under test swallow it,
// failures() still tells); with
// kTakeDefault the box takes the unattended answer (the first button, the
// initial text, a cancelled file dialog). The plain message box, the status
// line, the busy light and the progress window need no answer.
// APPQUIT is recorded and throws ProgramEnd.
//
// The answers typed into a masked (password) box are never recorded.
//
// Thread safety: any thread; records and script are guarded by a mutex.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "framework/base/responder.h"

namespace juv {

enum class BoxKind {
  kMeldung,
  kMsgBox,
  kInputBox,
  kFileDialog,
  kCdInput,
  kProgress,
  kStatusLine,
  kBusyLight,
  kAppQuit,
};

const char* BoxKindName(BoxKind kind);

// A box without a fitting scripted answer, under the policy kFail.
class UnscriptedBox : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TestResponder : public Responder {
 public:
  enum class Policy { kFail, kTakeDefault };

  // One thing the system showed.
  struct Shown {
    BoxKind kind;
    std::string title{};
    std::vector<std::string> lines{};      // MELDUNG lines, the box's text, the hint...
    std::vector<MessageButton> buttons{};  // MELDUNG only
    int picture = 0;                       // MELDUNG only
    // The key answered; busy light: 1 red, 0 green; progress: done, -1 closed.
    int key = 0;
    std::optional<std::string> text{};  // the text answered (never for a masked box)
    std::optional<FileDialogArgs> file_dialog{};  // file dialogs only: what was asked
  };

  explicit TestResponder(Policy policy = Policy::kFail) : policy_(policy) {}

  // Queue the answer of the next box that needs one.
  // MELDUNG; the one-value input box: that button, the value unchanged.
  void AnswerKey(int key);
  // Input box, file dialog; the one-value input box: the first button with
  // the text as its value (read as a number or a date for those kinds).
  void AnswerText(std::string text);
  // Input box, file dialog; the one-value input box: closed without a button.
  void AnswerCancel();

  std::vector<Shown> shown() const;
  // The lines of every MELDUNG and plain message box, in order.
  std::vector<std::string> MessageLines() const;
  // Boxes that had no fitting answer, as "kind: first line".
  std::vector<std::string> failures() const;
  // Scripted answers not used yet.
  size_t pending() const;
  std::string status_line() const;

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
  struct Cancel {};
  using Answer = std::variant<int, std::string, Cancel>;

  // Takes the next answer; REQUIRES: mutex_ held.
  std::optional<Answer> Next();
  // Records the failure and throws under kFail; REQUIRES: mutex_ held.
  void Unscripted(Shown shown, std::string_view why);

  const Policy policy_;
  mutable std::mutex mutex_;
  std::deque<Answer> script_;          // guarded by mutex_
  std::vector<Shown> shown_;           // guarded by mutex_
  std::vector<std::string> failures_;  // guarded by mutex_
  std::string status_line_;            // guarded by mutex_
};

}  // namespace juv
