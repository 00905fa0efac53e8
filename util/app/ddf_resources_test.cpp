// The table descriptions shipped in resources/ddf: each one reads cleanly
// and its table is made by the create path and opens with its key files;
// the demonstration root is built from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/config_ini.h"
#include "framework/access/table_registry.h"
#include "framework/base/bindings.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/access/window_registry.h"
#include "platform/table/work_area.h"
#include "util/app/window_registry_rows.h"
#include "util/tabletools/dbcopy_operation.h"
#include "util/tabletools/ddf_reader.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;
using dbcopy::DdfDescription;

// The tables the code lists, the global changes, the table editor and the
// account windows, the SQL export's contact split and the bank-data runs
// open; their descriptions must all be there.
const std::set<std::string> kTables = {
    "STEXTE", "SMEMO", "SMAT01", "RBET", "SKUND", "RKUND", "RPSEUD", "SKUDOK", "RKUDOK", "AUFSPL",
    "AUFSTA", "GEMAIN", "MFAUF", "RBAUF2", "RBET01", "SBAUF1", "SBMTR1", "QSKUND", "QRKUND", "SBLZ",
    "SPLZ", "VKUND",
    // The VEO jobs.
    "SMATGM", "SMATBT", "TARCE0", "TARCE2", "CWRWRK", "CWRALT", "CWRCOM", "CWRIND", "CWROVL",
    "CWRPER", "CWRREC", "CWRTER", "CWRURH", "SFAALL",
    // The Quistar jobs.
    "GIDATA", "FAJOUR", "ASBET", "VARTIK", "ARTINV",
    // The Frankfurt statement journal build and the two-site ISMN table.
    "TAJOUR", "VAJOUR", "VISBMN",
    // The sales rules, the order-statistics check and the order archiving.
    "VAUFT0", "VAUFT1", "VSTATE", "VORMER", "VAUFTF", "VRABAT", "FBEKTT", "XAUFT0", "XAUFT1",
    "XSTATE", "XORMER",
    // The demo preparation and the service jobs.
    "VSTATM", "VARTAU", "VARTAS", "GEMABT", "AUFTAG", "SLAND", "VISBMN",
    // The VGM and Zinfonia jobs.
    "SMAT02",
    // The team league.
    "KTEAMS", "KSPIEL", "KJETZT",
    // The standard jobs.
    "TUMSA2", "FBJOUR",
    // The Vienna work list and the former system's country tables.
    "GTIT01", "GTITIP", "GTITAT", "GTITVT", "CILAND", "SLAND", "GTERRI",
    // The ISMN list check.
    "VISBMN",
    // The individual ranking.
    "ETGAME", "ETRANK", "EJETZT"};

constexpr const char* kDdfFolder = JUV_SOURCE_DIR "/resources/ddf";

const std::set<std::string> kDepartments = {"ALLGEM",  "ABTVERT", "ABTRECHT", "ABTABR",
                                            "ABTLEIH", "CWR",     "TEMP",
                                            "ABTAKM",  "COBOL",
                                            "ABTLEIH", "CWR",     "TEMP",     "KICKER2"};

std::vector<std::string> DescriptionFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kDdfFolder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".DDF")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// As the create/copy window holds it: a "\" before the name.
std::string SystemName(const std::string& file) {
  return fs::path(kDdfFolder).string() + "\\" + file;
}

class DdfResourcesTest : public TableToolsTest {
 protected:
  // Builds the demonstration root in <test root>/demo/root, drive C: in
  // <test root>/demo/c.
  fs::path MakeDemoRoot() {
    const fs::path demo = root_ / "demo";
    const std::string command = std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" +
                                (demo / "root").string() + "' '" + (demo / "c").string() + "' '" +
                                kDdfFolder + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return demo;
  }

  void SetUp() override {
    TableToolsTest::SetUp();
    for (const std::string& department : kDepartments) {
      fs::create_directories(root_ / "F" / department / "DATEN");
    }
  }
};

