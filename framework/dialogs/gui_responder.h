#pragma once
// The responder of the programs with a user: MELDUNG, the plain message box,
// input boxes, file dialogs and the progress window as real windows, and the
// main window's status line and busy light.
//
// Every window runs on the UI thread. A call from another thread is brought
// there and waits for the answer, so the UI thread must keep reading events
// meanwhile (the program's event loop does; a UI thread that waits for a
// worker joins it with plat::gui::JoinKeepingEventsFlowing).
//
// Thread safety: any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/responder.h"

namespace juv {

class FSDialog;

class GuiResponder : public Responder {
 public:
  GuiResponder();
  ~GuiResponder() override;

  int Meldung(const MeldungArgs& args) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  std::optional<std::string> InputBox(const InputBoxArgs& args) override;
  std::optional<std::string> FileDialog(const FileDialogArgs& args) override;
  // The standard windows' box (SetCdInputWindow); until one is set, a text
  // goes through the plain input box.
  CdInputAnswer CdInput(const CdInputArgs& args) override;
  void Progress(const ProgressState& state) override;
  void StatusLine(std::string_view text) override;
  void BusyLight(bool busy, std::string_view hint) override;
  // Throws ProgramEnd; the top of main (or of the thread) catches it.
  [[noreturn]] void AppQuit(int exit_code) override;

 private:
  void ProgressOnUi(const ProgressState& state);

  std::unique_ptr<FSDialog> progress_;  // UI thread only
  bool progress_bar_ = false;           // UI thread only
};

// The window of the one-value input box, which the standard windows bring;
// returns the one set before. REQUIRES of the window: the UI thread.
using CdInputWindow = std::function<CdInputAnswer(const CdInputArgs& args)>;
CdInputWindow SetCdInputWindow(CdInputWindow window);

// The windows on their own. REQUIRES: the UI thread.
// The plain box shows one line for each part of `text` between CR, LF or
// CR LF (MsgBoxLines).
void RunMsgBox(std::string_view text, std::string_view title);
std::vector<std::string> MsgBoxLines(std::string_view text);
std::optional<std::string> RunInputBox(const InputBoxArgs& args);

}  // namespace juv
