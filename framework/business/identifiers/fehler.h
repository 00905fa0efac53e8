#pragma once
// The marker by which the identifier checks that answer text say "invalid";
// callers compare against it.

#include <string_view>

namespace juv {

inline constexpr std::string_view kFehler = "FEHLER";

}  // namespace juv
