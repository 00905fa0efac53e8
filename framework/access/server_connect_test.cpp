#include "framework/access/server_connect.h"

#include <gtest/gtest.h>

#include "framework/access/table_access_fixture.h"
#include "framework/base/app_quit.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

class FakeDbSession : public DbSession {
 public:
  explicit FakeDbSession(bool connected) : connected_(connected) {}
  bool connected() const override { return connected_; }
  int last_error() const override { return 6420; }
  void Disconnect() override { connected_ = false; }

 private:
  bool connected_;
};

// Fails a statement that starts with "FAIL <code> " the way a session does:
// through the login's error hook, with the rest as text.
class FakeDictionary : public DictionarySession {
 public:
  explicit FakeDictionary(std::function<void(int, std::string_view)> hook)
      : hook_(std::move(hook)) {}
  bool connected() const override { return true; }
  void Disconnect() override {}
  std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                           const std::vector<plat::Value>&) override {
    if (statement.starts_with("FAIL ")) {
      const size_t blank = statement.find(' ', 5);
      hook_(std::stoi(std::string(statement.substr(5, blank - 5))), statement.substr(blank + 1));
      return std::nullopt;
    }
    return std::vector<SqlRow>{};
  }

 private:
  std::function<void(int, std::string_view)> hook_;
};

// Records what it is asked for; fails the connections named.
class RecordingConnector : public ServerConnector {
 public:
  std::unique_ptr<DbSession> ConnectSession(std::string_view connection) override {
    connections.emplace_back(connection);
    return std::make_unique<FakeDbSession>(connection.find(failing) == std::string_view::npos ||
                                           failing.empty());
  }
  std::unique_ptr<DictionarySession> ConnectDictionary(const DictionaryLogin& l) override {
    login = l;
    if (fail_dictionary) return nullptr;
    return std::make_unique<FakeDictionary>(l.error_hook);
  }
  std::vector<std::string> connections;
  std::string failing;
  bool fail_dictionary = false;
  DictionaryLogin login;
};

class ServerConnectTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    SetServerConnector(&connector_);
  }
  void TearDown() override {
    SetServerConnector(nullptr);
    TableAccessTest::TearDown();
  }
  RecordingConnector connector_;
};

TEST_F(ServerConnectTest, NothingConfiguredGivesEmptySet) {
  SessionSet set = Connect_To_Server();
  EXPECT_EQ(set.remote, nullptr);
  EXPECT_EQ(set.local, nullptr);
  EXPECT_EQ(set.dictionary, nullptr);
  EXPECT_TRUE(connector_.connections.empty());
  // No server: the status line does not claim one.
  EXPECT_EQ(responder_.status_line(), "(Tabellen direkt, ohne Server)");
}

TEST_F(ServerConnectTest, ConnectsInOrderWithTheConfiguredLogins) {
  MainWindowConfig& c = oMainWindow();
  c.lADS_Datenbank = true;
  c.cADS_ServerName = "\\\\TONSRV";
  c.cADS_Local_Server = R"(F:\Lokal)";
  c.cADS_DataDict_Server = R"(%TONVERA%\\TONSRV\DICT\tonvera.add)";
  c.cADS_TableType = "CDX";
  SessionSet set = Connect_To_Server();
  ASSERT_NE(set.remote, nullptr);
  ASSERT_NE(set.local, nullptr);
  ASSERT_NE(set.dictionary, nullptr);
  EXPECT_EQ(connector_.connections,
            (std::vector<std::string>{"DBE=ADSDBE;SERVER=\\\\tonsrv;ADS_REMOTE_SERVER",
                                      "DBE=ADSDBE;SERVER=F:\\Lokal;ADS_LOCAL_SERVER"}));
  EXPECT_EQ(connector_.login.path, R"(F:\\TONSRV\DICT\tonvera.add)");
  EXPECT_EQ(connector_.login.table_type, 2);
  EXPECT_EQ(connector_.login.server_type, 2);
  EXPECT_EQ(connector_.login.user, "tonvera");  // no user given: the default login
  std::vector<std::string> steps;
  for (const TestResponder::Shown& s : responder_.shown()) {
    if (s.kind == BoxKind::kStatusLine) steps.push_back(s.lines.at(0));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "Server-Datenbank wird verbunden", "Lokale Datenbank wird verbunden",
                       "Data Dictionary wird verbunden",
                       "(Verbunden: Server-Datenbank, lokaler Server, Data Dictionary)"}));
}

