#include "util/jobs/standard/bewdat_loeschen.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/login/employees.h"
#include "platform/os/testing/write_protected_folder.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

// The secrets file's lines of the service log-in, the passwords as the
// stored forms juv_secret_line writes (fewer rounds: the tests are many).
std::string HashLine(const char* name, const char* password) {
  return std::string(name) + "=" + Passwort_Verschluesseln(password, 1000);
}
std::vector<std::string> ServiceLogin(bool with_test = false) {
  std::vector<std::string> lines = {"BREL_Service_Kz=SVC", "BREL_Service_Name=Service Brelvan",
                                    HashLine("BREL_Service_Passwort_HASH", "dienst42")};
  if (with_test) lines.push_back(HashLine("BREL_Test_Passwort_HASH", "probe7"));
  return lines;
}

class BewdatLoeschenTest : public StandardJobsTest {
 protected:
  void SetUp() override {
    StandardJobsTest::SetUp();
    for (const std::string& table : BewdatFensterTabellen()) {
      if (table == "STEXTE" || table == "RKUND") {
        MakeTable(table);
      } else {
        MakeTable(table, 2);
      }
    }
    Secrets(ServiceLogin(/*with_test=*/true));
    OpenAll();
    Add("STEXTE", {{"ART", "PMT"}, {"KZ", "000"}, {"BEZ", "Mitarbeiter"}});
    Add("STEXTE", {{"ART", "PMT"}, {"KZ", "MEI"}, {"BEZ", "Hans Meier"}});
    Add("STEXTE", {{"ART", "VLM"}, {"KZ", "X01"}, {"BEZ", "weg"}});
    Add("STEXTE", {{"ART", "LAN"}, {"KZ", "DE "}, {"BEZ", "Deutschland"}});
    Add("RKUND", {{"KONTO", "9123456"}, {"NAME1", "Alt"}});
  }

  void OpenAll() {
    for (const std::string& table : BewdatFensterTabellen()) ASSERT_TRUE(Use(table)) << table;
  }

  std::string F(const std::string& relative) const { return (root_ / "F" / relative).string(); }
  void File(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  int Delete() {
    return Ending([] { (void)BREL_Daten_Loeschen(); });
  }
};

TEST_F(BewdatLoeschenTest, ServiceKeyEmptiesTablesFoldersAndReseeds) {
  const fs::path outside = root_ / "outside";
  File(outside / "ziel.txt");
  File(outside / "Exchange" / "Export" / "ADT" / "a.txt");  // same relative path, not below F:
  File(root_ / "F" / "Exchange" / "Export" / "ADT" / "a.txt");
  File(root_ / "F" / "ALLGEM" / "PROT" / "log.txt");
  File(root_ / "F" / "ALLGEM" / "PROT" / "Archiv" / "alt.txt");
  fs::create_directories(root_ / "F" / "ALLGEM" / "PROT" / "Unbekannt");
  File(root_ / "F" / "ALLGEM" / "PROT" / "Unbekannt" / "bleibt.txt");
  fs::create_symlink(outside / "ziel.txt", root_ / "F" / "Exchange" / "Export" / "ADT" / "link");
  // A folder row that leads out of the data root is skipped.
  fs::create_directories(root_ / "F" / "Exchange" / "Export");
  File(outside / "fremd" / "daten.txt");
  fs::create_symlink(outside / "fremd", root_ / "F" / "Exchange" / "Export" / "MS");

  Service();
  responder_.AnswerKey(13);  // the end message
  EXPECT_EQ(Delete(), -1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);

  std::vector<std::string> prompt;
  for (const auto& shown : responder_.shown()) {
    if (shown.kind == BoxKind::kMeldung && prompt.empty()) prompt = shown.lines;
  }
  ASSERT_GE(prompt.size(), 5u);
  EXPECT_EQ(prompt[1], "Achtung: das ist eine Service-Funktion!");
  EXPECT_EQ(prompt[2], "Datenverzeichnis: F:");
  EXPECT_EQ(prompt[3], "Datensätze in 121 Tabellen: 241");
  EXPECT_EQ(prompt[4], "Dateien in 90 Verzeichnissen: 4");

  for (const std::string& table : BewdatZapTabellen()) {
    if (table == "RKUND") continue;
    EXPECT_EQ(Area(table).RecordCount().value_or(99), 0u) << table;
  }
  EXPECT_EQ(Area("SLAND").RecordCount().value_or(0), 2u);  // opened, not emptied
  EXPECT_FALSE(fs::exists(root_ / "F" / "Exchange" / "Export" / "ADT" / "a.txt"));
  EXPECT_FALSE(
      fs::exists(fs::symlink_status(root_ / "F" / "Exchange" / "Export" / "ADT" / "link")));
  EXPECT_FALSE(fs::exists(root_ / "F" / "ALLGEM" / "PROT" / "log.txt"));
  EXPECT_FALSE(fs::exists(root_ / "F" / "ALLGEM" / "PROT" / "Archiv" / "alt.txt"));
  EXPECT_TRUE(fs::exists(root_ / "F" / "ALLGEM" / "PROT" / "Unbekannt" / "bleibt.txt"));
  EXPECT_TRUE(fs::exists(outside / "ziel.txt"));
  EXPECT_TRUE(fs::exists(outside / "Exchange" / "Export" / "ADT" / "a.txt"));
  EXPECT_TRUE(fs::exists(outside / "fremd" / "daten.txt"));

  const std::vector<std::string> end = LastMeldung();
  ASSERT_GE(end.size(), 4u);
  EXPECT_EQ(end[0], "Ende der Verarbeitung.");
  EXPECT_EQ(end[1], "Tabellen gelöscht: 121");
  EXPECT_EQ(end[2], "Verzeichnisse gelöscht: 89");
  EXPECT_EQ(end[3], R"(Übersprungen (außerhalb des Datenverzeichnisses): F:\Exchange\Export\MS\)");

  EXPECT_EQ(Rows("STEXTE", {"ART", "KZ", "BEZ"}),
            (std::vector<std::string>{"LAN|DE|Deutschland", "PMT|SVC|Service Brelvan",
                                      "PMT|TST|Test", "VL|DEM|DEMO Verlag (Test)",
                                      "VLN|DEM|0000000 DEMO Verlag (Test)"}));
  plat::table::WorkArea& stexte = Area("STEXTE");
  ASSERT_TRUE(stexte.Goto(2).ok());
  EXPECT_EQ(CheckPassword(stexte.Get("BEZ2")->AsString(), "dienst42"), PasswordCheck::kRight);
  ASSERT_TRUE(stexte.Goto(3).ok());
  EXPECT_EQ(CheckPassword(stexte.Get("BEZ2")->AsString(), "probe7"), PasswordCheck::kRight);
  EXPECT_EQ(Rows("RKUND", {"KONTO", "KURZ", "NAME1", "NAME2", "ORT"}),
            std::vector<std::string>{"9000001|DEMO VERLAG, ULM|DEMO Verlag|(Testeintrag)|Ulm"});
  EXPECT_EQ(stexte.RecordCount().value_or(0), 5u);  // packed

  // A second run replaces the employees and keeps one publisher row each;
  // the password was given once already.
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);
  EXPECT_EQ(Delete(), -1);
  EXPECT_EQ(Rows("STEXTE", {"ART", "KZ"}),
            (std::vector<std::string>{"LAN|DE", "VL|DEM", "VLN|DEM", "PMT|SVC", "PMT|TST"}));
  EXPECT_EQ(Rows("RKUND", {"KONTO"}), std::vector<std::string>{"9000001"});
}

