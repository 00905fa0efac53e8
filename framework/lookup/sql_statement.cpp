#include "framework/lookup/sql_statement.h"

#include "framework/base/meldung.h"
#include "framework/util/sql_text.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;

constexpr char kAliases[] = "ABCDEFGH";
static_assert(sizeof(kAliases) - 1 == kSqlMaxTables);

struct Active {
  const SqlCriterion* row;
  SqlCriterion code_row;  // for a code-list criterion
  std::string value;
};

// The value as the search text it stands for; "" for no restriction.
std::string CriterionText(const plat::Value& value, const SqlCriterion& row) {
  if (value.IsChar()) return value.AsString();
  if (value.IsNumeric()) {
    const double n = value.AsNumber();
    if (n == 0) return std::string();
    const int width = row.length + (row.decimals > 0 ? row.decimals + 1 : 0) + 1;
    return AllTrim(plat::xbase::Str(n, std::max(width, 20), row.decimals));
  }
  return std::string();
}

// The fields of an expression, each trimmed and behind the alias, joined by
// a blank: A.NAME1 + ' ' + A.NAME2.
std::string SearchFields(const std::string& fields, char alias) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t plus = fields.find('+', start);
    const std::string field = AllTrim(fields.substr(start, plus - start));
    out += out.empty() ? std::string(1, alias) + "." : std::string(" + ' ' + ") + alias + ".";
    out += field;
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return out;
}

// The search text of a value: no quotes, "*" at both ends, cleaned.
std::string SearchTerm(const std::string& value) {
  std::string term = AllTrim(StrTran(value, "'", " "));
  if (term.empty() || term.front() != '*') term = "*" + term;
  if (term.back() != '*') term += "*";
  return JUV_CLEANSTRINGFORSQLSEARCH(term);
}

}  // namespace

SqlStatement BuildSqlStatement(std::string_view select, const std::vector<plat::Value>& values,
                               const std::vector<SqlCriterion>& rows,
                               const std::vector<SqlCodeCriterion>& code_rows, int row_limit) {
  if (rows.empty()) return {};
  const std::string& main_table = rows.front().table;

  std::vector<Active> active;
  auto value_at = [&](size_t i) { return i < values.size() ? values[i] : plat::Value(); };
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string text = CriterionText(value_at(i), rows[i]);
    if (!AllTrim(text).empty()) active.push_back({&rows[i], {}, text});
  }
  for (size_t k = 0; k < code_rows.size(); ++k) {
    SqlCriterion row{.label = code_rows[k].label, .type = "C", .length = 3, .decimals = 0,
                     .table = main_table, .fields = code_rows[k].field};
    const std::string text = CriterionText(value_at(rows.size() + k), row);
    if (!AllTrim(text).empty()) active.push_back({nullptr, std::move(row), text});
  }
  if (active.empty()) {
    MsgBox("Keine Einschränkung der Suche eingetragen!");
    return {};
  }

  struct Table {
    std::string name;
    std::array<std::string, 2> join;
  };
  std::vector<Table> tables = {{main_table, {}}};
  auto alias_of = [&](const std::string& table) {
    for (size_t t = 0; t < tables.size(); ++t) {
      if (tables[t].name == table) return kAliases[t];
    }
    return '\0';
  };
  for (const Active& a : active) {
    const SqlCriterion& row = a.row != nullptr ? *a.row : a.code_row;
    if (alias_of(row.table) != '\0') continue;
    if (tables.size() == kSqlMaxTables) {
      MELDUNG({.lines = {"JUV_SQL_STATEM_BASTELN(): mehr als " + std::to_string(kSqlMaxTables) +
                             " Tabellen!",
                         "Bitte Service informieren!"},
               .picture = kPictureError});
      return {};
    }
    tables.push_back({row.table, row.join.value_or(std::array<std::string, 2>{})});
  }

  const bool joined_select = select.find('+') != std::string_view::npos;
  const std::string select_expr = joined_select ? StrTran(select, "+ ", "+") : std::string(select);
  std::string head = "SELECT ";
  if (row_limit > 0) head += "TOP " + std::to_string(row_limit) + " ";
  head += "DISTINCT A." + select_expr + " FROM " + main_table + " A ";
  if (joined_select) head = StrTran(head, "+", "+ A.");

  for (size_t t = 1; t < tables.size(); ++t) {
    const std::string alias(1, kAliases[t]);
    head += "LEFT JOIN " + tables[t].name + " " + alias + " ON " + alias + "." +
            StrTran(tables[t].join[0], "+", "+ " + alias + ".") + " = A." +
            StrTran(tables[t].join[1], "+", "+ A.") + " ";
  }

  SqlStatement out;
  out.text = head;
  out.bound = head;
  bool first = true;
  for (const Active& a : active) {
    const SqlCriterion& row = a.row != nullptr ? *a.row : a.code_row;
    const std::string condition = std::string(first ? "WHERE" : "AND") + " CONTAINS ( UPPER ( " +
                                  SearchFields(row.fields, alias_of(row.table)) + " ), ";
    first = false;
    const std::string term = SearchTerm(a.value);
    out.text += condition + "'" + term + "' ) ";
    out.bound += condition + "? ) ";
    out.values.emplace_back(term);
  }

  const int as = plat::xbase::At("AS ", select);
  const std::string order =
      as > 0 ? "ORDER BY " + AllTrim(select.substr(static_cast<size_t>(as) + 2))
             : "ORDER BY A." + select_expr;
  out.text += order;
  out.bound += order;
  return out;
}

std::string JUV_SQL_STATEM_BASTELN(std::string_view select,
                                   const std::vector<plat::Value>& values,
                                   const std::vector<SqlCriterion>& rows,
                                   const std::vector<SqlCodeCriterion>& code_rows,
                                   int row_limit) {
  return BuildSqlStatement(select, values, rows, code_rows, row_limit).text;
}

}  // namespace juv
