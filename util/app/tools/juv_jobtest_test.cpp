// The juv_jobtest program on the demonstration data root: the program's own
// start, a menu function run by name, and the exit statuses of a job that is
// not there and of a root that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/password_hash.h"
#include "framework/login/employees.h"
#include "platform/net/testing/ftps_test_server.h"
#include "platform/os/holder_lock.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/os/testing/write_protected_folder.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/app/main_menu.h"

namespace {

class JobTestProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = sandbox_.root();
    std::filesystem::create_directories(root_ / "work" / "C");
    ASSERT_EQ(Run(std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" + (root_ / "root").string() +
                  "' '" + (root_ / "work" / "C").string() + "' >/dev/null 2>&1"),
              0);
  }

  static int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the program on `root` with `answers` and the `extra` options; the
  // exit status.
  int JobTest(const std::string& root, const std::string& job, const std::string& answers,
              const std::string& extra = "") {
    {
      std::ofstream out(root_ / "answers.txt", std::ios::binary);
      out << answers;
    }
    return Run(std::string("'") + JUV_JOBTEST_PROGRAM + "' --root '" + root + "' --work '" +
               (root_ / "work").string() + "' --answers '" + (root_ / "answers.txt").string() +
               "' --protocol '" + (root_ / "protocol.txt").string() + "' " + extra + " " + job +
               " 2>'" + (root_ / "stderr.txt").string() + "'");
  }

  // The secrets file of the work folder with the service password "geheim".
  void MakeSecrets() {
    std::filesystem::create_directories(root_ / "work" / "config" / "tonvera");
    const std::filesystem::path secrets = root_ / "work" / "config" / "tonvera" / "secrets.ini";
    ASSERT_EQ(Run("printf 'geheim\\ngeheim\\n' | '" + std::string(JUV_SECRET_LINE_PROGRAM) +
                  "' SONDERFUNKTIONEN_HASH > '" + secrets.string() + "' 2>/dev/null"),
              0);
    std::filesystem::permissions(
        secrets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // A bank-code file of one record, C:\A-NEU\blz.txt.
  void MakeBankCodeFile() {
    std::string record(168, ' ');
    record.replace(0, 8, "37010050");
    record.replace(107, 18, "BEISPIELBANK KOELN");
    record.replace(139, 11, "BSPLDEK1XXX");
    record[158] = 'U';
    std::filesystem::create_directories(root_ / "work" / "C" / "A-NEU");
    std::ofstream out(root_ / "work" / "C" / "A-NEU" / "blz.txt", std::ios::binary);
    out << record << "\r\n";
  }

  std::string Protocol() const { return ReadHost(root_ / "protocol.txt"); }
  // What the last run wrote on standard error.
  std::string Stderr() const { return ReadHost(root_ / "stderr.txt"); }
  std::string ErrorLog() const {
    return ReadHost(root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT");
  }
  static std::string ReadHost(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  plat::os::testing::HostSandbox sandbox_{"juv_jobtest"};
  std::filesystem::path root_;
};

TEST_F(JobTestProgramTest, RunsAMenuFunctionByName) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", ""), 0);
  EXPECT_EQ(Protocol(), "BOX MSGBOX\nTITLE \nLINE aktuell nix YV...\n\nEND 0 none\n");
}

TEST_F(JobTestProgramTest, UnknownJobAndUnloadableRootAreUsageErrors) {
  // A drive folder that is not there is refused before the job runs.
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", "",
                    "--drive X=" + (root_ / "fehlt").string()),
            4);
  EXPECT_FALSE(std::filesystem::exists(root_ / "protocol.txt"));
  EXPECT_EQ(JobTest((root_ / "root").string(), "KEIN_LAUF", ""), 4);
  EXPECT_EQ(Protocol(), "UNKNOWN JOB KEIN_LAUF\nEND 4 none\n");
  // A work folder without the workstation's parameter files: the error
  // log names the same status as the protocol and the exit.
  std::filesystem::remove(root_ / "work" / "C" / "Tonvera" / "LOCAX" / "JUV_UTIL.INI");
  const std::filesystem::path log = root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT";
  std::filesystem::remove(log);
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", ""), 4);
  EXPECT_NE(Protocol().find("END 4 "), std::string::npos) << Protocol();
  std::ifstream in(log, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("Programm mit Fehler beendet (Status 4)"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("(Status 1)"), std::string::npos) << logged;
  std::filesystem::remove_all(root_ / "work" / "C" / "Tonvera");
  EXPECT_EQ(JobTest((root_ / "leer").string(), "Yorvel_Nix", ""), 4);
}

TEST_F(JobTestProgramTest, AnswersLeftOverAreAScriptFault) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", "13\n"), 3);
  EXPECT_NE(Protocol().find("FAULT Antworten nicht verwendet: 1\n"), std::string::npos)
      << Protocol();
}

// A window function that ends the program on an error: the run failed,
// although the program's start turns every end into a status of its own.
TEST_F(JobTestProgramTest, AnEndInsideTheJobIsAFailedRun) {
  // The export's error log cannot be made.
  std::filesystem::create_directories(root_ / "work" / "C" / "A-NEU" / "__SQL_Export.LOG.tmp" /
                                      "x");
  EXPECT_EQ(JobTest((root_ / "root").string(), "Win_DBF_to_SQL",
                    "10\n13\nfield Datenbank=juvtest\npress Start\n13\n"),
            1)
      << Protocol();
  EXPECT_NE(Protocol().find("LINE Fehler bei Dateianlage!\n"), std::string::npos) << Protocol();
  EXPECT_NE(Protocol().find("END 1 none\n"), std::string::npos) << Protocol();
}

// The bank-code import window on the demonstration root: the service code
// through the real prompt, the file typed into the form, "~Start".
TEST_F(JobTestProgramTest, ImportsBankCodesThroughTheWindow) {
  MakeSecrets();
  MakeBankCodeFile();
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  const int status = JobTest((root_ / "root").string(), "Win_BLZ_Import",
                             "277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n10\n13\n");
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
  EXPECT_EQ(status, 0) << Protocol();
  EXPECT_NE(Protocol().find("LINE Dateiimport Fehlerfrei beendet...\n"), std::string::npos)
      << Protocol();
}

// The VEO jobs by their menu names on the demonstration root: test runs
// end done, a real run without the service key is declined.
TEST_F(JobTestProgramTest, RunsTheVeoJobsByName) {
  const std::string root = (root_ / "root").string();
  EXPECT_EQ(JobTest(root, "VEO_Del_GEMA_Dubletten", "13\n13\n"), 0) << Protocol();
  EXPECT_NE(Protocol().find("END 0 done-test"), std::string::npos) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_Del_GEMA_Fassung_000", "10\n13\n"), 2) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_GEMA_Sperre", "13\n13\n"), 0) << Protocol();
  EXPECT_EQ(JobTest(root, "VEO_Check_GEMA_DBW_Alt", "10\n13\n"), 0) << Protocol();
  EXPECT_EQ(JobTest(root, "CWR_Import_DEL VEO", "text 1000\ntext 1001\n13\n27\n"), 0) << Protocol();
  EXPECT_NE(Protocol().find("LINE Werke im Bereich: 0"), std::string::npos) << Protocol();
}

// A server or CI machine has no display and sets no Qt platform: the driver
// draws off screen by itself, so even the start works.
TEST_F(JobTestProgramTest, RunsWithoutADisplay) {
  struct Case {
    const char* job;
    int status;
    const char* protocol;
  };
  const Case cases[] = {
      {"KEIN_LAUF", 4, "UNKNOWN JOB KEIN_LAUF\nEND 4 none\n"},
      {"Yorvel_Nix", 0, "BOX MSGBOX\nTITLE \nLINE aktuell nix YV...\n\nEND 0 none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    std::filesystem::remove(root_ / "protocol.txt");
    EXPECT_EQ(Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                  std::string(JUV_JOBTEST_PROGRAM) + "' --root '" + (root_ / "root").string() +
                  "' --work '" + (root_ / "work").string() + "' --protocol '" +
                  (root_ / "protocol.txt").string() + "' " + c.job + " 2>/dev/null"),
              c.status);
    EXPECT_EQ(Protocol(), c.protocol);
  }
}

// Relative paths count from the folder the program starts in, the secrets
// file below --work included (a relative configuration folder would be
// ignored, and the service password taken for wrong).
TEST_F(JobTestProgramTest, RelativePathsCountFromTheStartFolder) {
  MakeSecrets();
  MakeBankCodeFile();
  {
    std::ofstream out(root_ / "answers.txt", std::ios::binary);
    out << "277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n10\n13\n";
  }
  EXPECT_EQ(Run("cd '" + root_.string() + "' && JUV_TEST_SERVICE_PASSWORD=geheim '" +
                std::string(JUV_JOBTEST_PROGRAM) +
                "' --root root --work work --answers answers.txt --protocol protocol.txt"
                " Win_BLZ_Import 2>/dev/null"),
            0)
      << Protocol();
  EXPECT_NE(Protocol().find("LINE Dateiimport Fehlerfrei beendet...\n"), std::string::npos)
      << Protocol();
}