// A file that will not go, past its question: the rest of the run is done,
// the file is named in the end message and the error log, and the run has
// failed.
TEST_F(BewdatLoeschenTest, FileLeftBehindIsNamedAndFailsTheRun) {
  const fs::path adt = root_ / "F" / "Exchange" / "Export" / "ADT";
  File(adt / "bleibt.txt");
  File(root_ / "F" / "ALLGEM" / "PROT" / "log.txt");
  plat::os::testing::WriteProtectedFolder locked(adt);
  if (!locked.ok()) GTEST_SKIP() << "cannot protect a folder here";

  Service();
  responder_.AnswerKey(27);  // "Programm abbrechen?" - Nein
  responder_.AnswerKey(13);  // the end message
  EXPECT_EQ(Delete(), -1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);

  EXPECT_TRUE(fs::exists(adt / "bleibt.txt"));
  EXPECT_FALSE(fs::exists(root_ / "F" / "ALLGEM" / "PROT" / "log.txt"));
  EXPECT_EQ(Area("SMAT01").RecordCount().value_or(99), 0u);
  EXPECT_EQ(Rows("RKUND", {"KONTO"}), std::vector<std::string>{"9000001"});

  const std::string shown = R"(F:\Exchange\Export\ADT\bleibt.txt)";
  std::vector<std::string> question;
  for (const auto& box : responder_.shown()) {
    if (box.kind == BoxKind::kMeldung && box.lines.size() == 3 && box.lines[1] == shown) {
      question = box.lines;
    }
  }
  EXPECT_EQ(question, (std::vector<std::string>{"Fehler beim Löschen einer temporären Datei:",
                                                shown, "Programm abbrechen?"}));
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                               "Ende der Verarbeitung.", "Tabellen gelöscht: 121",
                               "Verzeichnisse gelöscht: 89", "Nicht gelöschte Dateien: 1", shown}));
  const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
  EXPECT_NE(log.find("\r\nBREL-Version: Bewegungsdaten löschen\r\nNicht gelöschte Dateien: 1\r\n" +
                     shown + "\r\n"),
            std::string::npos)
      << log;
}

