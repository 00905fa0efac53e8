#include "platform/table/memo_file.h"

#include "platform/table/dbt_memo.h"
#include "platform/table/fpt_memo.h"

namespace plat::table {

const char* MemoExtension(MemoKind kind) { return kind == MemoKind::kDbt ? ".dbt" : ".fpt"; }

Result<std::unique_ptr<MemoFile>> OpenMemo(const std::filesystem::path& path, MemoKind kind,
                                           ShareMode mode) {
  return kind == MemoKind::kDbt ? DbtMemo::Open(path, mode) : FptMemo::Open(path, mode);
}

Result<std::unique_ptr<MemoFile>> CreateMemo(const std::filesystem::path& path, MemoKind kind) {
  return kind == MemoKind::kDbt ? DbtMemo::Create(path) : FptMemo::Create(path);
}

}  // namespace plat::table
