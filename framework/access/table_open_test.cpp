#include "framework/access/table_open.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::FieldDescriptor;

const std::vector<FieldDescriptor> kRbetFields = {{"KONTO", 'C', 7, 0}, {"APARTNER", 'C', 20, 0}};

// Answers the server's system procedures from fixed lists.
class OpenFakeDictionary : public DictionarySession {
 public:
  bool connected() const override { return true; }
  void Disconnect() override {}
  std::optional<std::vector<SqlRow>> Query(std::string_view statement,
                                           const std::vector<plat::Value>& binds) override {
    statements.emplace_back(statement);
    std::vector<SqlRow> rows;
    if (statement.find("sp_mgGetConnectedUsers") != std::string_view::npos) {
      for (const std::string& user : users) rows.push_back({{{"UserName", plat::Value(user)}}});
    } else if (statement.find("sp_mgGetUserTables") != std::string_view::npos) {
      const std::string user = binds.at(0).AsString();
      for (const auto& [holder, table] : tables) {
        if (holder == user) rows.push_back({{{"tableName", plat::Value(table)}}});
      }
    }
    return rows;
  }
  std::vector<std::string> users;
  std::vector<std::pair<std::string, std::string>> tables;  // {user, table path}
  std::vector<std::string> statements;
};

class TableOpenTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    MakeTable(kRbet, kRbetFields, {{"1000001", "Meier"}, {"1000002", "Huber"}});
    MakeNtx(kRbet, R"(F:\ABTRECHT\DATEN\RBETK1.NTX)", "KONTO");
    MakeNtx(kRbet, R"(F:\ABTRECHT\DATEN\RBETK2.NTX)", "UPPER(APARTNER)");
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", {{"ART", 'C', 3, 0}});
    MakeTable(R"(F:\ALLGEM\DATEN\SMEMO.DBF)", {{"ART", 'C', 3, 0}});
    SetTableRegistry({{"RBET", 2, R"(F:\ABTRECHT\DATEN\)"},
                      {"STEXTE", 0, R"(F:\ALLGEM\DATEN\)"},
                      {"SMEMO", 1, R"(F:\ALLGEM\DATEN\)"},
                      {"GONE", 0, R"(F:\ALLGEM\DATEN\)"}});
  }

  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kStatusLine) lines.push_back(s.lines.at(0));
    }
    return lines;
  }

  static constexpr const char* kRbet = R"(F:\ABTRECHT\DATEN\RBET.DBF)";
  static constexpr const char* kRbetFolder = R"(F:\ABTRECHT\DATEN\)";
};

TEST_F(TableOpenTest, UseOpensWithIndexesAndReportsProgress) {
  ASSERT_TRUE(JUV_USE("rbet.dbf", "RBET_S", {"RBETK1", "RBETK2"}, "SHARED", kRbetFolder));
  plat::table::WorkArea* area = Tables().Current();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->alias(), "RBET_S");
  EXPECT_EQ(area->order_count(), 2);
  EXPECT_EQ(area->mode(), plat::table::ShareMode::kShared);
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{
                               R"(Öffne: f:\abtrecht\daten\rbet.dbf Alias RBET_S)",
                               R"(>f:\abtrecht\daten\rbet.dbf< Modus: SHARED [DBFNTX])",
                               R"(>f:\abtrecht\daten\rbet.dbf< Modus: SHARED [DBFNTX] 1)",
                               R"(>f:\abtrecht\daten\rbet.dbf< Modus: SHARED [DBFNTX] 1 2)", ""}));
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(TableOpenTest, MissingTableShownOrLogged) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_USE("NOTHERE", "N", {}, "SHARED", kRbetFolder));
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"Fehler beim Öffnen der Datei:", R"(f:\abtrecht\daten\nothere.dbf)",
                                "Datei nicht vorhanden!"}));
  // Messages off: nothing blocks, the error log file says it.
  EXPECT_FALSE(JUV_USE("NOTHERE", "N", {}, "SHARED", kRbetFolder, false));
  EXPECT_EQ(responder_.MessageLines().size(), 3u);
  plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find(R"(f:\abtrecht\daten\nothere.dbf)"), std::string::npos);
  EXPECT_EQ(Tables().LowestFree(), 1);
}