TEST_F(BewdatLoeschenTest, AnythingButTheServiceKeyChangesNothing) {
  File(root_ / "F" / "ALLGEM" / "PROT" / "log.txt");
  for (int key : {10, 27, 0}) {
    SCOPED_TRACE(key);
    responder_.AnswerKey(key);
    EXPECT_EQ(Delete(), -1);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kDeclined);
    EXPECT_EQ(Area("SMAT01").RecordCount().value_or(0), 2u);
    EXPECT_EQ(Rows("STEXTE", {"KZ"}).size(), 4u);
    EXPECT_TRUE(fs::exists(root_ / "F" / "ALLGEM" / "PROT" / "log.txt"));
  }
}

// What the run lacks before its prompt is a failure that says what is
// missing, not a declined start: nobody declined.
TEST_F(BewdatLoeschenTest, RefusesBeforeThePrompt) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> lines;
  };
  const std::string head = "Der Service-Zugang fehlt in der Geheimnisdatei:";
  const std::string none = "Es wurde nichts gelöscht.";
  const Case cases[] = {
      {"no data root", [] { PublicVars().Tonvera = ""; },
       {"Datenverzeichnis fehlt oder ist leer: ''", none}},
      {"missing data root", [] { PublicVars().Tonvera = "G:"; },
       {"Datenverzeichnis fehlt oder ist leer: 'G:'", none}},
      {"no service password",
       [this] { Secrets({"BREL_Service_Kz=SVC", "BREL_Service_Name=Service"}); },
       {head, "BREL_Service_Passwort_HASH", none}},
      {"nothing of the log-in", [this] { Secrets({"cCryptKey=abc"}); },
       {head, "BREL_Service_Kz", "BREL_Service_Name", "BREL_Service_Passwort_HASH", none}},
      {"no secrets file", [this] { fs::remove(root_ / "config" / "tonvera" / "secrets.ini"); },
       {head, "Keine lesbare Geheimnisdatei (secrets.ini)", "BREL_Service_Kz", "BREL_Service_Name",
        "BREL_Service_Passwort_HASH", none}},
      {"password in clear",
       [this] {
         std::vector<std::string> lines = ServiceLogin();
         lines.push_back("BREL_Test_Passwort=probe7");
         Secrets(lines);
       },
       {head, "BREL_Test_Passwort im Klartext: nur als BREL_Test_Passwort_HASH (juv_secret_line)",
        none}},
      {"clear text under the hash's name",
       [this] {
         Secrets({"BREL_Service_Kz=SVC", "BREL_Service_Name=Service",
                  "BREL_Service_Passwort_HASH=dienst42"});
       },
       {head, "BREL_Service_Passwort_HASH ist kein Passwort-Hash", none}},
      {"table not exclusive",
       [this] {
         CloseAlias("VSTATM");
         ASSERT_TRUE(Use("VSTATM", "SHARED"));
       },
       {"Tabelle nicht exklusiv geöffnet: VSTATM", none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEnv("JUV_DRIVE_G", (root_ / "G").string());
    c.arrange();
    responder_.AnswerKey(13);
    EXPECT_EQ(Delete(), -1);
    EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
    EXPECT_EQ(LastMeldung(), c.lines);
    EXPECT_EQ(Area("SMAT01").RecordCount().value_or(0), 2u);
    EXPECT_EQ(Rows("STEXTE", {"KZ"}).size(), 4u);
    // Back to a good start for the next case.
    PublicVars().Tonvera = "F:";
    Secrets(ServiceLogin());
  }
}

TEST_F(BewdatLoeschenTest, WithoutTestPasswordNoTestLogin) {
  Secrets(ServiceLogin());
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(Delete(), -1);
  EXPECT_EQ(Rows("STEXTE", {"ART", "KZ"}),
            (std::vector<std::string>{"LAN|DE", "PMT|SVC", "VL|DEM", "VLN|DEM"}));
}

TEST_F(BewdatLoeschenTest, FailedWriteInCodeListsKeepsTheOldLogins) {
  Service();
  responder_.AnswerKey(13);  // the failure message
  // The first write to STEXTE fails, and every later one.
  const int code = Ending([] {
    (void)BREL_Daten_Loeschen([](const std::string& text) {
      if (text == "STEXTE - Neue Einträge") plat::table::TableFile::FailNthWrite(1);
    });
  });
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_NE(code, -1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung().back(), "Abbruch!");
  (void)plat::table::CurrentTableContext().CloseAll();
  ASSERT_TRUE(Use("STEXTE"));
  const std::vector<std::string> rows = Rows("STEXTE", {"ART", "KZ"});
  EXPECT_NE(std::find(rows.begin(), rows.end(), "PMT|MEI"), rows.end());
}

}  // namespace
}  // namespace juv
