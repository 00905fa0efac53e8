#pragma once
// Who is connected, with which tables and record locks: the answer to the
// server's management procedures, kept in a folder of the data root that
// every workstation sees.
// Each live session has two files there:
//   <id>.lock  held with an exclusive flock for the session's whole life;
//              a lock that can be taken means its process is gone, and the
//              next reader removes the session's files;
//   <id>.ses   the session's identity, open tables and record locks, replaced
//              whole (written beside it and renamed) at every change;
// and, once another session asked it to end, <id>.kill. A killed session is
// no longer listed (the server drops such a connection at once); its own
// program sees kill_requested() and ends.
// The lock file is locked before it gets its name, and the .ses is written
// before that, so a reader never takes a session being born for a dead one.
// Text is code page 1252.
// Thread safety: a RegisteredSession may be used from any thread (its notes
// are guarded by a mutex); SessionRegistry is stateless.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plat::sql {

struct SessionIdentity {
  std::string user;             // the client's name on the server: "UserName"
  std::string dictionary_user;  // the login of the connection: "DictionaryUser"
  std::string workstation;      // "Address"
  std::string os_login;         // "OSUserLoginName"
};

struct RecordLockNote {
  std::string table;  // the table's path as noted
  uint32_t recno = 0;
};

struct SessionRecord {
  std::string id;
  SessionIdentity identity;
  long pid = 0;
  std::vector<std::string> tables;  // one entry per open work area
  std::vector<RecordLockNote> locks;
};

// This process's entry; removed when it is destroyed.
class RegisteredSession {
 public:
  ~RegisteredSession();
  RegisteredSession(const RegisteredSession&) = delete;
  RegisteredSession& operator=(const RegisteredSession&) = delete;

  const std::string& id() const { return id_; }
  const SessionIdentity& identity() const { return identity_; }

  Status NoteTableOpened(std::string_view path);
  // Gives up the table's record locks too.
  Status NoteTableClosed(std::string_view path);
  Status NoteRecordLocked(std::string_view path, uint32_t recno);
  // recno 0: every lock of the table.
  Status NoteRecordUnlocked(std::string_view path, uint32_t recno);

  // Another session asked this one to end (sp_mgKillUser).
  bool kill_requested() const;

 private:
  friend class SessionRegistry;
  RegisteredSession() = default;
  Status Write();  // REQUIRES: mutex_ held

  std::filesystem::path folder_;
  std::string id_;
  SessionIdentity identity_;
  int lock_fd_ = -1;
  std::mutex mutex_;
  std::vector<std::string> tables_;    // guarded by mutex_
  std::vector<RecordLockNote> locks_;  // guarded by mutex_
};

class SessionRegistry {
 public:
  explicit SessionRegistry(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Creates the folder when needed.
  Result<std::unique_ptr<RegisteredSession>> Register(const SessionIdentity& identity) const;

  // The live sessions that were not asked to end, in the order of their ids;
  // the files of dead ones are removed on the way.
  Result<std::vector<SessionRecord>> LiveSessions() const;

  // Asks every live session whose user equals `user` (trimmed, ignoring
  // case) to end, except the session `except_id`; answers how many.
  Result<int> RequestKill(std::string_view user, std::string_view except_id) const;

 private:
  std::filesystem::path folder_;
};

// Whether two noted table paths name the same table: the same file name in
// the same folder and department, ignoring case and the slash's direction,
// so that a server path (\\SRV\DATA\ALLGEM\DATEN\X.DBF) and a local one
// (F:\ALLGEM\DATEN\x.dbf) agree.
bool SameTable(std::string_view a, std::string_view b);

// The same user name: trimmed, ignoring case.
bool SameUser(std::string_view a, std::string_view b);

// Notes of the table layer for the calling thread's session: the one that
// registered on this thread, else the process's first; nothing when the
// process has none. Failures to write a note are dropped: a note only
// serves the diagnosis of another workstation.
void NoteTableOpened(std::string_view path);
void NoteTableClosed(std::string_view path);
void NoteRecordLocked(std::string_view path, uint32_t recno);
void NoteRecordUnlocked(std::string_view path, uint32_t recno);

// True when a session of this process was asked to end.
bool AnyKillRequested();

}  // namespace plat::sql
