#pragma once
// The service jobs and the demo preparation bound to the main menu.
//
// Thread safety: UI thread only.

namespace juv {

// Makes the jobs runnable from the menu under the names its items call.
void RegisterServiceJobFunctions();

}  // namespace juv