TEST_F(ServerConnectTest, MainSetKeepsItsLastFailureReadableDuringTheNext) {
  oMainWindow().cADS_DataDict_Server = R"(F:\DICT\tonvera.add)";
  EXPECT_EQ(MainSessionLastError(), std::nullopt);  // no main set
  SetMainSessionSet(Connect_To_Server());
  EXPECT_EQ(MainSessionLastError(), std::nullopt);  // nothing failed yet
  responder_.AnswerKey(kKeyReturn);                 // "~Ignorieren" in the error box
  responder_.AnswerKey(kKeyReturn);
  std::vector<std::optional<SessionError>> seen;
  ASSERT_TRUE(WithMainDictionary([&](DictionarySession& dictionary) {
    EXPECT_EQ(dictionary.Query("FAIL 7200 Tabelle fehlt", {}), std::nullopt);
    // Asked while the dictionary is still busy, as an error handler would.
    seen.push_back(MainSessionLastError());
    EXPECT_TRUE(dictionary.Query("SELECT 1", {}).has_value());
    EXPECT_EQ(dictionary.Query("FAIL 5004 Kein Zugriff", {}), std::nullopt);
  }));
  seen.push_back(MainSessionLastError());  // a success in between changes nothing
  EXPECT_EQ(seen, (std::vector<std::optional<SessionError>>{SessionError{7200, "Tabelle fehlt"},
                                                            SessionError{5004, "Kein Zugriff"}}));
  SessionSet taken = TakeMainSessionSet();
  EXPECT_EQ(MainSessionLastError(), std::nullopt);
  DisconnectSessionSet(taken);
}

// A failed statement whose error box ends the program runs the program's
// clean-up on the thread still inside the statement; taking the main set
// there must neither wait for itself nor free the dictionary under it.
TEST_F(ServerConnectTest, EndInsideAStatementDoesNotWaitForItself) {
  oMainWindow().cADS_DataDict_Server = R"(F:\DICT\tonvera.add)";
  SetMainSessionSet(Connect_To_Server());
  int cleanups = 0;
  SetAppQuitCleanup([&] {
    ++cleanups;
    EXPECT_TRUE(HasMainDictionary());
    SessionSet taken = TakeMainSessionSet();
    EXPECT_EQ(taken.dictionary, nullptr);
    DisconnectSessionSet(taken);
  });
  responder_.AnswerKey(kKeyEsc);  // "~Abbruch" in the error box
  EXPECT_THROW((void)WithMainDictionary([](DictionarySession& dictionary) {
                 (void)dictionary.Query("FAIL 5018 Verbindung vom Server getrennt", {});
               }),
               ProgramEnd);
  SetAppQuitCleanup({});
  EXPECT_EQ(cleanups, 1);
  // Outside a statement the set is taken as always.
  SessionSet taken = TakeMainSessionSet();
  EXPECT_NE(taken.dictionary, nullptr);
  EXPECT_FALSE(HasMainDictionary());
  DisconnectSessionSet(taken);
}

TEST_F(ServerConnectTest, DictionaryLoginNeedsUserAndPassword) {
  struct Case {
    std::optional<std::string> user;
    std::optional<plat::Secret> password;
    const char* expected_user;
  };
  const Case cases[] = {
      {"ADSSYS", plat::Secret("pw"), "ADSSYS"},
      {"ADSSYS", std::nullopt, "tonvera"},
      {"ADSSYS", plat::Secret(""), "tonvera"},
      {std::nullopt, plat::Secret("pw"), "tonvera"},
  };
  oMainWindow().cADS_DataDict_Server = R"(C:\DICT\x.add)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_user);
    SessionSet set = Connect_To_Server(c.user, c.password);
    EXPECT_EQ(connector_.login.user, c.expected_user);
    EXPECT_EQ(connector_.login.server_type, 1);  // a local path
    EXPECT_EQ(connector_.login.table_type, 1);
  }
}

