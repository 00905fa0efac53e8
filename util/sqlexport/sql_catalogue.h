#pragma once
// The catalogue of the SQL export: how each table and many fields of the
// database are named, typed and tied together in the MySQL script. The
// lists are fixed data (sql_catalogue_tables.cpp, sql_catalogue_fields.cpp,
// sql_script_lines.cpp); an export window builds its own copy once.
//
// Invariants the script relies on (checked by the catalogue test): DBF and
// SQL names of the table map are unique; every foreign-key table is an SQL
// name of the map and every key column the parent's id column; comment
// texts hold neither a quote nor a line break, because they are written
// into a quoted clause unescaped.
//
// Thread safety: the fixed lists are immutable; a Catalogue is a value.

#include <string>
#include <vector>

namespace juv::sqlexport {

// {DBF name, SQL name, id column, options}; options may hold "NULLSATZ".
struct TableSubstRow {
  std::string dbf;
  std::string sql;
  std::string id;
  std::string options;
};

// {child table, parent table, key column, child field, parent field}.
struct ForeignKeyRow {
  std::string child;
  std::string parent;
  std::string key;
  std::string child_field;
  std::string parent_field;
};

struct CommentRow {
  std::string dbf;
  std::string text;
};

// A field of a table structure; a logical substitute has type "JUV_Bool"
// and its true, false and default values.
struct FieldRow {
  std::string name;
  std::string type;  // "C", "N", "D", "M", "L", ..., or "JUV_Bool"
  int length = 0;
  int decimals = 0;
  std::string true_values{};
  std::string false_values{};
  std::string default_value{};
  bool operator==(const FieldRow&) const = default;
};

struct ExtraFieldRow {
  std::string dbf;
  FieldRow field;
};

// {DBF name, field name, true values, false values, default value}.
struct LogicalFieldRow {
  std::string dbf;
  std::string field;
  std::string true_values;
  std::string false_values;
  std::string default_value;
};

// {DBF name, field name, new length}.
struct LengthRow {
  std::string dbf;
  std::string field;
  int length = 0;
};

// {SQL table, column}: timestamp moves and dropped columns.
struct ColumnRow {
  std::string table;
  std::string column;
};

// A statement of the script's end that changes exported tables. It is
// written only where the dump holds what it names: the tables and columns
// of `needs` ({table, ""} for the table alone), the keys of `keys`, and
// none of the columns and keys it adds. What it adds and drops then counts
// for the statements after it.
struct TableChange {
  std::vector<std::string> lines;
  std::vector<ColumnRow> needs{};
  std::vector<ColumnRow> keys{};
  std::vector<ColumnRow> adds{};
  std::vector<ColumnRow> drops{};
  std::vector<ColumnRow> adds_keys{};
  std::vector<ColumnRow> drops_keys{};
};

// The fixed lists, in list order.
const std::vector<TableSubstRow>& TableSubstRows();
const std::vector<ForeignKeyRow>& ForeignKeyRows();
const std::vector<CommentRow>& FixedCommentRows();
const std::vector<LogicalFieldRow>& LogicalFieldRows();
const std::vector<LengthRow>& LengthRows();
const std::vector<ColumnRow>& TimestampRows();
const std::vector<ColumnRow>& ObsoleteColumnRows();

// One window's catalogue: the fixed lists, the generated comment rows
// ("Locax-Quelltabelle: " + DBF name for each map row, after the fixed ones)
// and the extra column SUMFAKTOR of VAUFT0.
struct Catalogue {
  std::vector<TableSubstRow> aTableSubst;
  std::vector<ForeignKeyRow> aTable_ForeignKeys;
  std::vector<CommentRow> aTableKommentare;
  std::vector<ExtraFieldRow> aFeldergaenzungen;
  std::vector<LogicalFieldRow> aField_log_Subst;
  std::vector<LengthRow> aField_len_Subst;
  std::vector<ColumnRow> aField_zeitstempel_Subst;
  std::vector<ColumnRow> aObsoleteColumns;
};
Catalogue MakeCatalogue();

// Script templates.
const std::vector<std::string>& SqlHeaderLines();
const std::vector<std::string>& TableHeadHeaderLines();
const std::vector<std::string>& TableHeadFooterLines();
// The schema supplement with `definer` in its three CREATE DEFINER lines,
// up to its changes of exported tables.
std::vector<std::string> SupplementLines(const std::string& definer);
// The supplement's changes of exported tables, then its closing lines.
const std::vector<TableChange>& SupplementChanges();
const std::vector<std::string>& SupplementEndLines();

// The SQL mode the script's statements run in: a value the column cannot
// hold (too long, out of range, no date) is an error, not cut or zeroed.
inline constexpr const char* kStrictSqlMode =
    "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
    "ERROR_FOR_DIVISION_BY_ZERO";

// Tables whose first key is not unique; a substring test decides.
inline constexpr const char* kTabUniqueIgnore =
    "TERMIN*AUFORT*DIVGGV*EXPROT*KOMENG*VIDNVS*XALIVE*SPLZ";
// Tables that "~Teil" leaves out; a substring test decides.
inline constexpr const char* kTeilSkip =
    "EXPROT*EXTERR*EXTXAN*EXWERK*GEMAIN*XAUFT0*XAUFT1*XORMER*XSTATE*CWRALT*CWRCOM*CWRIDN*CWRIND*"
    "CWRLUP*CWROVL*CWRPER*CWRREC*CWRTER*CWRURH*CWRWRK";

}  // namespace juv::sqlexport
