#pragma once
// Form file names. A mask such as "Liste_*.lst" picks forms out of a folder;
// it never names one: a file called so would be offered as a form by every
// later choice and match masks it was never meant for.
//
// Thread safety: pure functions.

#include <string_view>

namespace plat::report {

// Whether the last part of `path` (system or host form) holds a wildcard.
inline bool IsMaskName(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace plat::report