// A data root given as a host path lies on a file system that tells case
// apart: the message and the error log name the path as it is on disk.
TEST_F(TableOpenTest, MissingTableUnderAHostRootKeepsItsCase) {
  const std::string host = (root_ / "F" / "Root_A").string();
  const std::string shown = host + "/ABTVERT/DATEN/VARTIK.DBF";
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_USE("VARTIK", "VARTIK", {}, "SHARED", host + R"(\ABTVERT\DATEN\)"));
  ASSERT_EQ(responder_.MessageLines().size(), 3u);
  EXPECT_EQ(responder_.MessageLines()[1], shown);
  plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("\r\n" + shown + "\r\n"), std::string::npos) << *log;
}

TEST_F(TableOpenTest, ProgrammingErrorsEndTheProgram) {
  struct Case {
    const char* what;
    const char* mode;
    const char* table_type;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lower-case mode",
       "shared",
       "NTX",
       {"Aufruf JUV_Use() mit ungültigem Modus:shared", "Programm bricht ab!"}},
      {"bad table type",
       "SHARED",
       "DBF",
       {"Eintrag cADS_TableType in Tonvera.ini ungültig!", "Programm wird abgebrochen!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    oMainWindow().cADS_TableType = c.table_type;
    EXPECT_THROW((void)JUV_USE("RBET", "RBET", {}, c.mode, kRbetFolder), ProgramEnd);
    EXPECT_EQ(responder.MessageLines(), c.lines);
    EXPECT_EQ(Tables().Find("RBET"), nullptr);
  }
}

TEST_F(TableOpenTest, RefusedOpenShowsTableAndAliasUnlessSilent) {
  plat::table::TableContext other;  // another work area holds the table exclusively
  plat::table::OpenOptions held;
  held.path = plat::os::HostPath(kRbet);
  held.mode = plat::table::ShareMode::kExclusive;
  ASSERT_TRUE(other.Use(held).ok());

  EXPECT_FALSE(JUV_USE("RBET", "RBET", {}, "SHARED", kRbetFolder, false));
  EXPECT_TRUE(responder_.MessageLines().empty());
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_USE("RBET", "RBET", {}, "EXCLUSIVE", kRbetFolder));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Fehler beim Öffnen der Tabelle: RBET");
  EXPECT_EQ(lines[1], "Alias: RBET");
  EXPECT_EQ(lines[2], "Datei: " + plat::os::ShownPath(kRbet));
  EXPECT_EQ(lines[3].rfind("Grund: von einem anderen Benutzer oder Programm belegt", 0), 0u)
      << lines[3];
  EXPECT_EQ(StatusLines().back(), "");
}

// A damaged index file: the message and the error log name the file and
// the table layer's reason, with messages on and off.
TEST_F(TableOpenTest, RefusedOpenNamesTheFileAndTheReason) {
  const std::string damaged = R"(F:\ABTRECHT\DATEN\RBETK2.NTX)";
  ASSERT_TRUE(plat::os::WriteFileAtomic(damaged, std::string(1024, '\x7f')).ok());
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_USE("RBET", "RBET_S", {"RBETK1", "RBETK2"}, "SHARED", kRbetFolder));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Fehler beim Öffnen der Tabelle: RBET");
  EXPECT_EQ(lines[1], "Alias: RBET_S");
  EXPECT_EQ(lines[2], "Datei: " + plat::os::ShownPath(damaged));
  // In the users' words (no header of the format: damaged); the table
  // layer's own (English) ones stay out.
  EXPECT_EQ(lines[3], "Grund: Datei ist beschädigt");
  EXPECT_EQ(Tables().Find("RBET_S"), nullptr);

  EXPECT_FALSE(JUV_USE("RBET", "RBET_T", {"RBETK1", "RBETK2"}, "SHARED", kRbetFolder, false));
  EXPECT_EQ(responder_.MessageLines().size(), 4u);
  plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
  ASSERT_TRUE(log.ok());
  for (const std::string& line :
       {std::string("Alias: RBET_S"), std::string("Alias: RBET_T"), lines[2], lines[3]}) {
    EXPECT_NE(log->find(line), std::string::npos) << line << "\n" << *log;
  }
}

