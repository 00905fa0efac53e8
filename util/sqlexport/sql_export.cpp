#include "util/sqlexport/sql_export.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "framework/access/table_registry.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/holder_lock.h"
#include "platform/os/path_map.h"
#include "platform/table/big_buffer.h"
#include "platform/table/expression.h"
#include "platform/table/field_class.h"
#include "platform/table/field_codec.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp858.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/sqlexport/row_values.h"
#include "util/sqlexport/server_names.h"

namespace juv::sqlexport {
namespace {

using plat::table::FieldClass;
using plat::table::WorkArea;
using rows::AppendFolded;
using rows::BadValue;
using rows::ByteBuffer;
using rows::Contains;
using rows::CopyBytes;
using rows::DefaultValueText;
using rows::DumpOut;
using rows::German2Table;
using rows::NumberText;
using rows::RowWriter;
using rows::ShortWord;
using rows::StartsWithKfz;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  ReplaceAll(text, from, to);
  return text;
}

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Stored bytes as a log line shows them: control characters would break
// the line.
std::string Shown(std::string_view stored) {
  std::string bytes(stored);
  for (char& c : bytes) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return bytes;
}

// An identifier taken from a table (field or registry name) inside back-quotes:
// UTF-8, back-quotes doubled.
std::string Ident(std::string_view name) {
  std::string utf8 = plat::text::Cp1252ToUtf8(name);
  ReplaceAll(utf8, "`", "``");
  return utf8;
}

// An identifier where the script writes it without back-quotes: as it is
// when it is a plain name, else back-quoted.
std::string BareIdent(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  return plain ? std::string(name) : "`" + Ident(name) + "`";
}

std::string Picture(double n, const char* picture) {
  return plat::xbase::AllTrim(plat::xbase::Transform(plat::Value(n), picture));
}

// A text or memo column widened to hold `chars` characters: its type as
// MODIFY takes it (nullable, default NULL, as the column was created; a
// char column stays char as far as char goes) and what it then holds.
struct WiderColumn {
  std::string type;
  size_t chars = 0;
};
WiderColumn WiderColumnFor(const FieldRow& f, size_t chars) {
  constexpr size_t kMediumTextChars = 16777215;
  constexpr size_t kLongTextChars = 4294967295;
  constexpr size_t kLongestChar = 255;
  if (f.type == "M") {
    if (chars <= kMediumTextChars) return {"mediumtext", kMediumTextChars};
    return {"longtext", kLongTextChars};
  }
  const std::string len = std::to_string(chars);
  // getSQL_FieldType makes fields of up to ten characters char columns.
  if (f.length <= 10 && chars <= kLongestChar) return {"char(" + len + ") DEFAULT NULL", chars};
  return {"varchar(" + len + ") DEFAULT NULL", chars};
}

// The key-expression functions whose first argument names the column.
bool IsColumnWrapper(std::string_view f) {
  static constexpr std::array<std::string_view, 14> kNames = {
      "upper", "lower", "str",   "strzero", "dtos",    "substr", "left",
      "right", "trim",  "rtrim", "ltrim",   "alltrim", "padr",   "descend"};
  return std::find(kNames.begin(), kNames.end(), f) != kNames.end();
}

int ErrorNumberOf(std::string_view part) {
  if (Contains(part, "dtos(")) return 3;
  if (Contains(part, "str(") || Contains(part, "left(") || Contains(part, "right(") ||
      Contains(part, "padr(")) {
    return 2;
  }
  return 1;
}

// The column a key part names, or nullopt.
std::optional<std::string> UnwrapKeyPart(std::string part) {
  for (int guard = 0; guard < 16; ++guard) {
    const size_t open = part.find('(');
    if (open == std::string::npos) return part;
    if (part.back() != ')') return std::nullopt;
    const std::string name = part.substr(0, open);
    if (!IsColumnWrapper(name)) return std::nullopt;
    std::string inner = part.substr(open + 1, part.size() - open - 2);
    // The first argument, up to a comma outside parentheses.
    int depth = 0;
    size_t cut = inner.size();
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == '(') ++depth;
      if (inner[i] == ')') {
        if (--depth < 0) return std::nullopt;
      }
      if (inner[i] == ',' && depth == 0) {
        cut = i;
        break;
      }
    }
    if (depth != 0 && cut == inner.size()) return std::nullopt;
    part = inner.substr(0, cut);
    if (part.empty()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string FoldGerman2(std::string_view cp1252) {
  size_t end = cp1252.size();
  while (end > 0 && cp1252[end - 1] == ' ') --end;
  const auto& table = German2Table();
  std::string out;
  out.reserve(end);
  for (size_t i = 0; i < end; ++i) out += table[static_cast<unsigned char>(cp1252[i])];
  return out;
}

bool IsValidDatabaseName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsClearCardNumber(std::string_view kk_nr) {
  const std::string value = Trimmed(kk_nr);
  return !value.empty() && plat::text::Upper1252(value) != "[VERSCHLÜSSELT]";
}

NumberColumn NumberColumnOf(const FieldRow& f) {
  const int length = std::max(f.length, 1);
  const int decimals = std::clamp(f.decimals, 0, kMaxDecimalScale);
  if (decimals == 0 && length < 10) return {.type = NumberColumn::kInt, .whole_digits = 9};
  if (decimals == 0 && length < 19) return {.type = NumberColumn::kBigint, .whole_digits = 18};
  // A field holds as many whole digits as it is wide (no sign, no point)
  // and, with a point, its decimals.
  const int precision = std::min(length + decimals, kMaxDecimalPrecision);
  return {.type = NumberColumn::kDecimal,
          .precision = precision,
          .scale = decimals,
          .whole_digits = precision - decimals};
}

std::string getSQL_FieldType(const FieldRow& f) {
  const std::string len = std::to_string(f.length);
  if (f.type == "JUV_Bool" || f.type == "L") return " tinyint(1) DEFAULT '0'";
  if (f.type == "N" || f.type == "F") {
    const NumberColumn c = NumberColumnOf(f);
    if (c.type == NumberColumn::kInt) return " int(10) DEFAULT '0'";
    if (c.type == NumberColumn::kBigint) return " bigint(20) DEFAULT '0'";
    return " decimal(" + std::to_string(c.precision) + "," + std::to_string(c.scale) +
           ") DEFAULT '0'";
  }
  if (f.type == "C")
    return f.length <= 10 ? " char(" + len + ") DEFAULT NULL"
                          : " varchar(" + len + ") DEFAULT NULL";
  if (f.type == "M") return " text";
  if (f.type == "D") return " date DEFAULT NULL";
  if (f.type == "I") return " int(11) DEFAULT NULL";
  if (f.type == "B") return " double DEFAULT NULL";
  if (f.type == "Y") return " decimal(19,4) DEFAULT NULL";
  if (f.type == "T") return " datetime(3) DEFAULT NULL";
  if (f.type == "V") return " varchar(" + len + ") DEFAULT NULL";
  if (f.type == "Q") return " varbinary(" + len + ") DEFAULT NULL";
  return " text";
}

std::string Concat_Korrektur(std::string_view line) {
  const std::string upper = plat::text::Upper1252(line);
  const size_t at = upper.find(".CONCAT(");
  if (at == std::string::npos) return std::string(line);
  std::string before(line.substr(0, at));
  const std::string rest(line.substr(at + 8));
  const size_t blank = before.rfind(' ');
  if (blank == std::string::npos) return std::string(line);
  const std::string object = before.substr(blank + 1);
  before = before.substr(0, blank);
  const size_t close = rest.find(')');
  if (close == std::string::npos) return std::string(line);
  const std::string after = rest.substr(close);
  const std::string list = rest.substr(0, close);
  std::string result = before + " concat(";
  size_t start = 0;
  bool first = true;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string part =
        Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!first) result += ",";
    result += object + "." + part;
    first = false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return result + after;
}

namespace {

// The fields a key expression reads, in the order it names them, when the
// table layer compiles it (operators, nested functions, any argument);
// nullopt when it does not.
std::optional<std::vector<std::string>> FieldsOfExpression(std::string_view cDatei,
                                                           std::string_view expression,
                                                           const std::vector<FieldRow>& fields) {
  std::vector<std::string> named;
  const std::string own_alias = plat::text::Upper1252(cDatei);
  const plat::table::ExprResolver resolver =
      [&](std::string_view alias, std::string_view name) -> std::optional<plat::table::ExprField> {
    if (!alias.empty() && plat::text::Upper1252(alias) != own_alias) return std::nullopt;
    const std::string upper = plat::text::Upper1252(name);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (plat::text::Upper1252(fields[i].name) != upper) continue;
      const std::string lower = plat::text::Lower1252(fields[i].name);
      if (std::find(named.begin(), named.end(), lower) == named.end()) named.push_back(lower);
      // The type only steers evaluation, which never happens here.
      const std::string& type = fields[i].type;
      return plat::table::ExprField{.slot = static_cast<int>(i) + 1,
                                    .type = type.size() == 1 ? type[0] : 'C',
                                    .length = fields[i].length,
                                    .decimals = fields[i].decimals};
    }
    return std::nullopt;
  };
  if (!plat::table::Expression::Compile(expression, resolver).ok()) return std::nullopt;
  return named;
}

}  // namespace

