#include "framework/access/table_registry.h"

#include <gtest/gtest.h>

#include "framework/access/window_registry.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"

namespace juv {
namespace {

struct ParseCase {
  const char* what;
  const char* ini;
  std::vector<TableRegistryRow> rows;
};

TEST(TableSectionTest, RowsFollowThePathRule) {
  const ParseCase cases[] = {
      {"department folder gets DATEN",
       "[TABELLEN]\r\nRBET,3;ABTRECHT\r\n",
       {{"RBET", 3, R"(F:\ABTRECHT\DATEN\)"}}},
      {"folder naming DATEN stays",
       "[TABELLEN]\r\nXALIVE,1;ALLGEM\\DATEN\r\n",
       {{"XALIVE", 1, R"(F:\ALLGEM\DATEN\)"}}},
      {"TERMIN tables lie in the folder",
       "[TABELLEN]\r\nTERMIN,2;ALLGEM\r\nTERMINE,2;ALLGEM\r\n",
       {{"TERMIN", 2, R"(F:\ALLGEM\)"}, {"TERMINE", 2, R"(F:\ALLGEM\)"}}},
      {"lower case header and rows",
       "x=1\r\n[tabellen]\r\nstexte,0;allgem\r\n",
       {{"STEXTE", 0, R"(F:\ALLGEM\DATEN\)"}}},
      {"section ends at next header",
       "[TABELLEN]\r\nA,1;X\r\n[PARAMETER]\r\nB,1;Y\r\n",
       {{"A", 1, R"(F:\X\DATEN\)"}}},
      {"last row of the file without line end",
       "[TABELLEN]\r\nA,1;X\r\nB,2;Y",
       {{"A", 1, R"(F:\X\DATEN\)"}, {"B", 2, R"(F:\Y\DATEN\)"}}},
      {"blanks trimmed, backslashes dropped",
       "[TABELLEN]\r\n RBET ,3; \\ABTRECHT\\ \r\n\r\n",
       {{"RBET", 3, R"(F:\ABTRECHT\DATEN\)"}}},
      {"empty section", "[TABELLEN]\r\n[X]\r\n", {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Result<std::vector<TableRegistryRow>> rows = ParseTableSection(c.ini, "F:");
    ASSERT_TRUE(rows.ok()) << rows.status().message();
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(TableSectionTest, RefusesMissingHeaderAndMalformedRows) {
  struct Case {
    const char* what;
    const char* ini;
    plat::Status::Kind kind;
  };
  const Case cases[] = {
      {"no header", "[PARAMETER]\r\nA,1;X\r\n", plat::Status::Kind::kNotFound},
      {"blank before line end", "[TABELLEN] \r\nA,1;X\r\n", plat::Status::Kind::kNotFound},
      {"two-digit key count", "[TABELLEN]\r\nRBET,12;ABTRECHT\r\n",
       plat::Status::Kind::kInvalidArgument},
      {"no semicolon", "[TABELLEN]\r\nRBET,3ABTRECHT\r\n", plat::Status::Kind::kInvalidArgument},
      {"no key count", "[TABELLEN]\r\nRBET,;ABTRECHT\r\n", plat::Status::Kind::kInvalidArgument},
      {"no folder", "[TABELLEN]\r\nRBET,3;\r\n", plat::Status::Kind::kInvalidArgument},
      {"no comma", "[TABELLEN]\r\nRBET\r\n", plat::Status::Kind::kInvalidArgument},
      {"bracket inside a folder", "[TABELLEN]\r\nA,1;AB[C\r\n",
       plat::Status::Kind::kInvalidArgument},
      {"blank line between rows", "[TABELLEN]\r\nA,1;X\r\n\r\nB,1;Y\r\n",
       plat::Status::Kind::kInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Result<std::vector<TableRegistryRow>> rows = ParseTableSection(c.ini, "F:");
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.status().kind(), c.kind);
  }
}

TEST(TableSectionTest, LoadEndsProgramOnBadList) {
  PublicVarsScope publics;
  TableRegistryScope registry;
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(13);
  EXPECT_THROW(LoadTableRegistry("[TABELLEN]\r\nRBET,12;ABTRECHT\r\n", "TONVERA.INI"), ProgramEnd);
  const std::vector<std::string> expected = {
      "Fehlerhafte Tabellenliste in der .INI-Datei:", "TONVERA.INI", "Zeile: RBET,12;ABTRECHT",
      "Programm bricht ab!"};
  EXPECT_EQ(responder.MessageLines(), expected);
  EXPECT_TRUE(aJUVTables().empty());
}

TEST(TableSectionTest, LoadUsesTheDataRoot) {
  PublicVarsScope publics;
  TableRegistryScope registry;
  PublicVars().Tonvera = "/srv/tonvera";
  LoadTableRegistry("[TABELLEN]\r\nRBET,3;ABTRECHT\r\n", "TONVERA.INI");
  ASSERT_EQ(aJUVTables().size(), 1u);
  EXPECT_EQ(aJUVTables()[0].folder, R"(/srv/tonvera\ABTRECHT\DATEN\)");
  EXPECT_EQ(NtxIndexNames(aJUVTables()[0]),
            (std::vector<std::string>{"RBETK1", "RBETK2", "RBETK3"}));
}

class PathLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTableRegistry({{"RBET", 3, R"(F:\ABTRECHT\DATEN\)"},
                      {"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"},
                      {"ETRANK", 2, R"(F:\ABTVERT\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow("WinA", {{"RBET01 ALIAS R1", "READONLY"},
                                        {"RBET   ALIAS RBET_S", "SHARED"},
                                        {"RBET alias RBET", "READONLY"}})
                    .ok());
    ASSERT_TRUE(RegisterWindow("WinB", {{"ETRANK ALIAS ETRANK_1", "READONLY"},
                                        {"STEXTE ALIAS STEXTE_S", "SHARED"},
                                        {"UNREG ALIAS UNREG", "SHARED"}})
                    .ok());
  }
  TableRegistryScope tables_;
  WindowRegistryScope windows_;
};

TEST_F(PathLookupTest, ForAliasPrefersExactAliasOverContainment) {
  struct Case {
    const char* alias;
    std::optional<TablePath> expected;
  };
  const Case cases[] = {
      {"RBET", TablePath{"RBET", R"(F:\ABTRECHT\DATEN\)"}},    // exact, third entry
      {"rbet_s", TablePath{"RBET", R"(F:\ABTRECHT\DATEN\)"}},  // exact, any case
      {"STEXTE", TablePath{"STEXTE", R"(F:\ALLGEM\DATEN\)"}},  // contained in STEXTE_S
      {"ETRANK", TablePath{"ETRANK", R"(F:\ABTVERT\DATEN\)"}},
      {"R1", std::nullopt},     // RBET01 is not registered
      {"UNREG", std::nullopt},  // listed but not registered
      {"NOWHERE", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    EXPECT_EQ(GETPFADFUERALIAS(c.alias), c.expected);
  }
}

TEST_F(PathLookupTest, ForTableMatchesByPrefix) {
  struct Case {
    const char* table;
    std::optional<TablePath> expected;
  };
  const Case cases[] = {
      {"rbet", TablePath{"RBET", R"(F:\ABTRECHT\DATEN\)"}},
      {"STEXTE", TablePath{"STEXTE", R"(F:\ALLGEM\DATEN\)"}},
      {"ETR", std::nullopt},  // listed by prefix, but ETR is not registered
      {"UNREG", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(GETPFADFUERTABELLE(c.table), c.expected);
  }
}

TEST_F(PathLookupTest, ForTableNeedsAnOpenListEntry) {
  // Only RBET01 is listed; RBET is found through it when registered.
  InitWindowRegistry(kUtilitiesWindowRegistry);
  ASSERT_TRUE(RegisterWindow("W", {{"RBET01 ALIAS R1", "READONLY"}}).ok());
  EXPECT_EQ(GETPFADFUERTABELLE("RBET"), (TablePath{"RBET", R"(F:\ABTRECHT\DATEN\)"}));
  EXPECT_EQ(GETPFADFUERTABELLE("STEXTE"), std::nullopt);  // registered but listed nowhere
}

TEST(WindowRegistryTest, SizeLimitsAndEntrySplit) {
  WindowRegistryScope windows;
  InitWindowRegistry(kUpdaterWindowRegistry);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(RegisterWindow("W" + std::to_string(i), {}).ok());
  }
  EXPECT_FALSE(RegisterWindow("W20", {}).ok());
  EXPECT_TRUE(RegisterWindow("W3", {{"A ALIAS A", "SHARED"}}).ok());  // replaces, no new row
  EXPECT_FALSE(RegisterWindow("W4", std::vector<OpenListEntry>(49, {"A ALIAS A", "SHARED"})).ok());
  EXPECT_TRUE(RegisterWindow("W4", std::vector<OpenListEntry>(48, {"A ALIAS A", "SHARED"})).ok());
  ASSERT_TRUE(FindWindow("w3").has_value());  // one name regardless of case
  EXPECT_EQ(FindWindow("w3")->name, "W3");
  EXPECT_TRUE(RegisterWindow("w3", {{"A ALIAS A", "SHARED"}}).ok());  // the same row
  ASSERT_TRUE(FindWindow("W3").has_value());
  EXPECT_EQ(FindWindow("W3")->open_list.size(), 1u);

  const std::optional<EntryParts> parts = SplitOpenListEntry("  RBET   alias  rbet_s ");
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->table, "RBET");
  EXPECT_EQ(parts->alias, "rbet_s");
  EXPECT_FALSE(SplitOpenListEntry("RBET RBET_S").has_value());
  EXPECT_FALSE(SplitOpenListEntry("RBETALIAS X").has_value());
}

}  // namespace
}  // namespace juv
