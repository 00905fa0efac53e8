#pragma once
// The SQL the system sends, turned into SQLite's. The system speaks the
// database server's dialect:
//   EXECUTE PROCEDURE sp_mgGetConnectedUsers()
//   EXECUTE PROCEDURE sp_mgGetUserTables('<user>')
//   EXECUTE PROCEDURE sp_mgGetUserLocks('<table path>', '<user>')
//   EXECUTE PROCEDURE sp_mgKillUser('<user>')
//   SELECT [TOP n] [DISTINCT] ... with "+" joining texts, CONTAINS(expr,
//   'search') and UPPER, AS, LEFT JOIN, ORDER BY.
// The statement is split into tokens and rewritten token by token:
//  - TOP n goes away and LIMIT n ends the statement;
//  - "+" whose operands are texts (a literal, a text function such as UPPER,
//    or a "+" chain that is text) joins them: a run of such "+" becomes one
//    call xb_concat(a, b, ...), "||" in one pass; where the types show only
//    at run time it becomes xb_plus(a, b), which adds numbers and joins
//    texts;
//  - result columns that are expressions without a name are named EXPR,
//    EXPR_1, ... as the server names them;
//  - text literals are carried into UTF-8 and compare with the XBASE
//    collation (trailing blanks do not count);
//  - UPPER( x ) inside CONTAINS's first argument becomes ( x ): the search
//    ignores case anyway, and a scan saves a call per field and row.
// CONTAINS and UPPER are the session's own functions (sql_functions.h).
// Procedure calls are not rewritten but handed back with their arguments,
// which are literals only.
// What the rewriter does not understand (another statement kind, a second
// statement, TOP in a sub-query, stray characters, an unknown procedure) is
// refused with Status::InvalidArgument and a message that says what.
// Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plat::sql {

enum class TokenKind {
  kWord,        // name or keyword; ASCII letters, digits, "_"
  kQuotedName,  // "name"
  kString,      // 'text'
  kNumber,
  kSymbol,  // ( ) , . + - * / % = < > <= >= <> != == || ;
};

struct Token {
  TokenKind kind;
  std::string text;  // words and symbols as written; strings and quoted names unescaped
  size_t offset;     // in the statement, for messages
};

// Splits a statement (code page 1252) into tokens; comments and blanks are
// dropped. Refuses an open literal and characters outside the dialect.
Result<std::vector<Token>> Tokenize(std::string_view statement);

// The server's system procedures.
enum class Procedure {
  kGetConnectedUsers,
  kGetUserTables,
  kGetUserLocks,
  kKillUser,
};

struct Translation {
  bool is_procedure = false;
  // Select: the SQLite statement, UTF-8.
  std::string sql;
  // Procedure call: which one and its arguments (1252, numbers as written).
  Procedure procedure = Procedure::kGetConnectedUsers;
  std::vector<std::string> arguments;
};

Result<Translation> Translate(std::string_view statement);

}  // namespace plat::sql