ResolvedKeys ResolveKeys(std::string_view cDatei, const std::vector<std::string>& expressions,
                         const std::vector<FieldRow>& fields, std::string_view unique_ignore) {
  ResolvedKeys out;
  auto field_of = [&fields](const std::string& name) -> const FieldRow* {
    for (const FieldRow& f : fields) {
      if (plat::text::Lower1252(f.name) == name) return &f;
    }
    return nullptr;
  };
  auto error = [&out, cDatei](std::string_view part) {
    out.errors.push_back("Fehler #" + std::to_string(ErrorNumberOf(part)) +
                         " Key-Auflösung: " + std::string(cDatei));
  };
  std::string first_single;
  for (size_t n = 1; n <= expressions.size() && n <= 9; ++n) {
    std::string expr = plat::text::Lower1252(expressions[n - 1]);
    expr.erase(std::remove(expr.begin(), expr.end(), ' '), expr.end());
    if (expr.empty()) continue;
    KeyClause clause;
    clause.unique = n == 1 && !Contains(unique_ignore, cDatei);
    clause.text = clause.unique ? "UNIQUE KEY `unq_<JUV_KeyName>` (" : "KEY `<JUV_KeyName>` (";
    // Each named field a column; an expression the table layer refuses is
    // taken apart at its "+" as far as its parts name columns.
    std::vector<std::optional<std::string>> columns;
    std::vector<std::string> parts;
    if (const auto named = FieldsOfExpression(cDatei, expressions[n - 1], fields)) {
      for (const std::string& name : *named) {
        columns.emplace_back(name);
        parts.push_back(name);
      }
    } else {
      size_t start = 0;
      while (start <= expr.size()) {
        const size_t plus = expr.find('+', start);
        std::string part =
            expr.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        start = plus == std::string::npos ? expr.size() + 1 : plus + 1;
        columns.push_back(UnwrapKeyPart(part));
        parts.push_back(std::move(part));
      }
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      const std::optional<std::string>& column = columns[k];
      const FieldRow* field = column ? field_of(*column) : nullptr;
      if (field == nullptr || field->type == "M") {
        error(parts[k]);
        continue;
      }
      if (n > 1 && !first_single.empty() && !clause.columns.empty() && *column == first_single) {
        continue;
      }
      // A column twice in one key is refused by the server.
      if (std::find(clause.columns.begin(), clause.columns.end(), *column) !=
          clause.columns.end()) {
        continue;
      }
      clause.columns.push_back(*column);
      if (n == 1) first_single = clause.columns.size() == 1 ? *column : std::string();
    }
    if (clause.columns.empty()) continue;
    for (size_t i = 0; i < clause.columns.size(); ++i) {
      clause.text += (i == 0 ? "`" : ",`") + Ident(clause.columns[i]) + "`";
    }
    clause.text += ")";
    out.clauses.push_back(std::move(clause));
  }
  return out;
}

SqlExport::SqlExport()
    : aSQL_Header(SqlHeaderLines()),
      aTable_Head_Header(TableHeadHeaderLines()),
      aTable_Head_Footer(TableHeadFooterLines()),
      catalogue(MakeCatalogue()) {}

void SqlExport::SQL_Footer_Ergaenzen(const std::string& definer) {
  // The account goes into three statements: only CURRENT_USER or a quoted
  // `user`@`host` without further back-quotes.
  std::string account = "CURRENT_USER";
  if (definer.size() >= 5 && definer.front() == '`' && definer.back() == '`') {
    const size_t mid = definer.find("`@`");
    if (mid != std::string::npos && std::count(definer.begin(), definer.end(), '`') == 4) {
      account = definer;
    }
  }
  const std::vector<std::string> lines = SupplementLines(account);
  aSQL_Footer.insert(aSQL_Footer.end(), lines.begin(), lines.end());
  const std::vector<TableChange>& changes = SupplementChanges();
  aSQL_FooterChanges.insert(aSQL_FooterChanges.end(), changes.begin(), changes.end());
  const std::vector<std::string>& end = SupplementEndLines();
  aSQL_FooterEnd.insert(aSQL_FooterEnd.end(), end.begin(), end.end());
}

std::string SqlExport::DatabaseName() const { return Trimmed(cDatenbank); }

std::set<std::string> SqlExport::ReservedTableNames() const {
  std::set<std::string> names;
  for (const TableRegistryRow& row : aJUVTables()) {
    std::string sql = row.name;
    for (const TableSubstRow& subst : catalogue.aTableSubst) {
      if (subst.dbf == row.name) {
        sql = subst.sql;
        break;
      }
    }
    names.insert(plat::xbase::Upper(sql));
  }
  // The tables the script's own statements make.
  for (const std::vector<std::string>* lines : {&aSQL_Header, &aSQL_Footer, &aSQL_FooterEnd}) {
    for (const std::string& line : *lines) {
      const size_t create = plat::xbase::Upper(line).find("CREATE TABLE");
      if (create == std::string::npos) continue;
      const size_t open = line.find('`', create);
      const size_t close = open == std::string::npos ? open : line.find('`', open + 1);
      if (close != std::string::npos) {
        names.insert(plat::xbase::Upper(line.substr(open + 1, close - open - 1)));
      }
    }
  }
  return names;
}

std::string SqlExport::AliasOf(const std::string& cDatei, int nIndex) const {
  const auto it = aliases.find(nIndex);
  return it == aliases.end() ? cDatei : it->second;
}

std::string SqlExport::DumpFileName() const {
  return Replaced(cZielDateiName, "<JUV_DBNAME>", DatabaseName());
}

void SqlExport::SetStatic(int n, const std::string& text) const {
  if (hooks.set_static) hooks.set_static(n, text);
}

std::pair<std::string, std::string> SqlExport::GetSQL_TableName(std::string_view cDatei) {
  std::pair<std::string, std::string> result{std::string(cDatei), "id_" + std::string(cDatei)};
  Create_Nullsatz = false;
  for (const TableSubstRow& row : catalogue.aTableSubst) {
    if (row.dbf != cDatei) continue;
    result.first = row.sql;
    if (!row.id.empty()) result.second = row.id;
    Create_Nullsatz = Contains(row.options, "NULLSATZ");
    break;
  }
  return result;
}

ResolvedKeys SqlExport::GetSQL_Keys(std::string_view cDatei, WorkArea& area,
                                    const std::vector<FieldRow>& fields) {
  std::vector<std::string> expressions;
  for (int n = 1; n <= std::min(9, area.order_count()); ++n) {
    // An order kept as another program wrote it keeps its place and its key.
    const plat::table::KeptOrder* kept = area.KeptOrderAt(n);
    expressions.push_back(kept != nullptr ? kept->key_expression : area.OrderAt(n).key.text());
  }
  ResolvedKeys keys = ResolveKeys(cDatei, expressions, fields, cTab_UNIQUE_ignore);
  // Each box an error of the run: counted and in the log.
  for (const std::string& error : keys.errors) {
    MsgBox(error);
    WriteErrorLog("WRITE", error);
    ++nErrors;
  }
  return keys;
}