// A failure the job only logs is a failure of the run: the stock exchange
// without a server, as the menu starts it (its box) and with its log line.
// The job returned, but the run failed: the error log and standard error
// name its end and status as for a program that ended after an error, with
// the reason the job showed.
TEST_F(JobTestProgramTest, AFailureInTheErrorLogIsAFailedRun) {
  const std::string root = (root_ / "root").string();
  const struct {
    const char* job;
    const char* box;
  } kJobs[] = {{"QS_ImportBestand", "Fehler beim kopieren der Bestandsdatei vom FTP-Server!"},
               {"QW_ExportBestand", "Fehler beim kopieren der Bestandsdatei per FTPS!"}};
  for (const auto& [job, box] : kJobs) {
    SCOPED_TRACE(job);
    std::filesystem::remove(root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT");
    EXPECT_EQ(JobTest(root, job, "13\n"), 1) << Protocol();
    const std::string entry = std::string("Programm mit Fehler beendet (Status 1)\r\n  ") + box;
    EXPECT_NE(ErrorLog().find(entry), std::string::npos) << ErrorLog();
    EXPECT_NE(Stderr().find("juv_jobtest: LOG Programm mit Fehler beendet (Status 1)\n"
                            "juv_jobtest: LOG   " +
                            std::string(box)),
              std::string::npos)
        << Stderr();
    EXPECT_NE(Protocol().find("BOX MELDUNG\n"), std::string::npos) << Protocol();
    EXPECT_NE(Protocol().find("LOG _JUV_Error_Log.TXT: " + std::string(job) + ": Fehler beim "),
              std::string::npos)
        << Protocol();
    EXPECT_NE(Protocol().find("cXChangeQS_Server nicht gesetzt"), std::string::npos) << Protocol();
    EXPECT_NE(Protocol().find("\nEND 1 "), std::string::npos) << Protocol();
  }
}

// A job whose tables do not open has failed, whatever it did next: status
// 1, and the reason in the error log (so on standard error unattended).
TEST_F(JobTestProgramTest, TablesThatDoNotOpenFailTheRun) {
  struct Case {
    const char* job;
    const char* removed;  // below the data root
    const char* answers;
    const char* logged;
    const char* end;
  };
  const Case cases[] = {
      {"ZM_Check_TTR_Verdicht", "ALLGEM/DATEN/TRECOD.DBF", "13\n13\n13\n",
       "LOG _JUV_Error_Log.TXT: Datei: TRECOD nicht vorhanden!\n", "END 1 failed\n"},
      {"ZM_TUMSA2_Split", "ABTVERT/DATEN/TUMSA2.DBF", "10\n13\n13\n",
       "LOG _JUV_Error_Log.TXT: Datei: TUMSA2 nicht vorhanden!\n", "END 1 failed\n"},
      // A window whose tables do not open is not opened.
      {"BREL_BEWDAT_Loeschen", "ALLGEM/DATEN/SMEMO.DBF", "13\n13\n",
       "LOG _JUV_Error_Log.TXT: Datei: SMEMO nicht vorhanden!\n", "END 1 none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const std::filesystem::path removed = root_ / "root" / c.removed;
    const std::filesystem::path kept = root_ / "kept.dbf";
    std::filesystem::rename(removed, kept);
    EXPECT_EQ(JobTest((root_ / "root").string(), c.job, c.answers), 1) << Protocol();
    std::filesystem::rename(kept, removed);
    const std::string protocol = Protocol();
    EXPECT_NE(protocol.find(c.logged), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("LINE ist gescheitert!\n"), std::string::npos) << protocol;
    EXPECT_EQ(protocol.find("Ende der Verarbeitung"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find(c.end), std::string::npos) << protocol;
  }
}

// The transaction-data deletion with a file it cannot remove. Answered
// "Nein" at its question, the run goes on, names the file in its end
// message and the error log, and has failed; answered "Ja", it stops, and
// the error log's entry of the end names that question, not the password
// notice shown before it.
TEST_F(JobTestProgramTest, DeletionThatLeavesAFileBehindFails) {
  MakeSecrets();
  {
    std::ofstream out(root_ / "work" / "config" / "tonvera" / "secrets.ini",
                      std::ios::binary | std::ios::app);
    out << "BREL_Service_Kz=SVC\nBREL_Service_Name=Service\nBREL_Service_Passwort_HASH="
        << juv::Passwort_Verschluesseln("dienst42", 1000) << "\n";
  }
  const std::filesystem::path folder = root_ / "root" / "Exchange" / "Export" / "ADT";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "alt.txt") << "x";
  plat::os::testing::WriteProtectedFolder locked(folder);
  if (!locked.ok()) GTEST_SKIP() << "cannot protect a folder here";
  const std::string shown = "F:\\Exchange\\Export\\ADT\\alt.txt";
  // The error log, and so its lines in the protocol and on standard error,
  // names the file as the program started on the root's folder does.
  const std::string logged = (root_ / "root").string() + "/Exchange/Export/ADT/alt.txt";
  struct Case {
    const char* name;
    const char* answers;  // after the start and the service password
    std::vector<std::string> in_protocol;
  };
  // The script and the protocol are UTF-8; this source's literals are not.
  const Case cases[] = {
      {"go on",
       "27\n13\n",
       {"LINE Nicht gel\xC3\xB6schte Dateien: 1\nLINE " + shown + "\n",
        "LOG _JUV_Error_Log.TXT: " + logged + "\n", "END 1 failed\n"}},
      {"stop",
       "10\n",
       {"LOG _JUV_Error_Log.TXT: Programm mit Fehler beendet (Status 1)\n"
        "LOG _JUV_Error_Log.TXT:   Fehler beim L\xC3\xB6schen einer tempor\xC3\xA4ren Datei:\n"
        "LOG _JUV_Error_Log.TXT:   " +
            logged + "\n",
        "END 1 failed\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / "protocol.txt");
    ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
    const int status =
        JobTest((root_ / "root").string(), "BREL_BEWDAT_Loeschen",
                std::string("press Bewegungsdaten l\xC3\xB6schen\n277\n") + c.answers);
    ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
    const std::string protocol = Protocol();
    EXPECT_EQ(status, 1) << protocol;
    EXPECT_TRUE(std::filesystem::exists(folder / "alt.txt"));
    EXPECT_NE(protocol.find("LINE " + shown + "\nLINE Programm abbrechen?\n"), std::string::npos)
        << protocol;
    for (const std::string& wanted : c.in_protocol) {
      EXPECT_NE(protocol.find(wanted), std::string::npos) << wanted << "\n" << protocol;
    }
    EXPECT_EQ(protocol.find("LOG _JUV_Error_Log.TXT:   Berechtigung"), std::string::npos)
        << protocol;
    // The end's entry, with its reason, is on standard error as well: the
    // boxes of a driven run are not.
    EXPECT_NE(Stderr().find("juv_jobtest: LOG Programm mit Fehler beendet (Status 1)\n"),
              std::string::npos)
        << Stderr();
    if (std::string(c.name) == "stop") {
      EXPECT_NE(Stderr().find("juv_jobtest: LOG   " + logged + "\n"), std::string::npos)
          << Stderr();
    }
  }
}

// The windows that ask for the service code before they open end as
// declined when it is not given, as the batch jobs' confirmations do.
TEST_F(JobTestProgramTest, ServiceCodeNotGivenIsADeclinedStart) {
  for (const char* function : {"Archivierung_Vertrieb", "U_PLZ_Import", "Win_BLZ_Import"}) {
    SCOPED_TRACE(function);
    std::filesystem::remove(root_ / "protocol.txt");
    EXPECT_EQ(JobTest((root_ / "root").string(), function, "13\n"), 2) << Protocol();
    EXPECT_NE(Protocol().find("END 2 declined\n"), std::string::npos) << Protocol();
  }
}

// A job called with an argument it does not take is a usage fault, not a
// declined start.
TEST_F(JobTestProgramTest, BadJobArgumentIsAUsageFault) {
  EXPECT_EQ(JobTest((root_ / "root").string(), "CWR_Import_DEL XYZ", "13\n"), 4) << Protocol();
  EXPECT_NE(Protocol().find("LINE Nur KVR und VEO zul"), std::string::npos) << Protocol();
  EXPECT_NE(Protocol().find("END 4 bad-argument\n"), std::string::npos) << Protocol();
}

// Refused input never ends a run as done: the bank-code file of the wrong
// record length (its message names the length expected), a postal-code list
// with a short line, a database name the SQL export does not take. Nothing
// is written.
TEST_F(JobTestProgramTest, RefusedInputFailsTheRun) {
  MakeSecrets();
  const std::filesystem::path a_neu = root_ / "work" / "C" / "A-NEU";
  std::filesystem::create_directories(a_neu);
  std::ofstream(a_neu / "kurz.txt", std::ios::binary) << std::string(164, ' ') << "\r\n";
  std::ofstream(a_neu / "plz_kurz.txt", std::ios::binary)
      << "osm_id,ort,plz,bundesland\n1,K\xC3\xB6ln\n";
  std::filesystem::create_directories(root_ / "root" / "LEER");
  struct Case {
    const char* job;
    const char* answers;
    const char* table;  // below the data root: unchanged
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Win_BLZ_Import",
       "277\nfield BLZ-Datei:=C:\\A-NEU\\kurz.txt\npress Start\n10\n13\n",
       "ALLGEM/DATEN/SBLZ.DBF",
       {"LINE Falsche Satzl\xC3\xA4nge der Quelldatei: 164\nLINE Erwartete Satzl\xC3\xA4nge: 168\n",
        "LINE Funktion wird abgebrochen!\n"}},
      {"U_PLZ_Import",
       "277\nfield PLZ-Datei:=C:\\A-NEU\\plz_kurz.txt\npress Start\n10\n13\n",
       "ALLGEM/DATEN/SPLZ.DBF",
       {"LINE Zu wenige Felder in Zeile:          2\n"}},
      {"Win_DBF_to_SQL",
       "10\n13\nfield Datenbank=Juv-Test!\npress Start\n13\n",
       "ALLGEM/DATEN/STEXTE.DBF",
       {"LINE Ung\xC3\xBCltiger Datenbankname: "}},
      {"Archivierung_Vertrieb",
       // The field's own check says it first.
       "277\nfield bis Auftrag:=0000099\n13\npress Start\n13\n",
       "ABTVERT/DATEN/VAUFT0.DBF",
       {"LINE Auftragsnummer ung\xC3\xBCltig!\n"}},
      {"QW_Import_Erganz",
       "field Quellverzeichnis:=F:\\LEER\\\npress Start\n13\n",
       "ALLGEM/DATEN/STEXTE.DBF",
       {"LINE Im Quellverzeichnis sind keine Dateien:\nLINE F:\\LEER\\*.*\n"}},
      // The proposed "C:\CLDDF\*.DDF" names no one description.
      {"Win_U_DBCOPY",
       "press Anlage\n13\n",
       "ALLGEM/DATEN/STEXTE.DBF",
       {"LINE Bitte g\xC3\xBCltige DDF-Datei ausw\xC3\xA4hlen!\n"}},
      {"Win_H_SMAT01",
       "field Beteiligt:=5000152\npress Pr\xC3\xBC"
       "fen\n13\n",
       "ALLGEM/DATEN/SMAT01.DBF",
       {"LINE Nix zum \xC3\x84ndern ausgew\xC3\xA4hlt!\n"}},
  };
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    std::filesystem::remove(root_ / "protocol.txt");
    const std::filesystem::path table = root_ / "root" / c.table;
    const auto size = std::filesystem::file_size(table);
    const auto time = std::filesystem::last_write_time(table);
    for (const char* unattended : {"", "--unattended"}) {
      EXPECT_EQ(JobTest((root_ / "root").string(), c.job, c.answers, unattended), 1) << Protocol();
      const std::string protocol = Protocol();
      for (const std::string& line : c.lines) {
        EXPECT_NE(protocol.find(line), std::string::npos) << line << "\n" << protocol;
      }
      EXPECT_NE(protocol.find("\nEND 1 failed\n"), std::string::npos) << protocol;
    }
    EXPECT_EQ(std::filesystem::file_size(table), size);
    EXPECT_EQ(std::filesystem::last_write_time(table), time);
  }
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
  EXPECT_FALSE(std::filesystem::exists(root_ / "work" / "C" / "Tonvera" / "_SQL_Export_"));
}

// An answer the field does not take (a letter in a number's field, more
// than the field holds) ends the run as a script fault naming it: nothing is
// cut, read as 0 or as the lowest number, and no table is touched.
TEST_F(JobTestProgramTest, AnswersTheFieldDoesNotTakeAreScriptFaults) {
  struct Case {
    const char* job;
    std::string answers;
    const char* table;  // below the data root: unchanged
    std::string fault;
  };
  const std::string long_name(200, 'k');
  const Case cases[] = {
      {"Win_DBF_to_SQL", "10\n13\nfield Datenbank=" + long_name + "\n", "ALLGEM/DATEN/STEXTE.DBF",
       "FAULT Zeile 3: das Feld \"Datenbank\" nimmt \"" + long_name + "\" nicht an: l\xC3\xA4nger"},
      {"CWR_Import_DEL VEO", "text ABC\n", "ALLGEM/DATEN/SMAT01.DBF",
       "FAULT Zeile 1: das Feld nimmt \"ABC\" nicht an\n"},
      {"CWR_Import_DEL VEO", "text 0000100\ntext 12345678\n", "ALLGEM/DATEN/SMAT01.DBF",
       "FAULT Zeile 2: \"12345678\" ist l\xC3\xA4nger als das Feld (7 Zeichen)\n"},
      {"Archivierung_Vertrieb", "277\nfield bis Auftrag:=ABC\n", "ABTVERT/DATEN/VAUFT0.DBF",
       "FAULT Zeile 2: das Feld \"bis Auftrag:\" nimmt \"ABC\" nicht an\n"},
      {"Win_H_EinArt", "field Einnahme-Art-Kz. alt:=XT3XT3XT3\n", "ALLGEM/DATEN/STEXTE.DBF",
       "FAULT Zeile 1: das Feld \"Einnahme-Art-Kz. alt:\" nimmt \"XT3XT3XT3\" nicht an: "
       "l\xC3\xA4nger als das Feld (3 Zeichen)\n"},
  };
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  MakeSecrets();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.answers);
    const std::filesystem::path table = root_ / "root" / c.table;
    const auto size = std::filesystem::file_size(table);
    const auto time = std::filesystem::last_write_time(table);
    EXPECT_EQ(JobTest((root_ / "root").string(), c.job, c.answers), 3) << Protocol();
    EXPECT_NE(Protocol().find(c.fault), std::string::npos) << Protocol();
    EXPECT_FALSE(std::filesystem::exists(root_ / "work" / "C" / "Tonvera" / "_SQL_Export_"));
    EXPECT_EQ(std::filesystem::file_size(table), size);
    EXPECT_EQ(std::filesystem::last_write_time(table), time);
  }
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
}

