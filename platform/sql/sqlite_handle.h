#pragma once
// Owners of SQLite's handles: one connection, one prepared statement. They
// close what they hold however the owner's scope ends.
// A Connection and its statements belong to one thread.

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat::sql {

class Connection {
 public:
  // A private in-memory database: the tables come in as virtual tables.
  static Result<Connection> OpenInMemory();

  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return db_; }
  // SQLite's text for the last failure on this connection (UTF-8).
  std::string ErrorMessage() const;
  // Runs statements that yield no rows (UTF-8).
  Status Exec(std::string_view sql);

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace plat::sql