std::vector<std::string> SqlExport::Get_TableKommentare(std::string_view cDatei) const {
  std::vector<std::string> lines;
  for (const CommentRow& row : catalogue.aTableKommentare) {
    if (row.dbf == cDatei) lines.push_back(row.text);
  }
  return lines;
}

std::vector<FieldRow> SqlExport::FieldSubst(std::string_view cDatei,
                                            std::vector<FieldRow> fields) const {
  const std::string table = plat::text::Upper1252(cDatei);
  for (FieldRow& field : fields) {
    const std::string name = plat::text::Upper1252(field.name);
    for (const LogicalFieldRow& row : catalogue.aField_log_Subst) {
      if (plat::text::Upper1252(row.dbf) == table && plat::text::Upper1252(row.field) == name) {
        field.type = "JUV_Bool";
        field.true_values = row.true_values;
        field.false_values = row.false_values;
        field.default_value = row.default_value;
        break;
      }
    }
    for (const LengthRow& row : catalogue.aField_len_Subst) {
      // Never shorter than the field: the server would cut the value.
      if (plat::text::Upper1252(row.dbf) == table && plat::text::Upper1252(row.field) == name) {
        field.length = std::max(field.length, row.length);
      }
    }
  }
  return fields;
}

std::vector<FieldRow> SqlExport::Get_ZusatzFelder(std::string_view cDatei) const {
  std::vector<FieldRow> rows;
  for (const ExtraFieldRow& row : catalogue.aFeldergaenzungen) {
    if (row.dbf == cDatei) rows.push_back(row.field);
  }
  return rows;
}

void SqlExport::ReadVtAuftragsArten() {
  WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  if (stexte == nullptr) return;
  const int before = stexte->order();
  if (!stexte->SetOrder(1).ok()) return;
  plat::Result<bool> found = stexte->Seek(plat::Value("VAA"));
  if (found.ok() && *found) {
    const std::optional<int> art = stexte->FieldPosition("ART");
    const std::optional<int> kz = stexte->FieldPosition("KZ");
    const std::optional<int> bez2 = stexte->FieldPosition("BEZ2");
    while (art && kz && bez2 && !stexte->eof() && Trimmed(stexte->FieldBytes(*art)) == "VAA") {
      if (Contains(stexte->FieldBytes(*bez2), "VORZ-")) {
        aVt_NEGATIV_AuftragsArten.emplace_back(std::string(stexte->FieldBytes(*kz)), -1);
      }
      if (!stexte->Skip(1).ok()) break;
    }
  }
  (void)stexte->SetOrder(before);
}

std::vector<std::pair<FieldRow, double>> SqlExport::Get_Values_ZusatzFelder(std::string_view cDatei,
                                                                            WorkArea& area) {
  std::vector<std::pair<FieldRow, double>> values;
  for (const ExtraFieldRow& row : catalogue.aFeldergaenzungen) {
    if (row.dbf != cDatei || row.dbf != "VAUFT0" || row.field.name != "SUMFAKTOR") continue;
    if (aVt_NEGATIV_AuftragsArten.empty()) ReadVtAuftragsArten();
    double value = 1;
    if (const std::optional<int> pos = area.FieldPosition("AUFTRART")) {
      const std::string_view kind = area.FieldBytes(*pos);
      for (const auto& [code, factor] : aVt_NEGATIV_AuftragsArten) {
        if (Trimmed(code) == Trimmed(kind)) {
          value = factor;
          break;
        }
      }
    }
    values.emplace_back(row.field, value);
  }
  return values;
}

void SqlExport::Protokoll(std::string_view mode, std::string_view line) {
  if (mode == "CREATE") {
    dump_.reset();
    dump_.emplace(DumpFile::Create(DumpFileName()));
  } else if (mode == "WRITE") {
    if (dump_) dump_->WriteLine(line);
  } else if (mode == "CLOSE") {
    if (dump_) dump_->Commit();
    dump_.reset();
  }
}

void SqlExport::WriteErrorLog(std::string_view mode, std::string_view line) {
  if (mode == "CREATE") {
    log_.reset();
    log_.emplace(DumpFile::Create(cErrLogName));
    log_->WriteLine("Start: " + plat::os::TimeOfDay());
    log_->WriteLine("Tabellen ohne erste UNIQUE Keys: " + cTab_UNIQUE_ignore);
  } else if (mode == "WRITE") {
    if (log_) log_->WriteLine(line);
  } else if (mode == "CLOSE") {
    if (!log_) return;
    log_->WriteLine("Fehler: " + std::to_string(nErrors));
    log_->WriteLine("Ende: " + plat::os::TimeOfDay());
    log_->Commit();
    log_.reset();
  }
}

std::vector<std::pair<std::string, long>> SqlExport::ClearCardNumbers() const {
  std::vector<std::pair<std::string, long>> counts;
  for (const char* table : {"SKUND", "VKUND"}) {
    WorkArea* area = plat::table::CurrentTableContext().Find(table);
    if (area == nullptr) continue;
    const std::optional<int> pos = area->FieldPosition("KK_NR");
    if (!pos) continue;
    const int before = area->order();
    const plat::table::RecNo recno = area->recno();
    (void)area->SetOrder(0);
    long count = 0;
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip(1)) {
      if (IsClearCardNumber(area->FieldBytes(*pos))) ++count;
    }
    (void)area->SetOrder(before);
    if (recno != 0) (void)area->Goto(recno);
    if (count > 0) counts.emplace_back(table, count);
  }
  return counts;
}

namespace {

// The row number as text, counted up in place.
class RowNumber {
 public:
  explicit RowNumber(long start) {
    const std::string text = std::to_string(start);
    first_ = sizeof(digits_) - text.size();
    std::memcpy(digits_ + first_, text.data(), text.size());
  }

  void Next() {
    size_t i = sizeof(digits_) - 1;
    while (digits_[i] == '9') {
      digits_[i] = '0';
      if (i == first_) {
        digits_[--first_] = '1';
        return;
      }
      --i;
    }
    ++digits_[i];
  }

  std::string_view text() const { return {digits_ + first_, sizeof(digits_) - first_}; }

 private:
  char digits_[24] = {};
  size_t first_ = 0;
};

// The keys written so far: per key 32 bits of its hash and its number in
// the caller's list, one 64-bit slot each; the caller compares the keys
// behind an equal hash in full.
class KeyIndex {
 public:
  explicit KeyIndex(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected + expected / 2) capacity <<= 1;
    Allocate(capacity);
  }

  // The hash of a key as AppendKey makes it (ending in its separator): that
  // of the key without its last byte, plus that byte. Keys that follow each
  // other in the walk's order mostly differ in the last byte alone, so their
  // slots lie side by side and the search touches few cache lines and pages.
  static uint32_t Hash(std::string_view key) {
    const size_t n = key.size() >= 2 ? key.size() - 2 : 0;
    const auto last = n < key.size() ? static_cast<unsigned char>(key[n]) : 0U;
    const uint64_t h = Mix(key.data(), n);
    const uint32_t hash = static_cast<uint32_t>(h ^ (h >> 32)) + last;
    return hash == 0 ? 1 : hash;
  }

  // Asks the processor for the slot where the search for `hash` starts.
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  // Adds a slot of a key known to be new.
  void Insert(uint64_t slot) {
    if ((count_ + 1) * 3 > (mask_ + 1) * 2) Grow();
    size_t i = (slot >> 32) & mask_;
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = slot;
    ++count_;
  }