// A window the job opened that got no steps is a script fault, with or
// without --unattended: the job did nothing. A cancelled start input is a
// declined start.
TEST_F(JobTestProgramTest, AWindowWithoutStepsAndACancelledStartAreNoSuccess) {
  const std::string root = (root_ / "root").string();
  for (const char* unattended : {"", "--unattended"}) {
    SCOPED_TRACE(unattended);
    EXPECT_EQ(JobTest(root, "Win_U_REINDEX", "", unattended), 3) << Protocol();
    EXPECT_NE(Protocol().find("FAULT a window without a scripted answer: REINDEX aller "
                              "Tonvera-Dateien\n"),
              std::string::npos)
        << Protocol();
    EXPECT_NE(Protocol().find("\nEND 3 "), std::string::npos) << Protocol();
  }
  EXPECT_EQ(JobTest(root, "Win_U_REINDEX", "close\n"), 0) << Protocol();
  for (const char* answers : {"cancel\n", "text 1000\ncancel\n"}) {
    SCOPED_TRACE(answers);
    EXPECT_EQ(JobTest(root, "CWR_Import_DEL VEO", answers), 2) << Protocol();
    EXPECT_NE(Protocol().find("END 2 declined\n"), std::string::npos) << Protocol();
  }
}

// A run of the driver never starts the updater, even when a newer copy of
// the program stands in the master folder: it says that an update waits,
// runs its job, and writes nothing into the program's folder or the
// workstation's update order.
TEST_F(JobTestProgramTest, ARunNeverStartsTheUpdater) {
  const std::filesystem::path program(JUV_JOBTEST_PROGRAM);
  const std::filesystem::path master = root_ / "root" / "QPMASTER";
  std::filesystem::create_directories(master);
  for (const char* name : {"juv_jobtest", "juv_upd"}) {
    std::ofstream(master / name, std::ios::binary) << "#!/bin/sh\nexit 0\n";
    std::filesystem::last_write_time(
        master / name, std::filesystem::last_write_time(program) + std::chrono::hours(24));
  }
  const bool updater_before = std::filesystem::exists(program.parent_path() / "juv_upd");
  for (const char* unattended : {"", "--unattended"}) {
    SCOPED_TRACE(unattended);
    EXPECT_EQ(JobTest((root_ / "root").string(), "Yorvel_Nix", "", unattended), 0) << Protocol();
    EXPECT_EQ(Protocol(), "BOX MSGBOX\nTITLE \nLINE aktuell nix YV...\n\nEND 0 none\n");
    EXPECT_FALSE(
        std::filesystem::exists(root_ / "work" / "C" / "Tonvera" / "LOCAX" / "JUV_UPD.INI"));
    EXPECT_EQ(std::filesystem::exists(program.parent_path() / "juv_upd"), updater_before);
  }
}

// Every job of the menu once, unattended, on the demonstration root (no
// network server is configured there, so those jobs fail at once): a job
// that wrote into the error log never ends 0, and the END line always says
// the exit status.
TEST_F(JobTestProgramTest, EveryMenuJobEndsAsItsLogSays) {
  std::set<std::string> functions;
  for (const juv::SubMenuSpec& menu :
       juv::MainMenuSpec({.kicker = true, .kicker_einzel = true, .help = true})) {
    for (const juv::MenuItemSpec& item : menu.items) {
      if (item.action.function != "APPQUIT") functions.insert(item.action.function);
    }
  }
  ASSERT_GT(functions.size(), 50u);
  const std::string root = (root_ / "root").string();
  for (const std::string& function : functions) {
    SCOPED_TRACE(function);
    std::filesystem::remove(root_ / "protocol.txt");
    const int status = JobTest(root, function, "", "--unattended --watchdog 30");
    const std::string protocol = Protocol();
    ASSERT_GE(status, 0);
    EXPECT_LE(status, 4) << protocol;
    EXPECT_NE(protocol.find("END " + std::to_string(status) + " "), std::string::npos) << protocol;
    if (protocol.find("LOG _JUV_Error_Log.TXT: ") != std::string::npos) {
      EXPECT_NE(status, 0) << protocol;
    }
  }
}

// The files below `folder` with their size and time, by path.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> FileStates(
    const std::filesystem::path& folder) {
  std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> states;
  std::error_code failed;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
       !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
    if (!it->is_regular_file()) continue;
    states[std::filesystem::relative(it->path(), folder).string()] = {it->file_size(),
                                                                      it->last_write_time()};
  }
  return states;
}

// The records a DBF file's header counts.
uint32_t DbfRecordCount(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return head[4] | head[5] << 8 | head[6] << 16 | static_cast<uint32_t>(head[7]) << 24;
}

