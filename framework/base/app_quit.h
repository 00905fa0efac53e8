#pragma once
// APPQUIT: the one way the program ends. It runs the clean-up that the
// start-up installed (close the registered windows from the last to the first,
// close all tables, disconnect the main server sessions) and then ends through
// the current responder, which throws ProgramEnd; the top of main catches it.
//
// Thread safety: APPQUIT may be called from any thread; the clean-up is set
// once at start-up, before other threads run.

#include <functional>
#include <string>
#include <vector>

#include "framework/base/program_end.h"

namespace juv {

[[noreturn]] void APPQUIT();

// Whether the end under way is one the user or an operator asked for (the
// menu's "Beenden", the main window's close box, a hand-over to the updater
// or to a running instance, a log-off by the administrator, a job that did
// its work). Such an end is noted right before APPQUIT and exits with 0;
// every other APPQUIT follows an error and exits with a status that is not 0.
void NoteNormalEnd();
bool NormalEndNoted();
// A new run: nothing noted.
void ForgetNormalEnd();

// What the error log's entry of a failing end names, in place of the last
// error the user was shown: whoever ends the run on purpose (a job stopped
// at its question, a driver) says why. Taking it leaves nothing noted.
void NoteFailingEndReason(std::vector<std::string> lines);
std::vector<std::string> TakeFailingEndReason();

// The lines of the error box a job with its messages off did not show (an
// unattended run): the reason of a failing end when nothing else is noted,
// so that the end's entry names the same lines as when the box was shown.
// Taking it leaves nothing noted.
void NoteUnshownError(std::vector<std::string> lines);
std::vector<std::string> TakeUnshownError();
// The exit status that entry names, when whoever ends the run has statuses
// of its own (the job-test driver's script fault is 3, not the program's 1).
// Taking it leaves none noted; 0 when none was.
void NoteFailingEndStatus(int status);
int TakeFailingEndStatus();

// Installs the clean-up APPQUIT runs before the program ends; an empty
// function removes it. A clean-up that itself calls APPQUIT is not run twice.
void SetAppQuitCleanup(std::function<void()> cleanup);

}  // namespace juv