  // Calls `same(id)` for each key with this hash until it answers true;
  // true then, else key `id` is added and the answer is false.
  template <typename Same>
  bool FindOrAdd(uint32_t hash, uint32_t id, const Same& same) {
    if ((count_ + 1) * 3 > (mask_ + 1) * 2) Grow();
    size_t i = hash & mask_;
    while (slots_[i] != 0) {
      if (static_cast<uint32_t>(slots_[i] >> 32) == hash &&
          same(static_cast<uint32_t>(slots_[i]))) {
        return true;
      }
      i = (i + 1) & mask_;
    }
    slots_[i] = (static_cast<uint64_t>(hash) << 32) | id;
    ++count_;
    return false;
  }

 private:
  // A hash of short keys: words multiplied in, no call.
  static uint64_t Mix(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
    uint64_t w;
    for (; n > 8; p += 8, n -= 8) {
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
      h ^= h >> 31;
    }
    if (n == 8) {
      std::memcpy(&w, p, 8);
    } else {
      // Together with the length, which went in first, these bytes are the
      // key's rest.
      w = ShortWord(p, n);
    }
    h = (h ^ w) * 0x94D049BB133111EBULL;
    return h ^ (h >> 29);
  }

  // Zero-filled by the system, from huge pages where it has them: the slots
  // are touched all over, a page table walk for most of them otherwise.
  void Allocate(size_t capacity) {
    buffer_ = std::make_unique<plat::table::BigBuffer>(capacity * sizeof(uint64_t));
    slots_ = reinterpret_cast<uint64_t*>(buffer_->data());
    mask_ = capacity - 1;
  }

