// One rule for a memo pointer in both whole-database runs: pointer bytes
// drawn from all 256 values (ten-byte DBT pointers, four-byte binary FPT
// pointers), and the SQL export and the text export carry the same memos
// and name the same ones, the ones the table layer cannot follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "framework/base/left_out.h"
#include "framework/base/test_responder.h"
#include "framework/windows/win_close.h"
#include "platform/table/field_class.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_test_driver.h"
#include "util/convert/text_export.h"
#include "util/sqlexport/sql_export_window.h"
#include "util/sqlexport/testing/sql_export_fixture.h"

namespace juv::sqlexport {
namespace {

using plat::table::FieldClass;

struct PointerTable {
  std::string name;
  plat::table::TableEngine engine;
  int pointer_length;  // 10: digits, 4: binary
};

const PointerTable kTables[] = {{"KMEMO", plat::table::TableEngine::kDbfNtx, 10},
                                {"KMEMOV", plat::table::TableEngine::kFoxCdx, 4}};
constexpr int kRecords = 60;
constexpr int kMemos = 6;

// Pointers other programs write and what they might: digits right- or
// left-aligned, leading zeros, blanks; then those with bytes of all 256
// values put in, and wholly random ones.
std::string RandomPointer(std::mt19937& rng, int length, uint32_t blocks) {
  std::string p(static_cast<size_t>(length), '\0');
  if (length == 4) {
    uint32_t v = rng() % 3 == 0 ? rng() : rng() % (blocks * 12 + 2);
    for (char& c : p) {
      c = static_cast<char>(v & 0xFF);
      v >>= 8;
    }
    return p;
  }
  static const std::string kSeen[] = {
      "1abc", "1 2", "1e0", "+1",        std::string("1\0", 2), "0x1", std::string(10, '\0'),
      "-1",   "1.",  " ",   "0000000000"};
  const std::string digits = std::to_string(rng() % (blocks + 3));
  switch (rng() % 6) {
    case 0:
      p = kSeen[rng() % std::size(kSeen)];
      break;
    case 1:
      p = digits;  // left-aligned
      break;
    case 2:
      p = std::string(10 - digits.size(), '0') + digits;
      break;
    case 3:
      for (char& c : p) c = static_cast<char>(rng());
      return p;
    default:
      p = std::string(10 - digits.size(), ' ') + digits;
      break;
  }
  p.resize(10, rng() % 4 == 0 ? '\0' : ' ');
  if (rng() % 3 == 0) p[rng() % 10] = static_cast<char>(rng());
  return p;
}

class MemoPointerRunsTest : public testing::SqlExportTest {
 protected:
  // Lays out the tables with kMemos memos and random pointers after them.
  void MakeTables(std::mt19937& rng) {
    const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
    std::vector<TableRegistryRow> registry;
    for (const PointerTable& t : kTables) {
      const std::filesystem::path file = folder / (t.name + ".DBF");
      ASSERT_TRUE(plat::table::WorkArea::Create(
                      file, {{"NAME", 'C', 10}, {"NOTIZ", 'M', t.pointer_length}}, t.engine)
                      .ok());
      plat::table::OpenOptions options;
      options.path = file;
      options.engine = t.engine;
      options.mode = plat::table::ShareMode::kExclusive;
      auto area = plat::table::WorkArea::Open(options);
      ASSERT_TRUE(area.ok()) << area.status().ToString();
      for (int r = 1; r <= kRecords; ++r) {
        ASSERT_TRUE((*area)->AppendBlank().ok());
        ASSERT_TRUE((*area)->Put(1, "R" + std::to_string(r)).ok());
        if (r <= kMemos) {
          ASSERT_TRUE(
              (*area)->Put(2, plat::Value::MakeMemo("Memo " + std::to_string(r) + " Text")).ok());
        }
      }
      ASSERT_TRUE((*area)->Close().ok());
      // The pointers of the records after the memos, as another program
      // (or damage) left them.
      std::fstream dbf(file, std::ios::in | std::ios::out | std::ios::binary);
      unsigned char header[12] = {};
      dbf.read(reinterpret_cast<char*>(header), sizeof header);
      const int header_length = header[8] | header[9] << 8;
      const int record_length = header[10] | header[11] << 8;
      for (int r = kMemos + 1; r <= kRecords; ++r) {
        const std::string p = RandomPointer(rng, t.pointer_length, kMemos);
        dbf.seekp(header_length + (r - 1) * record_length + 1 + 10);
        dbf.write(p.data(), static_cast<std::streamsize>(p.size()));
      }
      ASSERT_TRUE(dbf.good());
      registry.push_back({t.name, 0, R"(F:\ALLGEM\DATEN\)"});
    }
    SetTableRegistry(registry);
  }