// What a refusal says for each kind of cause: the file the table layer
// names (an index or memo file), else the table's own file.
TEST(OpenFailureCauseTest, NamesTheFileAndTheReason) {
  struct Case {
    plat::Status status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {plat::Status::AccessDenied("/srv/tonvera/ALLGEM/DATEN/STEXTE.DBF: Permission denied"),
       {"Datei: /srv/tonvera/ALLGEM/DATEN/STEXTE.DBF", "Grund: keine Zugriffsrechte"}},
      {plat::Status::Corruption("/srv/tonvera/ALLGEM/DATEN/STEXTEK1.NTX: bad header"),
       {"Datei: /srv/tonvera/ALLGEM/DATEN/STEXTEK1.NTX", "Grund: Datei ist beschädigt"}},
      {plat::Status::Corruption("/srv/t/STEXTEK1.NTX: too short for an NTX index"),
       {"Datei: /srv/t/STEXTEK1.NTX", "Grund: Datei ist beschädigt"}},
      {plat::Status::InvalidArgument("/srv/t/STEXTE.DBT: memo block 9 past the end"),
       {"Datei: /srv/t/STEXTE.DBT", "Grund: Datei ist beschädigt"}},
      {plat::Status::Exists("alias STEXTE_S in use"),
       {"Datei: /d/STEXTE.DBF", "Grund: Alias bereits verwendet"}},
      {plat::Status::NotFound(""), {"Datei: /d/STEXTE.DBF", "Grund: nicht vorhanden"}},
      // The platform's errno texts: the kind says it, or a German cause does.
      {plat::Status::FromErrno(ENOENT, "/srv/t/STEXTE.DBT"),
       {"Datei: /srv/t/STEXTE.DBT", "Grund: nicht vorhanden"}},
      {plat::Status::FromErrno(ENOENT, "open /srv/t/STEXTE.DBT"),
       {"Datei: /srv/t/STEXTE.DBT", "Grund: nicht vorhanden"}},
      {plat::Status::FromErrno(ENOSPC, "write /srv/t/STEXTE.DBF"),
       {"Datei: /srv/t/STEXTE.DBF",
        "Grund: Lese-/Schreibfehler (kein Platz mehr auf dem Datenträger)"}},
      {plat::Status::FromErrno(EIO, "/srv/t/STEXTE.DBF"),
       {"Datei: /srv/t/STEXTE.DBF",
        "Grund: Lese-/Schreibfehler (Ein-/Ausgabefehler des Datenträgers)"}},
      {plat::Status::FromErrno(EROFS, "/srv/t/STEXTE.DBF"),
       {"Datei: /srv/t/STEXTE.DBF", "Grund: keine Zugriffsrechte (Dateisystem nur lesbar)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.message());
    EXPECT_EQ(OpenFailureCause(c.status, "/d/STEXTE.DBF"), c.lines);
  }
}

TEST_F(TableOpenTest, AliasInUseIsARefusedOpen) {
  ASSERT_TRUE(JUV_USE("STEXTE", "TXT", {}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_USE("RBET", "txt", {}, "SHARED", kRbetFolder));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
            (std::vector<std::string>{"Fehler beim Öffnen der Tabelle: RBET", "Alias: txt"}));
  EXPECT_EQ(lines[3].rfind("Grund: Alias bereits verwendet", 0), 0u) << lines[3];
}

TEST_F(TableOpenTest, ExclusiveDiagnosisNamesTheFirstHolder) {
  oMainWindow().cUNC_Tonvera_Root = R"(\\TONSRV\TONVERA)";
  ASSERT_TRUE(RegisterWindow("RBET_FENSTER", {{"RBET ALIAS RBET", "READONLY"}}).ok());
  auto dictionary = std::make_unique<OpenFakeDictionary>();
  OpenFakeDictionary* fake = dictionary.get();
  fake->users = {"MEIER", "HUBER", "MEIER"};
  fake->tables = {{"MEIER", R"(\\TONSRV\TONVERA\ALLGEM\DATEN\STEXTE.DBF)"},
                  {"HUBER", R"(\\tonsrv\tonvera\abtrecht\daten\rbet.dbf)"},
                  {"MEIER", R"(\\TONSRV\TONVERA\ABTRECHT\DATEN\RBET.DBF)"}};
  SessionSet main;
  main.dictionary = std::move(dictionary);
  SetMainSessionSet(std::move(main));

  plat::table::TableContext other;
  plat::table::OpenOptions held;
  held.path = plat::os::HostPath(kRbet);
  ASSERT_TRUE(other.Use(held).ok());
  EXPECT_FALSE(JUV_USE("RBET", "RBET", {}, "EXCLUSIVE", kRbetFolder));
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  auto box = std::find_if(shown.begin(), shown.end(),
                          [](const auto& s) { return s.kind == BoxKind::kMsgBox; });
  ASSERT_NE(box, shown.end());
  EXPECT_EQ(box->title, "Open exklusiv fehlgeschlagen!");
  EXPECT_EQ(box->lines.at(0),
            "Tabelle kann nicht exklusiv eröffnet werden: RBET\r"
            "Die Tabelle ist von diesen Benutzern geöffnet:\rMEIER");
  // The users once each, in the server's order; scanning stops at the first holder.
  EXPECT_EQ(fake->statements.size(), 2u);

  // A table that no window lists gets the ordinary message.
  responder_.AnswerKey(kKeyReturn);
  plat::table::OpenOptions texts;
  texts.path = plat::os::HostPath(R"(F:\ALLGEM\DATEN\STEXTE.DBF)");
  ASSERT_TRUE(other.Use(texts).ok());
  EXPECT_FALSE(JUV_USE("STEXTE", "STEXTE", {}, "EXCLUSIVE", R"(F:\ALLGEM\DATEN\)"));
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 3], "Alias: STEXTE");
}

