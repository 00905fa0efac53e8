#pragma once
// The jobs of the menus "Quistar FFM" and "Quistar ZIVO", bound to the names
// their items call. Thread safety: UI thread only.

namespace juv {

void RegisterQuistarFunctions();

}  // namespace juv
