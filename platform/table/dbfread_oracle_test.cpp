// Files this engine writes, read back by an independent reader (Debian's
// python3-dbfread). Skipped where python3 or dbfread is missing.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/table/test_temp_dir.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"

namespace plat::table {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool HaveDbfread() {
  return std::system((std::string(kPython) + " -c 'import dbfread' 2>/dev/null").c_str()) == 0;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

class DbfreadOracleTest : public ::testing::TestWithParam<TableEngine> {};

TEST_P(DbfreadOracleTest, ReadsWhatWeWrote) {
  if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread not installed";
  TestTempDir dir;
  const std::filesystem::path table = dir / "werte.dbf";
  ASSERT_TRUE(WorkArea::Create(table,
                               {{"NAME", 'C', 12, 0},
                                {"BETRAG", 'N', 10, 2},
                                {"ANZAHL", 'N', 4, 0},
                                {"DATUM", 'D', 8, 0},
                                {"AKTIV", 'L', 1, 0},
                                {"NOTIZ", 'M', 10, 0}},
                               GetParam())
                  .ok());
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({table, "", ShareMode::kExclusive, GetParam(), {}});
    ASSERT_TRUE(a.ok());
    WorkArea& w = **a;
    ASSERT_TRUE(w.AppendBlank().ok());
    ASSERT_TRUE(w.Put("NAME", Value("M\xFCller")).ok());
    ASSERT_TRUE(w.Put("BETRAG", Value(-866.3)).ok());
    ASSERT_TRUE(w.Put("ANZAHL", Value(15)).ok());
    ASSERT_TRUE(w.Put("DATUM", Value(Date::FromYmd(2024, 2, 29))).ok());
    ASSERT_TRUE(w.Put("AKTIV", Value(true)).ok());
    ASSERT_TRUE(w.Put("NOTIZ", Value(std::string(700, 'x') + "\r\nEnde \xC4")).ok());
    ASSERT_TRUE(w.AppendBlank().ok());
    ASSERT_TRUE(w.Put("NAME", Value("gel\xF6scht")).ok());
    ASSERT_TRUE(w.Delete().ok());
    ASSERT_TRUE(w.AppendBlank().ok());
    ASSERT_TRUE(w.Put("NOTIZ", Value("kurz")).ok());
    ASSERT_TRUE(w.Put("NOTIZ", Value("kurz, zweite Fassung")).ok());
  }
  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1],encoding='cp1252',char_decode_errors='strict')\n"
      "for r in t.records:\n"
      "  n=r['NOTIZ'] or ''\n"
      "  "
      "print(repr((r['NAME'],r['BETRAG'],r['ANZAHL'],str(r['DATUM']),r['AKTIV'],len(n),n[-7:])))\n"
      "for r in t.deleted:\n"
      "  print('deleted',repr(r['NAME']))\n";
  const std::filesystem::path py = dir / "read.py";
  FILE* f = fopen(py.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(script.c_str(), f);
  fclose(f);
  const std::string out =
      RunCommand(std::string(kPython) + " " + py.string() + " " + table.string());
  const std::string want = text::Cp1252ToUtf8(
      "('M\xFCller', -866.3, 15, '2024-02-29', True, 708, '\\nEnde \xC4')\n"
      // Blank numbers and logicals are "no value" to this reader.
      "('', None, None, 'None', None, 20, 'Fassung')\n"
      "deleted 'gel\xF6scht'\n");
  EXPECT_EQ(out, want);
}

INSTANTIATE_TEST_SUITE_P(Engines, DbfreadOracleTest,
                         ::testing::Values(TableEngine::kDbfNtx, TableEngine::kFoxCdx),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

}  // namespace
}  // namespace plat::table
