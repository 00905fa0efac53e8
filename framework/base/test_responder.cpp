#include "framework/base/test_responder.h"

#include <algorithm>
#include <utility>

#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"

namespace juv {

const char* BoxKindName(BoxKind kind) {
  switch (kind) {
    case BoxKind::kMeldung:
      return "MELDUNG";
    case BoxKind::kMsgBox:
      return "MsgBox";
    case BoxKind::kInputBox:
      return "InputBox";
    case BoxKind::kFileDialog:
      return "FileDialog";
    case BoxKind::kCdInput:
      return "JUV_CD_INPUT";
    case BoxKind::kProgress:
      return "Progress";
    case BoxKind::kStatusLine:
      return "StatusLine";
    case BoxKind::kBusyLight:
      return "BusyLight";
    case BoxKind::kAppQuit:
      return "APPQUIT";
  }
  return "?";
}

void TestResponder::AnswerKey(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.emplace_back(key);
}

void TestResponder::AnswerText(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.emplace_back(std::move(text));
}

void TestResponder::AnswerCancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.emplace_back(Cancel{});
}

std::vector<TestResponder::Shown> TestResponder::shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

std::vector<std::string> TestResponder::MessageLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  for (const Shown& s : shown_) {
    if (s.kind == BoxKind::kMeldung || s.kind == BoxKind::kMsgBox) {
      lines.insert(lines.end(), s.lines.begin(), s.lines.end());
    }
  }
  return lines;
}

std::vector<std::string> TestResponder::failures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

size_t TestResponder::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return script_.size();
}

std::string TestResponder::status_line() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_line_;
}

std::optional<TestResponder::Answer> TestResponder::Next() {
  if (script_.empty()) return std::nullopt;
  Answer answer = std::move(script_.front());
  script_.pop_front();
  return answer;
}

void TestResponder::Unscripted(Shown shown, std::string_view why) {
  std::string failure = std::string(BoxKindName(shown.kind)) + ": " +
                        (shown.lines.empty() ? shown.title : shown.lines.front()) + " (" +
                        std::string(why) + ")";
  failures_.push_back(failure);
  shown_.push_back(std::move(shown));
  if (policy_ == Policy::kFail) throw UnscriptedBox(failure);
}

int TestResponder::Meldung(const MeldungArgs& args) {
  std::lock_guard<std::mutex> lock(mutex_);
  Shown shown{.kind = BoxKind::kMeldung,
              .title = args.title,
              .lines = args.lines,
              .buttons = args.buttons,
              .picture = args.picture};
  const int default_key = args.buttons.empty() ? 0 : args.buttons.front().key;
  std::optional<Answer> answer = Next();
  const int* key = answer ? std::get_if<int>(&*answer) : nullptr;
  if (key == nullptr) {
    shown.key = default_key;
    Unscripted(std::move(shown), answer ? "scripted a text, not a key" : "no answer scripted");
    return default_key;
  }
  // Only what a user can do: a button, closing the box, Alt+Q or Alt+Y.
  const bool reachable = *key == kKeyNone || *key == kKeyConfirm || *key == kKeySpecialFunctions ||
                         std::any_of(args.buttons.begin(), args.buttons.end(),
                                     [&](const MessageButton& b) { return b.key == *key; });
  if (!reachable) {
    shown.key = default_key;
    Unscripted(std::move(shown), "scripted key " + std::to_string(*key) + " is no button");
    return default_key;
  }
  shown.key = *key;
  shown_.push_back(std::move(shown));
  return *key;
}

void TestResponder::MsgBox(std::string_view text, std::string_view title) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back(
      {.kind = BoxKind::kMsgBox, .title = std::string(title), .lines = {std::string(text)}});
}

