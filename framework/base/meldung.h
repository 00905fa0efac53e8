#pragma once
// MELDUNG, the system's one message box, and the other boxes that can block:
// the plain message box, input boxes, file dialogs and the progress window.
// Each goes through the current responder (responder.h).
//
// MELDUNG returns the key code of the chosen button; every caller compares
// the result with the keys of its own buttons and treats any other value as
// its abort button. Alt+Y gives kKeySpecialFunctions only after the
// special-functions password was entered correctly (or the user is already a
// super user since the program started); a wrong or empty password gives 0.
//
// Thread safety: callable from any thread; the caller waits for the answer.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/responder.h"

namespace juv {

// Key codes MELDUNG returns besides the buttons' own.
inline constexpr int kKeyNone = 0;                // closed without a choice
inline constexpr int kKeyReturn = 13;             // yes, confirm, OK by convention
inline constexpr int kKeyEsc = 27;                // no, cancel by convention
inline constexpr int kKeyConfirm = 272;           // Alt+Q: explicit acknowledgement
inline constexpr int kKeySpecialFunctions = 277;  // Alt+Y after the service prompt
// Some notices demand Alt+Q and come back after any other key. An unattended
// run answers OK for ever: this many repeats end such a notice instead.
inline constexpr int kMaxConfirmRepeats = 50;

// MELDUNG pictures.
inline constexpr int kPictureNone = 0;
inline constexpr int kPictureInfo = 2026;
inline constexpr int kPictureWarning = 2027;
inline constexpr int kPictureQuestion = 2028;
inline constexpr int kPictureError = 2029;

// At most this many buttons are shown; further rows have no effect.
inline constexpr int kMaxMessageButtons = 3;

// Shows the message and returns the chosen key code (see above). No buttons
// means one "~OK" button with key 13.
int MELDUNG(const MeldungArgs& args);

// The plain system message box (one text, OK, an optional title), used where
// MELDUNG is not assumed: engine failures at start, log writers, holder notices.
void MsgBox(std::string_view text, std::string_view title = {});

// The entered text, or nullopt when cancelled.
std::optional<std::string> InputBox(const InputBoxArgs& args);
// The one-value input box. With the default buttons ("~OK" 13, "~Abbruch"
// 27) the edited value when "~OK" ended the box, nil otherwise; with the
// caller's own buttons (1 to 3 rows) always an array {key code, value}, the
// key code 0 when the box was closed without a button.
plat::Value JUV_CD_INPUT(CdInputArgs args);
// The default buttons of JUV_CD_INPUT.
std::vector<MessageButton> CdInputDefaultButtons();

// The chosen file, or nullopt when cancelled.
std::optional<std::string> FileDialog(const FileDialogArgs& args);
// Opens, updates (same call again) and closes (state.open false) the
// progress window.
void Progress(const ProgressState& state);

// Decides whether an answer to the special-functions prompt is the configured
// password. The installation's check is set at start-up from the secrets
// file; while none is set every answer is wrong, since no password is built in.
using SpecialFunctionsCheck = std::function<bool(std::string_view answer)>;
void SetSpecialFunctionsCheck(SpecialFunctionsCheck check);

// The plain boxes of the special-functions prompt itself ("Falsches
// Passwort!", "Berechtigung gilt bis zum Neustart des Programms!"): they
// answer Alt+Y on another box and report no error of their own.
inline constexpr std::string_view kSpecialFunctionsWrongPassword = "Falsches Passwort!";
inline constexpr std::string_view kSpecialFunctionsGranted =
    "Berechtigung gilt bis zum Neustart des Programms!";
bool IsSpecialFunctionsPromptBox(std::string_view text);

}  // namespace juv
