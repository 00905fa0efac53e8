#pragma once
// The responder: the one way by which the system reaches its user. MELDUNG,
// the plain message box, input boxes, file dialogs, the progress window, the
// main window's status line and busy light, and APPQUIT all end here.
//
// Implementations:
//  - TestResponder (test_responder.h): records every text, answers from a
//    script, APPQUIT throws ProgramEnd;
//  - UnattendedResponder (unattended_responder.h): logs every message, takes
//    each box's default answer, never blocks;
//  - the GUI responder, which shows the windows, derives from Responder in
//    the window layer.
// Callers use the front functions of meldung.h and busy_light.h, never a
// responder directly; those apply the defaults and the rules every responder
// shares (button defaults, the special-functions check, the busy-light hint).
//
// Thread safety: the current responder is process-wide and may be read from
// any thread; every responder must accept calls from any thread. A responder
// set with SetCurrentResponder or ResponderScope must outlive its use.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

// One button of a message box: the key code MELDUNG returns when it is
// chosen, and its caption with "~" before the Alt+letter ("~Ja").
struct MessageButton {
  int key = 0;
  std::string caption{};
  bool operator==(const MessageButton&) const = default;
};

// The arguments of MELDUNG. Written with designated initializers:
//   MELDUNG({.lines = {"Satz ist gesperrt!"}, .picture = kPictureError});
// The owner window and the focus-back object are the GUI responder's business
// (it uses the active window); callers of this system never pass them.
struct MeldungArgs {
  std::vector<std::string> lines{};      // one per window line, top to bottom
  std::vector<MessageButton> buttons{};  // empty: one "~OK" button with key 13
  std::string title = " JUV Meldung";
  int icon = 20;                                 // window icon resource
  int picture = 0;                               // kPicture...; 0 for none
  std::optional<std::array<int, 2>> position{};  // screen pixels; none: centred
  // The caller has written these lines into the error log already: a
  // responder that logs every message leaves this one out.
  bool logged = false;
};

// A one-line input (a value, or a masked password).
struct InputBoxArgs {
  std::vector<std::string> lines{};  // text above the field
  std::string title{};
  std::string initial{};  // shown at first; the default answer
  int length = 0;         // field length in characters; 0: free
  bool masked = false;    // shows no readable characters
};

// The one-value input box (JUV_CD_INPUT): explanation lines, a label and one
// field for a text, a date or a number, with default or own buttons and an
// optional list of proposals. Empty optionals take the box's defaults.
struct CdInputArgs {
  std::vector<std::string> lines{};  // top to bottom
  std::string label{};
  plat::Value xInputVar{};                // the value to edit: text, date or number
  std::optional<std::string> title{};     // " Datum-/Texteingabe"
  std::optional<std::string> picture{};   // "@K"
  std::optional<bool> fixed_font{};       // false; always true for a date or a number
  std::optional<bool> hidden{};           // false: typed characters are shown
  std::optional<std::vector<MessageButton>> aButtons{};  // 1 to 3 rows, else the default two
  std::vector<int> keys{};                         // typed into the field at the start
  std::vector<std::string> aVorschlag_Auswahl{};   // proposals; empty: no proposal button
};

// What the box ended with: the key code of the button (0 when closed without
// one) and the field's value at that moment.
struct CdInputAnswer {
  int key = 0;
  plat::Value value{};
};

struct FileFilter {
  std::string description{};  // "Textdateien"
  std::string mask{};         // "*.TXT"
};

struct FileDialogArgs {
  std::string title{};
  std::string folder{};     // start folder, system path form
  std::string file_name{};  // proposed name
  std::vector<FileFilter> filters{};
  bool save = false;  // save dialog, else open dialog
  bool allow_new = false;  // open dialog: a name not on disk yet is taken too
  bool confirm_overwrite = true;  // save dialog: ask before an existing file is named
};

// The progress window: a first line and either a second line or a bar.
struct ProgressState {
  bool open = true;  // false closes the window
  std::string line1{};
  std::string line2{};
  int done = 0;  // bar: done of total; total 0: no bar
  int total = 0;
};

class Responder {
 public:
  Responder() = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  virtual ~Responder() = default;

  // Shows a message box and returns the key code the user chose: a button's
  // key, 0 when the box was closed without a choice, kKeyConfirm (Alt+Q) or
  // kKeySpecialFunctions (Alt+Y; the password check after it is MELDUNG's).
  // REQUIRES: 1 to 3 buttons (MELDUNG applies the defaults).
  virtual int Meldung(const MeldungArgs& args) = 0;
  // The plain system message box: one text, an OK button.
  virtual void MsgBox(std::string_view text, std::string_view title) = 0;
  // The entered text, or nullopt when the box was cancelled.
  virtual std::optional<std::string> InputBox(const InputBoxArgs& args) = 0;
  // The one-value input box. REQUIRES: the defaults applied (JUV_CD_INPUT).
  virtual CdInputAnswer CdInput(const CdInputArgs& args) = 0;
  // The chosen file in system path form, or nullopt when cancelled.
  virtual std::optional<std::string> FileDialog(const FileDialogArgs& args) = 0;
  virtual void Progress(const ProgressState& state) = 0;
  // The main window's status line.
  virtual void StatusLine(std::string_view text) = 0;
  // The main window's busy light: red (busy) or green, with its hint text.
  virtual void BusyLight(bool busy, std::string_view hint) = 0;
  // Work goes on that shows nothing (a running transfer, about once a
  // second): a watchdog counts it as progress. Shown nowhere by default.
  virtual void StillBusy() {}
  // Ends the program; does not return. The responders of this folder throw
  // ProgramEnd, so that every owner on the way up releases what it holds.
  [[noreturn]] virtual void AppQuit(int exit_code) = 0;
};

// The responder in force. Until one is set, an unattended responder that
// writes every message to standard error.
Responder& CurrentResponder();
// nullptr restores that default.
void SetCurrentResponder(Responder* responder);

// Sets a responder for a scope and restores the one before, however the
// scope ends.
class ResponderScope {
 public:
  explicit ResponderScope(Responder& responder);
  ~ResponderScope();
  ResponderScope(const ResponderScope&) = delete;
  ResponderScope& operator=(const ResponderScope&) = delete;

 private:
  Responder* previous_;
};

}  // namespace juv
