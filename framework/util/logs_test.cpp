#include "framework/util/logs.h"

#include <gtest/gtest.h>

#include "framework/base/call_chain.h"
#include "framework/base/unattended_responder.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_ops.h"
#include "framework/util/file_test_fixture.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kStamp = "16.12.2026|04:30:12|";

class LogsTest : public FileTest {
 protected:
  std::string SystemLog() const { return Get("F/ALLGEM/PROT/JUV_QPSYSLOG.TXT"); }
};

TEST_F(LogsTest, TextEntryIsOneStampedLineWithTheUserInTwentyPlaces) {
  struct Case {
    const char* name;
    std::string port_id;
    std::string user_name;
    std::string prn;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"short user", " WS07 ", "", "JUV_UTIL", "Start", "JUV_UTIL|WS07                |Start"},
      {"logged-in user wins", "WS07", "  Meier  ", "JUV_UTIL", "x", "JUV_UTIL|Meier               |x"},
      {"long user is cut", "WS07", "Abcdefghij Klmnopqrst Uvwxy", "JUV_UTIL", "x",
       "JUV_UTIL|Abcdefghij Klmnopqrs|x"},
      {"program name kept with its blank", "WS07", "", "JUV_UPD ", "",
       "JUV_UPD |WS07                |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / "F/ALLGEM/PROT/JUV_QPSYSLOG.TXT");
    oMainWindow().PORT_ID = c.port_id;
    oMainWindow().User_Name = c.user_name;
    PublicVars().PRN = c.prn;
    JUV_SYSLOG(c.text);
    EXPECT_EQ(SystemLog(), kStamp + c.line + "\r\n");
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(LogsTest, ListEntryHasAnUnpaddedHeadLine) {
  JUV_SYSLOG(Lines{"Zeile 1", "Zeile 2"}, "  SMAT01.TXT ");
  JUV_SYSLOG(Lines{}, "SMAT01.TXT");
  EXPECT_EQ(Get("F/ALLGEM/PROT/SMAT01.TXT"), std::string(kStamp) + "JUV_UTIL|WS07\r\nZeile 1\r\nZeile 2\r\n" +
                                                kStamp + "JUV_UTIL|WS07\r\n");
}

// The error log file's entries reach the mirror as one line each, without
// the head; other logs' entries never do.
TEST_F(LogsTest, ErrorLogEntriesReachTheMirrorAsOneLine) {
  std::vector<std::string> mirrored;
  const ErrorLogMirror previous =
      SetErrorLogMirror([&](std::string_view entry) { mirrored.emplace_back(entry); });
  JUV_SYSLOG(plat::Value(std::string("Job: Fehler!\r\nGrund: gesperrt")), kErrorLogFile);
  JUV_SYSLOG(Lines{"Fehler beim Öffnen der Datei:", "f:\\x.dbf", "Datei nicht vorhanden!"},
             " _juv_error_log.txt ");
  JUV_SYSLOG(plat::Value(std::string("nur im Systemprotokoll")));
  JUV_SYSLOG(Lines{"Zeile"}, "SMAT01.TXT");
  (void)SetErrorLogMirror(previous);
  JUV_SYSLOG(plat::Value(std::string("ohne Spiegel")), kErrorLogFile);
  EXPECT_EQ(mirrored,
            (Lines{"Job: Fehler! / Grund: gesperrt",
                   "Fehler beim Öffnen der Datei: / f:\\x.dbf / Datei nicht vorhanden!"}));
  const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
  EXPECT_NE(log.find("ohne Spiegel"), std::string::npos) << log;  // written all the same
}

// A data root given as a host path meets "\TEMP\..." in many entries: the
// error log and the mirror read them with "/" only, as the messages do; a
// path of the system's own form stays as it is, and the change protocol
// keeps the values as they were.
TEST_F(LogsTest, HostPathsReadWithOneKindOfSeparator) {
  std::vector<std::string> mirrored;
  const ErrorLogMirror previous =
      SetErrorLogMirror([&](std::string_view entry) { mirrored.emplace_back(entry); });
  JUV_SYSLOG(plat::Value(std::string(R"(/srv/root\TEMP\qw_bestand_an_qs.txt fehlt)")),
             kErrorLogFile);
  JUV_SYSLOG(Lines{"Pfad (opt.): /srv/root\\ALLGEM\\DATEN\\", R"(F:\TEMP\x.txt)"}, kErrorLogFile);
  JUV_SYSLOG(Lines{R"(Alt: /srv/root\TEMP\)"}, kChangeProtocolFile);
  (void)SetErrorLogMirror(previous);
  EXPECT_EQ(mirrored, (Lines{"/srv/root/TEMP/qw_bestand_an_qs.txt fehlt",
                             R"(Pfad (opt.): /srv/root/ALLGEM/DATEN/ / F:\TEMP\x.txt)"}));
  const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
  EXPECT_NE(log.find("|/srv/root/TEMP/qw_bestand_an_qs.txt fehlt\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nPfad (opt.): /srv/root/ALLGEM/DATEN/\r\nF:\\TEMP\\x.txt\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(Get("F/ALLGEM/PROT/SMAT01.TXT").find("\r\nAlt: /srv/root\\TEMP\\\r\n"),
            std::string::npos)
      << Get("F/ALLGEM/PROT/SMAT01.TXT");
}

TEST_F(LogsTest, OtherValuesLogTheCallChainAndAskForTheService) {
  {
    CallGuard outer("KONTEN_PFLEGEN", 120);
    CallGuard inner("KONTO_SPEICHERN", 42);
    JUV_SYSLOG(plat::Value(17.0));
  }
  EXPECT_EQ(SystemLog(), std::string(kStamp) +
                             "JUV_UTIL|WS07\r\n"
                             "** FEHLER ** undefinierter Datentyp: N\r\n"
                             "             KONTO_SPEICHERN(42)\r\n"
                             "             KONTEN_PFLEGEN(120)\r\n");
  ASSERT_EQ(responder_.shown().size(), 1u);
  EXPECT_EQ(responder_.shown()[0].kind, BoxKind::kMsgBox);
  EXPECT_EQ(responder_.shown()[0].lines,
            Lines{"Fehler in JUV_QPSYSLOG.TXT geschrieben - Bitte SOFORT!!! Service informieren!"});

  JUV_SYSLOG(plat::Value(), "SMAT01.TXT");
  EXPECT_EQ(Get("F/ALLGEM/PROT/SMAT01.TXT"),
            std::string(kStamp) + "JUV_UTIL|WS07\r\n** FEHLER ** undefinierter Datentyp: U\r\n");
}

TEST_F(LogsTest, UnattendedRunsDoNotStopForTheServiceBox) {
  Lines logged;
  UnattendedResponder unattended([&](std::string_view m) { logged.emplace_back(m); });
  ResponderScope scope(unattended);
  JUV_SYSLOG(plat::Value(true));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Fehler in JUV_QPSYSLOG.TXT geschrieben - Bitte SOFORT!!!"),
            std::string::npos);
  EXPECT_NE(SystemLog().find("undefinierter Datentyp: L"), std::string::npos);
}

TEST_F(LogsTest, LogIsArchivedOnlyWhenLargerThanTheLimit) {
  const std::string full(500000, 'x');
  Put("F/ALLGEM/PROT/JUV_QPSYSLOG.TXT", full);
  JUV_SYSLOG("an der Grenze");
  // Exactly the limit stays where it is and is appended to.
  EXPECT_EQ(SystemLog(), full + kStamp + "JUV_UTIL|WS07                |an der Grenze\r\n");
  EXPECT_FALSE(Exists("F/ALLGEM/PROT/Archiv"));

  const std::string over = full + "y";
  Put("F/ALLGEM/PROT/JUV_QPSYSLOG.TXT", over);
  JUV_SYSLOG("neu");
  EXPECT_EQ(Get("F/ALLGEM/PROT/Archiv/JUV_QPSYSLOG_20261216_043012.TXT"), over);
  EXPECT_EQ(SystemLog(), std::string(kStamp) + "JUV_UTIL|WS07                |neu\r\n");
  EXPECT_TRUE(responder_.shown().empty());

  // A move that fails leaves the log where it is; the entry still lands.
  Put("F/ALLGEM/PROT/JUV_QPSYSLOG.TXT", over);
  FileFaultScope faults;
  faults.Fail(FileOp::kRename, R"(F:\ALLGEM\PROT\JUV_QPSYSLOG.TXT)", plat::os::kSharingViolation);
  JUV_SYSLOG("trotzdem");
  EXPECT_EQ(SystemLog(), over + kStamp + "JUV_UTIL|WS07                |trotzdem\r\n");
  EXPECT_EQ(responder_.MessageLines(),
            Lines{"Fehler JUV_Syslog - Verschieben ins Archiv gescheitert (kopieren):\n"
                  "F:\\ALLGEM\\PROT\\JUV_QPSYSLOG.TXT\nBitte Service informieren!"});
}

TEST_F(LogsTest, OversizedLogWithoutDotTakesNoEntries) {
  Put("F/LOG/PROTOKOLL", std::string(500001, 'x'));
  JUV_STD_LOG(plat::Value("neu"), R"(F:\LOG)", "PROTOKOLL");
  EXPECT_EQ(Get("F/LOG/PROTOKOLL").size(), 500001u);
  EXPECT_EQ(responder_.MessageLines(),
            Lines{"Fehler JUV_Std_Log - Dateiname ohne '.':\nF:\\LOG\\PROTOKOLL\nBitte Service "
                  "informieren!"});
}

TEST_F(LogsTest, StdLogNormalisesTheFolderAndWritesTheStampLine) {
  JUV_STD_LOG(plat::Value("Zeile"), "  %tonvera%\\allgem\\prot", "EIGEN.TXT", false, true);
  EXPECT_EQ(Get("F/ALLGEM/PROT/EIGEN.TXT"), "--- 16.12.2026 04:30:12 ---\r\nZeile\r\n");
  // Anything but text or an array writes no line, but the file is there.
  JUV_STD_LOG(plat::Value(3.0), R"(F:\ANDERS\)", "LEER.TXT");
  EXPECT_TRUE(Exists("F/ANDERS/LEER.TXT"));
  EXPECT_EQ(Get("F/ANDERS/LEER.TXT"), "");
  // The ANSI flag converts from the tables' OEM code page.
  JUV_STD_LOG(plat::Value(plat::ValueArray{"M\x81ller"}), R"(F:\ANDERS)", "OEM.TXT", true);
  EXPECT_EQ(Get("F/ANDERS/OEM.TXT"), "Müller\r\n");
}

TEST_F(LogsTest, UnwritableLogFallsBackToTheWorkstationHome) {
  FileFaultScope faults;
  faults.Fail(FileOp::kOpen, R"(F:\ALLGEM\PROT\JUV_QPSYSLOG.TXT)", plat::os::kSharingViolation);
  JUV_SYSLOG("verloren?");
  EXPECT_EQ(responder_.MessageLines(),
            Lines{"Fehler Open JUV_QPSYSLOG.TXT - Bitte Service informieren!"});
  EXPECT_EQ(Get("C/Tonvera/_JUV_Error_Log.TXT"),
            "--- nicht geschrieben in F:\\ALLGEM\\PROT\\JUV_QPSYSLOG.TXT ---\r\n" +
                std::string(kStamp) + "JUV_UTIL|WS07                |verloren?\r\n");
}

TEST_F(LogsTest, MissingProtocolFolderDoesNotStopTheProgram) {
  FileFaultScope faults;
  faults.Fail(FileOp::kMakeDir, R"(F:\ALLGEM\PROT)", plat::os::kAccessDenied);
  JUV_SYSLOG(Lines{"Kopie gescheitert"}, kErrorLogFile);
  EXPECT_EQ(responder_.MessageLines(),
            Lines{"Fehler schreiben _JUV_Error_Log.TXT - Bitte Service informieren!"});
  EXPECT_FALSE(Exists("F/ALLGEM/PROT"));
  EXPECT_EQ(Get("C/Tonvera/_JUV_Error_Log.TXT"),
            "--- nicht geschrieben in F:\\ALLGEM\\PROT\\_JUV_Error_Log.TXT ---\r\n" +
                std::string(kStamp) + "JUV_UTIL|WS07\r\nKopie gescheitert\r\n");
}

TEST_F(LogsTest, ProtocolFileWithTitleAndClosingBlock) {
  Put("F/TURNIER/PROT.TXT", "alter Inhalt\r\n");
  const std::string path = R"(F:\TURNIER\PROT.TXT)";
  const int handle = JUV_PROTOKOLL(kProtokollOpen, "Kickerturnier", 0, path);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(JUV_PROTOKOLL(kProtokollWrite, "Runde 1: M\x81ller", handle, path), handle);
  EXPECT_EQ(JUV_PROTOKOLL(4, "", handle, path), handle);  // unknown mode: nothing
  EXPECT_EQ(JUV_PROTOKOLL(kProtokollClose, "", handle, path), 0);
  EXPECT_EQ(Get("F/TURNIER/PROT.TXT"),
            "JUV_UTIL Kickerturnier \r\n"
            "Datum: 16.12.2026 04:30:12\r\n"
            "Runde 1: Müller\r\n"
            "Protokoll - Ende\r\n"
            "Datum: 16.12.2026 04:30:12\r\n");
}

TEST_F(LogsTest, ProtocolFileVariants) {
  const std::string path = R"(F:\NEU\ORDNER\P.TXT)";
  int handle = JUV_PROTOKOLL(kProtokollOpen, "", 0, path);
  (void)JUV_PROTOKOLL(kProtokollClose, "", handle, path);
  EXPECT_EQ(Get("F/NEU/ORDNER/P.TXT"),
            "JUV_UTIL  JUV/Linux Protokoll \r\nDatum: 16.12.2026 04:30:12\r\n"
            "Protokoll - Ende\r\nDatum: 16.12.2026 04:30:12\r\n");

  handle = JUV_PROTOKOLL(kProtokollOpen, "Titel", 0, path, /*frame=*/false);
  (void)JUV_PROTOKOLL(kProtokollWrite, "\x81", handle, path, false, /*ansi=*/false);
  EXPECT_EQ(JUV_PROTOKOLL(kProtokollClose, "", handle, path, false), 0);
  EXPECT_EQ(Get("F/NEU/ORDNER/P.TXT"), "\x81\r\n");
}

TEST_F(LogsTest, ProtocolFileThatCannotBeReplacedOrMadeGivesZero) {
  Put("F/P.TXT", "gehalten");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(F:\P.TXT)", plat::os::kSharingViolation);
  faults.Fail(FileOp::kCreate, R"(F:\Q.TXT)", plat::os::kAccessDenied);
  responder_.AnswerKey(27);  // the delete dialog: "Ignorieren"
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_PROTOKOLL(kProtokollOpen, "", 0, R"(F:\P.TXT)"), 0);
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_PROTOKOLL(kProtokollOpen, "", 0, R"(F:\Q.TXT)"), 0);
  EXPECT_EQ(FirstLines(), (Lines{"Fehler beim Löschen der Datei:", "Fehler beim Löschen der Datei:",
                                 "Fehler beim Anlegen der Datei:"}));
  EXPECT_EQ(responder_.shown()[1].lines, (Lines{"Fehler beim Löschen der Datei:", R"(F:\P.TXT)"}));
  EXPECT_EQ(Get("F/P.TXT"), "gehalten");
}

}  // namespace
}  // namespace juv
