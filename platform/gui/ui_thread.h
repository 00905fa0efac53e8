#pragma once
// The check at the top of every call of this module that creates or changes
// a widget: off the UI thread it prints the call's name and aborts the
// program, in every build, so a worker that reaches a window directly is
// found by any test. Before EnsureApplication there is no UI thread yet and
// it does nothing.
//
// Thread safety: any thread; a compare of two thread ids.

namespace plat::gui {

void RequireUiThread(const char* call);

}  // namespace plat::gui
