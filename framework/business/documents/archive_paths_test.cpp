#include "framework/business/documents/archive_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/access/table_access_fixture.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

class ArchivePathsTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 3, 5), .hour = 9, .minute = 7, .second = 3});
  }
  void TearDown() override {
    plat::os::ClearTestClock();
    TableAccessTest::TearDown();
  }

  void WriteHost(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
};

TEST_F(ArchivePathsTest, ReplacesPlaceholdersInAnyCaseAndCreatesTheFolder) {
  struct Case {
    const char* raw;
    const char* expected;
  };
  const Case cases[] = {
      {R"(%TONVERA%\Archiv\[JAHR]\[MONAT])", R"(F:\ARCHIV\2026\03\)"},
      {R"(%tonvera%\archiv\[jahr]\[Monat]\[tag]\)", R"(F:\ARCHIV\2026\03\05\)"},
      {R"(%TONVERA%\A\[JAHR]_[JAHR]\)", R"(F:\A\2026_2026\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    const std::string path = GET_ARCH_PFAD(c.raw, plat::Date::FromYmd(2026, 3, 5));
    EXPECT_EQ(path, c.expected);
    EXPECT_TRUE(plat::os::DirExists(path));
  }
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(ArchivePathsTest, DataRootKeepsItsCase) {
  PublicVars().Tonvera = "f:";
  EXPECT_EQ(GET_ARCH_PFAD(R"(%TONVERA%\x)", plat::Date::FromYmd(2025, 12, 1), false), R"(f:\X\)");
}

TEST_F(ArchivePathsTest, EmptyDateWarnsOnceAndUsesToday) {
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(GET_ARCH_PFAD(R"(C:\Arc\[JAHR][MONAT][TAG])", plat::Date(), false),
            R"(C:\ARC\20260305\)");
  ASSERT_EQ(responder_.shown().size(), 1u);
  EXPECT_EQ(responder_.shown()[0].lines[1], "Ungültiges (leeres) Datum übergeben.");
  EXPECT_EQ(responder_.shown()[0].picture, kPictureWarning);
  // Left out: today, no warning.
  EXPECT_EQ(GET_ARCH_PFAD(R"(C:\Arc\[TAG])"), R"(C:\ARC\05\)");
  EXPECT_EQ(responder_.shown().size(), 1u);
}

TEST_F(ArchivePathsTest, WithoutCreateFlagNoFolderIsMade) {
  const std::string path = GET_ARCH_PFAD(R"(C:\NotMade\[JAHR])", std::nullopt, false);
  EXPECT_EQ(path, R"(C:\NOTMADE\2026\)");
  EXPECT_FALSE(plat::os::DirExists(path));
}

TEST_F(ArchivePathsTest, ArchivesUnderStampedUpperCaseNames) {
  WriteHost("C/TEMP/Rechnung.pdf", "pdf");
  WriteHost("C/TEMP/Liste", "txt");
  ASSERT_TRUE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(c:\temp\Rechnung.pdf)", R"(C:\Arch\[JAHR])"));
  ASSERT_TRUE(
      AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(c:\temp\Rechnung.pdf)", R"(C:\Front\[JAHR])", true));
  ASSERT_TRUE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(c:\temp\Liste)", R"(C:\Arch\[JAHR])"));
  EXPECT_EQ(HostNames("C/ARCH/2026"),
            (std::vector<std::string>{"LISTE_20260305_090703", "RECHNUNG_20260305_090703.PDF"}));
  EXPECT_EQ(HostNames("C/FRONT/2026"), (std::vector<std::string>{"20260305_090703_RECHNUNG.PDF"}));
  EXPECT_TRUE(plat::os::FileExists(R"(C:\TEMP\Rechnung.pdf)"));  // the file stays
  EXPECT_TRUE(responder_.shown().empty());
}

TEST_F(ArchivePathsTest, SecondArchiveInTheSameSecondKeepsTheFirst) {
  WriteHost("C/TEMP/R.PDF", "first");
  ASSERT_TRUE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(C:\TEMP\R.PDF)", R"(C:\Arch)"));
  WriteHost("C/TEMP/R.PDF", "second");
  ASSERT_TRUE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(C:\TEMP\R.PDF)", R"(C:\Arch)"));
  WriteHost("C/TEMP/R.PDF", "third");
  ASSERT_TRUE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(R"(C:\TEMP\R.PDF)", R"(C:\Arch)"));
  EXPECT_EQ(HostNames("C/ARCH"),
            (std::vector<std::string>{"R_20260305_090703.PDF", "R_20260305_090703_2.PDF",
                                      "R_20260305_090703_3.PDF"}));
  std::ifstream first(root_ / "C/ARCH/R_20260305_090703.PDF");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "first");
}

TEST_F(ArchivePathsTest, RefusesMissingFileAndFileWithoutFolder) {
  std::ofstream("ARCHIVE_PATHS_TEST_X.PDF") << "x";
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {R"(C:\TEMP\FEHLT.PDF)", "Quelldatei nicht gefunden!"},
      // Exists in the current folder, but a bare name is refused all the same.
      {"ARCHIVE_PATHS_TEST_X.PDF", "Ungültiger Dateiname Quelle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t before = responder_.shown().size();
    responder_.AnswerKey(kKeyReturn);
    EXPECT_FALSE(AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(c.file, R"(C:\Arch)"));
    ASSERT_EQ(responder_.shown().size(), before + 1);
    const std::vector<std::string> lines = responder_.shown().back().lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Archivierung fehlgeschlagen:");
    EXPECT_EQ(lines[3], c.error);
  }
  std::filesystem::remove("ARCHIVE_PATHS_TEST_X.PDF");
}

TEST_F(ArchivePathsTest, ExportPathDoublesBackslashes) {
  EXPECT_EQ(JUV_GET_LLEXPORT_PFAD(R"(C:\Export\PDF)"), R"(C:\\Export\\PDF\\)");
  EXPECT_EQ(JUV_GET_LLEXPORT_PFAD(R"(C:\Export\PDF\)"), R"(C:\\Export\\PDF\\)");
  EXPECT_EQ(JUV_GET_LLEXPORT_PFAD(R"(\\srv\share\x\)"), R"(\\srv\\share\\x\\)");
}

}  // namespace
}  // namespace juv