// `name` of `folder` opened exclusively with all its index files, so that
// what a test writes into a copy of the root keeps the keys right.
std::unique_ptr<plat::table::WorkArea> OpenTable(const std::filesystem::path& folder,
                                                 const std::string& name) {
  plat::table::OpenOptions options;
  options.path = folder / (name + ".DBF");
  options.mode = plat::table::ShareMode::kExclusive;
  for (int k = 1; std::filesystem::exists(folder / (name + "K" + std::to_string(k) + ".NTX"));
       ++k) {
    options.indexes.push_back(folder / (name + "K" + std::to_string(k) + ".NTX"));
  }
  auto area = plat::table::WorkArea::Open(options);
  EXPECT_TRUE(area.ok()) << options.path;
  return area.ok() ? std::move(*area) : nullptr;
}

// Appends `rows` of {field, text} to a table of a copy of the root.
void AppendRows(const std::filesystem::path& folder, const std::string& name,
                const std::vector<std::vector<std::pair<const char*, std::string>>>& rows) {
  const auto area = OpenTable(folder, name);
  if (area == nullptr) return;
  for (const auto& row : rows) {
    ASSERT_TRUE(area->AppendBlank().ok()) << name;
    for (const auto& [field, text] : row) {
      ASSERT_TRUE(area->Put(field, plat::Value(text)).ok()) << name << "." << field;
    }
  }
  EXPECT_TRUE(area->Close().ok()) << name;
}

