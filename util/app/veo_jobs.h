#pragma once
// The VEO jobs of the menus "CWR" and "VEO Musik" bound to the program under
// the names their items call.
//
// Thread safety: UI thread only.

namespace juv {

void RegisterVeoFunctions();

}  // namespace juv
