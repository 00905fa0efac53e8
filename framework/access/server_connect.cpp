#include "framework/access/server_connect.h"

#include <mutex>

#include "framework/access/ads_server.h"
#include "framework/access/vtable.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"

namespace juv {

class SessionErrorRecord {
 public:
  void Note(int code, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = SessionError{code, std::string(text)};
  }
  std::optional<SessionError> Last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<SessionError> last_;  // guarded by mutex_
};

namespace {

using plat::xbase::Upper;

// Remote and local sessions: the table layer serves the server's files
// itself, so there is nothing to reach and the session is connected.
class OwnTablesSession : public DbSession {
 public:
  bool connected() const override { return connected_; }
  int last_error() const override { return 0; }
  void Disconnect() override { connected_ = false; }

 private:
  bool connected_ = true;
};

// A value as a literal of the server's dialect: texts quoted with their
// quotes doubled, so a name or path can never end the literal early.
std::string Literal(const plat::Value& value) {
  if (value.IsNumeric()) {
    std::string number = std::to_string(value.AsNumber());
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.') number.pop_back();
    return number;
  }
  std::string out = "'";
  for (char c : value.AsString()) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The dictionary session of the embedded SQL layer. Its procedure calls
// take literals only, so the binds become escaped literals here, the one
// place that builds them.
class EmbeddedDictionary : public DictionarySession {
 public:
  explicit EmbeddedDictionary(const DictionaryLogin& login) {
    server_.TableType = login.table_type;
    server_.ServerType = login.server_type;
    server_.UserName = login.user;
    server_.Password = login.password;
    server_.CharType = login.char_type;
    server_.LockType = login.lock_type;
    server_.TableOptions = login.table_options;
    if (login.error_hook) {
      server_.Codeblock_Fehlerbehandlung = [hook = login.error_hook](
                                               int code, const std::string& text, JUV_ADS_Server&) {
        hook(code, text);
      };
    }
    (void)server_.Connect(login.path);
  }
  bool connected() const override { return server_.isConnected; }
  void Disconnect() override { server_.Disconnect(); }
  std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                           const std::vector<plat::Value>& binds) override {
    std::string sql;
    size_t next = 0;
    for (char c : statement) {
      if (c == '?' && next < binds.size()) {
        sql += Literal(binds[next++]);
      } else {
        sql += c;
      }
    }
    std::unique_ptr<JUV_vTable> result = server_.OpenSQL(sql);
    if (!result) return std::nullopt;
    std::vector<SqlRow> rows;
    for (const plat::ValueArray& record : result->aRecords) {
      SqlRow row;
      for (size_t i = 0; i < result->aFelder.size() && i < record.size(); ++i) {
        row.columns.emplace_back(result->aFelder[i].name, record[i]);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  JUV_ADS_Server server_;
};

class BuiltInConnector : public ServerConnector {
 public:
  std::unique_ptr<DbSession> ConnectSession(std::string_view) override {
    return std::make_unique<OwnTablesSession>();
  }
  std::unique_ptr<DictionarySession> ConnectDictionary(const DictionaryLogin& login) override {
    return std::make_unique<EmbeddedDictionary>(login);
  }
};

std::mutex& ConnectorMutex() {
  static std::mutex mutex;
  return mutex;
}
ServerConnector* g_connector = nullptr;  // guarded by ConnectorMutex()

struct MainSessions {
  // Recursive: a statement's error box may end the program, whose clean-up
  // takes the set on the very thread that is still inside the statement.
  std::recursive_mutex mutex;
  SessionSet sessions;  // guarded by mutex
  // How deeply the lock's holder is inside WithMainDictionary's work; only
  // the holder sees it above 0. Guarded by mutex.
  int dictionary_depth = 0;
  // The set's error record once more, under a lock of its own: the main
  // lock is held while the dictionary works, and its failure may ask.
  std::mutex errors_mutex;
  std::shared_ptr<SessionErrorRecord> errors;  // guarded by errors_mutex
};

MainSessions& TheMainSessions() {
  static MainSessions main;
  return main;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  // An empty name never counts as contained.
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

}  // namespace

plat::Value SqlRow::Get(std::string_view name) const {
  const std::string wanted = Upper(name);
  for (const auto& [column, value] : columns) {
    if (Upper(column) == wanted) return value;
  }
  return plat::Value();
}

ServerConnector& CurrentServerConnector() {
  static BuiltInConnector built_in;
  std::lock_guard<std::mutex> lock(ConnectorMutex());
  return g_connector ? *g_connector : built_in;
}

void SetServerConnector(ServerConnector* connector) {
  std::lock_guard<std::mutex> lock(ConnectorMutex());
  g_connector = connector;
}

plat::Secret DefaultDictionaryPassword() {
  plat::Result<SecretsFile> file = SecretsFile::LoadDefault();
  if (!file.ok()) return plat::Secret();
  plat::Result<plat::Secret> password = file->Get("ADS_DICTIONARY_PASSWORD");
  return password.ok() ? *password : plat::Secret();
}

namespace {

// The status line's word on the connections: which servers the set holds,
// or that the tables are read directly without one.
std::string ConnectedText(const SessionSet& sessions) {
  std::vector<std::string> parts;
  if (sessions.remote) parts.push_back("Server-Datenbank");
  if (sessions.local) parts.push_back("lokaler Server");
  if (sessions.dictionary) parts.push_back("Data Dictionary");
  // The embedded SQL session is no server: say so, rather than "connected".
  if (parts.empty()) return "(Tabellen direkt, ohne Server)";
  std::string text = "(Verbunden: ";
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : ", ") + parts[i];
  return text + ")";
}

}  // namespace

SessionSet Connect_To_Server(std::optional<std::string> user,
                             std::optional<plat::Secret> password) {
  MainWindowConfig& config = oMainWindow();
  ServerConnector& connector = CurrentServerConnector();
  SessionSet sessions;
  if (config.lADS_Datenbank) {
    SetMeldeZeile("Server-Datenbank wird verbunden");
    const std::string server = plat::xbase::Lower(config.cADS_ServerName);
    sessions.remote =
        connector.ConnectSession("DBE=ADSDBE;SERVER=" + server + ";ADS_REMOTE_SERVER");
    if (!sessions.remote->connected()) {
      MsgBox("ADS-Datenbank nicht verbunden - Abbruch!\nServername: " + server);
      MsgBox("LastError/dacSession: " + std::to_string(sessions.remote->last_error()));
      APPQUIT();
    }
  }
  if (!config.cADS_Local_Server.empty()) {
    SetMeldeZeile("Lokale Datenbank wird verbunden");
    sessions.local = connector.ConnectSession("DBE=ADSDBE;SERVER=" + config.cADS_Local_Server +
                                              ";ADS_LOCAL_SERVER");
    if (!sessions.local->connected()) {
      MsgBox("ADS-Datenbank nicht verbunden - Abbruch!\nServername: " + config.cADS_Local_Server);
      APPQUIT();
    }
  }
  if (!config.cADS_DataDict_Server.empty()) {
    DictionaryLogin login;
    login.path =
        plat::xbase::StrTran(config.cADS_DataDict_Server, "%TONVERA%", PublicVars().Tonvera);
    SetMeldeZeile("Data Dictionary wird verbunden");
    login.table_type = config.cADS_TableType == "CDX" ? 2 : 1;
    if (Contains(login.path, config.cADS_ServerName) ||
        Contains(login.path, config.cADS_2_Server)) {
      login.server_type = 2;
    }
    if (user && !user->empty() && password && !password->empty()) {
      login.user = *user;
      login.password = *password;
    } else {
      login.user = std::string(kDefaultDictionaryUser);
      login.password = DefaultDictionaryPassword();
    }
    sessions.errors = std::make_shared<SessionErrorRecord>();
    // Noted first: the error box may end the program or meet the error
    // handler, which asks for it.
    login.error_hook = [errors = sessions.errors](int number, std::string_view text) {
      errors->Note(number, text);
      JUV_ADS_Server_Error(number, text);
    };
    sessions.dictionary = connector.ConnectDictionary(login);
    if (!sessions.dictionary || !sessions.dictionary->connected()) {
      MsgBox("ADS-Data Dictionary nicht verbunden - Abbruch!\nDictionary: " + login.path);
      APPQUIT();
    }
  }
  SetMeldeZeile(ConnectedText(sessions));
  return sessions;
}

void DisconnectSessionSet(SessionSet& sessions) {
  if (oMainWindow().lADS_Datenbank) {
    if (sessions.remote) sessions.remote->Disconnect();
    if (sessions.local) sessions.local->Disconnect();
  }
  if (sessions.dictionary && sessions.dictionary->connected()) {
    sessions.dictionary->Disconnect();
    sessions.dictionary.reset();
  }
}

void SetMainSessionSet(SessionSet sessions) {
  MainSessions& main = TheMainSessions();
  std::lock_guard<std::recursive_mutex> lock(main.mutex);
  {
    std::lock_guard<std::mutex> errors_lock(main.errors_mutex);
    main.errors = sessions.errors;
  }
  main.sessions = std::move(sessions);
}

SessionSet TakeMainSessionSet() {
  MainSessions& main = TheMainSessions();
  std::lock_guard<std::recursive_mutex> lock(main.mutex);
  // Asked from inside a statement of this thread (its failure ends the
  // program): the dictionary is still running, so the set stays where it is
  // and ends with the process.
  if (main.dictionary_depth > 0) return SessionSet{};
  {
    std::lock_guard<std::mutex> errors_lock(main.errors_mutex);
    main.errors.reset();
  }
  return std::move(main.sessions);
}

std::optional<SessionError> MainSessionLastError() {
  MainSessions& main = TheMainSessions();
  std::shared_ptr<SessionErrorRecord> errors;
  {
    std::lock_guard<std::mutex> lock(main.errors_mutex);
    errors = main.errors;
  }
  if (!errors) return std::nullopt;
  return errors->Last();
}

bool HasMainDictionary() {
  MainSessions& main = TheMainSessions();
  std::lock_guard<std::recursive_mutex> lock(main.mutex);
  return main.sessions.dictionary != nullptr;
}

bool WithMainDictionary(const std::function<void(DictionarySession&)>& work) {
  MainSessions& main = TheMainSessions();
  std::lock_guard<std::recursive_mutex> lock(main.mutex);
  if (!main.sessions.dictionary) return false;
  // Only this thread can be here while the lock is held; the count ends
  // however the work ends (an error box may end the program).
  struct InUse {
    MainSessions& main;
    explicit InUse(MainSessions& m) : main(m) { ++main.dictionary_depth; }
    ~InUse() { --main.dictionary_depth; }
  } in_use(main);
  work(*main.sessions.dictionary);
  return true;
}

std::vector<std::string> SplitServerErrorText(std::string_view text) {
  constexpr size_t kPiece = 60;
  std::vector<std::string> pieces;
  while (!text.empty()) {
    if (text.size() <= kPiece) {
      pieces.emplace_back(text);
      break;
    }
    const size_t blank = text.find(' ', kPiece);  // position 61 and on
    const size_t length = blank == std::string_view::npos ? kPiece : blank + 1;
    pieces.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return pieces;
}

void JUV_ADS_Server_Error(int number, std::string_view text) {
  std::vector<std::string> lines = {"Fehler ADS-Datadictionary!",
                                    "Fehler Nr.: " + std::to_string(number), "Nachricht:"};
  for (std::string& piece : SplitServerErrorText(text)) lines.push_back(std::move(piece));
  const int key = MELDUNG({.lines = std::move(lines),
                           .buttons = {{kKeyEsc, "~Abbruch"}, {kKeyReturn, "~Ignorieren"}},
                           .title = "ACEServer Fehler",
                           .picture = kPictureError});
  if (key != kKeyReturn) APPQUIT();
}

EngineChoice JUV_GetEngine_FOR_PATH_OR_FILE(std::string_view path) {
  const MainWindowConfig& config = oMainWindow();
  const std::string upper = Upper(path);
  bool server = false;
  if (config.lADS_Datenbank) {
    server = Contains(upper, Upper(PublicVars().Tonvera)) ||
             Contains(upper, Upper(config.cADS_ServerName)) ||
             Contains(upper, Upper(config.cADS_2_Server));
  }
  if (Contains(upper, Upper(config.cADS_Local_Server))) server = true;
  if (!server) return EngineChoice{"DBFNTX", 1, plat::table::TableEngine::kDbfNtx};

  int table_type = 1;
  if (config.cADS_TableType == "CDX") {
    table_type = 2;
    // A table that already carries a DBT memo or a first NTX index stays NTX.
    if (plat::os::FileExists(upper) &&
        (plat::os::FileExists(plat::xbase::StrTran(upper, ".DBF", ".DBT")) ||
         plat::os::FileExists(plat::xbase::StrTran(upper, ".DBF", "K1.NTX")))) {
      table_type = 1;
    }
  }
  return EngineChoice{
      "ADSDBE", table_type,
      table_type == 2 ? plat::table::TableEngine::kFoxCdx : plat::table::TableEngine::kDbfNtx};
}

}  // namespace juv
