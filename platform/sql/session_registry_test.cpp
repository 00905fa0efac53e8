#include "platform/sql/session_registry.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/testing/file_size_limit.h"
#include "platform/sql/sql_session.h"
#include "platform/sql/sql_test_tables.h"

namespace plat::sql {
namespace {

namespace fs = std::filesystem;

TEST(SessionRegistryTest, SameTableAndSameUser) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {R"(\\SRV\DATA\ALLGEM\DATEN\PKUND.DBF)", R"(F:\ALLGEM\DATEN\pkund.dbf)", true},
      {R"(\\SRV\DATA\ALLGEM\DATEN\PKUND.DBF)", "/srv/tonvera/ALLGEM/DATEN/PKUND.DBF", true},
      {R"(F:\ALLGEM\DATEN\PKUND.DBF)", R"(F:\ABTVERT\DATEN\PKUND.DBF)", false},
      {R"(F:\ALLGEM\DATEN\PKUND.DBF)", R"(F:\ALLGEM\DATEN\PKUND2.DBF)", false},
      {"PKUND.DBF", R"(F:\ALLGEM\DATEN\PKUND.DBF)", true},
      {"", "PKUND.DBF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameTable(c.a, c.b), c.same);
  }
  EXPECT_TRUE(SameUser(" ws01 ", "WS01"));
  EXPECT_TRUE(SameUser("Müller", "MÜLLER"));
  EXPECT_FALSE(SameUser("WS01", "WS012"));
}

TEST(SessionRegistryTest, NotesShowInTheRecordAndLeaveWithTheSession) {
  SqlTempDir dir;
  const SessionRegistry registry(dir.path() / "reg");
  {
    Result<std::unique_ptr<RegisteredSession>> s =
        registry.Register({"WS01", "tonvera", "Rechner 1", "anna\tb"});
    ASSERT_TRUE(s.ok()) << s.status().ToString();
    // The routed notes reach the session of this thread.
    NoteTableOpened(R"(F:\ALLGEM\DATEN\PKUND.DBF)");
    NoteTableOpened(R"(F:\ABTRECHT\DATEN\RBET01.DBF)");
    NoteRecordLocked(R"(F:\ALLGEM\DATEN\PKUND.DBF)", 7);
    NoteRecordLocked(R"(F:\ALLGEM\DATEN\PKUND.DBF)", 9);
    NoteRecordUnlocked(R"(F:\ALLGEM\DATEN\PKUND.DBF)", 7);
    NoteRecordLocked(R"(F:\ABTRECHT\DATEN\RBET01.DBF)", 2);
    NoteTableClosed(R"(F:\ABTRECHT\DATEN\RBET01.DBF)");  // its lock goes with it

    Result<std::vector<SessionRecord>> live = registry.LiveSessions();
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live->size(), 1u);
    const SessionRecord& r = live->front();
    EXPECT_EQ(r.identity.user, "WS01");
    EXPECT_EQ(r.identity.dictionary_user, "tonvera");
    EXPECT_EQ(r.identity.workstation, "Rechner 1");
    EXPECT_EQ(r.identity.os_login, "anna\tb");
    EXPECT_EQ(r.pid, getpid());
    EXPECT_EQ(r.tables, std::vector<std::string>{R"(F:\ALLGEM\DATEN\PKUND.DBF)"});
    ASSERT_EQ(r.locks.size(), 1u);
    EXPECT_EQ(r.locks[0].recno, 9u);
    EXPECT_FALSE((*s)->kill_requested());
  }
  Result<std::vector<SessionRecord>> live = registry.LiveSessions();
  ASSERT_TRUE(live.ok());
  EXPECT_TRUE(live->empty());
  EXPECT_TRUE(fs::is_empty(dir.path() / "reg"));
  NoteTableOpened("X.DBF");  // no session left: nothing happens
}

