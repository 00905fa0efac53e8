// The SQL virtual table over a DBF from hostile bytes: every column of
// every row, and an equality look-up on each column.
// Input: the DBF file.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/sql/sql_session.h"

namespace {

using namespace plat;

// An identifier for SQL text: in double quotes, a quote inside doubled.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("T.DBF", std::string_view(reinterpret_cast<const char*>(data), size));
  sql::SessionOptions options;
  options.table_folders = {fuzz::Folder()};
  Result<std::unique_ptr<sql::Session>> session = sql::Session::Open(options);
  if (!session.ok()) return 0;
  Result<std::optional<sql::ResultSet>> all = (*session)->Execute("SELECT * FROM T", 2000);
  if (!all.ok() || !all->has_value()) return 0;
  size_t column = 0;
  for (const sql::ResultColumn& c : (*all)->columns) {
    if (++column > 8) break;
    (void)(*session)->Execute("SELECT * FROM T WHERE " + Quoted(c.name) + " = 'A'", 2000);
  }
  return 0;
}
