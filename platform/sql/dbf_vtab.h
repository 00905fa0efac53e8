#pragma once
// The virtual-table module "juvdbf": a DBF table read through the table
// engine's files (the DBF in blocks of records, the memo file), opened
// READONLY for each scan and closed after it, so that a statement never
// keeps a table from an exclusive open elsewhere.
// Deleted records are left out. Columns carry the field's type in their
// declared type (DeclaredType), which the session reads back to type the
// result columns:
//   C  CHAR(n) COLLATE XBASE   text (UTF-8), as stored: not trimmed
//   N F NUMERIC(n,d)           integer when d is 0, else real
//   D  DATE TEXT               'YYYY-MM-DD', NULL when empty
//   L  LOGICAL INTEGER         1 or 0
//   M  MEMO TEXT COLLATE XBASE text
//   I  INTEGER, B Y DOUBLE, T TIMESTAMP TEXT
// Used only on the session's thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/dbf_header.h"

struct sqlite3;

namespace plat::sql {

// Finds the DBF of a table that a statement names.
using TableLocator = std::function<Result<std::filesystem::path>(std::string_view name)>;

// A scan finds the table's fields changed since its columns were declared:
// the error text begins with this, and the table must be declared anew.
inline constexpr std::string_view kStructureChanged = "table structure changed";

// Registers the module on `db`; `locator` must outlive `db`.
Status RegisterDbfModule(sqlite3* db, const TableLocator* locator);

std::string DeclaredType(const table::FieldDescriptor& field);

// The server's column type codes.
inline constexpr int kTypeLogical = 1;
inline constexpr int kTypeNumeric = 2;
inline constexpr int kTypeDate = 3;
inline constexpr int kTypeCharacter = 4;
inline constexpr int kTypeMemo = 5;
inline constexpr int kTypeDouble = 10;
inline constexpr int kTypeInteger = 11;
inline constexpr int kTypeTimestamp = 14;

struct ColumnType {
  int code = kTypeCharacter;
  int length = 0;
  int decimals = 0;
};

// The column type of a declared type written by DeclaredType; nullopt for
// any other text.
std::optional<ColumnType> TypeOfDeclared(std::string_view declared);

}  // namespace plat::sql
