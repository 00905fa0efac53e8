#pragma once
// The steps every thread of the system that opens tables takes first, on top
// of the main thread's settings it starts from (platform/base/thread_settings.h):
// collation table 1, the German date format ("dd.mm.yyyy" with the century
// shown, else "dd.mm.yy"), and the character set of the tables as
// oMainWindow().lCharset_ANSI says.
//
// Thread safety: changes only the calling thread's settings.

namespace juv {

void ApplyThreadSetup();

}  // namespace juv
