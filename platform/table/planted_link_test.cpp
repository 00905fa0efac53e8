// Whoever may write a data folder can plant a link at the name of a table,
// memo or index file about to be made. Every file is made new, so the link's
// target (a file of the user running the program, or a name it does not
// have yet) is never written, and the step that meets the link fails.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

enum class Step {
  kCreateTable,  // the link at the DBF or memo name
  kCreateIndex,  // at the index file named
  kOwnCdx,       // at the table's own CDX, made by the first tag
  kReindex,      // at the name an index is rebuilt under
};

struct LinkCase {
  const char* what;
  TableEngine engine;
  Step step;
  const char* link;  // the planted name
  bool refused = true;  // false: the step names no file there and goes on
};

const LinkCase kPlantedCases[] = {
    {"table", TableEngine::kDbfNtx, Step::kCreateTable, "kunden.dbf"},
    {"FoxPro table", TableEngine::kFoxCdx, Step::kCreateTable, "kunden.dbf"},
    {"DBT memo", TableEngine::kDbfNtx, Step::kCreateTable, "kunden.dbt"},
    {"FPT memo", TableEngine::kFoxCdx, Step::kCreateTable, "kunden.fpt"},
    {"NTX", TableEngine::kDbfNtx, Step::kCreateIndex, "~KV_KUNDENK1.NTX"},
    {"CDX", TableEngine::kFoxCdx, Step::kCreateIndex, "plz.cdx"},
    {"the table's own CDX", TableEngine::kFoxCdx, Step::kOwnCdx, "kunden.cdx"},
    // A rebuild builds under a name of its own; the link stands where the
    // clearing of killed runs' leftovers looks.
    {"NTX rebuilt", TableEngine::kDbfNtx, Step::kReindex, ".kunden.ntx.0123456789abcdef.tmp",
     false},
};

// Runs the case's step with the link planted; answers its status.
Status RunWithLink(const LinkCase& c, const TestTempDir& dir, const fs::path& target) {
  const fs::path table = dir / "kunden.dbf";
  const std::vector<FieldDescriptor> fields = {{"PLZ", 'C', 5, 0}, {"NOTIZ", 'M', 10, 0}};
  if (c.step == Step::kCreateTable) {
    fs::create_symlink(target, dir / c.link);
    return WorkArea::Create(table, fields, c.engine);
  }
  Status s = WorkArea::Create(table, fields, c.engine);
  if (!s.ok()) return Status::IoError("setting up: " + s.message());
  std::vector<fs::path> indexes;
  if (c.step == Step::kReindex) {
    Result<std::unique_ptr<WorkArea>> area =
        WorkArea::Open({table, "", ShareMode::kExclusive, c.engine, {}});
    if (!area.ok()) return Status::IoError("setting up: " + area.status().message());
    Result<int> made = (*area)->CreateIndex({.file = dir / "kunden.ntx", .key_expression = "PLZ"});
    if (!made.ok()) return Status::IoError("setting up: " + made.status().message());
    indexes.push_back(dir / "kunden.ntx");
  }
  Result<std::unique_ptr<WorkArea>> area =
      WorkArea::Open({table, "", ShareMode::kExclusive, c.engine, indexes});
  if (!area.ok()) return Status::IoError("setting up: " + area.status().message());
  fs::create_symlink(target, dir / c.link);
  switch (c.step) {
    case Step::kCreateIndex:
      return (*area)
          ->CreateIndex({.file = dir / c.link, .tag = "PLZ", .key_expression = "PLZ"})
          .status();
    case Step::kOwnCdx:
      return (*area)->CreateIndex({.tag = "PLZ", .key_expression = "PLZ"}).status();
    default:
      return (*area)->Reindex();
  }
}

TEST(PlantedLinkTest, NoCreatePathWritesThroughALink) {
  for (const LinkCase& c : kPlantedCases) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (dangling ? ", dangling link" : ", link to a file"));
      TestTempDir dir;
      const fs::path victim = dir / (dangling ? "not_there.txt" : "victim.txt");
      const std::string precious = "years of business data\n";
      if (!dangling) std::ofstream(victim, std::ios::binary) << precious;

      const Status s = RunWithLink(c, dir, victim);
      EXPECT_EQ(s.ok(), !c.refused) << s.ToString();
      EXPECT_EQ(s.message().find("setting up"), std::string::npos) << s.message();
      if (!c.refused) {
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
      }
      if (dangling) {
        EXPECT_FALSE(fs::exists(victim));
      } else {
        EXPECT_EQ(Contents(victim), precious);
      }
      if (c.step == Step::kCreateTable && std::string(c.link) != "kunden.dbf") {
        // No table is left without its memo file.
        EXPECT_FALSE(fs::exists(dir / "kunden.dbf"));
      }
    }
  }
}

// What callers do on purpose still works: a table made again over the old
// one (not in use), an index made again under the same name.
TEST(PlantedLinkTest, PlainFilesAreStillReplaced) {
  for (const TableEngine engine : {TableEngine::kDbfNtx, TableEngine::kFoxCdx}) {
    SCOPED_TRACE(static_cast<int>(engine));
    TestTempDir dir;
    const fs::path table = dir / "kunden.dbf";
    const std::vector<FieldDescriptor> fields = {{"PLZ", 'C', 5, 0}, {"NOTIZ", 'M', 10, 0}};
    ASSERT_TRUE(WorkArea::Create(table, fields, engine).ok());
    fs::permissions(table, fs::perms(0640));
    ASSERT_TRUE(WorkArea::Create(table, fields, engine).ok());
    EXPECT_EQ(fs::status(table).permissions() & fs::perms::all, fs::perms(0640));
    {
      Result<std::unique_ptr<WorkArea>> in_use =
          WorkArea::Open({table, "", ShareMode::kShared, engine, {}});
      ASSERT_TRUE(in_use.ok());
      const Status s = WorkArea::Create(table, fields, engine);
      EXPECT_EQ(s.kind(), Status::Kind::kLocked) << s.ToString();
    }
    Result<std::unique_ptr<WorkArea>> area =
        WorkArea::Open({table, "", ShareMode::kExclusive, engine, {}});
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("PLZ", Value("12345")).ok());
    const fs::path index = dir / (engine == TableEngine::kDbfNtx ? "plz.ntx" : "plz.cdx");
    // Left by a crash long ago: NTX builds under a name of the run's own.
    const fs::path left = engine == TableEngine::kDbfNtx
                              ? dir / ".plz.ntx.00112233445566ff.tmp"
                              : fs::path(index.string() + ".rebuild");
    std::ofstream(left) << "left by a crash";
    fs::last_write_time(left, fs::last_write_time(left) - std::chrono::hours(1));
    for (int i = 0; i < 2; ++i) {
      Result<int> made =
          (*area)->CreateIndex({.file = index, .tag = "PLZ", .key_expression = "PLZ"});
      ASSERT_TRUE(made.ok()) << made.status().ToString();
    }
    EXPECT_TRUE((*area)->Reindex().ok());
    EXPECT_FALSE(fs::exists(left));
    Result<bool> found = (*area)->Seek(Value("12345"));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
  }
}

}  // namespace
}  // namespace plat::table