  void Grow() {
    const std::unique_ptr<plat::table::BigBuffer> old = std::move(buffer_);
    const uint64_t* old_slots = slots_;
    const size_t old_size = mask_ + 1;
    Allocate(old_size * 2);
    for (size_t k = 0; k < old_size; ++k) {
      const uint64_t slot = old_slots[k];
      if (slot == 0) continue;
      size_t i = (slot >> 32) & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::unique_ptr<plat::table::BigBuffer> buffer_;
  uint64_t* slots_ = nullptr;
  size_t mask_ = 0;
  size_t count_ = 0;
};

// Byte order of two texts, eight bytes at a time: below 0, 0 or above 0.
inline int CompareBytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The keys written so far, each as it was read: a record another program
// changes after its read is judged by the key that went out, never by what
// it holds now. While they come in ascending byte order, a key above the
// last one is new without a look-up, and the keys are only listed. The
// first key out of that order puts the list into a KeyIndex, which answers
// from then on.
class KeySet {
 public:
  explicit KeySet(size_t expected) : expected_(expected) {
    if (expected > 0) slots_.reserve(expected);
  }

  // Asks the processor for what the check of a key with this hash will read.
  void Prefetch(uint32_t hash) const {
    if (index_) index_->Prefetch(hash);
  }

  // True when `key` (hash `hash`) repeats a key added before; else it is added.
  bool Repeated(std::string_view key, uint32_t hash) {
    if (!index_) {
      const int order = ends_.empty() ? 1 : CompareBytes(key, KeyAt(ends_.size() - 1));
      if (order > 0) {
        Add(key);
        slots_.push_back((static_cast<uint64_t>(hash) << 32) | (ends_.size() - 1));
        return false;
      }
      if (order == 0) return true;
      index_.emplace(std::max(expected_, slots_.size() + 1));
      for (const uint64_t slot : slots_) index_->Insert(slot);
      slots_ = {};
    }
    const auto id = static_cast<uint32_t>(ends_.size());
    const bool repeated =
        index_->FindOrAdd(hash, id, [&](uint32_t other) { return KeyAt(other) == key; });
    if (!repeated) Add(key);
    return repeated;
  }

 private:
  void Add(std::string_view key) {
    keys_.Append(key);
    ends_.push_back(keys_.size());
  }
  std::string_view KeyAt(size_t id) const {
    const size_t begin = id == 0 ? 0 : ends_[id - 1];
    return keys_.View(begin, ends_[id] - begin);
  }

  size_t expected_;
  ByteBuffer keys_;  // every key added, one after the other
  std::vector<size_t, plat::table::BigAllocator<size_t>> ends_;       // end of key n in keys_
  std::vector<uint64_t, plat::table::BigAllocator<uint64_t>> slots_;  // while listing
  std::optional<KeyIndex> index_;
};

}  // namespace

bool SqlExport::Convert_File(const std::string& cDatei, int nIndex) {
  if (cDatei == "PKUND" && Contains(plat::text::Upper1252(PublicVars().Tonvera), "JUV")) {
    const int key = MELDUNG({.lines = {"PKUND ebenfalls konvertieren?"},
                             .buttons = {{27, "~Nein"}, {13, "~Ja"}},
                             .picture = kPictureQuestion});
    if (key != 13) return true;
  }
  WorkArea* area = plat::table::CurrentTableContext().Find(AliasOf(cDatei, nIndex));
  if (area == nullptr) return true;

  const uint32_t records = area->RecordCount().ok() ? *area->RecordCount() : 0;
  if (const plat::table::DbfHeader& h = area->header(); h.header_record_count != 0) {
    // The header counts records the file does not hold: those are missing.
    WriteErrorLog("WRITE", "FEHLT           Sätze laut Dateikopf    : " +
                               plat::xbase::PadR(cDatei, 9) +
                               std::to_string(h.header_record_count) + ", in der Datei " +
                               std::to_string(h.record_count) + " und " +
                               std::to_string(h.partial_record_bytes) + " Bytes");
    ++nErrors;
    NoteLeftOut("SQL-Export: Sätze fehlen in der Datei: " + cDatei);
  }
  std::vector<FieldRow> structure;
  for (const plat::table::FieldDescriptor& d : area->header().fields) {
    // The null flags say which fields hold no value; they are none.
    if (d.type == '0') continue;
    structure.push_back({d.name, std::string(1, d.type), d.length, d.decimals});
  }
  const std::vector<FieldRow> fields = FieldSubst(cDatei, structure);
  const std::vector<FieldRow> extras = Get_ZusatzFelder(cDatei);
  nAktuell_Index = nIndex;
  cAktuell_Datei = cDatei;
  if (hooks.show_datei) hooks.show_datei();
  SetStatic(5, Picture(records, "@E 9,999,999"));

  auto [sql_name, id_column] = GetSQL_TableName(cDatei);
  if (dumped_.contains(sql_name)) {
    // A table of this name from another folder went out before: this one
    // goes out beside it under a name of its own, not over it.
    // Never a name another table of the script has or may take: the same
    // root gives the same names, whatever the registry's order.
    const auto taken = [&](const std::string& candidate) {
      const std::string upper = plat::xbase::Upper(candidate);
      if (reserved_names_.contains(upper)) return true;
      return std::any_of(dumped_.begin(), dumped_.end(),
                         [&](const auto& d) { return plat::xbase::Upper(d.first) == upper; });
    };
    std::string unique = sql_name;
    for (int n = 2; taken(unique); ++n) unique = sql_name + "_" + std::to_string(n);
    WriteErrorLog("WRITE", "UMBENANNT       Tabellenname doppelt    : " +
                               plat::xbase::PadR(cDatei, 9) + Shown(sql_name) + " -> " +
                               Shown(unique) + " (" + plat::os::SystemPath(area->path()) + ")");
    ++nErrors;
    sql_name = std::move(unique);
  }
  const ResolvedKeys keys = GetSQL_Keys(cDatei, *area, fields);
  const std::vector<std::string> comments = Get_TableKommentare(cDatei);

  auto fill = [&](std::string line) {
    ReplaceAll(line, "<JUV_Tablename>", Ident(sql_name));
    ReplaceAll(line, "<JUV_LOCAX_Tablename>", Ident(cDatei));
    ReplaceAll(line, "<JUV_id_autoinc>", Ident(id_column));
    return line;
  };
  // Names are UTF-8 already (Ident): the template is converted, not them.
  for (const std::string& line : aTable_Head_Header) {
    Protokoll("WRITE", fill(JUV_CONVERT_TO_UTF8(line)));
  }
  // The column of each field and then of each extra column, lower case.
  std::vector<std::string> column_names;
  {
    std::set<std::string> taken = {ServerNameFold(id_column), ServerNameFold("zeitstempel")};
    for (const std::vector<FieldRow>* list : {&fields, &extras}) {
      for (const FieldRow& f : *list) {
        // The server takes no column name that ends in a blank or in
        // 0x09-0x0D, nor an empty one.
        std::string name = plat::text::Lower1252(std::string(ServerNameTrimmed(f.name)));
        const bool refused = name.empty() || name.size() != f.name.size();
        if (name.empty()) name = "feld";
        std::string unique = name;
        for (int n = 2; !taken.insert(ServerNameFold(unique)).second; ++n) {
          unique = name + "_" + std::to_string(n);
        }
        if (unique != plat::text::Lower1252(f.name)) {
          const char* why = refused && unique == name ? "UMBENANNT       Spaltenname ungültig    : "
                                                      : "UMBENANNT       Spaltenname doppelt     : ";
          WriteErrorLog("WRITE", why + plat::xbase::PadR(cDatei, 9) + Shown(f.name) + " -> " +
                                     Shown(unique));
          ++nErrors;
        }
        column_names.push_back(unique);
      }
    }
  }
  std::string column_list;
  {
    size_t k = 0;
    for (const std::vector<FieldRow>* list : {&fields, &extras}) {
      for (const FieldRow& f : *list) {
        const std::string name = Ident(column_names[k++]);
        Protokoll("WRITE", "`" + name + "` " + getSQL_FieldType(f) + ",");
        if (!column_list.empty()) column_list += ", ";
        column_list += "`" + name + "`";
      }
    }
  }
  {
    DumpedTable& dumped = dumped_[sql_name];
    dumped = {};
    dumped.columns.insert(plat::text::Lower1252(id_column));
    dumped.columns.insert("zeitstempel");
    dumped.columns.insert(column_names.begin(), column_names.end());
    dumped.keys.insert("primary");
    for (size_t j = 0; j < keys.clauses.size(); ++j) {
      dumped.keys.insert(plat::text::Lower1252((keys.clauses[j].unique ? "unq_" : "") + sql_name +
                                               "_k" + std::to_string(j + 1)));
    }
  }
  std::string insert_head;
  for (const std::string& template_line : aTable_Head_Footer) {
    if (template_line == "<JUV_Keybeschreibungen>") {
      std::string line = "PRIMARY KEY (`" + Ident(id_column) + "`)";
      for (size_t j = 0; j < keys.clauses.size(); ++j) {
        line += ",\r\n" + Replaced(keys.clauses[j].text, "<JUV_KeyName>",
                                   Ident(sql_name) + "_k" + std::to_string(j + 1));
      }
      Protokoll("WRITE", line);
      continue;
    }
    if (template_line == "<JUV_TableKommentare>") {
      if (comments.empty()) continue;
      std::string joined;
      for (size_t i = 0; i < comments.size(); ++i) joined += (i ? "\r\n" : "") + comments[i];
      Protokoll("WRITE", "COMMENT='" + joined + "'");
      continue;
    }
    // Names are UTF-8 already (Ident): the template is converted, not them.
    std::string line = fill(JUV_CONVERT_TO_UTF8(template_line));
    ReplaceAll(line, "<JUV_AutoIncStart>", std::to_string(records + 1));
    ReplaceAll(line, "<JUV_Feldnamen>", column_list);
    if (Contains(line, "INSERT INTO")) {
      insert_head = line;
    } else if (!line.empty()) {
      Protokoll("WRITE", line);
    }
  }

  // The duplicate check follows the unique key the server will hold: the
  // key's columns compared as latin1_german2_ci, against every row before.
  std::vector<size_t> key_fields;
  const bool ordered = area->order_count() > 0;
  const bool unique = ordered && !keys.clauses.empty() && keys.clauses.front().unique;
  if (unique) {
    for (const std::string& column : keys.clauses.front().columns) {
      for (size_t i = 0; i < fields.size(); ++i) {
        if (plat::text::Lower1252(fields[i].name) == column) key_fields.push_back(i);
      }
    }
  }
  RowWriter writer(fields, *area, lToAnsi, lToOem);
  std::string stamp_column;
  for (const ColumnRow& row : catalogue.aField_zeitstempel_Subst) {
    if (row.table != sql_name) continue;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].type == "D" && plat::text::Lower1252(fields[i].name) == row.column) {
        writer.WatchStamp(i);
        stamp_column = row.column;
      }
    }
  }
  KeySet seen(unique ? records + 1 : 0);
  std::string null_key;
  auto key_of = [&](ByteBuffer& key, bool same_row) {
    for (size_t i : key_fields) {
      if (!writer.AppendKey(key, i, same_row)) return false;
    }
    return true;
  };

  long rows = 0;
  if (Create_Nullsatz) {
    rows = 1;
    dump_->WriteLine(insert_head);
    std::string line = "(1";
    for (const FieldRow& f : fields) RowWriter::AppendEmpty(line, f, false);
    for (const FieldRow& f : extras) RowWriter::AppendEmpty(line, f, true);
    line += ")";
    dump_->Append(line);
    if (unique) {
      bool null = false;
      for (size_t i : key_fields) {
        const FieldRow& f = fields[i];
        if (f.type == "C" || f.type == "M") {
          AppendFolded(null_key, StartsWithKfz(f.name) ? "   " : "");
        } else {
          std::string value;
          RowWriter::AppendEmpty(value, f, false);
          value.erase(0, 2);
          if (value == "NULL") null = true;
          null_key += value;
        }
        null_key += '\x01';
      }
      if (!null) {
        (void)seen.Repeated(null_key, KeyIndex::Hash(null_key));
      }
    }
  }

  RowNumber number(rows);
  bool open = rows > 0;      // an INSERT statement takes rows
  long in_statement = rows;  // rows in the open INSERT statement
  // Characters each text and memo column holds as the script has it so far.
  std::vector<size_t> column_chars(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) column_chars[i] = writer.created_chars(i);
  long progress_left = 1000 - rows % 1000;
  std::string key_value;
  const auto shown = [](std::string_view bytes) { return Shown(bytes); };
  // A record whose key was written before (the area stands on it): a line
  // in the error log with its number, so that of two records with the
  // same key, blank ones too, the one left out can be found.
  auto log_repeated = [&] {
    // The first order's key, shown as xBase programs show it; the walk
    // itself goes by record number.
    (void)area->SetOrder(1);
    (void)area->KeyValue(key_value);
    (void)area->SetOrder(0);
    WriteErrorLog("WRITE",
                  "IGNORIERT       Key1-Doublette          : " + plat::xbase::PadR(cDatei, 9) +
                      "Satz " + std::to_string(area->recno()) + ", " + shown(key_value));
    ++nErrors;
    NoteLeftOut("SQL-Export: Satz wegen Key1-Doublette ausgelassen: " + cDatei);
  };
  // Values of a written row that went in otherwise than stored (NULL, a
  // rounded number): a line each in the error log, and the run ends as one
  // that left data out.
  auto log_bad_values = [&](plat::table::RecNo recno, const BadValue* bad, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      const FieldRow& field = fields[bad[k].field];
      const char* what = "NULL            Ungültige Zahl          : ";
      switch (bad[k].cls) {
        case FieldClass::kNotADate:
          what = "NULL            Ungültiges Datum        : ";
          break;
        case FieldClass::kNotALogical:
          what = "NULL            Ungültiger log. Wert    : ";
          break;
        case FieldClass::kMemoOutOfFile:
          what = "NULL            Memo nicht in Memodatei : ";
          break;
        case FieldClass::kExtraDecimals:
          what = "GERUNDET        Mehr Nachkommastellen   : ";
          break;
        case FieldClass::kVarLengthPastField:
          what = "NULL            Länge außerhalb Feld    : ";
          break;
        case FieldClass::kBinaryMemo:
          what = "NULL            Binärmemo ausgelassen   : ";
          break;
        case FieldClass::kUnknownType:
          what = "NULL            Feldtyp unbekannt       : ";
          break;
        case FieldClass::kNullOverMemo:
          what = "NULL            Nullbit über Memo       : ";
          break;
        default:
          break;
      }
      WriteErrorLog("WRITE", what + plat::xbase::PadR(cDatei, 9) + "Satz " + std::to_string(recno) +
                                 ", " + shown(field.name) + ": " + shown(bad[k].stored) +
                                 (bad[k].written.empty() ? "" : " -> " + bad[k].written));
      ++nErrors;
      NoteLeftOut("SQL-Export: Wert nicht wie gespeichert: " + cDatei + "." + field.name);
    }
  };
  // The start of a row that is written: the statement around it (200 rows
  // to a statement) and the row's number.
  auto begin_row = [&] {
    ++rows;
    number.Next();
    const bool first_of_statement = !open || ++in_statement > 200;
    if (first_of_statement) {
      in_statement = 1;
      if (open) dump_->Append(";\r\n");
      dump_->WriteLine(insert_head);
      open = true;
    }
    const std::string_view digits = number.text();
    char* at = dump_->Room(digits.size() + 4);
    if (!first_of_statement) {
      std::memcpy(at, ",\r\n", 3);
      at += 3;
    }
    *at++ = '(';
    CopyBytes(at, digits.data(), digits.size());
    dump_->Wrote(at + digits.size());
  };
  // A value longer than its column (a memo beyond a text column, a text
  // the conversion spelled out beyond its field): the column widens
  // between two statements, before the row that needs it, rather than
  // stop the load or lose the value's end.
  // True when a column was widened.
  auto widen = [&](const std::pair<size_t, size_t>* long_values, size_t count) {
    bool widened = false;
    for (size_t k = 0; k < count; ++k) {
      const auto [i, chars] = long_values[k];
      if (chars <= column_chars[i]) continue;
      const WiderColumn wider = WiderColumnFor(fields[i], chars);
      if (wider.chars <= column_chars[i]) continue;  // none wider
      column_chars[i] = wider.chars;
      if (open) dump_->Append(";\r\n");
      open = false;
      widened = true;
      Protokoll("WRITE", "ALTER TABLE `" + Ident(sql_name) + "` MODIFY `" + Ident(column_names[i]) +
                             "` " + wider.type + ";");
    }
    return widened;
  };
  // A row written straight into the script (the script held since
  // `row_at`, the offset before begin_row, when the statement was `was_open`)
  // whose values need a wider column: taken back and written again behind
  // the widening, in a statement of its own.
  auto rewrite_widened = [&](bool was_open, size_t row_at, size_t values_at) {
    const std::string row(dump_->View(row_at));
    const std::string values = row.substr(values_at - row_at);
    dump_->Truncate(row_at);
    const bool open_after = open;
    open = was_open;
    if (!widen(writer.long_values().data(), writer.long_values().size())) {
      dump_->Append(row);
      open = open_after;
      return;
    }
    dump_->WriteLine(insert_head);
    open = true;
    in_statement = 1;
    dump_->Append("(");
    dump_->Append(number.text());
    dump_->Append(values);
  };
  auto end_row = [&] {
    if (--progress_left == 0) {
      progress_left = 1000;
      SetStatic(6, Picture(rows, "@E 999,999,999"));
    }
  };
  // The values of the current record, the extra columns and ")".
  auto append_values = [&](auto& out) {
    writer.AppendValues(out);
    if (!extras.empty()) {
      for (const auto& [field, value] : Get_Values_ZusatzFelder(cDatei, *area)) {
        out.Append(", ");
        out.Append(NumberText(value, field.length, field.decimals));
      }
    }
    out.Append(")");
  };

  // Records of a table whose rows are not written from copies (memo,
  // extra columns) are read a batch ahead of the duplicate check: the check's
  // slots for the whole batch are asked for first, so that their cache
  // misses overlap instead of costing a memory round trip per record. A
  // batch holds each record's key and its values without the row number,
  // which is known only once the records before are judged.
  struct Pending {
    plat::table::RecNo recno = 0;
    uint32_t hash = 0;
    bool keyed = false;
    size_t key_at = 0;
    size_t key_size = 0;
    size_t values_at = 0;
    size_t values_size = 0;
    size_t bad_at = 0;
    size_t bad_count = 0;
    size_t long_at = 0;
    size_t long_count = 0;
  };
  constexpr size_t kBatch = 32;
  std::vector<Pending> batch;
  batch.reserve(kBatch);
  ByteBuffer batch_keys;
  ByteBuffer batch_values;
  std::vector<BadValue> batch_bad;
  std::vector<std::pair<size_t, size_t>> batch_long;
  auto judge_and_write = [&] {
    // The walk goes on from the record the area stands on.
    const plat::table::RecNo here = area->eof() ? 0 : area->recno();
    for (const Pending& p : batch) {
      if (p.keyed) {
        if (seen.Repeated(batch_keys.View(p.key_at, p.key_size), p.hash)) {
          (void)area->Goto(p.recno);
          log_repeated();
          if (here != 0) (void)area->Goto(here);
          continue;
        }
      }
      if (p.long_count > 0) widen(batch_long.data() + p.long_at, p.long_count);
      begin_row();
      dump_->Append(batch_values.View(p.values_at, p.values_size));
      end_row();
      if (p.bad_count > 0) log_bad_values(p.recno, batch_bad.data() + p.bad_at, p.bad_count);
    }
    batch.clear();
    batch_keys.Clear();
    batch_values.Clear();
    batch_bad.clear();
    batch_long.clear();
  };

  // A deletion byte other than blank and "*": the record goes in live, as
  // xBase programs read it, and is named.
  std::vector<std::pair<plat::table::RecNo, char>> odd_flags;
  auto note_flag = [&] {
    const char flag = area->deletion_byte();
    if (flag != ' ' && flag != '*') odd_flags.emplace_back(area->recno(), flag);
  };
  // Record order, whatever orders the table has: another program that
  // moves a record's key meanwhile moves it within an order, where a walk
  // would meet it twice or not at all; by record number each goes out
  // once, as it was when read.
  (void)area->SetOrder(0);
  plat::Status s = area->GoTop();
  bool more = s.ok() && !area->eof();
  if (writer.copyable() && extras.empty()) {
    // The walk first copies the fields of a run of records and moves on,
    // then their keys are judged and their rows written straight into the
    // script from the copies: the walk's reads overlap, where work that
    // branches on a record's bytes as soon as they arrive would wait for
    // each read in turn. The keys are judged from what was read, so a
    // look-up reads no record again and the walk stays where it is.
    DumpOut script(*dump_);
    ByteBuffer record_key;
    constexpr size_t kRun = 64;
    const size_t image_size = writer.image_size();
    std::unique_ptr<char[]> images = std::make_unique_for_overwrite<char[]>(kRun * image_size);
    std::array<plat::table::RecNo, kRun> recnos{};
    while (more) {
      size_t n = 0;
      for (; n < kRun && more; ++n) {
        recnos[n] = area->recno();
        note_flag();
        writer.CopyFields(images.get() + n * image_size);
        s = area->Skip(1);
        more = s.ok() && !area->eof();
      }
      // Where the walk goes on (0: it ends).
      const plat::table::RecNo next = more ? area->recno() : 0;
      dump_->Hold();
      for (size_t j = 0; j < n; ++j) {
        writer.ReadCopy(images.get() + j * image_size);
        if (unique) {
          record_key.Clear();
          if (key_of(record_key, false)) {
            const std::string_view key = record_key.View();
            if (seen.Repeated(key, KeyIndex::Hash(key))) {
              (void)area->Goto(recnos[j]);
              log_repeated();
              if (next != 0) (void)area->Goto(next);
              continue;
            }
          }
        }
        const bool was_open = open;
        const size_t row_at = dump_->size();
        begin_row();
        const size_t values_at = dump_->size();
        append_values(script);
        if (!writer.long_values().empty()) rewrite_widened(was_open, row_at, values_at);
        end_row();
        if (!writer.bad_values().empty()) {
          log_bad_values(recnos[j], writer.bad_values().data(), writer.bad_values().size());
        }
      }
      dump_->Release();
      writer.ReadArea();
    }
  }
  for (; more && s.ok() && !area->eof(); s = area->Skip(1)) {
    note_flag();
    Pending& p = batch.emplace_back();
    p.recno = area->recno();
    p.values_at = batch_values.size();
    append_values(batch_values);
    p.bad_at = batch_bad.size();
    p.bad_count = writer.bad_values().size();
    batch_bad.insert(batch_bad.end(), writer.bad_values().begin(), writer.bad_values().end());
    p.long_at = batch_long.size();
    p.long_count = writer.long_values().size();
    batch_long.insert(batch_long.end(), writer.long_values().begin(), writer.long_values().end());
    if (unique) {
      p.key_at = batch_keys.size();
      p.keyed = key_of(batch_keys, true);
      if (p.keyed) {
        p.key_size = batch_keys.size() - p.key_at;
        p.hash = KeyIndex::Hash(batch_keys.View(p.key_at, p.key_size));
        seen.Prefetch(p.hash);
      } else {
        batch_keys.Truncate(p.key_at);
      }
    }
    p.values_size = batch_values.size() - p.values_at;
    if (batch.size() == kBatch) judge_and_write();
  }
  judge_and_write();
  if (open) dump_->Append(";\r\n");
  // The walk broke off (a record that cannot be read): the rows after it
  // are missing, which the run must not pass over as a clean export.
  const bool complete = s.ok();
  if (!complete) {
    WriteErrorLog("WRITE",
                  "ABGEBROCHEN     Lesefehler              : " + plat::xbase::PadR(cDatei, 9) +
                      "nach " + std::to_string(rows) + " Sätzen");
    ++nErrors;
  }
  std::sort(odd_flags.begin(), odd_flags.end());
  for (const auto& [recno, flag] : odd_flags) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const unsigned char b = static_cast<unsigned char>(flag);
    WriteErrorLog("WRITE", "LEBEND          Löschkennzeichen fremd  : " +
                               plat::xbase::PadR(cDatei, 9) + "Satz " + std::to_string(recno) +
                               ", 0x" + kHex[b >> 4] + kHex[b & 15]);
    ++nErrors;
  }
  if (!odd_flags.empty()) {
    NoteLeftOut("SQL-Export: Löschkennzeichen fremd: " + cDatei,
                static_cast<long>(odd_flags.size()));
  }
  if (writer.beyond_stamp()) dumped_[sql_name].beyond_stamp.insert(stamp_column);
  Protokoll("WRITE", "ALTER TABLE " + BareIdent(sql_name) +
                         " AUTO_INCREMENT=" + std::to_string(rows + 1) + ";");
  SetStatic(6, Picture(rows, "@E 999,999,999"));
  return complete;
}

