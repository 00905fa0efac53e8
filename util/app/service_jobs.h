#pragma once
// The service jobs of the menu "~Hilfsprogramme" and the demo preparation
// bound to the program under the names their items call, and the two jobs
// without a menu item as menu functions that the job-test driver can run.
//
// Thread safety: UI thread only.

namespace juv {

void RegisterServiceJobFunctions();

}  // namespace juv