// The text of `field` in record `recno`, trimmed at the end.
std::string FieldText(const std::filesystem::path& folder, const std::string& name, uint32_t recno,
                      const char* field) {
  const auto area = OpenTable(folder, name);
  if (area == nullptr || !area->Goto(recno).ok()) return "<no record>";
  const auto value = area->Get(field);
  std::string text = value.ok() ? value->AsString() : "<no field>";
  (void)area->Close();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every job of the demonstration root once, headless, with the service key
// where it asks for it and the steps its window needs: each ends as done (or
// done with data left out), none ends the program, and each wrote what it
// is there for. Each runs on a fresh copy of the root, so that no job finds
// what another one deleted or distorted.
TEST_F(JobTestProgramTest, EveryJobOfTheDemonstrationRootRunsToItsEnd) {
  MakeSecrets();
  {
    std::ofstream out(root_ / "work" / "config" / "tonvera" / "secrets.ini",
                      std::ios::binary | std::ios::app);
    out << "cCryptKey=Ab12Cd34\n";  // the card encryption's key
  }
  // Each function with each argument its menu items give it.
  std::vector<std::string> jobs;
  for (const juv::SubMenuSpec& menu :
       juv::MainMenuSpec({.kicker = true, .kicker_einzel = true, .help = true})) {
    for (const juv::MenuItemSpec& item : menu.items) {
      std::string job = item.action.function;
      if (job == "APPQUIT" || job == "JUV_UTIL_DEMO") continue;
      if (const std::optional<plat::Value>& argument = item.action.argument) {
        if (argument->IsLogical()) job += argument->AsLogical() ? " .T." : " .F.";
        if (argument->IsChar()) job += " " + argument->AsString();
      }
      if (std::find(jobs.begin(), jobs.end(), job) == jobs.end()) jobs.push_back(job);
    }
  }
  ASSERT_GT(jobs.size(), 50u);
  // The demo preparation with each customer's variant.
  for (const char* row : {"1", "2", "3", "4"}) jobs.push_back(std::string("JUV_UTIL_DEMO ") + row);
  // Jobs that need a server the root cannot name: the FTPS server of the
  // stock exchange, the database server's dictionary.
  const std::set<std::string> need_a_server = {"QS_ImportBestand", "QW_ExportBestand",
                                               "ADS_AlleBenutzerAbmelden"};
  // What a job needs beyond the unattended answers, and what it must have
  // written: files below the data root ("F/...") or drive C: ("C/...").
  struct JobCase {
    std::string answers;
    std::vector<std::string> writes{};
  };
  const std::map<std::string, JobCase> cases = {
      {"QS_Buchungsmerker_FAJOUR", {"text 31.12.2025\n"}},
      {"H_DEL_DMEASammelMerker", {"14\n"}},  // ~Test with today's date
      // The service start, then the key again at the question; a plain yes.
      {"JUV_KK_Verschluesseln SKUND", {"277\n277\n", {"F/ALLGEM/DATEN/SKUND.DBF"}}},
      {"JUV_KK_Verschluesseln VKUND", {"277\n277\n", {"F/ALLGEM/DATEN/VKUND.DBF"}}},
      {"Win_DBF_to_SQL_Ansprechpartner", {"10\n"}},
      // Ranges of their own: each run's report names its range, and drive C:
      // keeps the reports of the runs before.
      {"CWR_Import_DEL VEO",
       {"text 0000001\ntext 4999999\n13\n27\n", {"C/TEMP/VEO_CWR_Import_DEL_0000001_4999999.txt"}}},
      {"CWR_Import_DEL KVR",
       {"text 5000000\ntext 9999999\n13\n27\n", {"C/TEMP/VEO_CWR_Import_DEL_5000000_9999999.txt"}}},
      // The archiving window moves the booked orders of 2025 (checked below).
      {"Archivierung_Vertrieb",
       {"277\nfield bis Auftrag:=0000012\npress Start\n10\n13\n",
        {"F/ABTVERT/DATEN/VAUFT0.DBF", "F/ABTVERT/DATEN/XAUFT0.DBF"}}},
      {"Win_BLZ_Import",
       {"277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n10\n13\n",
        {"F/ALLGEM/DATEN/SBLZ.DBF"}}},
      {"U_PLZ_Import",
       {"277\nfield PLZ-Datei:=C:\\A-NEU\\plz_import.txt\npress Start\n10\n13\n",
        {"F/ALLGEM/DATEN/SPLZ.DBF", "C/TEMP/PLZ_Import_Protokoll.txt"}}},
      {"Win_DBF_to_SQL",
       {"10\n13\nfield Datenbank=juvtest\npress Start\n13\n",
        {"C/Tonvera/_SQL_Export_/juvtest.SQL", "C/A-NEU/__SQL_Export.LOG"}}},
      {"Win_DBF_to_TXT",
       {"277\npress Start\n13\n",
        {"C/Tonvera/_TXT_Export_/ABTVERT/DATEN/VAUFT0.TXT",
         "C/Tonvera/_TXT_Export_/__TXT_Export.LOG"}}},
      {"Win_U_REINDEX", {"press Start\n13\n", {"F/ABTVERT/DATEN/VAUFT0K1.NTX"}}},
      {"Win_KILL_CHR236_inMEMO", {"277\npress Start\n13\n", {"C/TEMP/Kill_CHR236.TXT"}}},
      {"VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR", {"press Start\n27\n", {"C/TEMP/VEO_Werke.dbf"}}},
      {"QW_Import_Erganz", {"press Start\n13\n13\n", {"C/TEMP/AKM_DatenUpdate.txt"}}},
      {"Win_TXT_to_DBF", {"277\nclose\n"}},
      // The global changes: a block for one participant's shares, confirmed
      // with the service key; the demonstration root holds no works, so the
      // work master's change only writes its protocol.
      {"Win_H_RBET_1",
       {"field Beteiligt:=5000152\ntick Sperre\ntick gesperrt\n"
        "press \xC3\x84nderungen durchf\xC3\xBChren\n277\n",
        {"F/ABTRECHT/DATEN/RBET.DBF", "F/ALLGEM/PROT/SMAT01.TXT"}}},
      {"Win_H_RBET_2",
       {"field Beteiligt:=5000152\ntick Sperre\ntick gesperrt\n"
        "press \xC3\x84nderungen durchf\xC3\xBChren\n277\n",
        {"F/ABTRECHT/DATEN/RBET.DBF", "F/ALLGEM/PROT/SMAT01.TXT"}}},
      {"Win_H_SMAT01",
       {"field Beteiligt:=5000152\ntick Sperre\ntick gesperrt\n"
        "press \xC3\x84nderungen durchf\xC3\xBChren\n277\n",
        {"F/ALLGEM/DATEN/SMAT01.DBF", "F/ALLGEM/PROT/SMAT01.TXT"}}},
      {"H_SMAT01_Upper", {"", {"F/ALLGEM/DATEN/SMAT01.DBF", "F/ALLGEM/DATEN/SMATBT.DBF"}}},
      {"STD_RBET01_Ergaenzung", {"", {"F/ABTRECHT/DATEN/RBET01.DBF"}}},
      {"Win_H_EinArt",
       {"field Einnahme-Art-Kz. alt:=XT3\nfield neu:=XT9\npress Kennzeichen \xC3\xA4ndern\n277\n",
        {"F/ALLGEM/DATEN/STEXTE.DBF"}}},
  };
  // Windows that show and edit what the user picks, or need a source the
  // demonstration root does not hold: opened and closed, nothing written.
  const std::set<std::string> closed_unused = {"Win_STEXTE",           "Win_SMEMO",
                                               "Win_U_DBMANU",         "Win_U_DBCOPY",
                                               "Kickerturnier",        "Kickerturnier_Monitor",
                                               "KickerEinzel",         "KickerEinzel_Monitor",
                                               "BREL_BEWDAT_Loeschen", "JUV_NTX_to_CDX",
                                               "Win_TXT_to_DBF"};
  // Jobs that only show something.
  const std::set<std::string> only_show = {"Yorvel_Nix", "ADS_Anzeige_Aktive_Benutzer"};
  // What the demonstration root lacks for a job to have work, given to the
  // run's copy only (clear card numbers in the shared root would stop the
  // SQL export): works with titles in lower case, whose participant the
  // global change blocks; shares of the income type the supplement copies;
  // card numbers in clear.
  const std::filesystem::path run = root_ / "run";
  const std::filesystem::path data = run / "ALLGEM" / "DATEN";
  const std::filesystem::path shares = run / "ABTRECHT" / "DATEN";
  const uint32_t shares_before =
      DbfRecordCount(root_ / "root" / "ABTRECHT" / "DATEN" / "RBET01.DBF");
  const uint32_t works_before = DbfRecordCount(root_ / "root" / "ALLGEM" / "DATEN" / "SMAT01.DBF");
  const auto prepare = [&](const std::string& function) {
    if (function == "H_SMAT01_Upper" || function == "Win_H_SMAT01") {
      AppendRows(data, "SMAT01",
                 {{{"WERKNR", "0000001"}, {"TITEL1", "Kleine Nachtmusik"}, {"KOMPONIST", "Mozart"}},
                  {{"WERKNR", "0000002"}, {"TITEL1", "Die Schoepfung"}, {"KOMPONIST", "Haydn"}}});
      AppendRows(data, "SMATBT", {{{"URH_NAME", "Mozart, Wolfgang"}}});
    } else if (function == "STD_RBET01_Ergaenzung") {
      AppendRows(shares, "RBET01",
                 {{{"WERKNR", "0000001"},
                   {"ART", "K"},
                   {"BETNR", "5020138"},
                   {"ZENR", "5020138"},
                   {"EINART", "XT3"}},
                  {{"WERKNR", "0000003"},
                   {"ART", "K"},
                   {"BETNR", "5000001"},
                   {"ZENR", "5000001"},
                   {"EINART", "XT3"}}});
    } else if (function == "JUV_KK_Verschluesseln") {
      for (const char* table : {"SKUND", "VKUND"}) {
        const auto area = OpenTable(data, table);
        for (uint32_t recno : {1u, 2u}) {
          ASSERT_TRUE(area != nullptr && area->Goto(recno).ok());
          ASSERT_TRUE(area->Put("KK_NR", plat::Value(std::string("4111111111111111"))).ok());
        }
        EXPECT_TRUE(area->Close().ok());
      }
    }
  };
  // Files every start may touch: the logs, the workstation's settings.
  const auto bookkeeping = [](const std::string& path) {
    return path.find("_JUV_Error_Log.TXT") != std::string::npos ||
           path.find("JUV_QPSYSLOG.TXT") != std::string::npos ||
           path.starts_with("C/Tonvera/LOCAX/");
  };
  const std::filesystem::path pristine = root_ / "root";
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  for (const std::string& job : jobs) {
    SCOPED_TRACE(job);
    const std::string function = job.substr(0, job.find(' '));
    if (need_a_server.contains(function)) continue;
    const auto fresh = [&] {
      std::filesystem::remove_all(run);
      std::filesystem::copy(pristine, run, std::filesystem::copy_options::recursive);
      std::filesystem::remove(root_ / "protocol.txt");
      prepare(function);
    };
    fresh();
    // What was there before, by "F/..." and "C/..." paths.
    const auto states = [&] {
      std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> all;
      for (const auto& [path, state] : FileStates(run)) all["F/" + path] = state;
      for (const auto& [path, state] : FileStates(root_ / "work" / "C")) all["C/" + path] = state;
      return all;
    };
    auto before = states();
    auto found = cases.find(job);
    if (found == cases.end()) found = cases.find(function);
    const std::string answers = found != cases.end()               ? found->second.answers
                                : closed_unused.contains(function) ? std::string("close\n")
                                                                   : std::string();
    int status = JobTest(run.string(), job, answers, "--unattended --watchdog 30");
    if (status == 2 && (found == cases.end() || found->second.answers.empty())) {
      // Declined at the service key: the same answers, the last one the key.
      std::string replay;
      std::istringstream lines(Protocol());
      for (std::string line; std::getline(lines, line);) {
        const std::string tail = " (unattended)";
        if (line.starts_with("ANSWER ") && line.ends_with(tail)) {
          replay += line.substr(7, line.size() - 7 - tail.size()) + "\n";
        } else if (line.starts_with("ANSWER ") && line != "ANSWER ***") {
          replay += line.substr(7) + "\n";
        }
      }
      const size_t last =
          replay.size() < 2 ? std::string::npos : replay.rfind('\n', replay.size() - 2);
      replay = (last == std::string::npos ? std::string() : replay.substr(0, last + 1)) + "277\n";
      fresh();
      before = states();
      status = JobTest(run.string(), job, replay, "--unattended --watchdog 30");
    }
    const std::string protocol = Protocol();
    // A menu entry that only opens the help or the quick-start settings is
    // no job of the driver.
    if (status == 4 && protocol.starts_with("UNKNOWN JOB ")) continue;
    EXPECT_TRUE(status == 0 || status == 5) << "status " << status << "\n" << protocol;
    EXPECT_EQ(protocol.find("Programm mit Fehler beendet"), std::string::npos) << protocol;
    // What the run wrote.
    std::set<std::string> written;
    for (const auto& [path, state] : states()) {
      const auto old = before.find(path);
      if ((old == before.end() || old->second != state) && !bookkeeping(path)) {
        written.insert(path);
      }
    }
    if (found != cases.end()) {
      for (const std::string& file : found->second.writes) {
        EXPECT_TRUE(written.contains(file)) << file << "\n" << protocol;
      }
    }
    if (closed_unused.contains(function) || only_show.contains(function)) continue;
    // A job that went to its end has done something: a table, a report or
    // a list changed, a test run's report included.
    EXPECT_FALSE(written.empty()) << protocol;
    if (function == "Archivierung_Vertrieb") {
      EXPECT_EQ(DbfRecordCount(run / "ABTVERT" / "DATEN" / "VAUFT0.DBF"), 3u);
      EXPECT_EQ(DbfRecordCount(run / "ABTVERT" / "DATEN" / "XAUFT0.DBF"), 12u);
    }
    if (function == "Win_DBF_to_SQL") {
      // The demonstration root exports whole: no error, nothing left out.
      EXPECT_EQ(status, 0) << protocol;
      EXPECT_NE(protocol.find("LINE Fehler: 0\n"), std::string::npos) << protocol;
    }
    if (function == "Win_H_SMAT01") {
      // Both works of the participant are blocked.
      EXPECT_FALSE(FieldText(data, "SMAT01", works_before + 1, "SPERRKZ").empty());
      EXPECT_FALSE(FieldText(data, "SMAT01", works_before + 2, "SPERRKZ").empty());
    }
    if (function == "H_SMAT01_Upper") {
      EXPECT_EQ(FieldText(data, "SMAT01", works_before + 1, "TITEL1"), "KLEINE NACHTMUSIK");
      EXPECT_EQ(FieldText(data, "SMAT01", works_before + 2, "KOMPONIST"), "HAYDN");
      EXPECT_EQ(FieldText(data, "SMATBT", 1, "URH_NAME"), "MOZART, WOLFGANG");
    }
    if (function == "STD_RBET01_Ergaenzung") {
      ASSERT_EQ(DbfRecordCount(shares / "RBET01.DBF"), shares_before + 4);
      EXPECT_EQ(FieldText(shares, "RBET01", shares_before + 3, "EINART"), "XT4");
      EXPECT_EQ(FieldText(shares, "RBET01", shares_before + 4, "EINART"), "XT4");
    }
    if (function == "JUV_KK_Verschluesseln") {
      const std::string table = job.substr(job.find(' ') + 1);
      for (uint32_t recno : {1u, 2u}) {
        EXPECT_EQ(FieldText(data, table, recno, "KK_NR"), "[Verschlüsselt]") << table;
        EXPECT_FALSE(FieldText(data, table, recno, "KK_CRYPTNR").empty()) << table;
        EXPECT_NE(FieldText(data, table, recno, "KK_CRYPTNR"), "4111111111111111") << table;
      }
      EXPECT_EQ(FieldText(data, table, 3, "KK_CRYPTNR"), "") << table;
    }
  }
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
}

// A run the driver ends for a script fault: the error log's entry of the
// failing end names that fault, not a box the job showed before it (here
// the service key's "Berechtigung gilt bis zum Neustart des Programms!").
TEST_F(JobTestProgramTest, AScriptFaultNamesItselfInTheErrorLog) {
  MakeSecrets();
  MakeBankCodeFile();
  ::setenv("JUV_TEST_SERVICE_PASSWORD", "geheim", 1);
  // The import's question after "Start" has no answer.
  const int status = JobTest((root_ / "root").string(), "Win_BLZ_Import",
                             "277\nfield BLZ-Datei:=C:\\A-NEU\\blz.txt\npress Start\n");
  ::unsetenv("JUV_TEST_SERVICE_PASSWORD");
  EXPECT_EQ(status, 3) << Protocol();
  EXPECT_NE(Protocol().find("FAULT Meldung ohne Antwort im Skript: "), std::string::npos)
      << Protocol();
  std::ifstream in(root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The run's own status, not the program's.
  EXPECT_NE(log.find("Programm mit Fehler beendet (Status 3)\r\n"
                     "  juv_jobtest: Meldung ohne Antwort im Skript: "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Berechtigung gilt"), std::string::npos) << log;
}

// The stock import against the FTPS test server, configured as an
// installation configures it.
class StockExchangeProgramTest : public JobTestProgramTest {
 protected:
  void SetUp() override {
    JobTestProgramTest::SetUp();
    certificates_.emplace(root_ / "certs");
    ASSERT_TRUE(certificates_->ok()) << "openssl could not make the test certificates";
    std::filesystem::create_directories(root_ / "ftp");
    const std::filesystem::path secrets = root_ / "work" / "config" / "tonvera" / "secrets.ini";
    std::filesystem::create_directories(secrets.parent_path());
    std::ofstream(secrets, std::ios::binary) << "cXChangeQS_Account=zivo:Geheim-42\n";
    std::filesystem::permissions(
        secrets, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // Starts the server with `options` and points the data root's
  // configuration at it.
  void StartServer(plat::net::testing::FtpsServerOptions options,
                   const std::string& more_settings = "") {
    options.user = "zivo";
    options.password = "Geheim-42";
    options.home = (root_ / "ftp").string();
    options.certificate = certificates_->Path("server.pem");
    server_.emplace(options);
    ASSERT_TRUE(server_->ok()) << server_->error();
    std::ofstream(root_ / "root" / "ALLGEM" / "INITS" / "JUV_UTIL.QPI", std::ios::binary)
        << "cXChangeQS_Directory=%TONVERA%\\Temp\\\r\n"
           "cXChangeQS_FileName=qw_bestand_an_qs.txt\r\n"
           "cXChangeQS_Server="
        << server_->address() << "\r\ncXChangeQS_CAFile=" << certificates_->Path("ca.pem")
        << "\r\n"
        << more_settings;
  }

  // Runs `juv_util JOB` without a user on the data root, as the night's job
  // does; the exit status. Standard error goes where Stderr() reads it.
  int UtilJob(const std::string& job) {
    const std::string work = (root_ / "work").string();
    return Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TONVERA='" +
               (root_ / "root").string() + "' JUV_DRIVE_C='" + work + "/C' HOME='" + work +
               "/home' XDG_DATA_HOME='" + work + "/xdg' XDG_CONFIG_HOME='" + work +
               "/config' JUV_UNC_ROOT='" + work + "/UNC' '" + JUV_UTIL_PROGRAM + "' " + job +
               " 2>'" + (root_ / "stderr.txt").string() + "'");
  }

  // The exchange file and its temporary files in the data root's exchange
  // folder.
  std::vector<std::string> ExchangeFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "root")) {
      if (e.path().filename() != "Temp" && e.path().filename() != "TEMP") continue;
      for (const auto& f : std::filesystem::directory_iterator(e.path())) {
        const std::string name = f.path().filename().string();
        if (name.find("qw_bestand_an_qs.txt") != std::string::npos) names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::optional<plat::net::testing::TestCertificates> certificates_;
  std::optional<plat::net::testing::FtpsTestServer> server_;
};

// A protocol folder nobody can write into, without an error log: each box
// of an unattended run wants to log itself, and the log's failure is a box
// again. The run neither waits for itself nor passes for a clean one: the
// log is named on standard error and the run ends 1. `juv_util JOB` logs
// every box, so its clean runs end 1 too (their work done: the exchange lock
// was there before the folder was closed); the driver records the boxes in
// its protocol and meets the log when the job logs a failure.
TEST_F(StockExchangeProgramTest, AnErrorLogThatCannotBeWrittenIsNamedAndFailsTheRun) {
  StartServer({});
  const std::filesystem::path prot = root_ / "root" / "ALLGEM" / "PROT";
  const std::filesystem::path served = root_ / "ftp" / "qw_bestand_an_qs.txt";
  std::filesystem::remove(prot / "_JUV_Error_Log.TXT");
  std::ofstream(prot / "_JUV_Bestandsaustausch.LCK", std::ios::binary) << "";
  std::filesystem::create_directories(root_ / "root" / "TEMP");
  plat::os::testing::WriteProtectedFolder locked(prot);
  ASSERT_TRUE(locked.ok());
  const std::string named = "Protokolldatei nicht zu schreiben: " +
                            (prot / "_JUV_Error_Log.TXT").string() +
                            " (Fehler: 5, Keine Zugriffsrechte!)\n";
  struct Case {
    const char* job;
    bool util;
    bool served;  // the server holds the exchange file before the run
    const char* end;
  };
  const Case kCases[] = {
      {"QW_ExportBestand", true, false, nullptr},
      {"QS_ImportBestand", true, true, nullptr},
      {"QS_ImportBestand", true, false, nullptr},
      {"QS_ImportBestand", false, false, "\nEND 1 failed\n"},
      {"QS_ImportBestand", false, true, "\nEND 0 done-real\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.job) + (c.util ? " juv_util" : " juv_jobtest") +
                 (c.served ? " served" : ""));
    std::filesystem::remove(served);
    if (c.served) std::ofstream(served, std::ios::binary) << "Lagerbestand Zivo\t16.12.2026\r\n";
    const int status =
        c.util ? UtilJob(c.job) : JobTest((root_ / "root").string(), c.job, "", "--unattended");
    const std::string err = Stderr();
    const bool logs = c.end == nullptr || std::string(c.end).find("END 1") != std::string::npos;
    EXPECT_EQ(status, logs ? 1 : 0) << err;
    if (logs) {
      EXPECT_NE(err.find(named), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find("Protokolldatei"), std::string::npos) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(prot / "_JUV_Error_Log.TXT"));
    if (c.end != nullptr) {
      EXPECT_NE(Protocol().find(c.end), std::string::npos) << Protocol();
    }
    if (std::string(c.job) == "QW_ExportBestand") {
      EXPECT_TRUE(std::filesystem::exists(served));  // the export's work was done
    }
  }
}

// A server silent at a step costs one bound, the installation's
// cXChangeQS_Timeout, and is asked nothing after it: no PASV, no listing, no
// QUIT. Both programs end 1 naming the step.
TEST_F(StockExchangeProgramTest, ASilentServerIsAskedNothingAfterItsTimeOut) {
  struct Case {
    const char* job;
    plat::net::testing::FtpsServerOptions server;
    const char* silent_at;
  };
  const Case kCases[] = {
      {"QS_ImportBestand", {.mute_at = "SIZE"}, "SIZE"},
      {"QW_ExportBestand", {.mute_at = "STOR"}, "STOR"},
      {"QS_ImportBestand", {.no_size = true, .mute_at = "MLSD"}, "MLSD"},
  };
  std::filesystem::create_directories(root_ / "root" / "TEMP");
  const std::filesystem::path commands = root_ / "commands.txt";
  for (const Case& c : kCases) {
    for (const bool util : {true, false}) {
      SCOPED_TRACE(std::string(c.job) + " " + c.silent_at + (util ? " juv_util" : " juv_jobtest"));
      std::ofstream(root_ / "ftp" / "qw_bestand_an_qs.txt", std::ios::binary)
          << "Lagerbestand Zivo\t16.12.2026\r\n";
      std::filesystem::remove(commands);
      plat::net::testing::FtpsServerOptions options = c.server;
      options.log_commands = commands.string();
      StartServer(options, "cXChangeQS_Timeout=2\r\n");
      const int status =
          util ? UtilJob(c.job) : JobTest((root_ / "root").string(), c.job, "", "--unattended");
      server_.reset();  // its log is whole
      EXPECT_EQ(status, 1) << Stderr();
      const std::string says = std::string("Server antwortet nicht auf ") + c.silent_at +
                               " innerhalb von 2 s";
      EXPECT_NE(Stderr().find(says), std::string::npos) << Stderr();
      const std::string got = ReadHost(commands);
      ASSERT_GE(got.size(), 2u);
      EXPECT_EQ(got.substr(got.rfind('\n', got.size() - 2) + 1), std::string(c.silent_at) + "\n")
          << got;
    }
  }
}

// A lock file planted as a folder, a link or a file nobody may change: the
// exchange does not start, and says why in words, not by a number only.
// The link's target stays as it was.
TEST_F(StockExchangeProgramTest, APlantedLockFileIsRefusedWithItsReason) {
  StartServer({});
  const std::filesystem::path lock =
      root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Bestandsaustausch.LCK";
  const std::filesystem::path target = root_ / "fremd.txt";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* reason;
  };
  std::optional<plat::os::testing::WriteProtectedFile> unchangeable;
  const Case kCases[] = {
      {"a folder", [&] { std::filesystem::create_directory(lock); },
       "(Fehler: 5, Ein Ordner steht an ihrer Stelle!)"},
      {"a link",
       [&] {
         std::ofstream(target, std::ios::binary) << "fremd";
         std::filesystem::create_symlink(target, lock);
       },
       "(Fehler: 10040, Eine Verkn\xC3\xBCpfung steht an ihrer Stelle!)"},
      {"an unchangeable file",
       [&] {
         std::ofstream(lock, std::ios::binary) << "";
         unchangeable.emplace(lock);
         ASSERT_TRUE(unchangeable->ok());
       },
       "(Fehler: 5, Keine Zugriffsrechte!)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.plant();
    for (const bool util : {true, false}) {
      SCOPED_TRACE(util ? "juv_util" : "juv_jobtest");
      const int status = util ? UtilJob("QS_ImportBestand")
                              : JobTest((root_ / "root").string(), "QS_ImportBestand", "",
                                        "--unattended");
      EXPECT_EQ(status, 1) << Stderr();
      EXPECT_NE(Stderr().find("Sperrdatei des Bestandsaustauschs nicht anzulegen: " +
                              lock.string() + " " + c.reason),
                std::string::npos)
          << Stderr();
    }
    unchangeable.reset();
    std::filesystem::remove_all(lock);
  }
  EXPECT_EQ(ReadHost(target), "fremd");
}

// The error log is shared by every workstation's programs: each entry's
// head names the program and the process that wrote it.
TEST_F(StockExchangeProgramTest, EachErrorLogEntryNamesItsProgramAndProcess) {
  // No server configured: both runs fail and log why.
  const std::filesystem::path log = root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT";
  // The program fields of the entries' heads ("dd.mm.yyyy|hh:mm:ss|...|").
  const auto programs = [](const std::string& text) {
    std::set<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.size() < 20 || line[2] != '.' || line[10] != '|' || line[19] != '|') continue;
      found.insert(line.substr(20, line.find('|', 20) - 20));
    }
    return found;
  };
  for (const bool util : {true, false}) {
    SCOPED_TRACE(util ? "juv_util" : "juv_jobtest");
    std::filesystem::remove(log);
    const int status = util ? UtilJob("QW_ExportBestand")
                            : JobTest((root_ / "root").string(), "QW_ExportBestand", "",
                                      "--unattended");
    EXPECT_EQ(status, 1) << Stderr();
    const std::set<std::string> found = programs(ErrorLog());
    ASSERT_EQ(found.size(), 1u) << ErrorLog();
    const std::string head = std::string("JUV_UTIL (") + (util ? "juv_util" : "juv_jobtest") +
                             ", Prozess ";
    EXPECT_EQ(found.begin()->rfind(head, 0), 0u) << *found.begin();
    EXPECT_EQ(found.begin()->back(), ')') << *found.begin();
  }
}

// A record another program holds: the import waits for it within its bound
// in both programs, also where juv_jobtest runs the job with its menu
// argument; a record held for a moment is stored, one held throughout is
// named ("Update gescheitert") and the others are stored.
TEST_F(StockExchangeProgramTest, BothProgramsWaitAsLongForARecordAnotherProgramHolds) {
  StartServer({});
  const std::filesystem::path vartik = root_ / "root" / "ABTVERT" / "DATEN" / "VARTIK.DBF";
  const auto open_vartik = [&] {
    plat::table::OpenOptions options;
    options.path = vartik;
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << area.status().message();
    for (int k = 1; k <= 9; ++k) {
      const std::string index = "VARTIKK" + std::to_string(k) + ".NTX";
      EXPECT_TRUE((*area)->OpenIndex(vartik.parent_path() / index).ok());
    }
    return area;
  };
  uint32_t held_record = 0;
  {
    auto area = open_vartik();
    for (const char* article : {"Z1", "Z3"}) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put("ARTIKELNR", plat::Value(article)).ok());
      ASSERT_TRUE(
          (*area)->Put("EDITION", plat::Value(std::string(article) == "Z1" ? "ZE100" : "ZE300"))
              .ok());
    }
    held_record = static_cast<uint32_t>((*area)->recno());
    ASSERT_TRUE((*area)->Commit().ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  const auto stock = [&](const char* article) {
    auto area = open_vartik();
    EXPECT_TRUE((*area)->GoTop().ok());
    for (; !(*area)->eof(); (void)(*area)->Skip()) {
      if (plat::xbase::AllTrim((*area)->Get("ARTIKELNR")->AsString()) == article) {
        return (*area)->Get("BEST_ZIVO")->AsNumber();
      }
    }
    return -1.0;
  };
  int run = 0;
  for (const bool throughout : {false, true}) {
    for (const bool util : {true, false}) {
      SCOPED_TRACE(std::string(throughout ? "held throughout" : "held for a moment") +
                   (util ? " juv_util" : " juv_jobtest"));
      ++run;  // a stock of its own each run: an equal one would take no lock
      std::ofstream(root_ / "ftp" / "qw_bestand_an_qs.txt", std::ios::binary)
          << "Lagerbestand Zivo\t16.12.2026\r\nZE100     \t" << 100 + run << "\r\nZE300     \t"
          << run << "\r\n";
      auto holder = open_vartik();
      ASSERT_TRUE((*holder)->LockRecord(held_record).ok());
      std::thread release;
      if (!throughout) {
        release = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          (void)(*holder)->Unlock();
        });
      }
      const int status = util ? UtilJob("QS_ImportBestand")
                              : JobTest((root_ / "root").string(), "QS_ImportBestand", "",
                                        "--unattended");
      if (release.joinable()) release.join();
      (void)(*holder)->Unlock();
      ASSERT_TRUE((*holder)->Close().ok());
      EXPECT_EQ(stock("Z1"), 100 + run);
      if (throughout) {
        EXPECT_EQ(status, 1) << Stderr();
        EXPECT_NE(Stderr().find("QS_ImportBestand: Update Bestand gescheitert Artikel: Z3"),
                  std::string::npos)
            << Stderr();
        EXPECT_NE(stock("Z3"), run);
      } else {
        EXPECT_EQ(status, 0) << Stderr();
        EXPECT_EQ(stock("Z3"), run);
      }
    }
  }
}

// The wait for another exchange of the root is the installation's
// cXChangeQS_LockWait; the holder is named, nothing is done.
TEST_F(StockExchangeProgramTest, TheWaitForAnotherExchangeIsASetting) {
  StartServer({}, "cXChangeQS_LockWait=1\r\n");
  const std::string lock =
      (root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Bestandsaustausch.LCK").string();
  plat::os::OsResult<plat::os::HolderLockAttempt> held =
      plat::os::HolderLock::TryTake(lock, "Arbeitsplatz TEST, Benutzer Nachtlauf");
  ASSERT_TRUE(held.ok() && held->lock.has_value());
  for (const bool util : {true, false}) {
    SCOPED_TRACE(util ? "juv_util" : "juv_jobtest");
    const int status = util ? UtilJob("QW_ExportBestand")
                            : JobTest((root_ / "root").string(), "QW_ExportBestand", "",
                                      "--unattended");
    EXPECT_EQ(status, 1) << Stderr();
    EXPECT_NE(Stderr().find("Bestandsaustausch l\xC3\xA4uft bereits auf diesem Datenbestand "
                            "(Arbeitsplatz TEST, Benutzer Nachtlauf), nach 1 s Warten nicht "
                            "gestartet"),
              std::string::npos)
        << Stderr();
  }
}

// A server that sends a few bytes a second: the download takes longer than
// the watchdog's time, yet the run ends with the job's own message, since
// a running transfer is progress; no temporary file stays behind.
TEST_F(StockExchangeProgramTest, SlowTransferLongerThanTheWatchdogIsProgress) {
  std::ofstream(root_ / "ftp" / "qw_bestand_an_qs.txt", std::ios::binary)
      << "Lagerbestand Zivo\t16.12.2026\r\n";
  StartServer({.trickle = true});
  const int status =
      JobTest((root_ / "root").string(), "QS_ImportBestand", "", "--unattended --watchdog 2");
  EXPECT_EQ(Protocol().find("FAULT"), std::string::npos) << Protocol();
  EXPECT_NE(Protocol().find("LINE Bestandsdatei erfolgreich importiert!:"), std::string::npos)
      << Protocol();
  EXPECT_EQ(status, 0) << Protocol();
  EXPECT_EQ(ExchangeFiles(), std::vector<std::string>{}) << Protocol();  // read and deleted
}

// A server that names no size and ends the data connection cleanly after
// the head line: the run fails with its reason, nothing is imported and no
// temporary file stays.
TEST_F(StockExchangeProgramTest, CutDownloadWithoutAnnouncedSizeFailsTheRun) {
  std::ofstream(root_ / "ftp" / "qw_bestand_an_qs.txt", std::ios::binary)
      << "Lagerbestand Zivo\t16.12.2026\r\nED100     \t1248\r\nED200     \t7\r\n";
  struct Case {
    const char* name;
    plat::net::testing::FtpsServerOptions options;
    const char* says;
  };
  const Case kCases[] = {
      {"the listing has the size",
       {.no_size = true, .short_file = true},
       ": unvollst\xC3\xA4ndig \xC3\xBC"
       "bertragen (30 von 61 Bytes)"},  // UTF-8
      {"no listing",
       {.no_size = true, .short_file = true, .no_listing = true},
       ": Server nennt die Dateigr\xC3\xB6\xC3\x9F"
       "e nicht"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartServer(c.options);
    EXPECT_EQ(JobTest((root_ / "root").string(), "QS_ImportBestand", "", "--unattended"), 1)
        << Protocol();
    EXPECT_NE(Protocol().find(c.says), std::string::npos) << Protocol();
    EXPECT_EQ(Protocol().find("erfolgreich importiert"), std::string::npos) << Protocol();
    EXPECT_EQ(ExchangeFiles(), std::vector<std::string>{}) << Protocol();
  }
}

// The same failure from both programs: `juv_util JOB` without a user and
// `juv_jobtest --unattended JOB` on the same data root write the same lines
// into the error log and on standard error (the driver's own prefix and the
// start's notes aside), with the same exit status.
TEST_F(StockExchangeProgramTest, BothProgramsWriteTheSameLinesForTheSameEnd) {
  // An entry's text without its head; a start's boxes are no line of the job.
  const auto log_lines = [](const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t bars = 0;
      size_t at = 0;
      for (; bars < 4 && (at = line.find('|', at)) != std::string::npos; ++at) ++bars;
      if (bars >= 3 && line.size() > 13 && line[2] == '.' && line[13] == ':') {
        if (bars < 4) continue;  // the head of a list
        line = line.substr(at);
      }
      if (line.rfind("MELDUNG: ", 0) == 0) continue;
      lines.push_back(line);
    }
    return lines;
  };
  const auto stderr_lines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("juv_jobtest: start: ", 0) == 0 || line.rfind("MELDUNG: ", 0) == 0) continue;
      if (line.rfind("juv_jobtest: LOG ", 0) == 0) line = line.substr(17);
      lines.push_back(line);
    }
    return lines;
  };
  const std::filesystem::path log = root_ / "root" / "ALLGEM" / "PROT" / "_JUV_Error_Log.TXT";
  const std::filesystem::path vartik = root_ / "root" / "ABTVERT" / "DATEN" / "VARTIK.DBF";
  // An article whose Frankfurt number holds a TAB: the export leaves it out.
  const auto add_bad_article = [&] {
    plat::table::OpenOptions options;
    options.path = vartik;
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    for (int k = 1; k <= 9; ++k) {
      const std::string index = "VARTIKK" + std::to_string(k) + ".NTX";
      ASSERT_TRUE((*area)->OpenIndex(vartik.parent_path() / index).ok());
    }
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("ARTIKELNR", plat::Value("X1")).ok());
    ASSERT_TRUE((*area)->Put("ARTNR_FFM", plat::Value("ED1\tED2")).ok());
    ASSERT_TRUE((*area)->Commit().ok());
    ASSERT_TRUE((*area)->Close().ok());
  };
  struct Case {
    const char* name;
    const char* job;
    std::function<void()> arrange;
    int status;
  };
  const Case kCases[] = {
      {"a clean export", "QW_ExportBestand", [] {}, 0},
      {"the exchange folder missing", "QW_ExportBestand",
       [&] {
         for (const char* name : {"Temp", "TEMP"}) {
           std::filesystem::remove_all(root_ / "root" / name);
         }
       },
       1},
      {"the account refused", "QS_ImportBestand",
       [&] {
         std::ofstream(root_ / "work" / "config" / "tonvera" / "secrets.ini", std::ios::binary)
             << "cXChangeQS_Account=zivo:Falsch-1\n";
       },
       1},
      {"an article left out", "QW_ExportBestand",
       [&] {
         std::filesystem::create_directories(root_ / "root" / "TEMP");
         std::ofstream(root_ / "work" / "config" / "tonvera" / "secrets.ini", std::ios::binary)
             << "cXChangeQS_Account=zivo:Geheim-42\n";
         add_bad_article();
       },
       5},
  };
  StartServer({});
  std::ofstream(root_ / "ftp" / "qw_bestand_an_qs.txt", std::ios::binary)
      << "Lagerbestand Zivo\t16.12.2026\r\n";
  const std::string work = (root_ / "work").string();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    std::filesystem::remove(log);
    const int util_status =
        Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TONVERA='" +
            (root_ / "root").string() + "' JUV_DRIVE_C='" + work + "/C' HOME='" + work +
            "/home' XDG_DATA_HOME='" + work + "/xdg' XDG_CONFIG_HOME='" + work +
            "/config' JUV_UNC_ROOT='" + work + "/UNC' '" + JUV_UTIL_PROGRAM + "' " + c.job +
            " 2>'" + (root_ / "stderr.txt").string() + "'");
    const std::vector<std::string> util_log = log_lines(ErrorLog());
    const std::vector<std::string> util_stderr = stderr_lines(Stderr());
    std::filesystem::remove(log);
    const int test_status = JobTest((root_ / "root").string(), c.job, "", "--unattended");
    EXPECT_EQ(util_status, c.status) << Stderr();
    EXPECT_EQ(test_status, c.status) << Protocol();
    EXPECT_EQ(log_lines(ErrorLog()), util_log);
    EXPECT_EQ(stderr_lines(Stderr()), util_stderr);
    if (c.status != 0) {
      EXPECT_FALSE(util_log.empty());
    }
  }
}