bool SqlExport::WriteTableChange(const TableChange& change, std::string_view what,
                                 std::string_view name) {
  auto lower = [](const std::string& text) { return plat::text::Lower1252(text); };
  auto table_of = [this](const std::string& name) -> DumpedTable* {
    const auto it = dumped_.find(name);
    return it == dumped_.end() ? nullptr : &it->second;
  };
  // The first thing that stands in the way: "fehlt" for what the dump
  // lacks, "vorhanden" for what it would add twice.
  std::string missing;
  auto check = [&](const std::vector<ColumnRow>& rows, bool is_key, bool wanted) {
    for (const ColumnRow& row : rows) {
      if (!missing.empty()) return;
      const DumpedTable* table = table_of(row.table);
      if (table == nullptr) {
        missing = "fehlt: " + row.table;
        return;
      }
      if (row.column.empty()) continue;
      const std::set<std::string>& names = is_key ? table->keys : table->columns;
      if (names.contains(lower(row.column)) != wanted) {
        missing = (wanted ? "fehlt: " : "vorhanden: ") + row.table + "." + row.column;
      }
    }
  };
  check(change.needs, false, true);
  check(change.drops, false, true);
  check(change.keys, true, true);
  check(change.drops_keys, true, true);
  check(change.adds, false, false);
  check(change.adds_keys, true, false);
  if (!missing.empty()) {
    const std::string shown = !name.empty()          ? std::string(name)
                              : change.lines.empty() ? std::string()
                                                     : change.lines.front();
    // What the root does not hold has nothing to tie, move or drop: the
    // dump still carries all the root holds, so that is no error. A change
    // whose new column or key the root already holds is not made over it.
    const bool absent = missing.starts_with("fehlt: ");
    WriteErrorLog("WRITE", std::string(absent ? "ENTFÄLLT        " : "IGNORIERT       ") +
                               plat::xbase::PadR(what, 24) + ": " + shown + " (" + missing + ")");
    if (!absent) {
      ++nErrors;
      NoteLeftOut("SQL-Export: Anweisung ausgelassen: " + shown);
    }
    return false;
  }
  for (const std::string& line : change.lines) Protokoll("WRITE", line);
  for (const ColumnRow& row : change.drops) table_of(row.table)->columns.erase(lower(row.column));
  for (const ColumnRow& row : change.adds) table_of(row.table)->columns.insert(lower(row.column));
  for (const ColumnRow& row : change.drops_keys) table_of(row.table)->keys.erase(lower(row.column));
  for (const ColumnRow& row : change.adds_keys) table_of(row.table)->keys.insert(lower(row.column));
  return true;
}