TEST_F(DdfResourcesTest, EveryDescriptionReadsWithoutMessage) {
  std::set<std::string> tables;
  for (const std::string& file : DescriptionFiles()) {
    SCOPED_TRACE(file);
    DdfDescription d;
    ASSERT_TRUE(dbcopy::READ_DDF(SystemName(file), d));
    EXPECT_TRUE(responder_.MessageLines().empty());
    EXPECT_EQ(d.cDatei + ".DDF", file);
    tables.insert(d.cDatei);

    // "F:\<department>\DATEN\", a department the data root has.
    ASSERT_TRUE(d.cPfad.starts_with("F:\\") && d.cPfad.ends_with("\\DATEN\\")) << d.cPfad;
    EXPECT_TRUE(kDepartments.contains(d.cPfad.substr(3, d.cPfad.size() - 10))) << d.cPfad;

    EXPECT_FALSE(d.aFelder.empty());
    ASSERT_FALSE(d.aKeys.empty());
    for (size_t k = 0; k < d.aKeys.size(); ++k) {
      // The table registry finds the index files as <table>K<n>.
      EXPECT_EQ(d.aKeys[k].name, d.cDatei + "K" + std::to_string(k + 1));
    }

    // Written as the other xBase programs' tools expect: CR LF, no bare LF.
    std::ifstream in(fs::path(kDdfFolder) / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "offset " << i;
      }
    }
  }
  EXPECT_EQ(tables, kTables);
}

TEST_F(DdfResourcesTest, EveryTableIsCreatedAndOpensWithItsKeyFiles) {
  for (const std::string& file : DescriptionFiles()) {
    SCOPED_TRACE(file);
    DdfDescription d;
    responder_.AnswerKey(10);  // Datei anlegen?
    responder_.AnswerKey(13);  // Zieldatei erfolgreich angelegt!
    const size_t before = responder_.MessageLines().size();
    dbcopy::Datei_Operation({SystemName(file), ""}, d, "ANLAGE");
    const std::vector<std::string> all = responder_.MessageLines();
    const std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
    const std::vector<std::string> want = {"Datei anlegen?", "Name: " + d.cDatei,
                                           "Zieldatei erfolgreich angelegt!"};
    ASSERT_EQ(shown, want);

    std::vector<std::string> indexes;
    for (const dbcopy::DdfKey& key : d.aKeys) indexes.push_back(d.cPfad + key.name + ".NTX");
    std::unique_ptr<plat::table::WorkArea> area = OpenTable(d.cPfad + d.cDatei + ".DBF", indexes);
    ASSERT_NE(area, nullptr);

    const std::vector<plat::table::FieldDescriptor>& fields = area->header().fields;
    ASSERT_EQ(fields.size(), d.aFelder.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].name, d.aFelder[i].name);
      EXPECT_EQ(std::string(1, fields[i].type), d.aFelder[i].type);
      EXPECT_EQ(fields[i].length, d.aFelder[i].length) << fields[i].name;
      EXPECT_EQ(fields[i].decimals, d.aFelder[i].decimals) << fields[i].name;
    }

    ASSERT_EQ(area->order_count(), static_cast<int>(d.aKeys.size()));
    for (size_t k = 0; k < d.aKeys.size(); ++k) {
      ASSERT_TRUE(area->SetOrder(static_cast<int>(k) + 1).ok());
      EXPECT_EQ(area->KeyExpression(), d.aKeys[k].expression);
    }
    // A record goes into every order and is found again through the first.
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put(1, plat::Value(std::string(1, '7'))).ok());
    ASSERT_TRUE(area->Commit().ok());
    ASSERT_TRUE(area->SetOrder(1).ok());
    ASSERT_TRUE(area->GoTop().ok());
    EXPECT_EQ(area->recno(), 1u);
    EXPECT_FALSE(area->eof());
    ASSERT_TRUE(area->Close().ok());
  }
  EXPECT_EQ(responder_.pending(), 0u);
  EXPECT_TRUE(responder_.failures().empty());
}

