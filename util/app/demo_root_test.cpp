// The demonstration data root as `make run` lays it out: every table a
// window of the program opens is registered and present with its index
// files, and the tournaments' stored figures agree with their games.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/app/start_test_fixture.h"
#include "util/app/window_registry_rows.h"
#include "util/jobs/quistar_zivo/akm_statement_file.h"
#include "util/jobs/quistar_zivo/dio_import.h"
#include "util/tabletools/reindex_run.h"
#include "util/tournament/einzel_anzeige.h"
#include "util/tournament/einzel_tables.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

class DemoRootTest : public StartTest {
 protected:
  void SetUp() override {
    StartTest::SetUp();
    demo_ = (root_ / "demo" / "root").string();
    const std::string command = std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" + demo_ + "' '" +
                                (root_ / "demo" / "c").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PublicVars().Tonvera = demo_;
  }

  std::string demo_;
};

TEST_F(DemoRootTest, EveryTableAWindowOpensIsRegisteredAndPresent) {
  plat::Result<std::vector<TableRegistryRow>> rows =
      ParseTableSection(ReadHost("demo/root/TONVERA.INI"), demo_);
  ASSERT_TRUE(rows.ok()) << rows.status().message();
  std::set<std::string> wanted = {"TUMSA2", "TRECOD"};  // the line-feed cleaning's own list
  for (const RegistryRowSpec& row : UtilWindowRows()) {
    for (const OpenListEntry& entry : row.open_list) {
      if (std::optional<EntryParts> parts = SplitOpenListEntry(entry.text)) {
        wanted.insert(parts->table);
      }
    }
  }
  for (const std::string& table : wanted) {
    SCOPED_TRACE(table);
    const TableRegistryRow* found = nullptr;
    for (const TableRegistryRow& row : *rows) {
      if (row.name == table) found = &row;
    }
    ASSERT_NE(found, nullptr) << "not in [TABELLEN]";
    EXPECT_TRUE(plat::os::FileExists(found->folder + table + ".DBF")) << found->folder;
    for (int k = 1; k <= found->key_count; ++k) {
      EXPECT_TRUE(plat::os::FileExists(found->folder + table + "K" + std::to_string(k) + ".NTX"))
          << "index " << k;
    }
  }
}

// A damaged index file of a table that no shipped description makes is
// made anew by the index rebuild from the description the root keeps.
TEST_F(DemoRootTest, TheIndexRebuildMakesADamagedIndexFileAnew) {
  LoadTableRegistry(ReadHost("demo/root/TONVERA.INI"), demo_ + R"(\TONVERA.INI)");
  const std::string data = demo_ + R"(\ALLGEM\DATEN\)";
  ASSERT_TRUE(plat::os::WriteFileAtomic(data + "TRECODK1.NTX", std::string(100, '\0')).ok());
  reindex::ReindexState state;
  ASSERT_EQ(reindex::Datei_Open(state, "TRECOD"), reindex::OpenResult::kOpen)
      << ::testing::PrintToString(responder_.MessageLines());
  EXPECT_EQ(state.aNeuErstellt, std::vector<std::string>{data + "TRECODK1.NTX"});
  ASSERT_TRUE(reindex::RebuildOpenTable(state));
  EXPECT_TRUE(responder_.MessageLines().empty())
      << ::testing::PrintToString(responder_.MessageLines());
  ASSERT_TRUE(JUV_USE("TRECOD", "TRECOD", {"TRECODK1"}, "READONLY", data));
  EXPECT_TRUE(LESEN("TRECOD", 1, plat::Value("100002")));
}

// The AKM imports' window checks its record kinds in the code list before it
// opens and shows an error box for each one missing.
TEST_F(DemoRootTest, TheCodeListHoldsTheAkmRecordKinds) {
  ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", demo_ + R"(\ALLGEM\DATEN\)"));
  for (const AkmSatzArt& art : AkmSatzArtenStandard()) {
    EXPECT_TRUE(LESEN("STEXTE", 1, plat::Value("PARSA" + art.kind))) << art.kind;
  }
}

// What the menu entries work on: the contract rules of the DIO import read,
// the folders the imports propose hold a file each, and the customer
// accounts fill several pages of the record picker.
TEST_F(DemoRootTest, TheEntriesFindWhatTheyWorkOn) {
  const DioRegelnGelesen regeln = LoadDioRegeln(DioRegelnDatei());
  EXPECT_TRUE(regeln.fehler.empty()) << ::testing::PrintToString(regeln.fehler);
  EXPECT_FALSE(regeln.regeln.empty());
  for (const fs::path& file :
       {root_ / "demo" / "root" / "ARCHIVE" / "AKM_IMPORT" / "0004711_Zivo.txt",
        root_ / "demo" / "c" / "A-NEU" / "blz.txt",
        root_ / "demo" / "c" / "A-NEU" / "plz_import.txt",
        root_ / "demo" / "root" / "TEMP" / "import_DIO" / "dio_werke.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  // The bank-code file's records have the Bundesbank's fixed length.
  std::ifstream blz(root_ / "demo" / "c" / "A-NEU" / "blz.txt", std::ios::binary);
  for (std::string line; std::getline(blz, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line.size(), 168u) << line;
  }
  ASSERT_TRUE(JUV_USE("SKUND", "SKUND", {"SKUNDK1"}, "READONLY", demo_ + R"(\ALLGEM\DATEN\)"));
  plat::table::WorkArea* skund = plat::table::CurrentTableContext().Find("SKUND");
  ASSERT_NE(skund, nullptr);
  const plat::Result<uint32_t> count = skund->RecordCount();
  ASSERT_TRUE(count.ok());
  EXPECT_GT(*count, 40u);
}

// The individual ranking as its window first shows it: every player has
// played one game, the winners lead with 100 %.
TEST_F(DemoRootTest, TheIndividualRankingAgreesWithThePlayedGames) {
  ASSERT_TRUE(JUV_USE(einzel::kPlayers, einzel::kPlayers, einzel::kPlayerKeys, "READONLY",
                      einzel::DataFolder()));
  const std::vector<einzel::RankingRow> rows = einzel::ShowStaticsCaptions(8);
  ASSERT_EQ(rows.size(), 8u);
  for (const einzel::RankingRow& row : rows) {
    SCOPED_TRACE(row[1]);
    EXPECT_EQ(row[2], "1");  // games
  }
  EXPECT_EQ(rows[0][3], "100,00");
  EXPECT_EQ(rows[7][3], "0,00");
}

}  // namespace
}  // namespace juv
