#pragma once
// APPQUIT: the one way the program ends. It runs the clean-up that the
// start-up installed (close the registered windows from the last to the first,
// close all tables, disconnect the main server sessions) and then ends through
// the current responder, which throws ProgramEnd; the top of main catches it.
//
// Thread safety: APPQUIT may be called from any thread; the clean-up is set
// once at start-up, before other threads run.

#include <functional>

#include "framework/base/program_end.h"

namespace juv {

[[noreturn]] void APPQUIT();

// Installs the clean-up APPQUIT runs before the program ends; an empty
// function removes it. A clean-up that itself calls APPQUIT is not run twice.
void SetAppQuitCleanup(std::function<void()> cleanup);

}  // namespace juv