TEST_F(TableOpenTest, RegisteredOpenTakesFolderAndKeyCount) {
  ASSERT_TRUE(JUV_DBF_USE("RBET", "RBET", "READONLY"));
  EXPECT_EQ(Tables().Find("RBET")->order_count(), 2);
  ASSERT_TRUE(JUV_DBF_USE("STEXTE", "STEXTE", "SHARED"));  // key count 0
  EXPECT_EQ(Tables().Find("STEXTE")->order_count(), 0);
  responder_.AnswerKey(kKeyReturn);
  EXPECT_THROW((void)JUV_DBF_USE("rbet", "X", "SHARED"), ProgramEnd);  // names are exact
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Datei ist nicht in aJUVTables: >rbet<",
                                      "Programm wird abgebrochen!"}));
}

TEST_F(TableOpenTest, OpenWindowOpensEveryEntry) {
  ASSERT_TRUE(RegisterWindow("Leer", {}).ok());
  EXPECT_TRUE(OEFFNEN("Leer"));
  EXPECT_FALSE(OEFFNEN("Unbekannt"));
  EXPECT_TRUE(responder_.MessageLines().empty());

  ASSERT_TRUE(RegisterWindow("Konten", {{"RBET   ALIAS RBET_S", "SHARED"},
                                        {"RBET ALIAS RBET", "READONLY"},
                                        {"STEXTE alias STEXTE", "READONLY"}})
                  .ok());
  ASSERT_TRUE(OEFFNEN("Konten"));
  EXPECT_EQ(Tables().Find("RBET_S")->mode(), plat::table::ShareMode::kShared);
  EXPECT_EQ(Tables().Find("RBET")->mode(), plat::table::ShareMode::kReadOnly);
  EXPECT_EQ(Tables().Find("RBET")->order_count(), 2);
  EXPECT_NE(Tables().Find("STEXTE"), nullptr);

  JUV_CLOSE("Konten");
  EXPECT_EQ(Tables().LowestFree(), 1);
  JUV_CLOSE("Konten");  // nothing open: nothing closed, nothing shown
  EXPECT_TRUE(responder_.MessageLines().empty());
}

