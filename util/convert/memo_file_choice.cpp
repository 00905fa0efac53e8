#include "util/convert/memo_file_choice.h"

#include <filesystem>
#include <vector>

#include "framework/util/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/dbf_file.h"
#include "platform/table/memo_file.h"
#include "platform/text/cp1252.h"

namespace juv::convert {

std::optional<std::string> UndecidedMemoFile(const std::string& dbf) {
  const std::string folder = dbf.substr(0, dbf.rfind('\\') + 1);
  const std::filesystem::path host = plat::os::HostPath(dbf);
  const std::string stem = host.stem().string();  // UTF-8, as on disk
  const std::string stem_1252 = plat::text::Utf8ToCp1252(stem);
  std::optional<plat::table::MemoKind> only;
  bool version_read = false;
  for (const plat::table::MemoKind kind :
       {plat::table::MemoKind::kFpt, plat::table::MemoKind::kDbt}) {
    const std::string extension = plat::table::MemoExtension(kind);
    const std::vector<std::string> variants = JUV_FILESEEK(folder + stem_1252 + extension);
    if (variants.size() < 2) continue;
    // The two spellings the table layer takes without a guess.
    std::string upper = extension;
    for (char& c : upper) c = static_cast<char>(c - 32 * (c >= 'a' && c <= 'z'));
    const bool dbf_upper = host.extension().string() == ".DBF";
    std::error_code ec;
    if (std::filesystem::exists(host.parent_path() / (stem + (dbf_upper ? upper : extension)),
                                ec) ||
        std::filesystem::exists(host.parent_path() / (stem + extension), ec)) {
      continue;
    }
    if (!version_read) {
      version_read = true;
      auto file = plat::table::DbfFile::Open(host, plat::table::ShareMode::kReadOnly);
      // A header that does not read tells no kind: either spelling may be
      // the table's, so it is undecided all the same.
      if (file.ok() && !(*file)->header().has_memo()) return std::nullopt;
      if (file.ok()) only = plat::table::MemoKindOfVersion((*file)->header().version);
    }
    if (only && *only != kind) continue;
    std::string names;
    for (const std::string& name : variants) names += (names.empty() ? "" : ", ") + name;
    return "Memodatei nicht eindeutig: " + names + " (keine heißt wie " +
           plat::text::Utf8ToCp1252(host.filename().string()) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> UndecidedTableFile(const std::string& dbf) {
  const size_t cut = dbf.rfind('\\') + 1;
  const std::string name = dbf.substr(cut);
  const std::vector<std::string> variants = JUV_FILESEEK(dbf);
  if (variants.size() < 2) return std::nullopt;
  for (const std::string& variant : variants) {
    if (variant == name) return std::nullopt;
  }
  std::string names;
  for (const std::string& variant : variants) names += (names.empty() ? "" : ", ") + variant;
  return "Tabelle nicht eindeutig: " + names + " (keine heißt wie " + name + ")";
}

}  // namespace juv::convert
