#pragma once
// The database-server sessions of a thread and the engine choice for a path.
//
// A session set holds up to three sessions: the remote session (when
// lADS_Datenbank), the local-server session (when cADS_Local_Server is set)
// and the data-dictionary session (when cADS_DataDict_Server is set), which
// runs the server's system procedures. Every thread that opens tables asks
// Connect_To_Server for its own set and disconnects it before it ends; the
// main thread keeps its set from Connect_To_Main_Server to
// Disconnect_From_Main_Server.
//
// Sessions come from a ServerConnector. The built-in one serves remote and
// local sessions from this program's own table layer (no server process is
// needed, so they always connect) and the dictionary from the embedded SQL
// layer (JUV_ADS_Server). Tests put in their own.
//
// Thread safety: Connect_To_Server and JUV_GetEngine_FOR_PATH_OR_FILE from
// any thread. A session set belongs to the thread that asked for it. The
// main set's dictionary is used by the server diagnoses of every thread, so
// it is reached only through WithMainDictionary, under a lock.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/secret.h"
#include "platform/base/value.h"
#include "platform/table/table_engine.h"

namespace juv {

// A remote or local session of the server engine.
class DbSession {
 public:
  virtual ~DbSession() = default;
  virtual bool connected() const = 0;
  virtual int last_error() const = 0;
  virtual void Disconnect() = 0;
};

// One row of a result set: columns by name, found ignoring case.
struct SqlRow {
  std::vector<std::pair<std::string, plat::Value>> columns;
  // The column's value; nil when the row has no such column.
  plat::Value Get(std::string_view name) const;
};

// The data-dictionary session: runs statements of the server's dialect.
class DictionarySession {
 public:
  virtual ~DictionarySession() = default;
  virtual bool connected() const = 0;
  virtual void Disconnect() = 0;
  // Runs `statement`, whose "?" marks take `binds` in order; the rows, or
  // nullopt when it failed or yields no result set (the session's error
  // hook has spoken by then).
  virtual std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                                   const std::vector<plat::Value>& binds) = 0;
};

// What a dictionary session is made with before it connects.
struct DictionaryLogin {
  std::string path;     // the dictionary, "%TONVERA%" replaced
  int table_type = 1;   // 2 for CDX tables
  int server_type = 1;  // 2 when the path names the remote server
  std::string user;
  plat::Secret password;
  int char_type = 1;  // ANSI, whatever the tables hold
  int lock_type = 1;
  int table_options = 2;
  // Called with the error number and text when a statement fails.
  std::function<void(int, std::string_view)> error_hook;
};

class ServerConnector {
 public:
  virtual ~ServerConnector() = default;
  // `connection`: "DBE=ADSDBE;SERVER=<name>;ADS_REMOTE_SERVER" or
  // "...;ADS_LOCAL_SERVER". Never nullptr; connected() tells.
  virtual std::unique_ptr<DbSession> ConnectSession(std::string_view connection) = 0;
  // nullptr, or a session that is not connected, when it failed.
  virtual std::unique_ptr<DictionarySession> ConnectDictionary(const DictionaryLogin& login) = 0;
};

// The connector in force; the built-in one until another is set.
ServerConnector& CurrentServerConnector();
// REQUIRES: `connector` outlives its use; nullptr restores the built-in one.
void SetServerConnector(ServerConnector* connector);

// The default dictionary password, from the secrets file entry
// ADS_DICTIONARY_PASSWORD; empty when the file has none.
plat::Secret DefaultDictionaryPassword();
inline constexpr std::string_view kDefaultDictionaryUser = "tonvera";

// The last failure a set's sessions reported: the number and text their
// error hook was given.
struct SessionError {
  int code = 0;
  std::string text{};
  bool operator==(const SessionError&) const = default;
};
class SessionErrorRecord;

struct SessionSet {
  std::unique_ptr<DbSession> remote;
  std::unique_ptr<DbSession> local;
  std::unique_ptr<DictionarySession> dictionary;
  // Filled by the error hook Connect_To_Server gives the sessions; it lives
  // apart from the sessions so that it can be read while one of them works.
  std::shared_ptr<SessionErrorRecord> errors{};
};

// Connects the configured sessions in the order remote, local, dictionary,
// showing each step in the status line and "(Server verbunden)" at the end.
// A session that does not connect shows its plain message box and ends the
// program, so the set that comes back has every configured session.
// Without both a user and a non-empty password the dictionary takes the
// default login.
SessionSet Connect_To_Server(std::optional<std::string> user = std::nullopt,
                             std::optional<plat::Secret> password = std::nullopt);

// Disconnects a thread's own set: remote and local when the server is in
// use, the dictionary when it is connected.
void DisconnectSessionSet(SessionSet& sessions);

// The main thread's set (oADS_Session, oADS_Local_Session,
// oADS_DataDict_Session).
void SetMainSessionSet(SessionSet sessions);
// Called from inside WithMainDictionary's work on the same thread (a failed
// statement whose box ends the program), it takes nothing: the set stays and
// ends with the process.
SessionSet TakeMainSessionSet();
bool HasMainDictionary();
// Runs `work` on the main dictionary session under its lock; false when
// there is none.
bool WithMainDictionary(const std::function<void(DictionarySession&)>& work);
// The last failure the main set's sessions reported; nullopt when there is
// no main set or none of its sessions failed yet. Any thread, also from
// inside WithMainDictionary (an error handler may ask while a statement of
// the main dictionary fails).
std::optional<SessionError> MainSessionLastError();

// The error hook of every dictionary session: shows the error and ends the
// program unless the user chooses "~Ignorieren".
void JUV_ADS_Server_Error(int number, std::string_view text);
// The error text in the pieces the box shows: a piece ends after the first
// blank at or after position 61, or after 60 characters when there is none.
std::vector<std::string> SplitServerErrorText(std::string_view text);

// The engine for a table file or folder: ADSDBE for paths under the data
// root or a server name while the server is in use, and for paths under a
// configured local server; DBFNTX otherwise. The answer carries the table
// type instead of setting a process-wide default, so threads do not race.
struct EngineChoice {
  std::string engine;  // "ADSDBE" or "DBFNTX"
  int table_type = 1;  // ADSDBE: 1 NTX with DBT memos, 2 CDX with FPT memos
  plat::table::TableEngine table_engine = plat::table::TableEngine::kDbfNtx;
  bool operator==(const EngineChoice&) const = default;
};
EngineChoice JUV_GetEngine_FOR_PATH_OR_FILE(std::string_view path);

}  // namespace juv
