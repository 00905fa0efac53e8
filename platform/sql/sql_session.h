#pragma once
// One SQL session over the DBF tables of a data root, standing in for a
// connection to the database server: statements in the server's dialect
// (dialect.h) run on an embedded SQLite in which each table a statement
// names appears as a virtual table over the DBF (dbf_vtab.h), found by name
// in the session's table folders. The server's management procedures answer
// from the session registry (session_registry.h), in which the session
// registers itself while it lives.
// Results come back whole, as the server's cursor would be copied: columns
// with the server's type codes, lengths and decimals, rows of plat::Value:
//   character (4), memo (5), timestamp (14): text in code page 1252; a
//     character value keeps the column's width (padded, never trimmed);
//   numeric (2), double (10), integer (11): numbers;
//   date (3): dates (the empty date for an empty field);
//   logical (1): logicals.
// Columns of table fields carry the field's type; computed columns carry the
// type of their values: texts are character columns as wide as the widest
// value, whole numbers integer, other numbers double.
// Failures leave the server-like error of last_error(): its code, text and
// the step that failed.
// A Session belongs to one thread.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/sql/dbf_vtab.h"
#include "platform/sql/dialect.h"
#include "platform/sql/session_registry.h"
#include "platform/sql/sqlite_handle.h"

namespace plat::sql {

// Error codes as the server reports them.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorNotConnected = 5018;
inline constexpr int kErrorTableNotFound = 7041;
inline constexpr int kErrorSql = 7200;

enum class ErrorStep {
  kNone,
  kPrepare,   // the statement was refused or could not be prepared
  kFirstRow,  // reading the first row failed
  kNextRow,   // reading a later row failed
};

struct SqlError {
  int code = kErrorNone;
  std::string text;  // 1252
  ErrorStep step = ErrorStep::kNone;
};

struct ResultColumn {
  std::string name;  // 1252
  int type = kTypeCharacter;
  int length = 0;
  int decimals = 0;
};

struct ResultSet {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<Value>> rows;
};

struct SessionOptions {
  // Searched in this order for <TABLE>.DBF (any case).
  std::vector<std::filesystem::path> table_folders;
  // The registry's folder; empty: the session does not register and the
  // management procedures are refused.
  std::filesystem::path registry_folder;
  SessionIdentity identity;
};

class Session {
 public:
  static Result<std::unique_ptr<Session>> Open(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs one statement (1252). A statement that yields no result set (a
  // procedure that only acts) gives nullopt. `max_rows` > 0 stops after that
  // many rows.
  Result<std::optional<ResultSet>> Execute(std::string_view statement, size_t max_rows = 0);

  const SqlError& last_error() const { return last_error_; }
  // The session's own entry in the registry; nullptr when not registered.
  RegisteredSession* registration() { return registration_.get(); }
  bool kill_requested() const { return registration_ && registration_->kill_requested(); }

 private:
  Session() = default;
  Status Fail(int code, ErrorStep step, const std::string& text);
  Result<std::filesystem::path> Locate(std::string_view name) const;
  Result<std::optional<ResultSet>> RunProcedure(Procedure procedure,
                                                const std::vector<std::string>& arguments);
  Result<Statement> Prepare(const std::string& sql);
  Result<std::optional<ResultSet>> Fetch(Statement& statement, size_t max_rows);
  Result<std::optional<ResultSet>> RunSelect(const std::string& sql, size_t max_rows);
  // Forgets the declared tables; the next statement declares them anew.
  void DropTables();

  SessionOptions options_;
  TableLocator locator_;  // borrowed by the SQLite module: declared before db_
  Connection db_;
  std::unique_ptr<RegisteredSession> registration_;
  SqlError last_error_;
  std::vector<std::string> tables_;  // declared virtual tables
  bool authorizing_ = false;         // the statement being prepared came from outside
};

}  // namespace plat::sql
