#pragma once
// JUV_ADS_Server: one session of the database server, run by the embedded
// SQL layer (platform/sql) on the DBF tables of the data root: no server
// process and no client library are needed. The session finds the tables a
// statement names in the folder of the connect path and in the data root's
// department folders (<root>\<dept>\DATEN\ and <root>\<dept>\), and it
// registers itself in the data root's session registry while connected, so
// that the server's management procedures of every workstation see it.
//
// The creator sets TableType, ServerType, UserName, Password, CharType,
// LockType, TableOptions and Codeblock_Fehlerbehandlung before Connect.
// OpenSQL drives the busy light ("SQL-Abfrage..." while it runs) and reports
// a failure once through Std_Fehlerbehandlung: to the hook when there is
// one, else in the plain message box.
//
// A session belongs to the thread that created it, and so do its results.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/access/vtable.h"
#include "platform/base/secret.h"
#include "platform/base/value.h"
#include "platform/sql/sql_session.h"

namespace juv {

class JUV_ADS_Server {
 public:
  // The error hook: (nCode, cText, oSession).
  using ErrorHook = std::function<void(int nCode, const std::string& cText, JUV_ADS_Server&)>;

  // Init: the defaults; the date format and epoch of the calling thread.
  JUV_ADS_Server();
  ~JUV_ADS_Server();
  JUV_ADS_Server(const JUV_ADS_Server&) = delete;
  JUV_ADS_Server& operator=(const JUV_ADS_Server&) = delete;

  double hDLL = 1;  // the embedded layer is always at hand
  std::string cDataDict_Verzeichnis;
  int ServerType = 3;  // 1 local, 2 remote, 3 either: all served the same here
  double hServer = 0;
  int TableType = 1;  // 1 NTX, 2 CDX: the tables tell their own kind here
  int CharType = 1;   // 1 ANSI
  int LockType = 1;
  int TableOptions = 0;
  std::string cDateFormat;
  int nEpoche = 1950;
  bool isConnected = false;
  std::string UserName;   // the dictionary login, "DictionaryUser" of the procedures
  plat::Secret Password;  // not needed by the embedded layer
  ErrorHook Codeblock_Fehlerbehandlung;

  // Disconnects.
  void Destroy();
  // cPath: the dictionary file (its folder is searched first) or a data
  // folder. False when it does not exist or the session cannot start;
  // nothing is reported here.
  [[nodiscard]] bool Connect(std::string_view cPath);
  void Disconnect();
  // The result set, or nullptr when the statement failed or yields none.
  // lLight: whether the busy light is driven; anything but a logical counts
  // as true. nMax: a number > 0 limits the rows copied; anything else, 0 and
  // negative numbers included, copies all.
  std::unique_ptr<JUV_vTable> OpenSQL(std::string_view cSQL, const plat::Value& lLight = {},
                                      const plat::Value& nMax = {});
  // Reports the session's last error (its code replaces nCode).
  void Std_Fehlerbehandlung(int nCode);

  // Another workstation asked this session to end (sp_mgKillUser).
  bool KillRequested() const;
  // The session's own entry in the registry, for the table layer's notes;
  // nullptr when not connected.
  plat::sql::RegisteredSession* Registration();

 private:
  std::unique_ptr<plat::sql::Session> session_;
  plat::sql::SqlError last_error_;  // when there is no session to ask
};

// Ends the program through APPQUIT when a session of this process was asked
// to end by another workstation; the keep-alive and the event loop call it.
void JUV_ADS_CheckKillRequest();

}  // namespace juv