namespace {

// The columns a foreign key's field names: the field, or the fields of
// its CONCAT(a, b, ...) form.
std::vector<std::string> ColumnsOfKeyField(const std::string& field) {
  const std::string upper = plat::text::Upper1252(field);
  if (upper.rfind("CONCAT(", 0) != 0 || field.back() != ')') return {field};
  std::vector<std::string> columns;
  const std::string list = field.substr(7, field.size() - 8);
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    columns.push_back(
        Trimmed(list.substr(start, comma == std::string::npos ? comma : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

}  // namespace

void SqlExport::CreateForeignKeys() {
  static const std::array<const char*, 7> kTemplates = {
      "ALTER TABLE `<ChildTable>`",
      "ADD COLUMN `<KeyFeld>` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;",
      "ALTER TABLE `<ChildTable>`", "ADD INDEX `idx_<KeyFeld>` (`<KeyFeld>`);",
      // min(): a parent field that repeats would otherwise give error 1242.
      "update <ChildTable> set <KeyFeld> = (select min(<KeyFeld>) from <ParentTable> where "
      "<Parent_Feld> = <ChildTable>.<Child_Feld>);",
      "ALTER TABLE `<ChildTable>`",
      "ADD CONSTRAINT `<FKey_Name>` FOREIGN KEY (`<KeyFeld>`) REFERENCES `<ParentTable>` "
      "(`<KeyFeld>`) ON UPDATE NO ACTION ON DELETE NO ACTION;"};
  const auto& rows = catalogue.aTable_ForeignKeys;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ForeignKeyRow& row = rows[i];
    SetStatic(5, std::to_string(i + 1) + "/" + std::to_string(rows.size()));
    SetStatic(6, row.child);
    const std::string name = "FK_" + row.child + "_" + row.parent;
    TableChange change;
    for (const char* t : kTemplates) {
      std::string line = t;
      ReplaceAll(line, "<ChildTable>", row.child);
      ReplaceAll(line, "<ParentTable>", row.parent);
      ReplaceAll(line, "<KeyFeld>", row.key);
      ReplaceAll(line, "<FKey_Name>", name);
      ReplaceAll(line, "<Child_Feld>", row.child_field);
      ReplaceAll(line, "<Parent_Feld>", row.parent_field);
      if (Contains(plat::text::Upper1252(line), ".CONCAT(")) line = Concat_Korrektur(line);
      change.lines.push_back(std::move(line));
    }
    change.needs = {{row.child, "zeitstempel"}, {row.parent, row.key}};
    for (const std::string& column : ColumnsOfKeyField(row.child_field)) {
      change.needs.push_back({row.child, column});
    }
    for (const std::string& column : ColumnsOfKeyField(row.parent_field)) {
      change.needs.push_back({row.parent, column});
    }
    change.adds = {{row.child, row.key}};
    change.adds_keys = {{row.child, "idx_" + row.key}};
    (void)WriteTableChange(change, "Fremdschlüssel", name);
  }
}

void SqlExport::ConvertZeitstempel() {
  const auto& rows = catalogue.aField_zeitstempel_Subst;
  for (size_t i = 0; i < rows.size(); ++i) {
    SetStatic(5, std::to_string(i + 1) + "/" + std::to_string(rows.size()));
    SetStatic(6, rows[i].table);
    const TableChange change{
        .lines = {"update " + rows[i].table + " set zeitstempel = " + rows[i].column + ";",
                  "ALTER TABLE " + rows[i].table + " DROP COLUMN " + rows[i].column + ";"},
        .needs = {{rows[i].table, "zeitstempel"}},
        .drops = {rows[i]}};
    // A date the timestamp cannot hold would stop the load (or, not
    // strict, turn into a zero time): the column stays as it is.
    const auto dumped = dumped_.find(rows[i].table);
    if (dumped != dumped_.end() && dumped->second.beyond_stamp.contains(rows[i].column)) {
      WriteErrorLog("WRITE", "IGNORIERT       " + plat::xbase::PadR("Zeitstempel", 24) + ": " +
                                 change.lines.front() + " (Datum vor 1970 oder nach 2038: " +
                                 rows[i].table + "." + rows[i].column + ")");
      ++nErrors;
      NoteLeftOut("SQL-Export: Anweisung ausgelassen: " + change.lines.front());
      continue;
    }
    (void)WriteTableChange(change, "Zeitstempel");
  }
}

void SqlExport::DeleteObsoleteColumns() {
  for (const ColumnRow& row : catalogue.aObsoleteColumns) {
    const TableChange change{
        .lines = {"ALTER TABLE " + row.table + " DROP COLUMN " + row.column + ";"}, .drops = {row}};
    (void)WriteTableChange(change, "Spalte entfernt");
  }
}

bool SqlExport::Convert_to_SQL() {
  const std::string db = DatabaseName();
  if (!IsValidDatabaseName(db)) {
    MELDUNG({.lines = {"Ungültiger Datenbankname: " + db, "Erlaubt: a-z, 0-9 und _"},
             .picture = kPictureError});
    return false;
  }
  for (const auto& [table, count] : ClearCardNumbers()) {
    const int key = MELDUNG(
        {.lines = {"Kreditkartennummern unverschlüsselt: " + std::to_string(count),
                   "Tabelle: " + table, "Bitte zuerst 'Kreditkarten verschlüsseln' ausführen!"},
         .buttons = {{27, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeySpecialFunctions) return false;
  }
  // One run at a time writes this workstation's script and log: a second
  // one names the first and leaves its files alone.
  std::optional<plat::os::HolderLock> run_lock;
  {
    (void)JUV_CHECKPATH(cZielPfad, false);
    const std::string lock_file = cZielPfad + kSqlExportLockFile;
    const plat::os::LocalTime now = plat::os::Now();
    const std::string holder = "Arbeitsplatz " + plat::os::GetEnv("COMPUTERNAME") + ", Benutzer " +
                               plat::os::GetEnv("USERNAME") + ", Prozess " +
                               std::to_string(plat::os::CurrentProcessId()) + ", Datenbank " + db +
                               ", seit " + plat::xbase::Dtoc(now.date) + " " +
                               plat::os::FormatTime(now);
    plat::os::OsResult<plat::os::HolderLockAttempt> attempt =
        plat::os::HolderLock::TryTake(lock_file, holder);
    if (!attempt.ok()) {
      MELDUNG({.lines = {"Sperrdatei des SQL-Exports nicht anzulegen: " + lock_file,
                         attempt.status().message()},
               .picture = kPictureError});
      return false;
    }
    if (!attempt->lock) {
      MELDUNG({.lines = {"SQL-Export läuft bereits (" +
                             (attempt->holder.empty() ? std::string("Inhaber unbekannt")
                                                      : attempt->holder) +
                             ")",
                         "Skript und Protokoll jenes Laufs bleiben unberührt.",
                         "Bitte nach dessen Ende erneut starten."},
               .picture = kPictureError});
      return false;
    }
    run_lock = std::move(attempt->lock);
  }
  Ampel("ROT", "Konvertierung läuft...");
  try {
    cStart = plat::os::TimeOfDay();
    (void)JUV_CHECKPATH(cZielPfad, false);
    (void)JUV_CHECKPATH(R"(C:\A-NEU\)", false);
    Protokoll("CREATE");
    WriteErrorLog("CREATE");
    nErrors = 0;
    nConverted = 0;
    dumped_.clear();
    reserved_names_ = ReservedTableNames();
    for (const std::string& line : aSQL_Header) {
      Protokoll("WRITE", JUV_CONVERT_TO_UTF8(Replaced(line, "<JUV_DBNAME>", db)));
    }
    const std::vector<TableRegistryRow> tables = aJUVTables();
    for (size_t n = 1; n <= tables.size(); ++n) {
      const std::string& name = tables[n - 1].name;
      if (lAlleTabellenUebertragen || !Contains(kTeilSkip, name)) {
        const std::string alias = AliasOf(name, static_cast<int>(n));
        if (const auto bad = unreadable_tables.find(alias); bad != unreadable_tables.end()) {
          WriteErrorLog("WRITE", "IGNORIERT       Tabelle nicht lesbar    : " +
                                     plat::xbase::PadR(name, 9) + bad->second);
          ++nErrors;
          NoteLeftOut("SQL-Export: Tabelle nicht lesbar: " + name);
        } else if (Convert_File(name, static_cast<int>(n))) {
          ++nConverted;
        } else {
          NoteLeftOut("Fehler beim Konvertieren: " + name);
          const int key =
              MELDUNG({.lines = {"Fehler beim Konvertieren: " + name, "Weiter oder Abbruch?"},
                       .buttons = {{10, "~Weiter"}, {27, "~Abbruch"}},
                       .picture = kPictureQuestion});
          if (key != 10) APPQUIT();
        }
      }
      if (hooks.esc_pressed && hooks.esc_pressed()) {
        const int key = MELDUNG({.lines = {"Exc-Taste gedrückt!", "Konvertierung abbrechen?"},
                                 .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                                 .picture = kPictureQuestion});
        if (key == 10) break;
      }
    }
    const std::string strict = std::string("SET SESSION sql_mode = \"") + kStrictSqlMode + "\";";
    // A child without parent takes key 0, the column's default: the key
    // is derived, no value of a table is at stake.
    Protokoll("WRITE", "SET SESSION sql_mode = \"NO_AUTO_VALUE_ON_ZERO\";");
    CreateForeignKeys();
    Protokoll("WRITE", strict);
    ConvertZeitstempel();
    DeleteObsoleteColumns();
    for (const std::string& line : aSQL_Footer) {
      Protokoll("WRITE", Replaced(line, "<JUV_DBNAME>", db));
    }
    // The procedures above keep the mode they were made in; the changes
    // of the exported tables run strict again.
    if (!aSQL_FooterChanges.empty()) Protokoll("WRITE", strict);
    for (const TableChange& change : aSQL_FooterChanges) {
      (void)WriteTableChange(change, "Tabellenänderung");
    }
    for (const std::string& line : aSQL_FooterEnd) {
      Protokoll("WRITE", Replaced(line, "<JUV_DBNAME>", db));
    }
    Protokoll("CLOSE");
    WriteErrorLog("CLOSE");
  } catch (...) {
    // A program end on the way: the temporary files go, the old ones stay.
    dump_.reset();
    log_.reset();
    throw;
  }
  Ampel("GRÜN");
  if (hooks.show_init) hooks.show_init();
  cEnde = plat::os::TimeOfDay();
  MELDUNG(
      {.lines = {"Konvertierung beendet.", "Tabellen konvertiert: " + std::to_string(nConverted),
                 "Fehler: " + std::to_string(nErrors), "Protokoll: " + cErrLogName,
                 "Start: " + cStart, "Ende: " + cEnde},
       .picture = kPictureInfo});
  return true;
}

}  // namespace juv::sqlexport