// The tournament's game plan, printed from the script through the print
// settings and the print options into a PDF file; the same settings left
// without an answer end the run at once, naming the window.
class TournamentPrintTest : public JobTestProgramTest {
 protected:
  void SetUp() override {
    JobTestProgramTest::SetUp();
    const std::filesystem::path forms =
        root_ / "root" / "ALLGEM" / "FRM" / "LOCAX" / "Kickerturnier";
    std::filesystem::create_directories(forms);
    std::filesystem::copy_file(
        std::filesystem::path(JUV_SOURCE_DIR) / "resources" / "reports" / "Kickerspielplan_Std.lst",
        forms / "Kickerspielplan_Std.lst");
    // The window's pictures: a missing one would show a box whenever the
    // window's refresh thread gets round to it.
    const std::filesystem::path pictures = root_ / "root" / "ALLGEM" / "GRAFIK";
    std::filesystem::create_directories(pictures);
    static constexpr char kGif[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00"
        "\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";
    for (const char* name : {"kicker2011.gif", "kicker2011_faces1.jpg"}) {
      std::ofstream(pictures / name, std::ios::binary).write(kGif, sizeof kGif - 1);
    }
  }
  static constexpr const char* kOpenSettings = "press Spielplan Drucken\n";
  static constexpr const char* kSettings = "WINDOW JUV_Pre_Druck 2.01 - Druck Spielplan [XBA]\n";
};

TEST_F(TournamentPrintTest, PrintsTheGamePlanIntoAPdfFile) {
  struct Case {
    const char* settings;  // steps in the print settings
    const char* box;       // the engine's window that takes the file
  };
  const Case cases[] = {
      // The script is UTF-8; this source's literals are not.
      {"untick Druck mit Voransicht\ntick Drucker ausw\xC3\xA4hlen\n",
       "BOX PRINT\nTITLE Druckerauswahl\n"},
      {"", "BOX PREVIEW\nTITLE Vorschau\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const std::filesystem::path pdf = root_ / "spielplan.pdf";
    std::filesystem::remove(pdf);
    EXPECT_EQ(JobTest((root_ / "root").string(), "Kickerturnier",
                      std::string(kOpenSettings) + c.settings + "press Druck Start\nfile " +
                          pdf.string() + "\n",
                      "--watchdog 10"),
              0)
        << Protocol();
    EXPECT_NE(Protocol().find(std::string(kSettings)), std::string::npos) << Protocol();
    EXPECT_NE(Protocol().find(c.box), std::string::npos) << Protocol();
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
  }
}

TEST_F(TournamentPrintTest, UnansweredWindowsEndTheRunNamingThem) {
  struct Case {
    const char* answers;
    const char* fault;
  };
  const Case cases[] = {
      {"", "FAULT Fenster ohne Antwort im Skript: JUV_Pre_Druck 2.01 - Druck Spielplan [XBA]"},
      {"text 2\n",
       "das Fenster JUV_Pre_Druck 2.01 - Druck Spielplan [XBA] wartet auf einen Formularschritt"},
      // The preview of the default settings.
      {"press Druck Start\n", "FAULT Meldung ohne Antwort im Skript: Vorschau"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // Far below the watchdog's time: the wait itself is the fault.
    EXPECT_EQ(JobTest((root_ / "root").string(), "Kickerturnier",
                      std::string(kOpenSettings) + c.answers, "--watchdog 20"),
              3);
    EXPECT_NE(Protocol().find(c.fault), std::string::npos) << Protocol();
  }
}

// The secret line tool writes only a hash, and refuses a tournament
// password that the ten-character prompt could never take.
TEST(SecretLineProgramTest, TournamentPasswordsFitThePrompt) {
  struct Case {
    const char* password;
    int status;
  };
  const Case cases[] = {{"sieg", 0}, {"0123456789", 0}, {"01234567890", 1}, {" sieg", 1}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    const std::string command = std::string("printf '%s\\n%s\\n' '") + c.password + "' '" +
                                c.password + "' | '" + JUV_SECRET_LINE_PROGRAM +
                                "' KICKERTURNIER_HASH 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string line;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) line += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    if (c.status != 0) {
      EXPECT_EQ(line, "");
      continue;
    }
    const std::string prefix = "KICKERTURNIER_HASH=";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    line = line.substr(prefix.size(), line.size() - prefix.size() - 1);  // without the line end
    EXPECT_TRUE(juv::IsPasswordHash(line));
    EXPECT_EQ(line.find(c.password), std::string::npos);
    EXPECT_TRUE(juv::VerifyPasswordHash(line, c.password));
  }
}

// The secret line tool holds the typed password in memory: started with
// any core size limit, it runs with none.
TEST(SecretLineProgramTest, WaitsForThePasswordWithoutCoreFile) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
  rlimit wide = before;
  wide.rlim_cur = geteuid() == 0 ? RLIM_INFINITY : before.rlim_max;
  if (geteuid() == 0) wide.rlim_max = RLIM_INFINITY;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &wide), 0);
  int input[2], errors[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(errors), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(input[0], 0);
    dup2(errors[1], 2);
    close(input[1]);
    close(errors[0]);
    execl(JUV_SECRET_LINE_PROGRAM, JUV_SECRET_LINE_PROGRAM, "KICKERTURNIER_HASH",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &before), 0);
  close(input[0]);
  close(errors[1]);
  // The prompt is out: the program waits for the password now.
  std::string prompt;
  char c;
  while (prompt.find("Passwort: ") == std::string::npos && read(errors[0], &c, 1) == 1) {
    prompt += c;
  }
  std::string core = "no limits";
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max core file size", 0) == 0) {
      std::istringstream fields(line.substr(18));
      std::string soft, hard;
      fields >> soft >> hard;
      core = soft + " " + hard;
    }
  }
  close(input[1]);  // no password: the program ends
  while (read(errors[0], &c, 1) == 1) prompt += c;  // its last words, up to its end
  close(errors[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_NE(prompt.find("Passwort: "), std::string::npos) << prompt;
  EXPECT_EQ(core, "0 0");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
