#include "framework/access/record_primitives.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/access/worker_thread.h"
#include "framework/base/app_quit.h"
#include "framework/base/program_end.h"
#include "framework/base/test_responder.h"
#include "framework/base/unattended_responder.h"
#include "platform/sql/session_registry.h"
#include "platform/base/thread_settings.h"
#include "platform/table/ntx_index.h"

namespace juv {
namespace {

constexpr const char* kFolder = R"(F:\ABTRECHT\DATEN\)";
constexpr const char* kTable = R"(F:\ABTRECHT\DATEN\RBET.DBF)";

// Answers the connected users and the locks of one user on one table.
class LockDictionary : public DictionarySession {
 public:
  bool connected() const override { return true; }
  void Disconnect() override {}
  std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                           const std::vector<plat::Value>& binds) override {
    std::vector<SqlRow> rows;
    if (statement.find("sp_mgGetConnectedUsers") != std::string_view::npos) {
      for (const char* user : {"HUBER", "MEIER"}) rows.push_back({{{"UserName", user}}});
    } else if (statement.find("sp_mgGetUserLocks") != std::string_view::npos) {
      asked_paths.push_back(binds.at(0).AsString());
      if (binds.at(1).AsString() == "MEIER" && binds.at(0).AsString() == expected_path) {
        rows.push_back({{{"LockedRecNo", plat::Value(3)}}});
        rows.push_back({{{"LockedRecNo", plat::Value(static_cast<double>(locked_recno))}}});
      }
    }
    return rows;
  }
  std::string expected_path;
  unsigned long locked_recno = 0;
  std::vector<std::string> asked_paths;
};

// Calls `on_message` after each MELDUNG, e.g. to release a lock.
class HookResponder : public TestResponder {
 public:
  int Meldung(const MeldungArgs& args) override {
    const int key = TestResponder::Meldung(args);
    if (on_message) on_message();
    return key;
  }
  std::function<void()> on_message;
};

// A process that runs `setup` and then stays, holding what it opened, until
// it is told to end.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<bool()>& setup) {
    int ready[2];
    int done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      char ok = 0;
      try {
        ok = setup() ? 1 : 0;
      } catch (...) {
      }
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(done[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    done_ = done[1];
    char ok = 0;
    ready_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~ChildProcess() {
    if (pid_ <= 0) return;
    ::close(done_);  // the child reads end of file and ends
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool ready_ = false;
};

// A process that holds the lock of one record, taken by the table layer alone.
std::function<bool()> LockRecordIn(const std::filesystem::path& table, plat::table::RecNo recno) {
  return [table, recno] {
    plat::table::OpenOptions options;
    options.path = table;
    auto area = plat::table::WorkArea::Open(options);
    if (!area.ok() || !(*area)->Goto(recno).ok()) return false;
    plat::Result<bool> locked = (*area)->LockRecord();
    if (!locked.ok() || !*locked) return false;
    (void)area->release();  // stays open, and locked, until the process ends
    return true;
  };
}

class RecordPrimitivesTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    MakeTable(kTable, {{"KONTO", 'C', 7, 0}, {"NAME", 'C', 10, 0}},
              {{"1000005", "Meier"}, {"1000001", "Huber"}, {"1000009", "Abel"}});
    MakeNtx(kTable, R"(F:\ABTRECHT\DATEN\RBETK1.NTX)", "KONTO");
    MakeNtx(kTable, R"(F:\ABTRECHT\DATEN\RBETK2.NTX)", "UPPER(NAME)");
    SetTableRegistry({{"RBET", 2, kFolder}});
    ASSERT_TRUE(
        RegisterWindow("Konten", {{"RBET ALIAS RBET_S", "SHARED"}, {"RBET ALIAS RBET", "READONLY"}})
            .ok());
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;  // as the main thread runs
  }
  void TearDown() override {
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  std::string Konto() { return Tables().Current()->Get("KONTO")->AsString(); }

  // Puts a lock dictionary in as the main session's and configures the
  // diagnosis.
  LockDictionary* InstallDiagnosis() {
    oMainWindow().cUNC_Tonvera_Root = R"( \\TONSRV\TONVERA )";
    auto dictionary = std::make_unique<LockDictionary>();
    LockDictionary* fake = dictionary.get();
    fake->expected_path = R"(\\TONSRV\TONVERA\ABTRECHT\DATEN\RBET.DBF)";
    SessionSet main;
    main.dictionary = std::move(dictionary);
    SetMainSessionSet(std::move(main));
    return fake;
  }

  plat::ThreadSettings saved_settings_;
};

TEST_F(RecordPrimitivesTest, ReadSeeksInTheGivenOrder) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1", "RBETK2"}, "READONLY", kFolder));
  ASSERT_TRUE(JUV_USE("RBET", "OTHER", {"RBETK1"}, "READONLY", kFolder));
  struct Case {
    int order;
    const char* key;
    bool found;
    const char* lands_on;  // nullptr: end of file
  };
  const Case cases[] = {
      {1, "1000005", true, "1000005"},
      {1, "1000003", false, "1000005"},  // soft seek: the next
                                         // greater key
      {1, "1000010", false, nullptr},
      {2, "HUBER", true, "1000001"},
      {2, "B", false, "1000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(LESEN("RBET", c.order, plat::Value(c.key)), c.found);
    ASSERT_EQ(Tables().Current()->alias(), "RBET");  // LESEN selects the alias
    EXPECT_EQ(Tables().Current()->order(), c.order);
    if (c.lands_on) {
      EXPECT_EQ(Konto(), c.lands_on);
    } else {
      EXPECT_TRUE(Tables().Current()->eof());
    }
  }
  EXPECT_FALSE(LESEN("NOTOPEN", 1, plat::Value("1000005")));
}

TEST_F(RecordPrimitivesTest, LockOnceAndAppendSelectTheAlias) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {"RBETK1"}, "SHARED", kFolder));
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1"}, "READONLY", kFolder));
  ASSERT_TRUE(LESEN("RBET_S", 1, plat::Value("1000009")));
  ASSERT_TRUE(Tables().Select("RBET").ok());
  EXPECT_TRUE(SATZSPERRE("RBET_S"));
  EXPECT_EQ(Tables().Current()->alias(), "RBET_S");
  EXPECT_TRUE(Tables().Current()->record_locked(3));

  EXPECT_TRUE(SATZNEU());  // the current work area
  EXPECT_EQ(Tables().Current()->recno(), 4u);
  EXPECT_TRUE(Tables().Current()->record_locked(4));
  ASSERT_TRUE(Tables().Current()->Put("KONTO", plat::Value("1000012")).ok());
  ASSERT_TRUE(Tables().Select("RBET").ok());
  EXPECT_TRUE(CommitAndUnlock("RBET_S"));
  EXPECT_FALSE(Tables().Current()->record_locked(4));
  {
    plat::table::ContextScope reader;  // another window reads what was written
    ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK1"}, "READONLY", kFolder));
    EXPECT_TRUE(LESEN("RBET", 1, plat::Value("1000012")));
  }
  EXPECT_FALSE(SATZNEU("RBET"));  // read-only
  EXPECT_FALSE(SATZSPERRE("NOTOPEN"));
}