TEST(SessionRegistryTest, RecordCutShortKeepsTheLastGoodOne) {
  SqlTempDir dir;
  const SessionRegistry registry(dir.path() / "reg");
  Result<std::unique_ptr<RegisteredSession>> s = registry.Register({"WS01", "", "", ""});
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  ASSERT_TRUE((*s)->NoteTableOpened(R"(F:\ALLGEM\DATEN\PKUND.DBF)").ok());
  // 0: refused with the file's name; 1: answered success; 2: refused namelessly.
  const int result = os::testing::InChildWithFileSizeLimit(1000, [&] {
    const Status noted = (*s)->NoteTableOpened(std::string(2000, 'X'));
    if (noted.ok()) return 1;
    return noted.message().find(".ses") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  Result<std::vector<SessionRecord>> live = registry.LiveSessions();
  ASSERT_TRUE(live.ok());
  ASSERT_EQ(live->size(), 1u);
  EXPECT_EQ(live->front().tables, std::vector<std::string>{R"(F:\ALLGEM\DATEN\PKUND.DBF)"});
  for (const auto& e : fs::directory_iterator(dir.path() / "reg")) {
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  }
}

TEST(SessionRegistryTest, NotesGoToTheSessionOfTheCallingThread) {
  SqlTempDir dir;
  const SessionRegistry registry(dir.path());
  Result<std::unique_ptr<RegisteredSession>> main_session = registry.Register({"MAIN", "", "", ""});
  ASSERT_TRUE(main_session.ok());
  std::thread worker([&] {
    Result<std::unique_ptr<RegisteredSession>> own = registry.Register({"WORKER", "", "", ""});
    ASSERT_TRUE(own.ok());
    NoteTableOpened("W.DBF");
    std::thread helper([] { NoteTableOpened("H.DBF"); });  // no session: the process's first
    helper.join();
    Result<std::vector<SessionRecord>> live = registry.LiveSessions();
    ASSERT_TRUE(live.ok());
    for (const SessionRecord& r : *live) {
      const std::vector<std::string> expected = r.identity.user == "WORKER"
                                                    ? std::vector<std::string>{"W.DBF"}
                                                    : std::vector<std::string>{"H.DBF"};
      EXPECT_EQ(r.tables, expected) << r.identity.user;
    }
  });
  worker.join();
}

// Two other processes on the same registry, driven through pipes.
class TwoProcessesTest : public ::testing::Test {
 protected:
  struct Child {
    pid_t pid = -1;
    int to_child = -1;  // closing it ends a child that was not killed
  };

  void TearDown() override {
    for (Child& c : children_) {
      if (c.to_child >= 0) close(c.to_child);
      if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
      }
    }
  }

  SessionOptions Options(const std::string& user) const {
    SessionOptions o;
    o.registry_folder = dir_.path() / "ALLGEM" / "SQLSESS";
    o.identity = {user, "tonvera", "host-" + user, "login-" + user};
    return o;
  }

  // Starts a process that registers as `user`, notes `table` open with a
  // lock on `recno`, reports ready and waits: it exits with 7 when asked to
  // end, with 0 when the test closes its pipe.
  Child Start(const std::string& user, const std::string& table, uint32_t recno) {
    int ready[2];
    int hold[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(hold), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(hold[1]);
      Result<std::unique_ptr<Session>> session = Session::Open(Options(user));
      if (!session.ok()) _exit(2);
      NoteTableOpened(table);
      NoteRecordLocked(table, recno);
      if (write(ready[1], "r", 1) != 1) _exit(3);
      for (;;) {
        if ((*session)->kill_requested()) {
          session->reset();
          _exit(7);
        }
        pollfd p{hold[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) _exit(0);
      }
    }
    close(ready[1]);
    close(hold[0]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    children_.push_back({pid, hold[1]});
    return children_.back();
  }

  std::vector<std::string> Column(Session& s, const std::string& sql, const char* name) {
    Result<std::optional<ResultSet>> r = s.Execute(sql);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    std::vector<std::string> out;
    if (!r.ok() || !r->has_value()) return out;
    const ResultSet& set = **r;
    for (size_t i = 0; i < set.columns.size(); ++i) {
      if (set.columns[i].name != name) continue;
      for (const std::vector<Value>& row : set.rows) {
        out.push_back(row[i].IsNumeric() ? std::to_string(static_cast<long>(row[i].AsNumber()))
                                         : row[i].AsString().substr(
                                               0, row[i].AsString().find_last_not_of(' ') + 1));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  SqlTempDir dir_;
  std::vector<Child> children_;
};

TEST_F(TwoProcessesTest, ProceduresSeeOtherProcessesAndTheirEnd) {
  Start("WS-A", R"(F:\ALLGEM\DATEN\PKUND.DBF)", 3);
  Child b = Start("WS-B", R"(F:\ABTRECHT\DATEN\RBET01.DBF)", 5);
  Result<std::unique_ptr<Session>> admin = Session::Open(Options("ADMIN"));
  ASSERT_TRUE(admin.ok()) << admin.status().ToString();
  Session& s = **admin;

  const std::string users = "EXECUTE PROCEDURE sp_mgGetConnectedUsers()";
  EXPECT_EQ(Column(s, users, "UserName"), (std::vector<std::string>{"ADMIN", "WS-A", "WS-B"}));
  EXPECT_EQ(Column(s, users, "DictionaryUser"),
            (std::vector<std::string>{"tonvera", "tonvera", "tonvera"}));
  EXPECT_EQ(Column(s, "EXECUTE PROCEDURE sp_mgGetUserTables( 'ws-a' )", "TableName"),
            std::vector<std::string>{R"(F:\ALLGEM\DATEN\PKUND.DBF)"});
  // The lock holder's table asked for in its server form.
  const std::string locks_a =
      R"(EXECUTE PROCEDURE sp_mgGetUserLocks( '\\SRV\DATA\ALLGEM\DATEN\PKUND.DBF', 'WS-A' ))";
  EXPECT_EQ(Column(s, locks_a, "LockedRecNo"), std::vector<std::string>{"3"});
  EXPECT_TRUE(
      Column(
          s,
          R"(EXECUTE PROCEDURE sp_mgGetUserLocks( '\\SRV\DATA\ALLGEM\DATEN\PKUND.DBF', 'WS-B' ))",
          "LockedRecNo")
          .empty());

  // Kill: no result set; the session is off the list at once and its process ends.
  Result<std::optional<ResultSet>> killed = s.Execute("EXECUTE PROCEDURE sp_mgKillUser( 'WS-A' )");
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed->has_value());
  EXPECT_EQ(Column(s, users, "UserName"), (std::vector<std::string>{"ADMIN", "WS-B"}));
  int status = 0;
  ASSERT_EQ(waitpid(children_[0].pid, &status, 0), children_[0].pid);
  children_[0].pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);

  // A process that dies without a word leaves the list too.
  ASSERT_EQ(kill(b.pid, SIGKILL), 0);
  ASSERT_EQ(waitpid(b.pid, nullptr, 0), b.pid);
  children_[1].pid = -1;
  EXPECT_EQ(Column(s, users, "UserName"), std::vector<std::string>{"ADMIN"});
  EXPECT_TRUE(Column(s, "EXECUTE PROCEDURE sp_mgGetUserTables( 'WS-B' )", "TableName").empty());
  // Only the admin's own files are left.
  int files = 0;
  for ([[maybe_unused]] const auto& e :
       fs::directory_iterator(dir_.path() / "ALLGEM" / "SQLSESS")) {
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(TwoProcessesTest, KillSparesTheCallerAndBindsTheName) {
  Start("O'Brien", "X.DBF", 1);
  Result<std::unique_ptr<Session>> admin = Session::Open(Options("O'Brien"));
  ASSERT_TRUE(admin.ok());
  // A name with an apostrophe, doubled in the literal, reaches the registry whole.
  ASSERT_TRUE((*admin)->Execute("EXECUTE PROCEDURE sp_mgKillUser( 'O''Brien' )").ok());
  int status = 0;
  ASSERT_EQ(waitpid(children_[0].pid, &status, 0), children_[0].pid);
  children_[0].pid = -1;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_FALSE((*admin)->kill_requested());
  EXPECT_EQ(Column(**admin, "EXECUTE PROCEDURE sp_mgGetConnectedUsers()", "UserName"),
            std::vector<std::string>{"O'Brien"});
}

}  // namespace
}  // namespace plat::sql