TEST_F(ServerConnectTest, FailedConnectionsEndTheProgram) {
  struct Case {
    const char* what;
    bool remote;
    const char* local;
    const char* failing;
    bool fail_dictionary;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"remote",
       true,
       "",
       "REMOTE",
       false,
       {"ADS-Datenbank nicht verbunden - Abbruch!\nServername: srv1",
        "LastError/dacSession: 6420"}},
      {"local",
       false,
       "/srv/ads",
       "LOCAL",
       false,
       {"ADS-Datenbank nicht verbunden - Abbruch!\nServername: /srv/ads"}},
      {"dictionary",
       false,
       "",
       "",
       true,
       {"ADS-Data Dictionary nicht verbunden - Abbruch!\nDictionary: F:\\DICT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    oMainWindow().lADS_Datenbank = c.remote;
    oMainWindow().cADS_ServerName = "SRV1";
    oMainWindow().cADS_Local_Server = c.local;
    oMainWindow().cADS_DataDict_Server = c.fail_dictionary ? "%TONVERA%\\DICT" : "";
    connector_.failing = c.failing;
    connector_.fail_dictionary = c.fail_dictionary;
    EXPECT_THROW(Connect_To_Server(), ProgramEnd);
    EXPECT_EQ(responder.MessageLines(), c.messages);
  }
}

TEST(ServerErrorTextTest, BreaksAfterTheFirstBlankFromPosition61) {
  std::string with_blanks(130, 'x');
  with_blanks[49] = ' ';
  with_blanks[69] = ' ';
  EXPECT_EQ(SplitServerErrorText(with_blanks),
            (std::vector<std::string>{with_blanks.substr(0, 70), with_blanks.substr(70)}));
  const std::string no_blanks(130, 'y');
  EXPECT_EQ(
      SplitServerErrorText(no_blanks),
      (std::vector<std::string>{std::string(60, 'y'), std::string(60, 'y'), std::string(10, 'y')}));
  EXPECT_EQ(SplitServerErrorText(std::string(60, 'z')),
            (std::vector<std::string>{std::string(60, 'z')}));
  EXPECT_TRUE(SplitServerErrorText("").empty());
}

TEST(ServerErrorTest, IgnoreGoesOnAnyOtherAnswerEnds) {
  for (int key : {kKeyReturn, kKeyEsc}) {
    SCOPED_TRACE(key);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(key);
    if (key == kKeyReturn) {
      JUV_ADS_Server_Error(7200, "Tabelle fehlt");
    } else {
      EXPECT_THROW(JUV_ADS_Server_Error(7200, "Tabelle fehlt"), ProgramEnd);
    }
    const TestResponder::Shown box = responder.shown().at(0);
    EXPECT_EQ(box.title, "ACEServer Fehler");
    EXPECT_EQ(box.picture, kPictureError);
    EXPECT_EQ(box.lines, (std::vector<std::string>{"Fehler ADS-Datadictionary!", "Fehler Nr.: 7200",
                                                   "Nachricht:", "Tabelle fehlt"}));
  }
}

class EngineChoiceTest : public TableAccessTest {};

TEST_F(EngineChoiceTest, ServerEngineForServerPathsOnly) {
  MakeTable(R"(F:\ALLGEM\DATEN\PLAIN.DBF)", {{"A", 'C', 1, 0}});
  MakeTable(R"(F:\ALLGEM\DATEN\MEMO.DBF)", {{"A", 'C', 1, 0}});
  ASSERT_TRUE(plat::os::WriteFileAtomic(R"(F:\ALLGEM\DATEN\MEMO.DBT)", "x").ok());
  MakeTable(R"(F:\ALLGEM\DATEN\KEYED.DBF)", {{"A", 'C', 1, 0}});
  ASSERT_TRUE(plat::os::WriteFileAtomic(R"(F:\ALLGEM\DATEN\KEYEDK1.NTX)", "x").ok());
  using plat::table::TableEngine;
  struct Case {
    const char* what;
    bool server;
    const char* local;
    const char* type;
    const char* path;
    EngineChoice expected;
  };
  const EngineChoice kNtx{"DBFNTX", 1, TableEngine::kDbfNtx};
  const EngineChoice kAds1{"ADSDBE", 1, TableEngine::kDbfNtx};
  const EngineChoice kAds2{"ADSDBE", 2, TableEngine::kFoxCdx};
  const Case cases[] = {
      {"server off, data root", false, "", "NTX", R"(F:\ALLGEM\DATEN\)", kNtx},
      {"server off, local server path", false, R"(c:\lokal)", "NTX", R"(C:\LOKAL\DATEN\)", kAds1},
      {"server on, data root", true, "", "NTX", R"(f:\allgem\daten\)", kAds1},
      {"server on, server name", true, "", "NTX", R"(\\TONSRV\X\)", kAds1},
      {"server on, elsewhere", true, "", "NTX", R"(C:\TEMP\)", kNtx},
      {"CDX, folder", true, "", "CDX", R"(F:\ALLGEM\DATEN\)", kAds2},
      {"CDX, table without NTX traces", true, "", "CDX", R"(F:\ALLGEM\DATEN\PLAIN.DBF)", kAds2},
      {"CDX, table with DBT", true, "", "CDX", R"(F:\ALLGEM\DATEN\memo.dbf)", kAds1},
      {"CDX, table with K1 index", true, "", "CDX", R"(F:\ALLGEM\DATEN\KEYED.DBF)", kAds1},
      {"CDX, table not there yet", true, "", "CDX", R"(F:\ALLGEM\DATEN\NEW.DBF)", kAds2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oMainWindow().lADS_Datenbank = c.server;
    oMainWindow().cADS_ServerName = "\\\\tonsrv";
    oMainWindow().cADS_Local_Server = c.local;
    oMainWindow().cADS_TableType = c.type;
    EXPECT_EQ(JUV_GetEngine_FOR_PATH_OR_FILE(c.path), c.expected);
  }
}

TEST_F(EngineChoiceTest, EmptyNamesNeverMatch) {
  oMainWindow().lADS_Datenbank = true;
  oMainWindow().cADS_ServerName = "";
  oMainWindow().cADS_2_Server = "";
  PublicVars().Tonvera = "";
  EXPECT_EQ(JUV_GetEngine_FOR_PATH_OR_FILE(R"(C:\TEMP\)").engine, "DBFNTX");
}

}  // namespace
}  // namespace juv