TEST_F(RecordPrimitivesTest, LockHeldByAnotherProcessIsNamedByTheServer) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(2).ok());
  ChildProcess child(LockRecordIn(plat::os::HostPath(kTable), 2));
  ASSERT_TRUE(child.ready());

  // Without the diagnosis, and with messages off, a refused lock is silent.
  EXPECT_FALSE(SATZSPERRE());
  LockDictionary* fake = InstallDiagnosis();
  fake->locked_recno = 2;
  EXPECT_FALSE(SATZSPERRE("RBET_S", false));
  EXPECT_TRUE(responder_.MessageLines().empty());

  EXPECT_FALSE(SATZSPERRE("RBET_S"));
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  auto box = std::find_if(shown.begin(), shown.end(),
                          [](const auto& s) { return s.kind == BoxKind::kMsgBox; });
  ASSERT_NE(box, shown.end());
  EXPECT_EQ(box->title, "Datensatzsperre fehlgeschlagen!");
  EXPECT_EQ(box->lines.at(0),
            "Datensatz gesperrt von Benutzer: MEIER\rTabelle: RBET_S\rSatznummer: 2");
  // Every user is asked, in the server's order, for the table's server path.
  EXPECT_EQ(fake->asked_paths, (std::vector<std::string>(2, fake->expected_path)));
}

