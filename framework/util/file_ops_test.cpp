#include "framework/util/file_ops.h"

#include <gtest/gtest.h>

#include "framework/base/program_end.h"
#include "framework/util/file_faults.h"
#include "framework/util/file_test_fixture.h"
#include "platform/os/file_ops.h"
#include "platform/os/os_status.h"

namespace juv {
namespace {

using Lines = std::vector<std::string>;
using Buttons = std::vector<MessageButton>;

class FileOpsTest : public FileTest {
 protected:
  std::string ErrorLog() const { return Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT"); }
};

TEST_F(FileOpsTest, DeleteOfMissingFileIsTrueWithoutMessage) {
  EXPECT_TRUE(JUV_FILEDELETE(R"(C:\TEMP\NONE.TXT)"));
  Put("C/TEMP/A.TXT", "x");
  EXPECT_TRUE(JUV_FILEDELETE(R"(C:\TEMP\a.txt)"));
  EXPECT_FALSE(Exists("C/TEMP/A.TXT"));
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(FileOpsTest, FailedDeleteNamesTheLikelyHolderAndRetries) {
  struct Case {
    const char* path;
    const char* host;
    Lines hints;
  };
  const Case cases[] = {
      {R"(C:\TEMP\LISTE.LL)", "C/TEMP/LISTE.LL",
       {"Ist vielleicht in einem anderen Fenster der List&&Label-", "Viewer mit der Datei geöffnet?"}},
      {R"(C:\TEMP\EXPORT.CSV)", "C/TEMP/EXPORT.CSV",
       {"Ist vielleicht in einem anderen Fenster die Datei", "mit Excel (o.ä.) geöffnet?"}},
      {R"(C:\TEMP\BILD.PNG)", "C/TEMP/BILD.PNG", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Put(c.host, "x");
    FileFaultScope faults;
    faults.Fail(FileOp::kDelete, c.path, plat::os::kSharingViolation, 1);
    responder_.AnswerKey(10);  // "~Ja": erase again, which works now
    EXPECT_TRUE(JUV_FILEDELETE(c.path));
    EXPECT_FALSE(Exists(c.host));

    Lines expected = {"Fehler beim Löschen der Datei:", c.path, "Fehler Nr.: 32"};
    expected.insert(expected.end(), c.hints.begin(), c.hints.end());
    expected.push_back("Neuer Löschversuch?");
    const auto shown = responder_.shown().back();
    EXPECT_EQ(shown.lines, expected);
    EXPECT_EQ(shown.buttons, (Buttons{{10, "~Ja"}, {27, "Ignorieren"}}));
    EXPECT_EQ(shown.picture, 2029);
  }

  Put("C/TEMP/LISTE.LL", "x");
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(C:\TEMP\LISTE.LL)", plat::os::kSharingViolation);
  responder_.AnswerKey(27);
  EXPECT_FALSE(JUV_FILEDELETE(R"(C:\TEMP\LISTE.LL)"));
  // Silent: one attempt, no box, no log line.
  const size_t boxes = responder_.shown().size();
  EXPECT_FALSE(JUV_FILEDELETE(R"(C:\TEMP\LISTE.LL)", false));
  EXPECT_EQ(responder_.shown().size(), boxes);
  EXPECT_FALSE(Exists("F/ALLGEM/PROT/_JUV_Error_Log.TXT"));
  EXPECT_TRUE(Exists("C/TEMP/LISTE.LL"));
}

TEST_F(FileOpsTest, CopyCreatesTheTargetFolderChain) {
  Put("C/TEMP/A.TXT", "inhalt");
  EXPECT_TRUE(JUV_FILECOPY(R"(C:\TEMP\A.TXT)", R"(F:\NEU\TIEF\B.TXT)"));
  EXPECT_EQ(Get("F/NEU/TIEF/B.TXT"), "inhalt");
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(FileOpsTest, CopyThatFailsHalfWayKeepsTheOldTarget) {
  Put("C/TEMP/NEU.TXT", std::string(100000, 'n'));
  Put("F/ZIEL/A.TXT", "alter Stand");
  plat::os::FailNthWriteForTest(1);
  const bool copied = JUV_FILECOPY(R"(C:\TEMP\NEU.TXT)", R"(F:\ZIEL\A.TXT)");
  plat::os::FailNthWriteForTest(0);
  EXPECT_FALSE(copied);
  EXPECT_EQ(Get("F/ZIEL/A.TXT"), "alter Stand");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "F" / "ZIEL"),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
  EXPECT_TRUE(responder_.shown().empty());

  EXPECT_TRUE(JUV_FILECOPY(R"(C:\TEMP\NEU.TXT)", R"(F:\ZIEL\A.TXT)"));
  EXPECT_EQ(Get("F/ZIEL/A.TXT"), std::string(100000, 'n'));
}

TEST_F(FileOpsTest, CopyFailuresAreShownOrLogged) {
  Put("C/TEMP/A.TXT", "x");
  SetHostEnv("JUV_DRIVE_X", (root_ / "no-such-mount").string());
  struct Case {
    const char* name;
    const char* source;
    const char* target;
    Lines shown;
    Lines logged;
  };
  const Case cases[] = {
      {"missing drive", R"(C:\TEMP\A.TXT)", R"(X:\A.TXT)",
       {"Fehler Aufruf JUV_FileCopy()", "ZielPfad nicht vorhanden:", R"(X:\)"},
       {"Fehler Aufruf JUV_FileCopy()", R"(ZielPfad nicht vorhanden: X:\)"}},
      {"missing source", R"(C:\TEMP\NONE.TXT)", R"(C:\TEMP\B.TXT)",
       {"Fehler Aufruf JUV_FileCopy()", "Quelldatei nicht vorhanden:", R"(C:\TEMP\NONE.TXT)"},
       {"Fehler Aufruf JUV_FileCopy()", R"(Quelldatei nicht vorhanden: C:\TEMP\NONE.TXT)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_.AnswerKey(13);
    EXPECT_FALSE(JUV_FILECOPY(c.source, c.target));
    EXPECT_EQ(responder_.shown().back().lines, c.shown);
    EXPECT_EQ(responder_.shown().back().picture, 2029);

    const size_t boxes = responder_.shown().size();
    std::filesystem::remove(root_ / "F/ALLGEM/PROT/_JUV_Error_Log.TXT");
    EXPECT_FALSE(JUV_FILECOPY(c.source, c.target, false));
    EXPECT_EQ(responder_.shown().size(), boxes);
    EXPECT_EQ(ErrorLog(), "16.12.2026|04:30:12|JUV_UTIL|WS07\r\n" + c.logged[0] + "\r\n" +
                              c.logged[1] + "\r\n");
  }
}

TEST_F(FileOpsTest, CopyChecksFreeSpaceExceptOnShares) {
  Put("C/TEMP/A.TXT", std::string(2000, 'a'));
  std::filesystem::create_directories(root_ / "UNC" / "SERVER" / "SHARE");
  FileFaultScope faults;
  faults.SetFreeSpace(1000);
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_FILECOPY(R"(C:\TEMP\A.TXT)", R"(F:\B.TXT)"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Nicht genügend freier Speicherplatz auf Laufwerk F:",
                   "Freier Platz:      1.000 Byte", "benötigter Platz:      2.000 Byte"}));
  EXPECT_FALSE(Exists("F/B.TXT"));

  EXPECT_TRUE(JUV_FILECOPY(R"(C:\TEMP\A.TXT)", R"(\\SERVER\SHARE\B.TXT)"));
  EXPECT_EQ(Get("UNC/SERVER/SHARE/B.TXT"), std::string(2000, 'a'));
}

TEST_F(FileOpsTest, UnreadableSourceAsksAgainOrLogsWhenSilent) {
  Put("C/TEMP/A.TXT", "x");
  FileFaultScope faults;
  faults.Fail(FileOp::kOpen, R"(C:\TEMP\A.TXT)", plat::os::kSharingViolation, 1);
  responder_.AnswerKey(13);
  EXPECT_TRUE(JUV_FILECOPY(R"(C:\TEMP\A.TXT)", R"(C:\TEMP\B.TXT)"));
  const auto asked = responder_.shown().back();
  EXPECT_EQ(asked.lines[2], "existiert, es kann aber nicht darauf zugegriffen werden!");
  EXPECT_EQ(asked.buttons, (Buttons{{13, "Neuer Versuch"}, {27, "~Abbruch"}}));
  EXPECT_EQ(asked.picture, 2028);

  faults.Fail(FileOp::kOpen, R"(C:\TEMP\A.TXT)", plat::os::kSharingViolation, 1);
  EXPECT_FALSE(JUV_FILECOPY(R"(C:\TEMP\A.TXT)", R"(C:\TEMP\C.TXT)", false));
  EXPECT_EQ(ErrorLog(),
            "16.12.2026|04:30:12|JUV_UTIL|WS07\r\n"
            "Fehler beim Kopieren einer Datei (Quelle konnte nicht Readonly geöffnet werden, "
            "Message ausgeschaltet):\r\n"
            "Quelldatei: C:\\TEMP\\A.TXT\r\nZieldatei: C:\\TEMP\\C.TXT\r\n");
  EXPECT_FALSE(Exists("C/TEMP/C.TXT"));
}

TEST_F(FileOpsTest, RenameReportsEveryFailure) {
  Put("C/TEMP/A.TXT", "a");
  EXPECT_TRUE(JUV_FILERENAME(R"(C:\TEMP\A.TXT)", R"(C:\TEMP\B.TXT)"));
  EXPECT_EQ(Get("C/TEMP/B.TXT"), "a");

  struct Case {
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {plat::os::kFileNotFound, "Datei nicht gefunden"},
      {plat::os::kPathNotFound, "Ungültiger Pfad"},
      {plat::os::kAccessDenied, "Zugriff verweigert"},
      {plat::os::kNotSameDevice, "Neue Datei auf anderem Laufwerk"},
      {plat::os::kDiskFull, "Fehler Nr. -112"},  // no named code, still a failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FileFaultScope faults;
    faults.Fail(FileOp::kRename, R"(C:\TEMP\B.TXT)", c.code, 1);
    responder_.AnswerKey(10);
    EXPECT_FALSE(JUV_FILERENAME(R"(C:\TEMP\B.TXT)", R"(D:\B.TXT)"));
    const auto shown = responder_.shown().back();
    EXPECT_EQ(shown.lines, (Lines{"Fehler beim Umbenennen einer Datei!", "Dateiname alt:",
                                  R"(C:\TEMP\B.TXT)", "Dateiname neu:", R"(D:\B.TXT)",
                                  std::string("Fehler: ") + c.reason,
                                  "Weiter machen oder Programm abbrechen?"}));
    EXPECT_EQ(shown.buttons, (Buttons{{10, "Weiter"}, {27, "Abbruch"}}));
  }

  // A rename onto an existing file fails instead of replacing it.
  Put("C/TEMP/C.TXT", "c");
  EXPECT_FALSE(JUV_FILERENAME(R"(C:\TEMP\B.TXT)", R"(C:\TEMP\C.TXT)", false));
  EXPECT_EQ(Get("C/TEMP/C.TXT"), "c");

  FileFaultScope faults;
  faults.Fail(FileOp::kRename, R"(C:\TEMP\B.TXT)", plat::os::kAccessDenied, 1);
  responder_.AnswerKey(27);
  EXPECT_THROW((void)JUV_FILERENAME(R"(C:\TEMP\B.TXT)", R"(C:\TEMP\D.TXT)"), ProgramEnd);
}

TEST_F(FileOpsTest, SizeDateAndTimeOfAFile) {
  Put("C/TEMP/A.TXT", std::string(1234, 'a'));
  Put("C/TEMP/A2.TXT", "b");
  plat::os::LocalTime changed = FixedNow();
  changed.date = plat::Date::FromYmd(2025, 3, 9);
  changed.hour = 17;
  changed.minute = 5;
  changed.second = 9;
  ASSERT_TRUE(plat::os::SetFileTime(R"(C:\TEMP\A.TXT)", changed).ok());

  EXPECT_EQ(JUV_FILESIZE(R"(C:\TEMP\A.TXT)"), 1234);
  EXPECT_EQ(JUV_FILEDATE(R"(C:\TEMP\A.TXT)"), plat::Date::FromYmd(2025, 3, 9));
  EXPECT_EQ(JUV_FILETIME(R"(C:\TEMP\A.TXT)"), "17:05:09");
  // A mask matching two files: the empty results, without a message.
  EXPECT_EQ(JUV_FILESIZE(R"(C:\TEMP\A*.TXT)"), 0);
  EXPECT_TRUE(responder_.shown().empty());

  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_FILESIZE(R"(C:\TEMP\NONE.TXT)"), 0);
  EXPECT_TRUE(JUV_FILEDATE(R"(C:\TEMP\NONE.TXT)").empty());
  EXPECT_EQ(JUV_FILETIME(R"(C:\TEMP\NONE.TXT)"), "");
  EXPECT_EQ(FirstLines(), (Lines{"Funktionsfehler Aufruf JUV_FileSize()",
                                 "Funktionsfehler Aufruf JUV_FileDate()",
                                 "Funktionsfehler Aufruf JUV_FileTime()"}));
  EXPECT_EQ(responder_.shown()[0].lines,
            (Lines{"Funktionsfehler Aufruf JUV_FileSize()", "Datei existiert nicht:",
                   R"(C:\TEMP\NONE.TXT)", "Bitte Service anfordern!"}));
}

TEST_F(FileOpsTest, DirNeuCreatesEachMissingLevel) {
  std::filesystem::create_directories(root_ / "UNC" / "SERVER" / "SHARE");
  SetHostEnv("JUV_DRIVE_D", (root_ / "D").string());
  std::filesystem::create_directories(root_ / "D");
  EXPECT_TRUE(JUV_DIRNEU(R"(D:\A\B)"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "D/A/B"));
  EXPECT_TRUE(JUV_DIRNEU(R"(\\SERVER\SHARE\A)"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "UNC/SERVER/SHARE/A"));
  EXPECT_TRUE(JUV_DIRNEU("D:"));
  EXPECT_TRUE(responder_.shown().empty());

  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_DIRNEU(R"(A\B)"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Aufruf JUV_DirNeu() mit falschem Parameter:", R"(A\B)"}));

  FileFaultScope faults;
  faults.Fail(FileOp::kMakeDir, R"(D:\X)", plat::os::kAccessDenied);
  responder_.AnswerKey(13);
  EXPECT_FALSE(JUV_DIRNEU(R"(D:\X\Y)"));
  EXPECT_EQ(responder_.shown().back().lines,
            (Lines{"Fehler beim Anlegen eines Verzeichnisses:", R"(D:\X)", "Fehler Nr.: -5",
                   "Keine Zugriffsrechte!"}));
  EXPECT_FALSE(std::filesystem::exists(root_ / "D/X"));
}

TEST_F(FileOpsTest, CheckPathCreatesOrEndsTheProgram) {
  EXPECT_TRUE(JUV_CHECKPATH(R"(C:\TEMP\)"));
  EXPECT_TRUE(JUV_CHECKPATH(R"(C:\TEMP)", true));
  EXPECT_FALSE(JUV_CHECKPATH(R"(C:\NEU\)", true));
  EXPECT_FALSE(Exists("C/NEU"));
  EXPECT_TRUE(JUV_CHECKPATH(R"(C:\NEU\)"));
  EXPECT_TRUE(Exists("C/NEU"));

  FileFaultScope faults;
  faults.Fail(FileOp::kMakeDir, R"(C:\GESPERRT)", plat::os::kAccessDenied);
  responder_.AnswerKey(13);  // the level's message
  responder_.AnswerKey(13);  // "Pfad konnte nicht angelegt werden:"
  EXPECT_THROW((void)JUV_CHECKPATH(R"(C:\GESPERRT\)"), ProgramEnd);
  EXPECT_EQ(responder_.shown()[1].lines,
            (Lines{"Pfad konnte nicht angelegt werden:", R"(C:\GESPERRT)", "Fehler: 5",
                   "Keine Zugriffsrechte!", "Programm bricht ab!"}));
  // A read-only file system names its own reason.
  faults.Fail(FileOp::kMakeDir, R"(C:\NURLESEN)", plat::os::kWriteProtected);
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_THROW((void)JUV_CHECKPATH(R"(C:\NURLESEN\)"), ProgramEnd);
  Lines last;
  for (const auto& box : responder_.shown()) {
    if (!box.lines.empty() && box.lines[0] == "Pfad konnte nicht angelegt werden:") last = box.lines;
  }
  EXPECT_EQ(last,
            (Lines{"Pfad konnte nicht angelegt werden:", R"(C:\NURLESEN)", "Fehler: 19",
                   "Keine Zugriffsrechte!", "Programm bricht ab!"}));
}

TEST_F(FileOpsTest, FolderListingsAndEmptyingAFolder) {
  Put("C/DATEN/A.TXT", "a");
  Put("C/DATEN/B.DBF", "b");
  Put("C/DATEN/.versteckt", "h");
  Put("C/DATEN/SUB/C.TXT", "c");
  std::filesystem::create_directories(root_ / "C/DATEN/.git");

  EXPECT_EQ(JUV_GET_SUBDIRECTORIES(R"(C:\DATEN\*.*)"), Lines{"SUB"});
  EXPECT_EQ(JUV_FILESEEK(R"(C:\DATEN\*.*)"), (Lines{"A.TXT", "B.DBF"}));
  EXPECT_EQ(JUV_FILESEEK(R"(C:\DATEN\*.TXT)"), Lines{"A.TXT"});
  EXPECT_EQ(JUV_FILESEEK(R"(C:\DATEN\*.*)", "D"), (Lines{"A.TXT", "B.DBF", "SUB"}));
  EXPECT_TRUE(JUV_FILESEEK(R"(C:\NIRGENDS\*.*)").empty());

  EXPECT_TRUE(JUV_VERZEICHNIS_LOESCHEN(R"(  C:\DATEN  )"));
  EXPECT_FALSE(Exists("C/DATEN/A.TXT"));
  EXPECT_FALSE(Exists("C/DATEN/B.DBF"));
  EXPECT_TRUE(Exists("C/DATEN/SUB/C.TXT"));
}

TEST_F(FileOpsTest, TemporaryCopyNameSkipsHeldFiles) {
  EXPECT_EQ(GET_TEMPKOPIEFILENAME("PDF"), R"(C:\TEMP\TonveraTempfile_000.PDF)");
  Put("C/TEMP/TonveraTempfile_000.PDF", "alt");
  EXPECT_EQ(GET_TEMPKOPIEFILENAME("PDF"), R"(C:\TEMP\TonveraTempfile_000.PDF)");
  EXPECT_FALSE(Exists("C/TEMP/TonveraTempfile_000.PDF"));  // deleted to free the name

  FileFaultScope faults;
  Put("C/TEMP/TonveraTempfile_000.PDF", "gehalten");
  faults.Fail(FileOp::kDelete, R"(C:\TEMP\TonveraTempfile_000.PDF)", plat::os::kSharingViolation);
  EXPECT_EQ(GET_TEMPKOPIEFILENAME("PDF"), R"(C:\TEMP\TonveraTempfile_001.PDF)");
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(FileOpsTest, TemporaryCopyNameFailsVisiblyWhenAllAreHeld) {
  FileFaultScope faults;
  for (int n = 0; n <= 999; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "TonveraTempfile_%03d.TXT", n);
    Put(std::string("C/TEMP/") + name, "x");
    faults.Fail(FileOp::kDelete, std::string(R"(C:\TEMP\)") + name, plat::os::kSharingViolation);
  }
  responder_.AnswerKey(13);
  EXPECT_EQ(GET_TEMPKOPIEFILENAME("TXT"), std::nullopt);
  EXPECT_EQ(FirstLines(), Lines{"Kein freier Name für eine temporäre Kopie in:"});
}

}  // namespace
}  // namespace juv
