#pragma once
// The full-text SQL statement of a criteria search: every criterion with a
// value becomes one CONTAINS condition, all must hold.
//
//   SELECT [TOP n ]DISTINCT A.<select> FROM <main> A [LEFT JOIN <t> B ON ...]
//   WHERE CONTAINS ( UPPER ( A.F1 + ' ' + A.F2 ), '*VALUE*' ) [AND CONTAINS ...]
//   ORDER BY A.<select>            (or ORDER BY <name> for "<expr> AS <name>")
//
// The main table (row 1's table) is "A"; further tables get "B" to "H" in the
// order an active criterion first names them, joined by that row's pair.
// Values lose their single quotes, get "*" at both ends where they have none
// and are cleaned for the full-text search (upper case, operator words
// quoted).
//
// Two forms of one statement: the text, and the same text with "?" in place
// of each quoted value plus the values in order, which is what runs.
// Nothing here opens a table or runs anything.
//
// Thread safety: any thread (the messages go through the responder).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace juv {

inline constexpr int kSqlMaxTables = 8;

// A standard criterion row: one input of the criteria window.
struct SqlCriterion {
  std::string label;        // "Suchbegriff:"
  std::string type = "C";   // "C" text, "N" number; any other: no input
  int length = 0;           // characters, or digits before the point
  int decimals = 0;
  std::string table;        // row 1's table is the main table
  std::string fields;       // "NAME1 + NAME2": searched as one text, blank between
  // Read for the first active row of a further table only: a field
  // expression of this row's table, and one of the main table.
  std::optional<std::array<std::string, 2>> join = std::nullopt;
};

// A code-list criterion row: a code of STEXTE kind `kind` in a main-table field.
struct SqlCodeCriterion {
  std::string label;  // "Kunden-Art:"
  std::string kind;   // 3 characters (4 or 5 in the window)
  std::string field;  // of the main table
};

struct SqlStatement {
  std::string text;                  // as it reads; "" when nothing to search
  std::string bound;                 // the same with "?" for each value
  std::vector<plat::Value> values;   // the values of the "?" marks, in order
};

// `values`: position i for standard row i, then one per code-list row;
// further positions are not read. A text whose trim is empty and the number
// 0 set no restriction; another number is searched as its text. A
// `row_limit` above 0 adds TOP.
// No criterion with a value: the plain box "Keine Einschränkung der Suche
// eingetragen!" and an empty statement. More than seven further tables is
// the caller's programming error: its message and an empty statement.
SqlStatement BuildSqlStatement(std::string_view select, const std::vector<plat::Value>& values,
                               const std::vector<SqlCriterion>& rows,
                               const std::vector<SqlCodeCriterion>& code_rows, int row_limit = 0);

// The statement's text (BuildSqlStatement(...).text).
std::string JUV_SQL_STATEM_BASTELN(std::string_view select,
                                   const std::vector<plat::Value>& values,
                                   const std::vector<SqlCriterion>& rows,
                                   const std::vector<SqlCodeCriterion>& code_rows,
                                   int row_limit = 0);

}  // namespace juv
