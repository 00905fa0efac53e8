#include "platform/sql/sql_session.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sql/sql_functions.h"
#include "platform/sql/text_bridge.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"

namespace plat::sql {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxTablesPerStatement = 64;

// Only reading: a statement from outside may not write, attach or pragma.
int Authorize(void* self, int action, const char*, const char*, const char*, const char*) {
  if (!*static_cast<bool*>(self)) return SQLITE_OK;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

bool IsTableName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string SessionUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// One cell as SQLite gave it.
struct Cell {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;  // 1252
};

Value ToValue(const Cell& cell, const ResultColumn& column) {
  switch (column.type) {
    case kTypeCharacter: {
      std::string s = cell.type == SQLITE_NULL      ? std::string()
                      : cell.type == SQLITE_TEXT    ? cell.text
                      : cell.type == SQLITE_INTEGER ? std::to_string(cell.integer)
                                                    : std::to_string(cell.real);
      if (s.size() < static_cast<size_t>(column.length)) s.resize(column.length, ' ');
      return Value(std::move(s));
    }
    case kTypeMemo:
    case kTypeTimestamp:
      return Value(cell.type == SQLITE_TEXT ? cell.text : std::string());
    case kTypeDate: {
      if (cell.type != SQLITE_TEXT || cell.text.size() < 10) return Value(Date());
      const int y = std::atoi(cell.text.substr(0, 4).c_str());
      const int m = std::atoi(cell.text.substr(5, 2).c_str());
      const int d = std::atoi(cell.text.substr(8, 2).c_str());
      return Value(Date::FromYmd(y, m, d));
    }
    case kTypeLogical:
      return Value(cell.type == SQLITE_INTEGER ? cell.integer != 0
                   : cell.type == SQLITE_TEXT  ? (cell.text == "T" || cell.text == "1")
                                               : false);
    default:  // numbers
      if (cell.type == SQLITE_INTEGER) return Value(static_cast<double>(cell.integer));
      if (cell.type == SQLITE_FLOAT) return Value(cell.real);
      if (cell.type == SQLITE_TEXT) return Value(std::atof(cell.text.c_str()));
      return Value(0.0);
  }
}

// The type of a computed column, from its values.
ResultColumn InferColumn(std::string name, const std::vector<std::vector<Cell>>& rows, size_t i) {
  ResultColumn c{std::move(name), kTypeCharacter, 0, 0};
  bool any = false;
  bool all_integer = true;
  bool all_number = true;
  size_t width = 0;
  for (const std::vector<Cell>& row : rows) {
    const Cell& cell = row[i];
    if (cell.type == SQLITE_NULL) continue;
    any = true;
    if (cell.type != SQLITE_INTEGER) all_integer = false;
    if (cell.type != SQLITE_INTEGER && cell.type != SQLITE_FLOAT) all_number = false;
    if (cell.type == SQLITE_TEXT) width = std::max(width, cell.text.size());
  }
  if (any && all_integer) return {c.name, kTypeInteger, 4, 0};
  if (any && all_number) return {c.name, kTypeDouble, 8, 0};
  if (!all_number) {
    for (const std::vector<Cell>& row : rows) {
      if (row[i].type == SQLITE_INTEGER || row[i].type == SQLITE_FLOAT) {
        width = std::max(width, ToValue(row[i], c).AsString().size());
      }
    }
  }
  c.length = static_cast<int>(width);
  return c;
}

ResultColumn CharColumn(std::string name, int length) {
  return {std::move(name), kTypeCharacter, length, 0};
}

}  // namespace

Result<std::unique_ptr<Session>> Session::Open(SessionOptions options) {
  std::unique_ptr<Session> session(new Session());
  session->options_ = std::move(options);
  Session* self = session.get();
  session->locator_ = [self](std::string_view name) { return self->Locate(name); };
  Result<Connection> db = Connection::OpenInMemory();
  if (!db.ok()) return db.status();
  session->db_ = std::move(*db);
  Status s = RegisterFunctions(session->db_.get());
  if (s.ok()) s = RegisterDbfModule(session->db_.get(), &session->locator_);
  if (!s.ok()) return s;
  sqlite3_set_authorizer(session->db_.get(), Authorize, &session->authorizing_);
  if (!session->options_.registry_folder.empty()) {
    Result<std::unique_ptr<RegisteredSession>> entry =
        SessionRegistry(session->options_.registry_folder).Register(session->options_.identity);
    if (!entry.ok()) return entry.status();
    session->registration_ = std::move(*entry);
  }
  return session;
}

Session::~Session() = default;

Status Session::Fail(int code, ErrorStep step, const std::string& text) {
  last_error_ = {code, text, step};
  return Status::InvalidArgument(text);
}

Result<fs::path> Session::Locate(std::string_view name) const {
  const std::string wanted = SessionUpperAscii(name) + ".DBF";
  for (const fs::path& folder : options_.table_folders) {
    std::error_code ec;
    const fs::path exact = folder / wanted;
    if (fs::is_regular_file(exact, ec)) return exact;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      if (SessionUpperAscii(entry.path().filename().string()) == wanted &&
          entry.is_regular_file(ec)) {
        return entry.path();
      }
    }
  }
  return Status::NotFound("table not found: " + std::string(name));
}

