#include "util/tabletools/typed_path.h"

#include <string>

#include "util/tabletools/tabletools_test_fixture.h"

namespace juv {
namespace {

class TypedPathTest : public TableToolsTest {};

TEST_F(TypedPathTest, TakesHostPathsBelowADriveAsDrivePathsAndKeepsTheCase) {
  std::filesystem::create_directories(root_ / "elsewhere" / "Kunden");
  const std::string f = (root_ / "F").string();
  const std::string elsewhere = (root_ / "elsewhere").string();
  struct Case {
    std::string typed;
    std::string taken;
  };
  const Case cases[] = {
      {R"(  f:\allgem\daten\rbet.dbf  )", R"(f:\allgem\daten\rbet.dbf)"},
      {R"(F:\ALLGEM\DATEN\)", R"(F:\ALLGEM\DATEN\)"},
      {"rbet.dbf", "rbet.dbf"},
      {f + "/ALLGEM/DATEN/rbet.dbf", R"(F:\ALLGEM\DATEN\rbet.dbf)"},
      {f + "/ALLGEM/DATEN/", R"(F:\ALLGEM\DATEN\)"},
      {f + "/allgem/daten/Neu.dbf", R"(F:\allgem\daten\Neu.dbf)"},
      {elsewhere + "/Kunden/rbet.dbf", elsewhere + "/Kunden/rbet.dbf"},
      {elsewhere + "/KUNDEN/rbet.dbf", elsewhere + "/KUNDEN/rbet.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TakenPath(c.typed), c.taken);
  }
}

TEST_F(TypedPathTest, SplitsAtEitherSeparatorAndFindsExtensionsInAnyCase) {
  EXPECT_EQ(FolderOf(R"(F:\ALLGEM\DATEN\RBET.DBF)"), R"(F:\ALLGEM\DATEN\)");
  EXPECT_EQ(FolderOf("/srv/tonvera/ALLGEM/DATEN/rbet.dbf"), "/srv/tonvera/ALLGEM/DATEN/");
  EXPECT_EQ(FolderOf("rbet.dbf"), "");
  EXPECT_EQ(LastSeparator("rbet.dbf"), std::string::npos);
  EXPECT_EQ(FindExtension("/srv/rbet.dbf", ".DBF"), 9u);
  EXPECT_EQ(FindExtension(R"(C:\CLDDF\SMAT01.DDF)", ".ddf"), 15u);
  EXPECT_EQ(FindExtension("/srv/liste.txt", ".DBF"), std::string::npos);
}

}  // namespace
}  // namespace juv