TEST_F(RecordPrimitivesTest, NoHolderNoBox) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(1).ok());
  ChildProcess child(LockRecordIn(plat::os::HostPath(kTable), 1));
  ASSERT_TRUE(child.ready());
  LockDictionary* fake = InstallDiagnosis();
  fake->locked_recno = 7;  // the server knows of no lock on record 1
  EXPECT_FALSE(SATZSPERRE());
  // An alias that no open list names: not even the server is asked.
  ASSERT_TRUE(JUV_USE("RBET", "LOOSE", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(1).ok());
  EXPECT_FALSE(SATZSPERRE());
  EXPECT_EQ(fake->asked_paths.size(), 2u);
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// The whole way: another program registers its session with the embedded
// server, opens the table and locks a record through the primitives; this
// one asks the server who holds it.
TEST_F(RecordPrimitivesTest, ServerNamesTheWorkstationOfAnotherProgram) {
  oMainWindow().cADS_DataDict_Server = R"(%TONVERA%\ALLGEM\DATEN\)";
  oMainWindow().cUNC_Tonvera_Root = R"(\\TONSRV\TONVERA)";
  const std::string folder = kFolder;
  ChildProcess other([this, folder] {
    SetHostEnv("COMPUTERNAME", "WS-O'MEIER");
    SetMainSessionSet(Connect_To_Server());
    if (!JUV_USE("RBET", "RBET_S", {}, "SHARED", folder)) return false;
    if (!Tables().Current()->Goto(2).ok()) return false;
    return SATZSPERRE();
  });
  ASSERT_TRUE(other.ready());

  SetHostEnv("COMPUTERNAME", "WS-SELF");
  SetMainSessionSet(Connect_To_Server());
  ASSERT_TRUE(HasMainDictionary());
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(2).ok());
  EXPECT_FALSE(SATZSPERRE());
  // An exclusive open names the other program as well, once this one has
  // closed its own.
  CloseAlias("RBET_S");
  EXPECT_FALSE(JUV_USE("RBET", "RBET_X", {}, "EXCLUSIVE", kFolder));

  std::vector<TestResponder::Shown> boxes;
  for (const TestResponder::Shown& s : responder_.shown()) {
    if (s.kind == BoxKind::kMsgBox) boxes.push_back(s);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Datensatzsperre fehlgeschlagen!");
  EXPECT_EQ(boxes[0].lines.at(0),
            "Datensatz gesperrt von Benutzer: WS-O'MEIER\rTabelle: RBET_S\rSatznummer: 2");
  EXPECT_EQ(boxes[1].title, "Open exklusiv fehlgeschlagen!");
  EXPECT_NE(boxes[1].lines.at(0).find("geöffnet:\rWS-O'MEIER"), std::string::npos)
      << boxes[1].lines.at(0);
}

// A lock the table layer ends on its own (an unlock without the writers'
// helper) leaves no note behind for other workstations to read.
TEST_F(RecordPrimitivesTest, LocksEndedByTheTableLayerLeaveTheSessionList) {
  oMainWindow().cADS_DataDict_Server = R"(%TONVERA%\ALLGEM\DATEN\)";
  Connect_To_Main_Server(std::nullopt, std::nullopt, false);
  ASSERT_TRUE(HasMainDictionary());
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(2).ok());
  ASSERT_TRUE(SATZSPERRE());

  const plat::sql::SessionRegistry registry(plat::os::HostPath(R"(F:\ALLGEM\SQLSESS)"));
  auto locks = [&registry] {
    size_t n = 0;
    plat::Result<std::vector<plat::sql::SessionRecord>> live = registry.LiveSessions();
    EXPECT_TRUE(live.ok());
    if (live.ok()) {
      for (const plat::sql::SessionRecord& s : *live) n += s.locks.size();
    }
    return n;
  };
  EXPECT_EQ(locks(), 1u);
  ASSERT_TRUE(Tables().Current()->Unlock().ok());
  EXPECT_EQ(locks(), 0u);
  Disconnect_From_Main_Server();
}

TEST(GroupedRecordNumberTest, PointsBetweenGroupsOfThree) {
  const std::pair<unsigned long, const char*> cases[] = {
      {1, "1"}, {999, "999"}, {1000, "1.000"}, {5000000, "5.000.000"}, {123456789, "123.456.789"}};
  for (const auto& [recno, text] : cases) EXPECT_EQ(GroupedRecordNumber(recno), text);
}