Result<Statement> Session::Prepare(const std::string& sql) {
  for (int attempt = 0; attempt <= kMaxTablesPerStatement; ++attempt) {
    sqlite3_stmt* raw = nullptr;
    authorizing_ = true;
    const int rc =
        sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    authorizing_ = false;
    Statement statement(raw);
    if (rc == SQLITE_OK) {
      if (raw == nullptr) return Fail(kErrorSql, ErrorStep::kPrepare, "empty statement");
      return statement;
    }
    const std::string message = text::Utf8ToCp1252(db_.ErrorMessage(), text::BadUtf8::kKeepByte);
    constexpr std::string_view kNoTable = "no such table: ";
    if (message.rfind(kNoTable, 0) != 0) return Fail(kErrorSql, ErrorStep::kPrepare, message);
    const std::string name = message.substr(kNoTable.size());
    if (!IsTableName(name)) {
      return Fail(kErrorTableNotFound, ErrorStep::kPrepare, "table not found: " + name);
    }
    if (!Locate(name).ok()) {
      return Fail(kErrorTableNotFound, ErrorStep::kPrepare, "table not found: " + name);
    }
    // The name is letters, digits and "_" only, checked above.
    Status s =
        db_.Exec("CREATE VIRTUAL TABLE temp.\"" + SessionUpperAscii(name) + "\" USING juvdbf");
    if (!s.ok()) {
      return Fail(kErrorSql, ErrorStep::kPrepare,
                  text::Utf8ToCp1252(s.message(), text::BadUtf8::kKeepByte));
    }
    tables_.push_back(SessionUpperAscii(name));
  }
  return Fail(kErrorSql, ErrorStep::kPrepare, "too many tables in one statement");
}

Result<std::optional<ResultSet>> Session::Fetch(Statement& statement, size_t max_rows) {
  sqlite3_stmt* stmt = statement.get();
  const int count = sqlite3_column_count(stmt);
  std::vector<std::vector<Cell>> cells;
  while (max_rows == 0 || cells.size() < max_rows) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      return Fail(kErrorSql, cells.empty() ? ErrorStep::kFirstRow : ErrorStep::kNextRow,
                  text::Utf8ToCp1252(db_.ErrorMessage(), text::BadUtf8::kKeepByte));
    }
    std::vector<Cell>& row = cells.emplace_back(count);
    for (int i = 0; i < count; ++i) {
      Cell& cell = row[i];
      cell.type = sqlite3_column_type(stmt, i);
      if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(stmt, i);
      if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(stmt, i);
      if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        AppendUtf8AsCp1252(cell.text, std::string_view(p ? p : "", sqlite3_column_bytes(stmt, i)));
        cell.type = SQLITE_TEXT;
      }
    }
  }
  ResultSet out;
  for (int i = 0; i < count; ++i) {
    const char* raw_name = sqlite3_column_name(stmt, i);
    std::string name = text::Utf8ToCp1252(raw_name ? raw_name : "", text::BadUtf8::kKeepByte);
    const char* declared = sqlite3_column_decltype(stmt, i);
    std::optional<ColumnType> type = declared ? TypeOfDeclared(declared) : std::nullopt;
    if (type) {
      out.columns.push_back({std::move(name), type->code, type->length, type->decimals});
    } else {
      out.columns.push_back(InferColumn(std::move(name), cells, i));
    }
  }
  out.rows.reserve(cells.size());
  for (const std::vector<Cell>& row : cells) {
    std::vector<Value>& values = out.rows.emplace_back();
    values.reserve(count);
    for (int i = 0; i < count; ++i) values.push_back(ToValue(row[i], out.columns[i]));
  }
  return std::optional<ResultSet>(std::move(out));
}

