// The text export and import of a root another engine wrote: tables whose
// memo file does not open, or whose field the table layer refuses, are
// named with the file and the reason and left out; dBASE III tables over
// dBASE IV memo files come back with every memo, or name it.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "framework/access/table_registry.h"
#include "framework/base/left_out.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/text_export.h"
#include "util/convert/text_import.h"
#include "util/sqlexport/testing/memo_fault_root.h"

namespace juv::convert {
namespace {

constexpr char kMemoFaultDaten[] = R"(F:\ALLGEM\DATEN\)";

class TextRoundTripMemoFaultTest : public ConvertTest {};

TEST_F(TextRoundTripMemoFaultTest, TablesWhoseMemoFileDoesNotOpenAreNamedTheOthersComeBack) {
  const sqlexport::testing::MemoFaultRoot made =
      sqlexport::testing::MakeMemoFaultRoot(plat::os::HostPath(kMemoFaultDaten), kMemoFaultDaten);
  SetTableRegistry(made.registry);
  TestResponder answers(TestResponder::Policy::kTakeDefault);
  ResponderScope answering(answers);
  ForgetLeftOut();
  ConvertState state;
  ConvertDisplay display{.set = [](int, const std::string&) {}};
  const RunCounts exported = RunExport(state, display, CodePage::kNone);
  std::string shown;
  for (const std::string& line : answers.MessageLines()) shown += line + "\n";
  // Named with the file and the reason in words, left out (status 5).
  int unreadable = 0;
  for (const sqlexport::testing::MemoFaultTable& table : made.tables) {
    if (table.unreadable.empty()) continue;
    ++unreadable;
    SCOPED_TRACE(table.name);
    const std::string reason = table.unreadable.substr(table.unreadable.find(": ") + 2);
    EXPECT_NE(shown.find("Grund: " +
                         (table.unreadable.rfind("Memodatei", 0) == 0 ? reason : table.unreadable) +
                         "\n"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(Exists(std::string(kExportRoot) + R"(ALLGEM\DATEN\)" + table.name + ".TXT"));
  }
  // Visual FoxPro's null flags: that table is not written either.
  EXPECT_EQ(exported.failed, unreadable + 1);
  EXPECT_GE(LeftOutSoFar().count, exported.failed);

  // The dBASE III tables over dBASE IV memo files: every memo back as
  // stored, or named (a memo holding 0x1A).
  const std::set<std::tuple<std::string, long, std::string>> named =
      NamedInTextLog(Read(std::string(kExportRoot) + "__TXT_Export.LOG"));
  const std::filesystem::path old_root = root_ / "F_alt";
  std::filesystem::rename(plat::os::HostPath("F:"), old_root);
  std::filesystem::create_directories(plat::os::HostPath(kMemoFaultDaten));
  int compared = 0;
  for (const sqlexport::testing::MemoFaultTable& table : made.tables) {
    if (!Exists(std::string(kExportRoot) + R"(ALLGEM\DATEN\)" + table.name + ".TXT")) continue;
    SCOPED_TRACE(table.name);
    ConvertState import_state;
    ASSERT_TRUE(ImportTable(table.name, 1, {.code_page = CodePage::kNone}, import_state, display));
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(std::string(kMemoFaultDaten) + table.name + ".DBF");
    options.alias = "CMP_" + table.name;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().ToString();
    ASSERT_EQ((*area)->RecordCount().value(), table.memo.size());
    for (size_t r = 0; r < table.memo.size(); ++r) {
      ASSERT_TRUE((*area)->Goto(static_cast<uint32_t>(r + 1)).ok());
      const std::string memo = (*area)->Get(2).value().AsString();
      if (named.count({table.name, static_cast<long>(r + 1), "NOTIZ"}) != 0) {
        EXPECT_NE(table.memo[r].find('\x1A'), std::string::npos) << "record " << r + 1;
        continue;
      }
      EXPECT_EQ(memo, table.memo[r]) << "record " << r + 1;
    }
    (void)(*area)->Close();
    ++compared;
  }
  EXPECT_EQ(compared, 2);  // KD4B512, KD4B4096
}

}  // namespace
}  // namespace juv::convert