std::optional<std::string> TestResponder::InputBox(const InputBoxArgs& args) {
  std::lock_guard<std::mutex> lock(mutex_);
  Shown shown{.kind = BoxKind::kInputBox, .title = args.title, .lines = args.lines};
  std::optional<Answer> answer = Next();
  if (!answer || std::holds_alternative<int>(*answer)) {
    if (!args.masked) shown.text = args.initial;
    Unscripted(std::move(shown), answer ? "scripted a key, not a text" : "no answer scripted");
    return args.initial;
  }
  if (std::holds_alternative<Cancel>(*answer)) {
    shown_.push_back(std::move(shown));
    return std::nullopt;
  }
  std::string text = std::get<std::string>(std::move(*answer));
  if (!args.masked) shown.text = text;
  shown_.push_back(std::move(shown));
  return text;
}

CdInputAnswer TestResponder::CdInput(const CdInputArgs& args) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::vector<MessageButton> buttons = args.aButtons.value_or(std::vector<MessageButton>{});
  Shown shown{.kind = BoxKind::kCdInput,
              .title = args.title.value_or(""),
              .lines = args.lines,
              .buttons = buttons};
  const CdInputAnswer unchanged{0, args.xInputVar};
  std::optional<Answer> answer = Next();
  if (!answer) {
    Unscripted(std::move(shown), "no answer scripted");
    return unchanged;
  }
  if (std::holds_alternative<Cancel>(*answer)) {
    shown_.push_back(std::move(shown));
    return unchanged;
  }
  if (const int* key = std::get_if<int>(&*answer)) {
    const bool reachable = *key == kKeyNone || std::any_of(buttons.begin(), buttons.end(),
                                                           [&](const MessageButton& b) {
                                                             return b.key == *key;
                                                           });
    if (!reachable) {
      Unscripted(std::move(shown), "scripted key " + std::to_string(*key) + " is no button");
      return unchanged;
    }
    shown.key = *key;
    shown_.push_back(std::move(shown));
    return {*key, args.xInputVar};
  }
  const std::string& text = std::get<std::string>(*answer);
  plat::Value value(text);
  if (args.xInputVar.IsNumeric()) value = plat::xbase::Val(text);
  if (args.xInputVar.IsDate()) value = plat::xbase::Ctod(text);
  shown.key = buttons.empty() ? kKeyReturn : buttons.front().key;
  if (!args.hidden.value_or(false)) shown.text = text;
  shown_.push_back(std::move(shown));
  return {shown_.back().key, value};
}

std::optional<std::string> TestResponder::FileDialog(const FileDialogArgs& args) {
  std::lock_guard<std::mutex> lock(mutex_);
  Shown shown{
      .kind = BoxKind::kFileDialog, .title = args.title, .lines = {args.folder + args.file_name}};
  shown.file_dialog = args;
  std::optional<Answer> answer = Next();
  if (!answer || std::holds_alternative<int>(*answer)) {
    Unscripted(std::move(shown), answer ? "scripted a key, not a file" : "no answer scripted");
    return std::nullopt;
  }
  if (std::holds_alternative<Cancel>(*answer)) {
    shown_.push_back(std::move(shown));
    return std::nullopt;
  }
  shown.text = std::get<std::string>(*answer);
  shown_.push_back(shown);
  return shown.text;
}

void TestResponder::Progress(const ProgressState& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  Shown shown{.kind = BoxKind::kProgress, .lines = {state.line1, state.line2}};
  shown.key = state.open ? state.done : -1;
  shown_.push_back(std::move(shown));
}

void TestResponder::StatusLine(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_line_ = std::string(text);
  shown_.push_back({.kind = BoxKind::kStatusLine, .lines = {status_line_}});
}

void TestResponder::BusyLight(bool busy, std::string_view hint) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back(
      {.kind = BoxKind::kBusyLight, .lines = {std::string(hint)}, .key = busy ? 1 : 0});
}

void TestResponder::AppQuit(int exit_code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back({.kind = BoxKind::kAppQuit, .key = exit_code});
  }
  throw ProgramEnd(exit_code);
}

}  // namespace juv