// The demonstration root: its program INI lists every table it made, each
// with its folder and its key count, and each opens with those key files.
TEST_F(DdfResourcesTest, DemoRootRegistersEveryTableItMade) {
  const fs::path demo = MakeDemoRoot();

  std::ifstream in(demo / "root" / "TONVERA.INI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string data_root = (demo / "root").string();
  plat::Result<std::vector<TableRegistryRow>> rows = ParseTableSection(text.str(), data_root);
  ASSERT_TRUE(rows.ok()) << rows.status().message();

  std::set<std::string> names;
  for (const TableRegistryRow& row : *rows) {
    SCOPED_TRACE(row.name);
    names.insert(row.name);
    EXPECT_GT(row.key_count, 0);
    std::vector<std::string> indexes;
    for (const std::string& index : NtxIndexNames(row))
      indexes.push_back(row.folder + index + ".NTX");
    std::unique_ptr<plat::table::WorkArea> area =
        OpenTable(row.folder + row.name + ".DBF", indexes);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->order_count(), row.key_count);
  }
  // The tables of the descriptions, and those the windows' open lists name
  // besides (made without a shipped description).
  std::set<std::string> expected = kTables;
  for (const RegistryRowSpec& row : UtilWindowRows()) {
    for (const OpenListEntry& entry : row.open_list) {
      if (std::optional<EntryParts> parts = SplitOpenListEntry(entry.text)) {
        expected.insert(parts->table);
      }
    }
  }
  EXPECT_TRUE(std::includes(names.begin(), names.end(), kTables.begin(), kTables.end()));
  EXPECT_TRUE(std::includes(expected.begin(), expected.end(), names.begin(), names.end()));

  // The demonstration rows are in, under their code-list key, as 1252 text.
  const TableRegistryRow stexte = *std::find_if(
      rows->begin(), rows->end(), [](const TableRegistryRow& r) { return r.name == "STEXTE"; });
  std::unique_ptr<plat::table::WorkArea> area =
      OpenTable(stexte.folder + "STEXTE.DBF", {stexte.folder + "STEXTEK1.NTX"});
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(area->SetOrder(1).ok());
  plat::Result<bool> found = area->Seek(plat::Value("LNDAT "));
  ASSERT_TRUE(found.ok() && *found);
  plat::Result<plat::Value> bez = area->Get("BEZ");
  ASSERT_TRUE(bez.ok());
  EXPECT_EQ(bez->AsString().substr(0, 10), "\xD6sterreich");
}

// Every table the demonstration root holds has its description in both
// description folders, with the keys its index files are made of, so that
// the index rebuild can make a lost index file anew.
TEST_F(DdfResourcesTest, DemoRootDescribesEveryTableItHolds) {
  const fs::path demo = MakeDemoRoot();
  std::ifstream in(demo / "root" / "TONVERA.INI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  plat::Result<std::vector<TableRegistryRow>> rows =
      ParseTableSection(text.str(), (demo / "root").string());
  ASSERT_TRUE(rows.ok()) << rows.status().message();
  ASSERT_FALSE(rows->empty());
  for (const TableRegistryRow& row : *rows) {
    for (const char* folder : {"c/CLDDF", "root/CLDDF"}) {
      SCOPED_TRACE(row.name + " in " + folder);
      const fs::path file = demo / folder / (row.name + ".DDF");
      ASSERT_TRUE(fs::is_regular_file(file));
      DdfDescription d;
      ASSERT_TRUE(dbcopy::READ_DDF(file.string(), d));
      EXPECT_EQ(d.cDatei, row.name);
      ASSERT_EQ(static_cast<int>(d.aKeys.size()), row.key_count);
      for (int k = 0; k < row.key_count; ++k) {
        EXPECT_EQ(d.aKeys[k].name, NtxIndexNames(row)[k]);
      }
    }
  }
  EXPECT_TRUE(responder_.MessageLines().empty());
}

// The demonstration root says that its tables hold code page 1252, its
// upper-case keys are those of 1252, and the folders its windows propose
// are there, the table descriptions in "C:\CLDDF\".
TEST_F(DdfResourcesTest, DemoRootSaysItsCodePageAndHasTheProposedFolders) {
  const fs::path demo = MakeDemoRoot();
  std::ifstream in(demo / "root" / "TONVERA.INI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(oMainWindow().lCharset_ANSI);
  ReadProgramIniParameters(text.str(), (demo / "root" / "TONVERA.INI").string(),
                           MakeStandardBindings(oMainWindow(), PublicVars()));
  EXPECT_TRUE(oMainWindow().lCharset_ANSI);

  const fs::path data = demo / "root" / "ALLGEM" / "DATEN";
  std::unique_ptr<plat::table::WorkArea> area =
      OpenTable((data / "RPSEUD.DBF").string(),
                {(data / "RPSEUDK1.NTX").string(), (data / "RPSEUDK2.NTX").string()});
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(area->SetOrder(2).ok());
  for (const char* key : {"M\xDCLLER", "\xD6HLMANN", "STRAU\xDF"}) {
    SCOPED_TRACE(key);
    plat::Result<bool> found = area->Seek(plat::Value(std::string(key)));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
  }

  for (const char* folder :
       {"c/Tonvera/Temp", "c/Tonvera/InputSafe", "c/TEMP", "c/CLDDF", "root/TEMP", "root/CLDDF"}) {
    EXPECT_TRUE(fs::is_directory(demo / folder)) << folder;
  }
  for (const std::string& file : DescriptionFiles()) {
    EXPECT_TRUE(fs::is_regular_file(demo / "c" / "CLDDF" / file)) << file;
    EXPECT_TRUE(fs::is_regular_file(demo / "root" / "CLDDF" / file)) << file;
  }
}

}  // namespace
}  // namespace juv
