#pragma once
// The settings every thread of the system works with. A new thread starts
// from a snapshot of the main thread's settings (platform/base/thread_settings.h)
// and then takes the steps every thread that opens tables takes first:
// collation table 1, the German date format ("dd.mm.yyyy" with the century
// shown, else "dd.mm.yy"), and the character set of the tables as
// oMainWindow().lCharset_ANSI says.
//
// Thread safety: both functions change only the calling thread's settings.

namespace juv {

// The steps on top of whatever the calling thread has now.
void ApplyThreadSetup();

// First call of a new thread: the main thread's snapshot, then the steps.
// REQUIRES: the start-up called plat::SetMainThread() on the main thread.
void BeginThread();

}  // namespace juv