TEST_F(TableOpenTest, FailingEntryClosesWhatThisCallOpened) {
  ASSERT_TRUE(JUV_USE("SMEMO", "FREMD", {}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
  struct Case {
    const char* what;
    OpenListEntry third;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"missing table",
       {"GONE ALIAS GONE", "SHARED"},
       {"Datei: GONE nicht vorhanden!", "Tonvera=F:", R"(Pfad (opt.): F:\ALLGEM\DATEN\)",
        "Hostpfad: " + (root_ / "F/ALLGEM/DATEN").string()}},
      {"missing index", {"SMEMO ALIAS SMEMO", "SHARED"}, {"Datei: SMEMOK1 nicht vorhanden!"}},
      {"alias in use",
       {"STEXTE ALIAS fremd", "SHARED"},
       {"Alias: fremd wird bereits verwendet!", "OpenAr(1) = FREMD", "Fenster: W"}},
  };
  const std::string log_file = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    ASSERT_TRUE(
        RegisterWindow(
            "W", {{"RBET ALIAS RBET_S", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}, c.third})
            .ok());
    (void)plat::os::FileDelete(log_file);
    EXPECT_FALSE(OEFFNEN("W"));
    EXPECT_EQ(responder.MessageLines(), c.lines);
    // The reason stays in the error log, with the window once.
    std::string entry;
    for (const std::string& line : c.lines) entry += line + "\r\n";
    if (c.lines.back() != "Fenster: W") entry += "Fenster: W\r\n";
    plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(log_file);
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(log->substr(log->find("\r\n") + 2), entry);
    EXPECT_EQ(Tables().Find("RBET_S"), nullptr);
    EXPECT_EQ(Tables().Find("STEXTE"), nullptr);
    EXPECT_NE(Tables().Find("FREMD"), nullptr);  // another caller's table stays open
  }
}

// A table of a window whose index file is cut short or whose memo file is
// gone: the box says why in German, and the error log names the window as
// it does for a missing table.
TEST_F(TableOpenTest, DamagedFilesOfAWindowTableNameTheWindowInGerman) {
  MakeTable(R"(F:\ALLGEM\DATEN\NOTIZ.DBF)", {{"NR", 'C', 4, 0}, {"TEXT", 'M', 10, 0}},
            {{plat::Value("0001"), plat::Value::MakeMemo("Mit freundlichen Grüßen")}});
  SetTableRegistry({{"RBET", 2, kRbetFolder}, {"NOTIZ", 0, R"(F:\ALLGEM\DATEN\)"}});
  struct Case {
    const char* what;
    const char* table;
    const char* file;  // cut to 100 bytes, or removed
    bool remove;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated index", "RBET", R"(F:\ABTRECHT\DATEN\RBETK2.NTX)", false,
       "Grund: Datei ist beschädigt"},
      {"removed memo file", "NOTIZ", R"(F:\ALLGEM\DATEN\NOTIZ.DBT)", true,
       "Grund: nicht vorhanden"},
  };
  const std::string log_file = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    std::string named = plat::os::ShownPath(c.file);  // the file as it is on disk
    for (const auto& entry :
         std::filesystem::directory_iterator(plat::os::HostPath(c.file).parent_path())) {
      if (plat::xbase::Upper(entry.path().filename().string()) ==
          plat::xbase::Upper(plat::os::HostPath(c.file).filename().string())) {
        named = entry.path().string();
      }
    }
    if (c.remove) {
      ASSERT_TRUE(plat::os::FileDelete(c.file).ok());
    } else {
      ASSERT_TRUE(plat::os::WriteFileAtomic(c.file, std::string(100, '\0')).ok());
    }
    const std::string alias = std::string(c.table) + "_S";
    ASSERT_TRUE(
        RegisterWindow("Win_Notiz", {{std::string(c.table) + " ALIAS " + alias, "SHARED"}}).ok());
    (void)plat::os::FileDelete(log_file);
    EXPECT_FALSE(OEFFNEN("Win_Notiz"));
    const std::vector<std::string> box = {"Fehler beim Öffnen der Tabelle: " + std::string(c.table),
                                          "Alias: " + alias, "Datei: " + named, c.reason};
    EXPECT_EQ(responder.MessageLines(), box);
    std::string entry;
    for (const std::string& line : box) entry += line + "\r\n";
    entry += "Fenster: Win_Notiz\r\n";
    plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(log_file);
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(log->substr(log->find("\r\n") + 2), entry);
    EXPECT_EQ(Tables().Find(alias), nullptr);
  }
}

