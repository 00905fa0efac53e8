#include "util/tabletools/typed_path.h"

#include <filesystem>

#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::string TakenPath(std::string_view text) {
  std::string path = plat::xbase::AllTrim(text);
  if (path.empty() || path[0] != '/') return path;
  // The name as typed first; only when that lies below no drive, the name
  // as found on disk, whose case may differ in a folder above the file.
  std::string mapped = plat::os::SystemPath(std::filesystem::path(plat::text::Cp1252ToUtf8(path)));
  if (!IsDrivePath(mapped)) {
    const std::filesystem::path found = plat::os::HostPath(path);
    if (!found.empty()) mapped = plat::os::SystemPath(found);
  }
  if (!IsDrivePath(mapped)) return path;
  if (path.back() == '/' && mapped.back() != '\\') mapped += '\\';
  return mapped;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string FolderOf(std::string_view path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

size_t FindExtension(std::string_view path, std::string_view extension) {
  return plat::xbase::Upper(path).find(plat::xbase::Upper(extension));
}

}  // namespace juv