  // {table, record} of every memo the table layer cannot give: a pointer
  // the rule refuses or a read the memo file refuses.
  std::set<std::pair<std::string, long>> Unfollowable() {
    std::set<std::pair<std::string, long>> out;
    for (const PointerTable& t : kTables) {
      plat::table::OpenOptions options;
      options.path = root_ / "F" / "ALLGEM" / "DATEN" / (t.name + ".DBF");
      options.engine = t.engine;
      options.alias = "CMP_" + t.name;
      options.mode = plat::table::ShareMode::kReadOnly;
      auto area = plat::table::WorkArea::Open(options);
      EXPECT_TRUE(area.ok()) << area.status().ToString();
      if (!area.ok()) continue;
      for (long r = 1; r <= kRecords; ++r) {
        EXPECT_TRUE((*area)->Goto(static_cast<plat::table::RecNo>(r)).ok());
        const plat::table::MemoPointer pointer =
            plat::table::ClassifyMemoPointer((*area)->header().fields[1], (*area)->FieldBytes(2));
        const plat::Result<plat::Value> memo = (*area)->Get(2);
        // The work area follows the same rule.
        if (pointer.cls != FieldClass::kValue) {
          EXPECT_FALSE(memo.ok()) << t.name << " " << r;
        }
        if (!memo.ok()) {
          EXPECT_EQ(memo.status().kind(), plat::Status::Kind::kCorruption)
              << memo.status().ToString();
          out.emplace(t.name, r);
        }
      }
      (void)(*area)->Close();
    }
    return out;
  }

  int ExportSql() {
    Put("answers.txt", "10\n13\nfield Datenbank=juvtest\npress Start\n13\n");
    const std::vector<std::string> args = {"--root",        Host("F"),
                                           "--work",        root_.string(),
                                           "--answers",     Host("answers.txt"),
                                           "--protocol",    Host("protocol.txt"),
                                           "--clock",       "2026-12-16 14:03:22",
                                           "WIN_DBF_TO_SQL"};
    const int status = JobTestMain(args, [](JobTestSession& session) {
      const std::vector<const void*> before = OpenWindowObjects();
      WIN_DBF_TO_SQL();
      session.DriveForms(before);
      return JobStart::kRan;
    });
    const std::optional<WindowRow> row = FindWindow("Win_DBF_to_SQL");
    if (row && row->window != nullptr) {
      (void)JUV_WIN_CLOSE(DefinedWindowIndex("Win_DBF_to_SQL"), "Win_DBF_to_SQL", true);
    }
    return status;
  }

  // {table, record} of the memo values the SQL log names.
  std::set<std::pair<std::string, long>> NamedBySql() {
    std::set<std::pair<std::string, long>> out;
    std::istringstream lines(Get(kLog));
    const std::string what = "NULL            Memo nicht in Memodatei : ";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(what, 0) != 0) continue;
      const std::string rest = line.substr(what.size());
      const size_t satz = rest.find("Satz ");
      EXPECT_NE(satz, std::string::npos) << line;
      if (satz == std::string::npos) continue;
      EXPECT_NE(rest.find(", NOTIZ: ", satz), std::string::npos) << line;
      out.emplace(plat::xbase::AllTrim(rest.substr(0, satz)), std::atol(rest.c_str() + satz + 5));
    }
    return out;
  }

  // {table, record} of the memo values the text export's log names.
  std::set<std::pair<std::string, long>> NamedByText() {
    std::set<std::pair<std::string, long>> out;
    std::istringstream lines(Get("C/Tonvera/_TXT_Export_/__TXT_Export.LOG"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream cells(line);
      std::string table, record, field, reason;
      std::getline(cells, table, '\t');
      std::getline(cells, record, '\t');
      std::getline(cells, field, '\t');
      std::getline(cells, reason, '\r');
      if (record.empty() || record.find_first_not_of("0123456789") != std::string::npos) continue;
      EXPECT_EQ(field, "NOTIZ") << line;
      EXPECT_NE(reason.find("Memo au"), std::string::npos) << line;
      out.emplace(table, std::stol(record));
    }
    return out;
  }

  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope responder_scope_{responder_};
};

TEST_F(MemoPointerRunsTest, BothRunsClassEveryPointerAlikeAndNameWhatTheyLeaveOut) {
  const char* env = std::getenv("JUV_MEMO_POINTER_SEEDS");
  const int seeds = env != nullptr ? std::max(1, std::atoi(env)) : 1;
  for (int i = 0; i < seeds; ++i) {
    const uint32_t seed = std::random_device()();
    std::cout << "memo pointer seed " << seed << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    MakeTables(rng);
    if (HasFailure()) return;
    const std::set<std::pair<std::string, long>> expected = Unfollowable();
    ASSERT_FALSE(expected.empty());

    const int sql_status = ExportSql();
    EXPECT_EQ(NamedBySql(), expected);
    EXPECT_EQ(sql_status, kJobTestLeftOut);

    ForgetLeftOut();
    convert::ConvertState state;
    const convert::RunCounts counts = convert::RunExport(
        state, {.set = [](int, const std::string&) {}}, convert::CodePage::kNone);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_EQ(NamedByText(), expected);
    EXPECT_EQ(LeftOutSoFar().notes > 0, true);
    // The memos both carry are in the text files.
    for (const PointerTable& t : kTables) {
      const std::string text = Get("C/Tonvera/_TXT_Export_/ALLGEM/DATEN/" + t.name + ".TXT");
      for (int r = 1; r <= kMemos; ++r) {
        EXPECT_NE(text.find("Memo " + std::to_string(r) + " Text"), std::string::npos) << t.name;
      }
    }
    (void)plat::table::CurrentTableContext().CloseAll();
    std::filesystem::remove_all(root_ / "C" / "Tonvera");
    std::filesystem::remove_all(root_ / "C" / "A-NEU");
  }
}

}  // namespace
}  // namespace juv::sqlexport