// An index of another program over a function the table layer does not
// know is kept as it is: the table opens for reading only, the error log
// names the index and why, and a writer is refused.
TEST_F(TableOpenTest, OrderKeptAsItIsIsLoggedAndTheTableTakesNoWrite) {
  ASSERT_TRUE(plat::table::CreateNtx(plat::os::HostPath(R"(F:\ABTRECHT\DATEN\RBETK2.NTX)"),
                                     {.key_expression = "SOUNDEX(APARTNER)", .key_length = 4},
                                     {})
                  .ok());
  const std::string log_file = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";
  (void)plat::os::FileDelete(log_file);
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {"RBETK1", "RBETK2"}, "SHARED", kRbetFolder));
  EXPECT_TRUE(responder_.MessageLines().empty());
  plat::table::WorkArea* area = Tables().Find("RBET_S");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->order_count(), 2);  // the kept one in its place
  EXPECT_NE(area->KeptOrderAt(2), nullptr);
  plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(log_file);
  ASSERT_TRUE(log.ok());
  const std::string upper = plat::xbase::Upper(*log);
  EXPECT_NE(log->find("Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen: RBET"),
            std::string::npos)
      << *log;
  EXPECT_NE(upper.find(R"(F:\ABTRECHT\DATEN\RBETK2.NTX (RBETK2): )"), std::string::npos) << *log;
  EXPECT_NE(log->find("SOUNDEX"), std::string::npos) << *log;
  EXPECT_FALSE(SATZNEU("RBET_S"));
  EXPECT_EQ(*area->RecordCount(), 2u);
}

TEST_F(TableOpenTest, UnregisteredWindowIsLoggedWithoutABox) {
  EXPECT_FALSE(OEFFNEN("NIE_REGISTRIERT"));
  EXPECT_TRUE(responder_.MessageLines().empty());
  plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("|Fenster NIE_REGISTRIERT ist noch nicht definiert!\r\n"), std::string::npos)
      << *log;
}

TEST_F(TableOpenTest, CdxBesideTablePassesNoNtxNames) {
  ASSERT_TRUE(plat::os::WriteFileAtomic(R"(F:\ALLGEM\DATEN\SMEMO.CDX)", "").ok());
  ASSERT_TRUE(RegisterWindow("Memo", {{"SMEMO ALIAS SMEMO", "READONLY"}}).ok());
  ASSERT_TRUE(OEFFNEN("Memo"));  // SMEMOK1.NTX is missing, but not looked for
  EXPECT_EQ(Tables().Find("SMEMO")->order_count(), 0);
}

TEST_F(TableOpenTest, BrokenListsEndTheProgram) {
  struct Case {
    const char* what;
    bool close;
    OpenListEntry entry;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"open without alias",
       false,
       {"RBET RBET_S", "SHARED"},
       {"Open-Versuch ohne ALIAS:RBET RBET_S", "Fenster: B", "Programm wird abgebrochen!"}},
      {"close without alias",
       true,
       {"RBET RBET_S", "SHARED"},
       {"Close-Versuch ohne ALIAS:RBET RBET_S", "Fenster: B", "Programm wird abgebrochen!"}},
      {"unregistered table",
       false,
       {"NIX ALIAS NIX", "SHARED"},
       {"Datei ist nicht in aJUVTables: >NIX<", "Fenster: B", "Programm wird abgebrochen!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder;
    ResponderScope scope(responder);
    responder.AnswerKey(kKeyReturn);
    ASSERT_TRUE(RegisterWindow("B", {c.entry}).ok());
    if (c.close) {
      EXPECT_THROW(JUV_CLOSE("B"), ProgramEnd);
    } else {
      EXPECT_THROW((void)OEFFNEN("B"), ProgramEnd);
    }
    EXPECT_EQ(responder.MessageLines(), c.lines);
  }
}

TEST_F(TableOpenTest, CloseUnknownWindowTellsTheService) {
  responder_.AnswerKey(kKeyReturn);
  JUV_CLOSE("Nirgends");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Aufruf JUV_Close mit undefiniertem Fensternamen:",
                                      "Nirgends", "Bitte Service informieren!"}));
}

