#include "platform/os/path_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/os_test_fixture.h"

namespace plat::os {
namespace {

namespace fs = std::filesystem;

class PathMapTest : public OsTest {};

TEST_F(PathMapTest, FindsExistingComponentsRegardlessOfCaseAndKeepsNewOnes) {
  MakeHostFile("F/ALLGEM/DATEN/RBET.DBF", "x");
  MakeHostFile("F/ALLGEM/DATEN/rbetk1.ntx", "x");
  MakeHostFile("F/M\xC3\xBCller/Brief.txt", "x");  // UTF-8 name on disk
  SetHostEnv("JUV_CURRENT_DRIVE", "f");
  struct Case {
    const char* system;
    const char* host;  // relative to the test root
  };
  const Case kCases[] = {
      {R"(F:\ALLGEM\DATEN\rbet.dbf)", "F/ALLGEM/DATEN/RBET.DBF"},
      {R"(f:/allgem/Daten/RBETK1.NTX)", "F/ALLGEM/DATEN/rbetk1.ntx"},
      {R"(F:\ALLGEM\DATEN\)", "F/ALLGEM/DATEN"},
      {R"(F:\\ALLGEM\\\DATEN\rbet.dbf)", "F/ALLGEM/DATEN/RBET.DBF"},  // empty components
      {R"(\allgem\daten\rbet.dbf)", "F/ALLGEM/DATEN/RBET.DBF"},       // current drive
      {R"(F:allgem\daten)", "F/ALLGEM/DATEN"},                        // no separator after ":"
      {"F:\\M\xDCLLER\\BRIEF.TXT", "F/M\xC3\xBCller/Brief.txt"},      // 1252 folding of Ü
      // New components keep their case, also below a new folder.
      {R"(F:\ALLGEM\DATEN\neu.dbf)", "F/ALLGEM/DATEN/neu.dbf"},
      {R"(F:\allgem\Neu\Sub\x.TXT)", "F/ALLGEM/Neu/Sub/x.TXT"},
      {"F:\\ALLGEM\\Gr\xF6\xDF"
       "e.txt",
       "F/ALLGEM/Gr\xC3\xB6\xC3\x9F"
       "e.txt"},  // 1252 to UTF-8
      {R"(C:\Tonvera\)", "C/Tonvera"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(HostPath(c.system), root_ / c.host);
  }
}

TEST_F(PathMapTest, ExactNameWinsOverCaseVariants) {
  MakeHostFile("F/X/a.txt", "lower");
  MakeHostFile("F/X/A.TXT", "upper");
  EXPECT_EQ(HostPath(R"(F:\X\a.txt)"), root_ / "F/X/a.txt");
  EXPECT_EQ(HostPath(R"(F:\X\A.TXT)"), root_ / "F/X/A.TXT");
  // Neither exact: the smallest byte name, so every call picks the same file.
  EXPECT_EQ(HostPath(R"(F:\X\a.TXT)"), root_ / "F/X/A.TXT");
}

TEST_F(PathMapTest, RootsOfDrivesSharesHostAndRelativePaths) {
  MakeHostFile("data/ALLGEM/PROT/LOG.TXT", "x");
  MakeHostFile("unc/SERVER/Share/A.TXT", "x");
  SetHostEnv("JUV_UNC_ROOT", (root_ / "unc").string());
  // A data root from the environment is a host path with Windows parts appended.
  EXPECT_EQ(HostPath((root_ / "data").string() + R"(\allgem\prot\log.txt)"),
            root_ / "data/ALLGEM/PROT/LOG.TXT");
  EXPECT_EQ(HostPath(R"(\\server\SHARE\a.txt)"), root_ / "unc/SERVER/Share/A.TXT");
  // Drives without JUV_DRIVE_X live in the user's data folder.
  EXPECT_EQ(HostPath(R"(D:\Temp\x.pdf)"), root_ / "xdg/tonvera/D/Temp/x.pdf");
  SetHostEnv("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(HostPath(R"(d:\Temp\)"), root_ / "home/.local/share/tonvera/D/Temp");
  EXPECT_EQ(DriveRoot('f'), root_ / "F");
  EXPECT_FALSE(IsDefaultDriveRoot('F'));
  EXPECT_TRUE(IsDefaultDriveRoot('D'));

  const fs::path saved = fs::current_path();
  fs::current_path(root_ / "data");
  EXPECT_EQ(HostPath(R"(allgem\Prot\log.txt)"), fs::path("ALLGEM/PROT/LOG.TXT"));
  EXPECT_EQ(HostPath(R"(LOCAX\x.ini)"), fs::path("LOCAX/x.ini"));
  fs::current_path(saved);
}

TEST_F(PathMapTest, SystemPathShowsHostPathsInDriveForm) {
  const fs::path file = MakeHostFile("F/ALLGEM/DATEN/RBET.DBF", "x");
  SetHostEnv("JUV_DRIVE_G", (root_ / "F/ALLGEM").string());
  struct Case {
    fs::path host;
    std::string system;
  };
  const Case kCases[] = {
      {root_ / "C", R"(C:\)"},
      {root_ / "C/Tonvera/", R"(C:\Tonvera)"},
      {root_ / "F/ALLGEM/DATEN/RBET.DBF", R"(G:\DATEN\RBET.DBF)"},  // the longest root wins
      {root_ / "F/M\xC3\xBCller", "F:\\M\xFCller"},                 // UTF-8 to 1252
      {"/usr/share/doc", "/usr/share/doc"},                         // below no drive
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host.string());
    EXPECT_EQ(SystemPath(c.host), c.system);
  }
  EXPECT_EQ(HostPath(SystemPath(file)), file);
}

TEST_F(PathMapTest, ShownPathIsTheHostPathIn1252) {
  MakeHostFile("F/ALLGEM/DATEN/RBET.DBF", "x");
  MakeHostFile("data/QPMASTER/juv_util", "x");
  MakeHostFile("F/M\xC3\xBCller/Brief.txt", "x");
  const std::string root = root_.string();
  struct Case {
    std::string system;
    std::string shown;
  };
  const Case kCases[] = {
      {R"(F:\allgem\daten\rbet.dbf)", root + "/F/ALLGEM/DATEN/RBET.DBF"},
      // A data root from the environment with the system's parts appended.
      {root + R"(/data\QPMASTER\JUV_UTIL)", root + "/data/QPMASTER/juv_util"},
      {R"(C:\Tonvera\LOCAX\JUV_UPD.INI)", root + "/C/Tonvera/LOCAX/JUV_UPD.INI"},
      {R"(F:\ALLGEM\)", root + "/F/ALLGEM/"},  // a folder keeps its closing separator
      {"F:\\M\xFCller\\BRIEF.TXT", root + "/F/M\xFCller/Brief.txt"},  // 1252, not UTF-8
      {std::string("F:\\A\0B", 6), std::string("F:\\A\0B", 6)},       // no host path
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(ShownPath(c.system), c.shown);
  }
}

// Messages join a data root given as a host path with system parts; people
// read one kind of separator.
TEST(OneKindOfSeparatorTest, WritesHostPathsWithSlashesOnly) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {R"(/srv/tonvera\temp\import_DIO\)", "/srv/tonvera/temp/import_DIO/"},
      {R"(Datei: /srv/tonvera\TEMP\x.txt fehlt)", "Datei: /srv/tonvera/TEMP/x.txt fehlt"},
      {R"(Quelle: "/srv/t\a.txt" und (/srv/t\b))", R"(Quelle: "/srv/t/a.txt" und (/srv/t/b))"},
      {R"(F:\ALLGEM\DATEN\RBET.DBF)", R"(F:\ALLGEM\DATEN\RBET.DBF)"},
      {R"(\\SERVER\SHARE\A.TXT)", R"(\\SERVER\SHARE\A.TXT)"},
      {R"(Standardtexten, PAR/SAx: 1 a\b)", R"(Standardtexten, PAR/SAx: 1 a\b)"},
      {"  zwei  Blanks /a\\b ", "  zwei  Blanks /a/b "},
      {"ungültig:\r/a\\b\rPfad\n/c\\d", "ungültig:\r/a/b\rPfad\n/c/d"},
      {R"(Datei:/srv/t\TEMP\x.txt)", "Datei:/srv/t/TEMP/x.txt"},
      {R"(cPfad=/srv/t\TEMP\)", "cPfad=/srv/t/TEMP/"},
      {R"(Art:PAR/SA\x)", R"(Art:PAR/SA\x)"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OneKindOfSeparator(c.text), c.shown);
  }
}

TEST(IsFullPathTest, TellsFullFromRelativePaths) {
  struct Case {
    const char* path;
    bool full;
  };
  constexpr Case kCases[] = {
      {R"(C:\TEMP\A.TXT)", true}, {R"(\\SERVER\SHARE\A)", true},
      {"/srv/tonvera", true},     {R"(\ALLGEM\DATEN)", false},
      {R"(LOCAX\x.ini)", false},  {"C:", false},
      {"C:TEMP", false},          {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFullPath(c.path), c.full);
  }
}

}  // namespace
}  // namespace plat::os
