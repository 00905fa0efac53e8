// The text export and import of the whole demonstration root with its
// values moved to the edges of their types by the generator: every table
// comes back, with its records and deleted marks, and every value that
// comes back otherwise than stored is named in the export's log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

#include "framework/access/table_registry.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"
#include "util/sqlexport/testing/edge_root.h"

namespace juv::convert {
namespace {

namespace edge = juv::sqlexport::testing;

class TextRoundTripEdgeTest : public ConvertTest {
 protected:
  static std::unique_ptr<plat::table::WorkArea> Open(const std::filesystem::path& dbf) {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.alias = "CMP_" + dbf.stem().string() + std::to_string(++opened_);
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << dbf;
    return area.ok() ? std::move(*area) : nullptr;
  }

  // The value of field `pos` as compared: memo text, else the stored bytes.
  static std::string ValueOf(plat::table::WorkArea& area, int pos) {
    if (area.header().fields[static_cast<size_t>(pos) - 1].type == 'M') {
      const plat::Result<plat::Value> memo = area.Get(pos);
      return memo.ok() ? memo->AsString() : "<unreadable>";
    }
    return std::string(area.FieldBytes(pos));
  }

  // Exports the data root F:, imports it into an empty one and compares.
  void ExpectRoundTrip(const std::filesystem::path& data_root) {
    const std::string ini = Read(R"(F:\TONVERA.INI)");
    const auto registry = ParseTableSection(ini, "F:");
    ASSERT_TRUE(registry.ok());
    SetTableRegistry(*registry);
    std::vector<TableRegistryRow> present;
    for (const TableRegistryRow& row : *registry) {
      if (Exists(row.folder + row.name + ".DBF")) present.push_back(row);
    }
    ASSERT_FALSE(present.empty());

    ConvertState state;
    ConvertDisplay display{.set = [](int, const std::string&) {}};
    responder_.AnswerKey(13);  // the end message
    const RunCounts exported = RunExport(state, display, CodePage::kToOem);
    EXPECT_EQ(exported.failed, 0);
    // Table, record and field of every value the export names.
    const std::set<std::tuple<std::string, long, std::string>> named =
        NamedInTextLog(Read(std::string(kExportRoot) + "__TXT_Export.LOG"));

    // The import builds into a root without the tables.
    const std::filesystem::path old_root = data_root.parent_path() / "F_alt";
    std::filesystem::rename(data_root, old_root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(old_root)) {
      if (entry.is_directory()) {
        std::filesystem::create_directories(data_root /
                                            std::filesystem::relative(entry.path(), old_root));
      }
    }
    for (size_t i = 0; i < present.size(); ++i) {
      SCOPED_TRACE(present[i].name);
      ConvertState import_state;
      EXPECT_TRUE(ImportTable(present[i].name, static_cast<int>(i) + 1,
                              {.code_page = CodePage::kToAnsi}, import_state, display));
    }

    for (const TableRegistryRow& row : present) {
      SCOPED_TRACE(row.name);
      const std::filesystem::path after = plat::os::HostPath(row.folder + row.name + ".DBF");
      const std::filesystem::path before = old_root / std::filesystem::relative(after, data_root);
      ASSERT_TRUE(std::filesystem::exists(after)) << "not imported";
      auto old_area = Open(before);
      auto new_area = Open(after);
      ASSERT_NE(old_area, nullptr);
      ASSERT_NE(new_area, nullptr);
      const uint32_t count = old_area->RecordCount().value();
      ASSERT_EQ(new_area->RecordCount().value(), count);
      ASSERT_EQ(new_area->field_count(), old_area->field_count());
      int differences = 0;
      for (uint32_t r = 1; r <= count && differences < 5; ++r) {
        ASSERT_TRUE(old_area->Goto(r).ok());
        ASSERT_TRUE(new_area->Goto(r).ok());
        EXPECT_EQ(new_area->deleted(), old_area->deleted()) << "record " << r;
        for (int f = 1; f <= old_area->field_count(); ++f) {
          const std::string& name = old_area->header().fields[static_cast<size_t>(f) - 1].name;
          if (ValueOf(*new_area, f) == ValueOf(*old_area, f)) continue;
          if (named.count({row.name, static_cast<long>(r), name}) != 0) continue;
          ++differences;
          ADD_FAILURE() << "record " << r << ", " << name << " changed without a word";
        }
      }
      (void)old_area->Close();
      (void)new_area->Close();
    }
  }

  static inline int opened_ = 0;
};

TEST_F(TextRoundTripEdgeTest, GeneratedRootsComeBackOrNameWhatChanged) {
  for (const uint64_t seed : edge::EdgeSeeds("1")) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::filesystem::path data_root = root_ / "F";
    std::filesystem::remove_all(data_root);
    std::filesystem::remove_all(root_ / "F_alt");
    std::filesystem::remove_all(Host(kExportRoot));
    ASSERT_TRUE(edge::CopyDemoRoot(JUV_MAKE_DEMO_ROOT,
                                   std::string(JUV_SOURCE_DIR) + "/resources/ddf", data_root));
    // Number fields holding stars, "nan" or "1e99" included: the export
    // writes them empty and names them.
    const edge::EdgeRootSummary made = edge::MakeEdgeRoot(
        data_root, {.seed = seed, .largest_memo = 600000, .unwritable_numbers = true});
    ASSERT_EQ(made.error, "");
    ExpectRoundTrip(data_root);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace juv::convert