TEST_F(TableOpenTest, CloseKeepsTheSelection) {
  ASSERT_TRUE(RegisterWindow("Texte", {{"STEXTE ALIAS STEXTE", "READONLY"}}).ok());
  ASSERT_TRUE(OEFFNEN("Texte"));
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {}, "SHARED", kRbetFolder));
  const int current = Tables().current();
  JUV_CLOSE("Texte");
  EXPECT_EQ(Tables().current(), current);
  EXPECT_EQ(Tables().Current()->alias(), "RBET");
}

// A change still pending when its table closes is written by the close; when
// that write fails, the change is lost and the error log must say so.
TEST_F(TableOpenTest, FailedCloseIsLogged) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {"RBETK1", "RBETK2"}, "SHARED", kRbetFolder));
  plat::table::WorkArea* area = Tables().Current();
  ASSERT_TRUE(area->GoTop().ok());
  ASSERT_TRUE(*area->LockRecord());
  ASSERT_TRUE(area->Put("APARTNER", plat::Value("Schmidt")).ok());
  plat::table::TableFile::FailNthWrite(1);
  CloseAlias("rbet_s");
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(Tables().Find("RBET_S"), nullptr);
  const std::string log_file = R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)";
  plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(log_file);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("Fehler beim Schließen der Tabelle: RBET_S\r\nDatei: "), std::string::npos)
      << *log;
  EXPECT_NE(log->find("Grund: Lese-/Schreibfehler"), std::string::npos) << *log;
  EXPECT_TRUE(responder_.MessageLines().empty());  // the caller's to tell the user

  // A close with nothing to write leaves no entry.
  const size_t logged = log->size();
  ASSERT_TRUE(JUV_USE("RBET", "RBET", {}, "READONLY", kRbetFolder));
  CloseAlias("RBET");
  EXPECT_EQ(plat::os::ReadWholeFile(log_file)->size(), logged);
}

TEST_F(TableOpenTest, AliasAndFieldChecks) {
  ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {}, "SHARED", kRbetFolder));
  EXPECT_TRUE(FIELD_EXIST_IN_TABLE("apartner", "rbet_s"));
  EXPECT_FALSE(FIELD_EXIST_IN_TABLE("PARTNER", "RBET_S"));
  EXPECT_FALSE(FIELD_EXIST_IN_TABLE("KONTO", "NOTOPEN"));
  EXPECT_TRUE(JUV_ALIAS_GUELTIG(" rbet "));  // the area's alias begins with it
  EXPECT_FALSE(JUV_ALIAS_GUELTIG("RBET_SX"));
}

TEST_F(TableOpenTest, FoxProOpenNeedsItsEngine) {
  MakeTable(R"(F:\ALLGEM\DATEN\WERKE.DBF)", {{"WERK", 'C', 4, 0}}, {{"W001"}},
            plat::table::TableEngine::kFoxCdx);
  ASSERT_TRUE(JUV_CDX_USE("WERKE", "WERKE", "SHARED", R"(F:\ALLGEM\DATEN)"));
  EXPECT_EQ(Tables().Find("WERKE")->engine(), plat::table::TableEngine::kFoxCdx);

  DBESYS();  // lFOXDBE_Laden is false: no FOXCDX from now on
  responder_.AnswerKey(kKeyReturn);
  EXPECT_FALSE(JUV_CDX_USE("WERKE", "WERKE2", "SHARED", R"(F:\ALLGEM\DATEN\)"));
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{
                "Fehler beim Öffnen der FoxPro-Tabelle: ", R"(F:\ALLGEM\DATEN\WERKE.dbf)",
                "Alias: WERKE2", "Datei: " + plat::os::ShownPath(R"(F:\ALLGEM\DATEN\WERKE.dbf)"),
                "Grund: Format unbekannt (Datenbank-Engine nicht verfügbar: FOXCDX)"}));
}

}  // namespace
}  // namespace juv
