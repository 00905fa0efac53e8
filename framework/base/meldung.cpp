#include "framework/base/meldung.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "platform/os/path_map.h"

namespace juv {
namespace {

std::mutex g_check_mutex;
SpecialFunctionsCheck g_check;  // guarded by g_check_mutex

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool CheckSpecialFunctionsPassword(std::string_view answer) {
  SpecialFunctionsCheck check;
  {
    std::lock_guard<std::mutex> lock(g_check_mutex);
    check = g_check;
  }
  return check && !answer.empty() && check(answer);
}

// Alt+Y stands for the special functions only after the password prompt;
// a super user is asked once per program run.
int SpecialFunctionsGate(Responder& responder) {
  if (oMainWindow().lSuperUser) return kKeySpecialFunctions;
  std::optional<std::string> answer = responder.InputBox({
      .lines = {"Berechtigungsprüfung Sonderfunktionen", "Bitte geben Sie das Passwort ein!"},
      .title = "Berechtigungsprüfung",
      .initial = std::string(10, ' '),
      .length = 10,
      .masked = true,
  });
  const bool ok = answer.has_value() && CheckSpecialFunctionsPassword(TrimBlanks(*answer));
  if (answer.has_value()) {
    // Wipe the typed password; only the check has seen it.
    std::fill(answer->begin(), answer->end(), '\0');
  }
  if (!ok) {
    responder.MsgBox(kSpecialFunctionsWrongPassword, "");
    return kKeyNone;
  }
  oMainWindow().lSuperUser = true;
  responder.MsgBox(kSpecialFunctionsGranted, "");
  return kKeySpecialFunctions;
}

}  // namespace

int MELDUNG(const MeldungArgs& args) {
  MeldungArgs shown = args;
  if (shown.buttons.empty()) shown.buttons = {{kKeyReturn, "~OK"}};
  if (shown.buttons.size() > kMaxMessageButtons) shown.buttons.resize(kMaxMessageButtons);
  // A data root given as a host path meets "\TEMP\..." in many texts.
  for (std::string& line : shown.lines) line = plat::os::OneKindOfSeparator(line);
  Responder& responder = CurrentResponder();
  const int key = responder.Meldung(shown);
  if (key == kKeySpecialFunctions) return SpecialFunctionsGate(responder);
  return key;
}

void MsgBox(std::string_view text, std::string_view title) {
  CurrentResponder().MsgBox(plat::os::OneKindOfSeparator(text), title);
}

std::vector<MessageButton> CdInputDefaultButtons() {
  return {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}};
}

plat::Value JUV_CD_INPUT(CdInputArgs args) {
  // A caller that hands over no text, date or number is a program error: the
  // window has no field for it. Checked before any responder, so that tests
  // and unattended runs meet it as the user does.
  if (!args.xInputVar.IsChar() && !args.xInputVar.IsDate() && !args.xInputVar.IsNumeric()) {
    MsgBox("Programmfehler Datentyp JUV_Text_Input <> C/D Abbruch!");
    APPQUIT();
  }
  const bool own_buttons = args.aButtons && !args.aButtons->empty() &&
                           args.aButtons->size() <= static_cast<size_t>(kMaxMessageButtons);
  if (!own_buttons) args.aButtons = CdInputDefaultButtons();
  if (!args.title) args.title = " Datum-/Texteingabe";
  if (!args.picture) args.picture = "@K";
  if (!args.hidden) args.hidden = false;
  args.fixed_font = args.fixed_font.value_or(false) || args.xInputVar.IsDate() ||
                    args.xInputVar.IsNumeric();
  for (std::string& line : args.lines) line = plat::os::OneKindOfSeparator(line);
  const CdInputAnswer answer = CurrentResponder().CdInput(args);
  if (own_buttons) return plat::Value(plat::ValueArray{answer.key, answer.value});
  return answer.key == kKeyReturn ? answer.value : plat::Value();
}

std::optional<std::string> InputBox(const InputBoxArgs& args) {
  InputBoxArgs shown = args;
  for (std::string& line : shown.lines) line = plat::os::OneKindOfSeparator(line);
  return CurrentResponder().InputBox(shown);
}

std::optional<std::string> FileDialog(const FileDialogArgs& args) {
  return CurrentResponder().FileDialog(args);
}

void Progress(const ProgressState& state) {
  ProgressState shown = state;
  shown.line1 = plat::os::OneKindOfSeparator(shown.line1);
  shown.line2 = plat::os::OneKindOfSeparator(shown.line2);
  CurrentResponder().Progress(shown);
}

bool IsSpecialFunctionsPromptBox(std::string_view text) {
  return text == kSpecialFunctionsWrongPassword || text == kSpecialFunctionsGranted;
}

void SetSpecialFunctionsCheck(SpecialFunctionsCheck check) {
  std::lock_guard<std::mutex> lock(g_check_mutex);
  g_check = std::move(check);
}

}  // namespace juv