TEST_F(RecordPrimitivesTest, WritersLockRetriesUntilFreeOrAbort) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kFolder));
  ASSERT_TRUE(Tables().Current()->Goto(1).ok());
  plat::table::TableContext other;
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(kTable);
  ASSERT_TRUE(other.Use(options).ok());
  ASSERT_TRUE(other.Current()->Goto(1).ok());
  ASSERT_TRUE(*other.Current()->LockRecord());

  const std::vector<std::string> warning = {"Konflikt SatzSperre(RBET_S) Konto: 1000005",
                                            "Bitte klicken Sie so oft OK, bis diese Meldung nicht",
                                            "mehr erscheint..."};
  {
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    responder.AnswerKey(kKeyEsc);
    EXPECT_FALSE(LockForWrite("RBET_S", "Konflikt SatzSperre(RBET_S) Konto: 1000005"));
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_EQ(responder.shown()[1].lines, warning);
    EXPECT_EQ(responder.shown()[1].picture, kPictureWarning);
  }
  {
    HookResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    responder.AnswerKey(kKeyReturn);
    int messages = 0;
    responder.on_message = [&] {
      if (++messages == 2) (void)other.Current()->Unlock();
    };
    EXPECT_TRUE(LockForWrite("RBET_S"));
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(responder.shown()[0].lines[0], "Konflikt SatzSperre(RBET_S)!");
  }
}

TEST_F(RecordPrimitivesTest, FailedAppendEndsTheWriter) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {}, "READONLY", kFolder));
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW(AppendOrQuit("RBET"), ProgramEnd);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Fehler SatzNeu( RBET )", "Abbruch!"}));
}

// Another program's NTX over a function this one does not know, opened
// first: the orders after it keep their numbers, so LESEN(alias, n) seeks in
// the order the caller means; by the kept one it finds nothing, in no
// other order.
TEST_F(RecordPrimitivesTest, ReadByNumberPassesAKeptOrderBy) {
  plat::table::NtxCreateOptions other;
  other.key_expression = "SOUNDEX(NAME)";
  other.key_length = 4;
  ASSERT_TRUE(
      plat::table::CreateNtx(plat::os::HostPath(R"(F:\ABTRECHT\DATEN\RBETK0.NTX)"), other, {})
          .ok());
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {"RBETK0", "RBETK1", "RBETK2"}, "READONLY", kFolder));
  plat::table::WorkArea* area = Tables().Find("RBET");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->order_count(), 3);
  ASSERT_NE(area->KeptOrderAt(1), nullptr);
  EXPECT_TRUE(LESEN("RBET", 2, plat::Value("1000009")));
  EXPECT_EQ(Konto(), "1000009");
  EXPECT_TRUE(LESEN("RBET", 3, plat::Value("HUBER")));
  EXPECT_EQ(Konto(), "1000001");
  const auto boxes = [&] {
    std::vector<TestResponder::Shown> out;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kMsgBox) out.push_back(s);
    }
    return out;
  };
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(LESEN("RBET", 1, plat::Value("H000")));
  // Refused, not "not found": a box names the table and the order.
  ASSERT_EQ(boxes().size(), 1u);
  const TestResponder::Shown box = boxes().front();
  ASSERT_FALSE(box.lines.empty());
  EXPECT_NE(box.lines.front().find("Tabelle RBET"), std::string::npos) << box.lines.front();
  EXPECT_NE(box.lines.front().find("RBETK0"), std::string::npos) << box.lines.front();
  EXPECT_EQ(area->order(), 1);
  EXPECT_EQ(area->Skip(1).kind(), plat::Status::Kind::kNotSupported);
  EXPECT_EQ(Konto(), "1000001");  // nothing was read in another order
  // Without a user the run ends there, the line in its log.
  std::vector<std::string> logged;
  UnattendedResponder unattended([&](std::string_view line) { logged.emplace_back(line); });
  ResponderScope scope(unattended);
  EXPECT_THROW((void)LESEN("RBET", 1, plat::Value("H000")), ProgramEnd);
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.front().find("RBETK0"), std::string::npos) << logged.front();
  const std::vector<std::string> reason = TakeFailingEndReason();
  ASSERT_EQ(reason.size(), 1u);
  EXPECT_EQ(reason.front(), box.lines.front());
}

}  // namespace
}  // namespace juv