Result<std::optional<ResultSet>> Session::RunProcedure(Procedure procedure,
                                                       const std::vector<std::string>& args) {
  if (options_.registry_folder.empty()) {
    return Fail(kErrorSql, ErrorStep::kPrepare, "this session keeps no session registry");
  }
  const SessionRegistry registry(options_.registry_folder);
  if (procedure == Procedure::kKillUser) {
    Result<int> killed = registry.RequestKill(args[0], registration_ ? registration_->id() : "");
    if (!killed.ok()) return Fail(kErrorSql, ErrorStep::kPrepare, killed.status().message());
    return std::optional<ResultSet>();
  }
  Result<std::vector<SessionRecord>> live = registry.LiveSessions();
  if (!live.ok()) return Fail(kErrorSql, ErrorStep::kPrepare, live.status().message());
  ResultSet out;
  switch (procedure) {
    case Procedure::kGetConnectedUsers:
      out.columns = {CharColumn("UserName", 50),
                     {"ConnNumber", kTypeInteger, 4, 0},
                     CharColumn("DictionaryUser", 50),
                     CharColumn("Address", 50),
                     CharColumn("OSUserLoginName", 50)};
      for (const SessionRecord& r : *live) {
        out.rows.push_back({r.identity.user, static_cast<double>(r.pid), r.identity.dictionary_user,
                            r.identity.workstation, r.identity.os_login});
      }
      break;
    case Procedure::kGetUserTables:
      out.columns = {CharColumn("TableName", 260)};
      for (const SessionRecord& r : *live) {
        if (!SameUser(r.identity.user, args[0])) continue;
        for (const std::string& t : r.tables) out.rows.push_back({t});
      }
      break;
    case Procedure::kGetUserLocks:
      out.columns = {{"LockedRecNo", kTypeInteger, 4, 0}};
      for (const SessionRecord& r : *live) {
        if (!SameUser(r.identity.user, args[1])) continue;
        for (const RecordLockNote& l : r.locks) {
          if (SameTable(l.table, args[0])) out.rows.push_back({static_cast<double>(l.recno)});
        }
      }
      break;
    case Procedure::kKillUser:
      break;
  }
  for (std::vector<Value>& row : out.rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (out.columns[i].type == kTypeCharacter) {
        std::string s = row[i].AsString();
        s.resize(out.columns[i].length, ' ');
        row[i] = Value(std::move(s));
      }
    }
  }
  return std::optional<ResultSet>(std::move(out));
}

Result<std::optional<ResultSet>> Session::Execute(std::string_view statement, size_t max_rows) {
  last_error_ = {};
  Result<Translation> translation = Translate(statement);
  if (!translation.ok()) {
    return Fail(kErrorSql, ErrorStep::kPrepare, translation.status().message());
  }
  if (translation->is_procedure) {
    return RunProcedure(translation->procedure, translation->arguments);
  }
  Result<std::optional<ResultSet>> rows = RunSelect(translation->sql, max_rows);
  const bool stale = last_error_.text.find(kStructureChanged) != std::string::npos ||
                     last_error_.text.rfind("no such column", 0) == 0;
  if (!rows.ok() && stale && !tables_.empty()) {
    // A table may have been rebuilt with other fields since it was declared.
    DropTables();
    last_error_ = {};
    rows = RunSelect(translation->sql, max_rows);
  }
  return rows;
}

Result<std::optional<ResultSet>> Session::RunSelect(const std::string& sql, size_t max_rows) {
  Result<Statement> prepared = Prepare(sql);
  if (!prepared.ok()) return prepared.status();
  return Fetch(*prepared, max_rows);
}

void Session::DropTables() {
  for (const std::string& name : tables_) {
    // Names are letters, digits and "_" only (IsTableName).
    (void)db_.Exec("DROP TABLE IF EXISTS temp.\"" + name + "\"");
  }
  tables_.clear();
}

}  // namespace plat::sql
