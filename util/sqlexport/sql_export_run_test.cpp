// The export run on the fixture root, driven as a user would through the
// job-test driver: the golden script and error log, refused database names
// and clear card numbers, the contact split, and the script loaded into a
// real MariaDB server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "framework/access/window_registry.h"
#include "framework/base/program_end.h"
#include "framework/windows/win_close.h"
#include "platform/os/file_ops.h"
#include "platform/os/holder_lock.h"
#include "platform/table/field_class.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_outcome.h"
#include "util/batch/job_test_driver.h"
#include "util/batch/testing/file_size_limit.h"
#include "util/convert/memo_file_choice.h"
#include "util/convert/table_swap.h"
#include "util/convert/testing/hostile_journals.h"
#include "util/sqlexport/contact_split.h"
#include "util/sqlexport/server_names.h"
#include "util/sqlexport/sql_export_window.h"
#include "util/sqlexport/testing/edge_root.h"
#include "util/sqlexport/testing/mariadb_server.h"
#include "util/sqlexport/testing/memo_fault_root.h"
#include "util/sqlexport/testing/random_root.h"
#include "util/sqlexport/testing/sql_export_fixture.h"

namespace juv::sqlexport {
namespace {

// The fixture's root holds KDUPL, two records of one key: an export of it
// leaves the second out and ends as a run with a gap.
constexpr int kExportedWithGap = kJobTestLeftOut;

// Bytes in hex, as the server's HEX() gives them.
std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

class SqlExportRunTest : public testing::SqlExportTest {
 protected:
  void TearDown() override {
    CloseWindow();
    SqlExportTest::TearDown();
  }

  void CloseWindow() {
    const std::optional<WindowRow> row = FindWindow("Win_DBF_to_SQL");
    if (row && row->window != nullptr) {
      (void)JUV_WIN_CLOSE(DefinedWindowIndex("Win_DBF_to_SQL"), "Win_DBF_to_SQL", true);
    }
  }

  // Lays out `tables` on drive F: and registers them beside the others.
  void AddTables(const std::vector<testing::FixtureTable>& tables) {
    std::vector<TableRegistryRow> registry = aJUVTables();
    for (const TableRegistryRow& row : testing::MakeFixtureTables(root_ / "F", tables)) {
      registry.push_back(row);
    }
    SetTableRegistry(registry);
  }

  // Writes `bytes` into record `index` (from 0) of `table` at `offset`
  // bytes after the deletion mark: stored bytes the table layer would refuse.
  bool PutFieldBytes(const char* table, size_t index, int offset, std::string_view bytes) {
    std::fstream dbf(Host("F/ALLGEM/DATEN/" + std::string(table) + ".DBF"),
                     std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[12] = {};
    dbf.read(reinterpret_cast<char*>(header), sizeof(header));
    const int header_length = header[8] | header[9] << 8;
    const int record_length = header[10] | header[11] << 8;
    dbf.seekp(header_length + static_cast<int>(index) * record_length + 1 + offset);
    dbf.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dbf.good();
  }

  // Runs `job` through the driver with `answers` on the data root `root`
  // (a host folder, the fixture's drive F: when empty); the exit status.
  int Drive(const std::string& job, const std::string& answers, const std::string& root = {}) {
    Put("answers.txt", answers);
    const std::vector<std::string> args = {"--root",     root.empty() ? Host("F") : root,
                                           "--work",     root_.string(),
                                           "--answers",  Host("answers.txt"),
                                           "--protocol", Host("protocol.txt"),
                                           "--clock",    "2026-12-16 14:03:22",
                                           job};
    const int status = JobTestMain(args, [](JobTestSession& session) {
      const std::string& name = session.options().job;
      const std::vector<const void*> before = OpenWindowObjects();
      if (name == "WIN_DBF_TO_SQL") {
        WIN_DBF_TO_SQL();
      } else if (name == "WIN_DBF_TO_SQL_ANSPRECHPARTNER") {
        WIN_DBF_TO_SQL_ANSPRECHPARTNER();
      } else {
        return JobStart::kUnknownJob;
      }
      session.DriveForms(before);
      return JobStart::kRan;
    });
    protocol_ = Get("protocol.txt");
    return status;
  }

  int Split() { return Drive("WIN_DBF_TO_SQL_ANSPRECHPARTNER", "10\n"); }
  int Export(const std::string& choice = "10", const std::string& name = "juvtest",
             const std::string& root = {}) {
    const int status = Drive(
        "WIN_DBF_TO_SQL", choice + "\n13\nfield Datenbank=" + name + "\npress Start\n13\n", root);
    CloseWindow();
    return status;
  }

  // The lines of the log that stand for an error of the run; the end
  // message and the log's count are exactly their number.
  std::vector<std::string> ExpectErrorsCounted() {
    const std::string log = Get(kLog);
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      for (const char* start : {"IGNORIERT ", "NULL ", "GERUNDET ", "ABGEBROCHEN ", "UMBENANNT ",
                                "LEBEND ", "FEHLT ", "Fehler #"}) {
        if (line.rfind(start, 0) == 0) errors.push_back(line);
      }
    }
    const std::string count = std::to_string(errors.size());
    EXPECT_NE(protocol_.find("LINE Fehler: " + count + "\n"), std::string::npos) << protocol_;
    EXPECT_NE(log.find("\r\nFehler: " + count + "\r\n"), std::string::npos) << log;
    return errors;
  }

  static std::string Golden(const std::string& name) {
    return testing::ReadAll(std::string(JUV_SOURCE_DIR) + "/util/sqlexport/testdata/" + name);
  }
  // JUV_UPDATE_GOLDEN=1 writes the golden file instead of comparing.
  void ExpectGolden(const std::string& name, const std::string& actual) {
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(std::string(JUV_SOURCE_DIR) + "/util/sqlexport/testdata/" + name,
                    std::ios::binary)
          << actual;
      return;
    }
    EXPECT_EQ(actual, Golden(name)) << name;
  }

  std::string protocol_;
};

TEST_F(SqlExportRunTest, DumpAndLogEqualTheGoldenFiles) {
  ASSERT_EQ(Split(), kJobTestDone) << protocol_;
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_NE(protocol_.find("LINE Konvertierung beendet.\n"), std::string::npos) << protocol_;
  EXPECT_NE(protocol_.find("LINE Fehler: 2\n"), std::string::npos) << protocol_;
  // The two records the keys leave out, each named.
  EXPECT_NE(protocol_.find("\nLEFT OUT 2\n"
                           "REASON SQL-Export: Satz wegen Key1-Doublette ausgelassen: KDUPL\n"
                           "REASON SQL-Export: Satz wegen Key1-Doublette ausgelassen: KUMLT\n"
                           "END 5 "),
            std::string::npos)
      << protocol_;
  const std::string dump = Get(kDump);
  if (dump.empty()) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_ / "C")) {
      ADD_FAILURE() << e.path();
    }
  }
  ExpectGolden("juvtest.SQL", dump);
  ExpectGolden("__SQL_Export.LOG", Get(kLog));
  EXPECT_FALSE(Exists(std::string(kDump) + ".tmp"));
  // Owner only: the script carries the card-number fields.
  EXPECT_EQ(std::filesystem::status(Host(kDump)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Python reads the whole script as UTF-8.
  const std::string check =
      "python3 -c \"open('" + Host(kDump) + "', encoding='utf-8', errors='strict').read()\"";
  EXPECT_EQ(std::system(check.c_str()), 0);
  // A second export of unchanged tables is the same, byte for byte.
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_EQ(Get(kDump), dump);
}

TEST_F(SqlExportRunTest, ValuesFollowTheirFieldRows) {
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  // ldruck: default "J" for a blank; eumitgl: "J" 1, blank the default 0;
  // numbers with their decimals.
  EXPECT_NE(dump.find("`ldruck`  tinyint(1) DEFAULT '0',\r\n"), std::string::npos);
  EXPECT_NE(dump.find("(1, 1, 1, 12.50, 0),\r\n(2, 0, 0, -0.50, 7);\r\n"
                      "ALTER TABLE laender_stamm AUTO_INCREMENT=3;"),
            std::string::npos);
  // mwstber: a blank is the default "1"; the sign factor of a "VORZ-" kind.
  EXPECT_NE(dump.find("(1, 'A0000001', 'ANG', 1, '2024-03-01', 1),\r\n"
                      "(2, 'A0000002', 'GUT', 0, '2024-03-02', -1);"),
            std::string::npos);
  // abrechjn "N" and ur_erst_kz "0" are 1: their lists are reversed.
  EXPECT_NE(dump.find("'2030-12-31', 1, '2024-04-04');"), std::string::npos);
  EXPECT_NE(dump.find("(1, 'W1', 1);"), std::string::npos);
}

TEST_F(SqlExportRunTest, DuplicatesFarApartAreLeftOutAndRowsStayNumberedInOrder) {
  // Walked in byte order: A001..A040, B001..B300, C050 twice (next to each
  // other), a001..a040 (each the same key as an upper-case row hundreds of
  // records before), a999.
  testing::FixtureTable wide{"KWIDE", {{"NAME", 'C', 10}}, {"NAME"}};
  auto add = [&wide](char letter, int from, int to) {
    for (int nr = from; nr <= to; ++nr) {
      wide.rows.push_back({std::string(1, letter) + plat::xbase::StrZero(nr, 3)});
    }
  };
  add('A', 1, 40);
  add('B', 1, 300);
  add('C', 50, 50);
  add('C', 50, 50);
  add('a', 1, 40);
  add('a', 999, 999);
  AddTables({wide});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;

  const std::string head = "INSERT INTO `KWIDE` (`id_KWIDE`, `name` ) VALUES\r\n";
  std::string expected = head;
  std::vector<std::string> names;
  for (int nr = 1; nr <= 40; ++nr) names.push_back("A" + plat::xbase::StrZero(nr, 3));
  for (int nr = 1; nr <= 300; ++nr) names.push_back("B" + plat::xbase::StrZero(nr, 3));
  names.push_back("C050");
  names.push_back("a999");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) expected += i % 200 == 0 ? ";\r\n" + head : ",\r\n";
    expected += "(" + std::to_string(i + 1) + ", '" + names[i] + "')";
  }
  expected += ";\r\nALTER TABLE KWIDE AUTO_INCREMENT=343;\r\n";
  const std::string dump = Get(kDump);
  const size_t at = dump.find(head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(dump.substr(at, expected.size()), expected);

  // Each named by its record: the second C050 and a001..a040.
  std::string skipped =
      "IGNORIERT       Key1-Doublette          : KWIDE    Satz 342, C050      \r\n";
  for (int nr = 1; nr <= 40; ++nr) {
    skipped += "IGNORIERT       Key1-Doublette          : KWIDE    Satz " +
               std::to_string(342 + nr) + ", a" + plat::xbase::StrZero(nr, 3) + "      \r\n";
  }
  const std::string log = Get(kLog);
  EXPECT_NE(log.find(skipped), std::string::npos) << log;
  EXPECT_NE(protocol_.find("LINE Fehler: 43\n"), std::string::npos) << protocol_;
}

TEST_F(SqlExportRunTest, ValuesThatNeedASecondLookComeFromTheirOwnRecord) {
  // Texts with a backslash or back-quote and blank numbers are written
  // through the slower way; rows are written after the walk has moved on
  // over a run of records, so each must still read its own record.
  testing::FixtureTable kinds{
      "KKINDS", {{"KONTO", 'C', 4}, {"NAME", 'C', 10}, {"BETRAG", 'N', 8, 2}}, {"KONTO"}};
  std::string expected =
      "INSERT INTO `KKINDS` (`id_KKINDS`, `konto`, `name`, `betrag` ) VALUES\r\n";
  for (int nr = 1; nr <= 150; ++nr) {
    const std::string konto = "K" + plat::xbase::StrZero(nr, 3);
    const std::string n = std::to_string(nr);
    std::string name = "p" + n;
    std::string written = name;
    if (nr % 3 == 0) {
      name = "a\\b" + n;
      written = "a\\\\b" + n;
    } else if (nr % 3 == 1) {
      name = "x`y" + n;
      written = "x`y" + n;
    }
    plat::ValueArray row = {plat::Value(konto), plat::Value(name)};
    if (nr % 2 == 1) row.push_back(plat::Value(static_cast<double>(nr)));
    kinds.rows.push_back(row);
    if (nr > 1) expected += ",\r\n";
    expected +=
        "(" + n + ", '" + konto + "', '" + written + "', " + (nr % 2 == 1 ? n + ".00" : "0") + ")";
  }
  expected += ";\r\nALTER TABLE KKINDS AUTO_INCREMENT=151;\r\n";
  AddTables({kinds});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;

  const std::string dump = Get(kDump);
  const size_t at = dump.find("INSERT INTO `KKINDS`");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(dump.substr(at, expected.size()), expected);
}

TEST_F(SqlExportRunTest, DateFieldsThatHoldNoDateAreNullAndLogged) {
  // Bytes another program left in the date fields, as written and whether
  // the log names them (an empty field is no fault).
  struct Case {
    const char* stored;
    const char* written;
    bool logged;
  };
  const Case cases[] = {
      {"20240105", "'2024-01-05'", false}, {"2024 1 5", "NULL", true},
      {"        ", "NULL", false},         {"20'4);--", "NULL", true},
      {"2024\\105", "NULL", true},         {"2024-1-5", "NULL", true},
      {"20240231", "NULL", true},          {"00000000", "NULL", true},
      {"20230229", "NULL", true},          {"20240229", "'2024-02-29'", false},
      {"20241301", "NULL", true},          {"2024  05", "NULL", true},
      {"00010101", "'0001-01-01'", false}, {"99991231", "'9999-12-31'", false},
  };
  const size_t n = std::size(cases);
  testing::FixtureTable dates{"KDATES", {{"NR", 'C', 2}, {"DATUM", 'D', 8}}, {}};
  for (size_t i = 0; i < n; ++i) {
    dates.rows.push_back({plat::Value(std::to_string(i + 1)), plat::Value(testing::D(2024, 1, 5))});
  }
  AddTables({dates});
  for (size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(PutFieldBytes("KDATES", i, 2, std::string_view(cases[i].stored, 8)));
  }
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  std::string rows;
  std::string logged;
  int errors = 2;  // the fixture's duplicates
  for (size_t i = 0; i < n; ++i) {
    const std::string nr = std::to_string(i + 1);
    rows += (i == 0 ? "(" : ",\r\n(") + nr + ", '" + nr + "', " + cases[i].written + ")";
    if (cases[i].logged) {
      logged += "NULL            Ungültiges Datum        : KDATES   Satz " + nr +
                ", DATUM: " + cases[i].stored + "\r\n";
      ++errors;
    }
  }
  const std::string dump = Get(kDump);
  const size_t at = dump.find("INSERT INTO `KDATES`");
  ASSERT_NE(at, std::string::npos);
  const size_t first = dump.find("\r\n(1, ", at) + 2;
  EXPECT_EQ(dump.substr(first, rows.size()), rows);
  const std::string log = Get(kLog);
  EXPECT_NE(log.find(logged), std::string::npos) << log;
  EXPECT_NE(protocol_.find("LINE Fehler: " + std::to_string(errors) + "\n"), std::string::npos)
      << protocol_;
}

TEST_F(SqlExportRunTest, NumberFieldsThatHoldNoNumberAreNullAndLogged) {
  struct Case {
    const char* stored;   // the 8 bytes of an N(8,2) field
    const char* written;  // in the script
    bool logged;
  };
  const Case cases[] = {
      {"   12.50", "12.50", false},
      {"    12.5", "12.5", false},
      {"        ", "0", false},
      {"-9999.99", "-9999.99", false},
      {"********", "NULL", true},
      {"     nan", "NULL", true},
      {"    1e99", "NULL", true},
      {"     abc", "NULL", true},
      {"       -", "NULL", true},
      {"    1.2.", "NULL", true},
      // A number as wide as the field: its column holds it.
      {"99999999", "99999999", false},
  };
  // Through the copy of whole records (no memo) and record by record.
  testing::FixtureTable plain{"KZAHL", {{"NR", 'C', 2}, {"WERT", 'N', 8, 2}}, {"NR"}};
  testing::FixtureTable memo{
      "KZAHLM", {{"NR", 'C', 2}, {"WERT", 'N', 8, 2}, {"NOTIZ", 'M', 10}}, {"NR"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string nr = plat::xbase::StrZero(static_cast<double>(i), 2);
    plain.rows.push_back({plat::Value(nr), plat::Value(1.0)});
    memo.rows.push_back({plat::Value(nr), plat::Value(1.0), plat::Value::MakeMemo("")});
  }
  AddTables({plain, memo});
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(PutFieldBytes("KZAHL", i, 2, cases[i].stored));
    ASSERT_TRUE(PutFieldBytes("KZAHLM", i, 2, cases[i].stored));
  }
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  const std::vector<std::string> errors = ExpectErrorsCounted();
  for (const char* table : {"KZAHL", "KZAHLM"}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(table) + " " + cases[i].stored);
      const std::string nr = plat::xbase::StrZero(static_cast<double>(i), 2);
      const std::string row = "(" + std::to_string(i + 1) + ", '" + nr + "', " + cases[i].written +
                              (std::string(table) == "KZAHLM" ? ", ''" : "") + ")";
      EXPECT_NE(dump.find(row), std::string::npos) << row;
      const std::string line =
          "NULL            Ungültige Zahl          : " + plat::xbase::PadR(table, 9) + "Satz " +
          std::to_string(i + 1) + ", WERT: " + plat::xbase::AllTrim(cases[i].stored);
      EXPECT_EQ(std::count(errors.begin(), errors.end(), line), cases[i].logged ? 1 : 0) << line;
    }
  }
}

TEST_F(SqlExportRunTest, EveryKeyErrorBoxIsAnErrorOfTheRun) {
  testing::FixtureTable memo{"KMEMO",
                             {{"NAME", 'C', 10}, {"NOTIZ", 'M', 10}},
                             {"NAME", "NAME+NOTIZ"},
                             {{"a", plat::Value::MakeMemo("x")}}};
  AddTables({memo});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  // The memo cannot be a key column: one box, counted and logged.
  EXPECT_NE(protocol_.find("Key-Aufl"), std::string::npos) << protocol_;
  const std::vector<std::string> errors = ExpectErrorsCounted();
  EXPECT_EQ(errors.size(), 3u);  // and the fixture's two duplicates
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Fehler #1 Key-Auflösung: KMEMO"),
            errors.end());
  EXPECT_NE(Get(kDump).find("KEY `KMEMO_k2` (`name`)"), std::string::npos);
}

TEST_F(SqlExportRunTest, EveryByteOfTextIsWrittenAsTheConversionHasIt) {
  // Every byte but the blank, the backslash and the back-quote (which the
  // text replacements take first), in two fields.
  std::string ascii;
  std::string upper;
  for (int c = 0; c < 256; ++c) {
    if (c == ' ' || c == '\\' || c == '`') continue;
    (c < 0x80 ? ascii : upper) += static_cast<char>(c);
  }
  testing::FixtureTable bytes{"KBYTES", {{"A", 'C', 126}, {"B", 'C', 128}}, {}};
  bytes.rows.push_back({plat::Value(ascii), plat::Value(upper)});
  AddTables({bytes});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;

  // Each byte as UTF-8, the quote escaped, then NUL, Ctrl-Z and line breaks.
  auto literal = [](const std::string& text) {
    std::string out = "'";
    std::string utf8;
    for (const char c : text) {
      utf8 += c == '\'' ? std::string("\\'") : plat::text::Cp1252ToUtf8(std::string(1, c));
    }
    for (const char c : utf8) {
      if (c == '\0') {
        out += "\\0";
      } else if (c == '\x1a') {
        out += "\\Z";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    return out + "'";
  };
  const std::string dump = Get(kDump);
  const size_t at = dump.find("INSERT INTO `KBYTES`");
  ASSERT_NE(at, std::string::npos);
  const size_t row = dump.find("\r\n(1, ", at);
  ASSERT_NE(row, std::string::npos);
  const std::string expected = "(1, " + literal(ascii) + ", " + literal(upper) + ");\r\n";
  EXPECT_EQ(dump.substr(row + 2, expected.size()), expected);
}

TEST_F(SqlExportRunTest, RefusedNamesAndClearCardNumbersLeaveNoFile) {
  // "~Abbruch" at the first question opens nothing: a declined run.
  EXPECT_EQ(Drive("WIN_DBF_TO_SQL", "27\n"), kJobTestDeclined) << protocol_;
  EXPECT_FALSE(Exists(kDump));
  for (const char* name : {"", "../x", "a`b", "x;y"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Drive("WIN_DBF_TO_SQL",
                    std::string("10\n13\nfield Datenbank=") + name + "\npress Start\n13\n"),
              kJobTestFailed)
        << protocol_;
    CloseWindow();
    EXPECT_NE(protocol_.find("LINE Erlaubt: a-z, 0-9 und _\n"), std::string::npos) << protocol_;
    EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "Tonvera" / "_SQL_Export_"));
    EXPECT_FALSE(Exists(kLog));
  }
  // A clear card number in SKUND: without the service answer nothing is
  // written, and the run has failed.
  {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    options.indexes = {root_ / "F" / "ALLGEM" / "DATEN" / "SKUNDK1.NTX"};
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(2).ok());
    ASSERT_TRUE((*area)->Put("KK_NR", plat::Value("4111111111111111")).ok());
    (void)(*area)->Close();
  }
  ASSERT_EQ(Drive("WIN_DBF_TO_SQL", "10\n13\nfield Datenbank=juvtest\npress Start\n27\n"),
            kJobTestFailed)
      << protocol_;
  CloseWindow();
  EXPECT_NE(protocol_.find(plat::text::Cp1252ToUtf8(
                "LINE Kreditkartennummern unverschlüsselt: 1\nLINE Tabelle: SKUND\n")),
            std::string::npos)
      << protocol_;
  EXPECT_FALSE(Exists(kDump));
  EXPECT_FALSE(Exists(kLog));
}

// A full drive under the script: the box's reason, not only the status,
// reaches the error log's entry of the failed run and standard error, with
// or without a user.
TEST_F(SqlExportRunTest, AFullDriveNamesItsReasonOnStandardError) {
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "with answers");
    std::filesystem::remove(Host("F") + "/ALLGEM/PROT/_JUV_Error_Log.TXT");
    Put("answers.txt", "10\n13\nfield Datenbank=juvtest\npress Start\n13\n");
    std::vector<std::string> args = {"--root",     Host("F"),
                                     "--work",     root_.string(),
                                     "--answers",  Host("answers.txt"),
                                     "--protocol", Host("protocol.txt"),
                                     "--clock",    "2026-12-16 14:03:22"};
    if (unattended) args.push_back("--unattended");
    args.push_back("WIN_DBF_TO_SQL");
    ::testing::internal::CaptureStderr();
    const int status = JobTestMain(args, [](JobTestSession& session) {
      const std::vector<const void*> before = OpenWindowObjects();
      plat::os::FailNthWriteForTest(1);
      WIN_DBF_TO_SQL();
      session.DriveForms(before);
      plat::os::FailNthWriteForTest(0);
      return JobStart::kRan;
    });
    plat::os::FailNthWriteForTest(0);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    CloseWindow();
    protocol_ = Get("protocol.txt");
    EXPECT_EQ(status, kJobTestFailed) << protocol_;
    EXPECT_NE(protocol_.find("LINE Fehler: 112\nLINE Der Datentr\xC3\xA4ger ist voll!\n"),
              std::string::npos)
        << protocol_;
    EXPECT_NE(error_output.find("juv_jobtest: LOG Programm mit Fehler beendet (Status 1)\n"),
              std::string::npos)
        << error_output;
    EXPECT_NE(error_output.find("juv_jobtest: LOG   Fehler: 112\n"
                                "juv_jobtest: LOG   Der Datentr\xC3\xA4ger ist voll!\n"),
              std::string::npos)
        << error_output;
    EXPECT_NE(Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT").find("  Der Datentr\xE4ger ist voll!"),
              std::string::npos);
  }
}

TEST_F(SqlExportRunTest, AnEndOnTheWayKeepsTheOldFiles) {
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  const std::string log = Get(kLog);
  // The log cannot be made: the program ends after the dump was begun.
  std::filesystem::create_directories(root_ / "C" / "A-NEU" / "__SQL_Export.LOG.tmp" / "x");
  EXPECT_EQ(Drive("WIN_DBF_TO_SQL", "10\n13\nfield Datenbank=juvtest\npress Start\n13\n"),
            kJobTestFailed)
      << protocol_;
  CloseWindow();
  EXPECT_NE(protocol_.find("LINE Fehler bei Dateianlage!\nLINE Datei: C:\\A-NEU\\__SQL_Export.LOG\n"
                           "LINE Fehler: 5\n"),
            std::string::npos)
      << protocol_;
  EXPECT_EQ(Get(kDump), dump);
  EXPECT_EQ(Get(kLog), log);
  EXPECT_FALSE(Exists(std::string(kDump) + ".tmp"));
}

TEST_F(SqlExportRunTest, ContactSplitNumbersContactsAndRepeatsTheSame) {
  ASSERT_EQ(Split(), kJobTestDone) << protocol_;
  EXPECT_NE(protocol_.find("LINE Verarbeitung Ende\n"), std::string::npos) << protocol_;
  const std::string first = Get("F/ALLGEM/DATEN/QSKUND.DBF");
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "QSKUND.DBF";
  options.mode = plat::table::ShareMode::kShared;
  {
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    std::vector<std::string> rows;
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip(1)) {
      std::string row;
      for (int i = 1; i <= 6; ++i) row += plat::xbase::Trim((*area)->FieldBytes(i)) + "|";
      rows.push_back(row);
    }
    // Contacts 01 and 03 give 01 and 02; lower-case tags give none.
    EXPECT_EQ(rows, (std::vector<std::string>{"1000001|01|Anna Ärger||089 1||",
                                              "1000001|02|Bernd 'B'|||b@x.de|"}));
    (void)(*area)->Close();
  }
  ASSERT_EQ(Split(), kJobTestDone) << protocol_;
  // The header's date of last change is today in both runs.
  EXPECT_EQ(Get("F/ALLGEM/DATEN/QSKUND.DBF"), first);
  EXPECT_EQ(Drive("WIN_DBF_TO_SQL_ANSPRECHPARTNER", "27\n"), kJobTestDeclined);
}

TEST_F(SqlExportRunTest, ContactSplitWhoseRowsCannotBeWrittenIsNoSuccess) {
  // Ten contacts for the first account: more rows than the disk will take.
  {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    std::string memo;
    for (int n = 1; n <= 10; ++n) {
      const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
      memo += "<NAME" + nn + ">Kontakt " + nn + "</NAME" + nn + ">";
    }
    ASSERT_TRUE((*area)->Goto(1).ok());
    ASSERT_TRUE((*area)->Put("APARTNER", plat::Value::MakeMemo(memo)).ok());
    (void)(*area)->Close();
  }
  // The index files are rewritten in place and stay within the limit; the
  // collected rows of QSKUND reach past it when the table is closed.
  uintmax_t limit_bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "F" / "ALLGEM" / "DATEN")) {
    if (entry.path().filename().string().rfind("Q", 0) == 0) {
      limit_bytes = std::max(limit_bytes, entry.file_size());
    }
  }
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(10);  // ~Ja
  responder.AnswerKey(13);  // the write error acknowledged
  {
    juv::testing::FileSizeLimit limit(limit_bytes);
    WIN_DBF_TO_SQL_ANSPRECHPARTNER();
  }
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  std::vector<std::string> firsts;
  for (const auto& shown : responder.shown()) {
    if (shown.kind == BoxKind::kMeldung || shown.kind == BoxKind::kMsgBox) {
      firsts.push_back(shown.lines.empty() ? "" : shown.lines.front());
    }
  }
  EXPECT_EQ(firsts,
            (std::vector<std::string>{"Aufbau QSKUND/QRKUND nach SKUND/RKUND (Ansprechpartner)",
                                      "Fehler beim Schreiben der Datei:"}))
      << "no \"Verarbeitung Ende\"";
  EXPECT_TRUE(responder.failures().empty());
  EXPECT_FALSE(oMainWindow().lBusy);
}

TEST_F(SqlExportRunTest, ContactSplitStopsWhereTheAccountsCannotBeRead) {
  // The last account's record is cut off the file (a copy that broke off):
  // the header and the index still count it.
  {
    const std::string dbf = Host("F/ALLGEM/DATEN/SKUND.DBF");
    std::ifstream in(dbf, std::ios::binary);
    unsigned char header[12] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    const uintmax_t header_length = header[8] | header[9] << 8;
    const uintmax_t record_length = header[10] | header[11] << 8;
    in.close();
    std::filesystem::resize_file(dbf, header_length + 2 * record_length + record_length / 2);
  }
  TestResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(10);  // ~Ja
  responder.AnswerKey(13);  // the read error acknowledged
  int exit_code = -1;
  try {
    WIN_DBF_TO_SQL_ANSPRECHPARTNER();
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code();
  }
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  const auto shown = responder.shown();
  const auto last = std::find_if(shown.rbegin(), shown.rend(),
                                 [](const auto& s) { return s.kind == BoxKind::kMeldung; });
  ASSERT_NE(last, shown.rend());
  EXPECT_EQ(last->lines, (std::vector<std::string>{"Fehler beim Lesen der Datei:",
                                                   R"(F:\ALLGEM\DATEN\SKUND.DBF)", "Abbruch!"}));
  EXPECT_EQ(plat::table::CurrentTableContext().Find("QSKUND"), nullptr) << "tables closed";
}

TEST_F(SqlExportRunTest, ATableCutShortGoesOutWithTheRecordsItHoldsAndNamesTheRest) {
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  const size_t tables = aJUVTables().size();
  // As above: SKUND's last record is cut off the file.
  {
    const std::string dbf = Host("F/ALLGEM/DATEN/SKUND.DBF");
    std::ifstream in(dbf, std::ios::binary);
    unsigned char header[12] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    const uintmax_t header_length = header[8] | header[9] << 8;
    const uintmax_t record_length = header[10] | header[11] << 8;
    in.close();
    std::filesystem::resize_file(dbf, header_length + 2 * record_length + record_length / 2);
  }
  const std::string start = "10\n13\nfield Datenbank=juvtest\npress Start\n";
  // The walk by record number ends with the last whole record; the record
  // the header and the index still count is named as missing.
  ASSERT_EQ(Drive("WIN_DBF_TO_SQL", start + "13\n"), kExportedWithGap) << protocol_;
  CloseWindow();
  EXPECT_NE(
      protocol_.find("LINE Tabellen konvertiert: " + std::to_string(tables) + "\nLINE Fehler: 3\n"),
      std::string::npos)
      << protocol_;
  EXPECT_NE(protocol_.find(" fehlen in der Datei: SKUND\n"), std::string::npos) << protocol_;
  EXPECT_NE(Get(kLog).find("FEHLT           Sätze laut Dateikopf    : SKUND    3, in der Datei 2 "
                           "und "),
            std::string::npos)
      << Get(kLog);
  EXPECT_NE(Get(kDump), dump);
}

TEST_F(SqlExportRunTest, TwoTablesOfOneNameInTwoFoldersBothGoOut) {
  AddTables({{"H11DUP", {{"NAME", 'C', 10}}, {"NAME"}, {{"allgem"}}}});
  const std::filesystem::path other = root_ / "F" / "ABTVERT" / "DATEN";
  std::filesystem::create_directories(other);
  ASSERT_TRUE(plat::table::WorkArea::Create(other / "H11DUP.DBF", {{"NAME", 'C', 10}},
                                            plat::table::TableEngine::kDbfNtx)
                  .ok());
  {
    plat::table::OpenOptions options;
    options.path = other / "H11DUP.DBF";
    options.alias = "FIX_OTHER";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (const char* name : {"abtvert 1", "abtvert 2"}) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put(1, plat::Value(std::string(name))).ok());
    }
    plat::table::IndexCreateOptions index;
    index.file = other / "H11DUPK1.NTX";
    index.key_expression = "NAME";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  std::vector<TableRegistryRow> registry = aJUVTables();
  registry.push_back({"H11DUP", 1, R"(F:\ABTVERT\DATEN\)"});
  SetTableRegistry(registry);
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  EXPECT_NE(dump.find("CREATE TABLE IF NOT EXISTS `H11DUP` ("), std::string::npos);
  EXPECT_NE(dump.find("CREATE TABLE IF NOT EXISTS `H11DUP_2` ("), std::string::npos);
  const size_t first = dump.find("INSERT INTO `H11DUP` ");
  const size_t second = dump.find("INSERT INTO `H11DUP_2` ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(dump.find("(1, 'allgem');", first), std::string::npos);
  EXPECT_NE(dump.find("(1, 'abtvert 1'),\r\n(2, 'abtvert 2');", second), std::string::npos);
  EXPECT_NE(Get(kLog).find("UMBENANNT       Tabellenname doppelt    : H11DUP   H11DUP -> H11DUP_2"),
            std::string::npos)
      << Get(kLog);
  (void)ExpectErrorsCounted();
}

TEST_F(SqlExportRunTest, MemoFilesInTwoSpellingsNeitherItsOwnLeaveTheTableOutNamed) {
  AddTables({{"H11TW2",
              {{"NAME", 'C', 10}, {"NOTIZ", 'M', 10}},
              {},
              {{"eins", plat::Value::MakeMemo("Notiz")}}}});
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  std::filesystem::path memo;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().stem() == "H11TW2" && e.path().extension() != ".DBF") memo = e.path();
  }
  ASSERT_FALSE(memo.empty());
  const std::string extension = memo.extension().string();
  std::string upper = extension;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string lower = upper;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::filesystem::copy_file(memo, folder / ("h11TW2" + lower));
  std::filesystem::rename(memo, folder / ("H11tw2" + upper));
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_EQ(Get(kDump).find("`H11TW2`"), std::string::npos);
  const std::string log = Get(kLog);
  const size_t named = log.find(
      "IGNORIERT       Tabelle nicht lesbar    : H11TW2   "
      "Memodatei nicht eindeutig: ");
  ASSERT_NE(named, std::string::npos) << log;
  const std::string line = log.substr(named, log.find('\r', named) - named);
  EXPECT_NE(line.find("H11tw2" + upper), std::string::npos) << line;
  EXPECT_NE(line.find("h11TW2" + lower), std::string::npos) << line;
}

// Journals and files set aside that this program did not write, beside a
// table the export reads: no file of the data root or outside it changes;
// the table is left out and named, or (a file set aside without a journal)
// named and exported as it stands.
TEST_F(SqlExportRunTest, AJournalThatProvesNothingTouchesNoFile) {
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  const std::filesystem::path outside = root_ / "OUTSIDE";
  const std::vector<convert::testing::HostileJournal>& cases = convert::testing::HostileJournals();
  const std::vector<TableRegistryRow> registry = aJUVTables();
  const std::vector<std::string> runs_own = {"C",    "PROT",        "xdg",
                                             "home", "answers.txt", "protocol.txt"};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::filesystem::remove_all(outside);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.find("H11NX") != std::string::npos || name.find("H11W3") != std::string::npos ||
          name == "LINK") {
        std::filesystem::remove_all(e.path());
      }
    }
    SetTableRegistry(registry);
    AddTables({{"H11NX",
                {{"NAME", 'C', 10}, {"NOTIZ", 'M', 10}},
                {"NAME"},
                {{"eins", plat::Value::MakeMemo("Notiz")}}}});
    convert::testing::PlantHostileJournal(i, folder, R"(F:\ALLGEM\DATEN\)", "H11NX", outside);
    const auto before = convert::testing::TreeState(root_, runs_own);
    // The recovery's message comes as the window opens.
    EXPECT_EQ(Export("10\n13"), kExportedWithGap) << protocol_;
    const auto after = convert::testing::TreeState(root_, runs_own);
    EXPECT_TRUE(after == before) << convert::testing::TreeDifference(before, after);
    const bool left_out =
        protocol_.find("REASON SQL-Export: Tabelle nicht lesbar: H11NX") != std::string::npos;
    EXPECT_EQ(left_out, !cases[i].stray_only) << protocol_;
    EXPECT_NE(protocol_.find(cases[i].stray_only ? "Beiseite gelegt ohne Journal, bleibt liegen: "
                                                 : "LINE Journal nicht eindeutig: "),
              std::string::npos)
        << protocol_;
  }
}

// A swap that a kill stopped after the DBF's move, beside a table of the
// export: declined at its first question, the export touches nothing; the
// swap stays for a run that goes ahead.
TEST_F(SqlExportRunTest, ADeclinedExportLeavesAnInterruptedSwapAsItStands) {
  AddTables({{"H11NX", {{"NAME", 'C', 10}}, {"NAME"}, {{"eins"}}}});
  const std::string folder = R"(F:\ALLGEM\DATEN\)";
  Put("F/ALLGEM/DATEN/~KJ_H11NX.TXT",
      "TABELLE\t" + folder + "H11NX.DBF\r\nEIN\t" + folder + "~KV_H11NX.DBF\t" + folder +
          "H11NX.DBF\r\nBEISEITE\t" + folder + "H11NXK1.NTX\t" + folder + "~KA_H11NXK1.NTX\r\n");
  const std::vector<std::string> runs_own = {"C",    "PROT",        "xdg",
                                             "home", "answers.txt", "protocol.txt"};
  const auto before = convert::testing::TreeState(root_, runs_own);
  EXPECT_EQ(Drive("WIN_DBF_TO_SQL", "27\n"), kJobTestDeclined) << protocol_;
  const auto after = convert::testing::TreeState(root_, runs_own);
  EXPECT_TRUE(after == before) << convert::testing::TreeDifference(before, after);
  EXPECT_EQ(protocol_.find("Unterbrochener Austausch"), std::string::npos) << protocol_;
  // The journal is one the recovery believes: a run that goes ahead finishes it.
  EXPECT_EQ(convert::RecoverSwap(folder + "H11NX.DBF").kind,
            convert::SwapRecovery::Kind::kFinished);
  EXPECT_FALSE(Exists("F/ALLGEM/DATEN/~KJ_H11NX.TXT"));
}

TEST_F(SqlExportRunTest, AWindowWhoseTablesDoNotOpenIsAFailedRun) {
  // Another program holds a table EXCLUSIVE: the window does not open.
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "STEXTE.DBF";
  options.alias = "HOLDER";
  options.mode = plat::table::ShareMode::kExclusive;
  auto holder = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(Export(), kJobTestFailed) << protocol_;
  EXPECT_NE(protocol_.find("LINE ist gescheitert!\n"), std::string::npos) << protocol_;
}

class SqlExportLoadTest : public SqlExportRunTest {
 protected:
  // One server for the suite: starting it is the slow part.
  static void SetUpTestSuite() {
    if (testing::MariaDbServer::Available()) shared_.emplace();
  }
  static void TearDownTestSuite() { shared_.reset(); }

  void SetUp() override {
    SqlExportRunTest::SetUp();
    if (!shared_) {
      GTEST_SKIP() << "MariaDB server missing: run scripts/install-deps.sh (mariadb-server, "
                      "mariadb-client)";
    }
    ASSERT_TRUE(shared_->ok()) << shared_->error();
    server_ = &*shared_;
    (void)server_->Sql("DROP DATABASE IF EXISTS juvtest");
  }

  std::string Sql(const std::string& statement) { return server_->Sql(statement, "juvtest"); }
  int Load() {
    std::string output;
    const int status = server_->Load(Host(kDump), &output);
    EXPECT_EQ(status, 0) << output;
    return status;
  }
  // The procedures and the event of the supplement are in the database.
  void ExpectSupplement() {
    EXPECT_EQ(server_->Sql("SELECT COUNT(*) FROM information_schema.routines WHERE "
                           "routine_schema='juvtest'"),
              "2\n");
    EXPECT_EQ(server_->Sql("SELECT event_name FROM information_schema.events WHERE "
                           "event_schema='juvtest'"),
              "Event_Sperrfreigabe\n");
  }

  // The values of `columns` of the table `dbf` in the database, and as its
  // file holds them (text trimmed, as UTF-8), as sorted rows joined by "|";
  // the null record, where the table has one, left out.
  void ExpectValuesOf(const std::filesystem::path& folder, const std::string& dbf,
                      const std::vector<std::string>& columns) {
    SCOPED_TRACE(dbf);
    SqlExport names;
    const auto [sql_name, id] = names.GetSQL_TableName(dbf);
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
    std::vector<std::string> loaded;
    {
      std::istringstream rows(Sql("SELECT CONCAT_WS('|', " + list + ") FROM `" + sql_name +
                                  "` WHERE " + id + (names.Create_Nullsatz ? " > 1" : " > 0")));
      for (std::string row; std::getline(rows, row);) loaded.push_back(row);
    }
    std::vector<std::string> stored;
    plat::table::OpenOptions options;
    options.path = folder / (dbf + ".DBF");
    options.alias = "CMP_" + dbf;
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    for (plat::Status s = (*area)->GoTop(); s.ok() && !(*area)->eof(); s = (*area)->Skip(1)) {
      std::string row;
      for (const std::string& column : columns) {
        const std::optional<int> pos = (*area)->FieldPosition(column);
        ASSERT_TRUE(pos.has_value()) << column;
        row += (row.empty() && &column == &columns.front() ? "" : "|") +
               plat::text::Cp1252ToUtf8(plat::xbase::AllTrim((*area)->FieldBytes(*pos)));
      }
      stored.push_back(row);
    }
    (void)(*area)->Close();
    std::sort(loaded.begin(), loaded.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(loaded, stored);
  }

  std::string Checksums() {
    return Sql(
        "SELECT GROUP_CONCAT(t SEPARATOR ',') FROM (SELECT table_name t FROM "
        "information_schema.tables WHERE table_schema='juvtest' ORDER BY 1) x");
  }

  static std::optional<testing::MariaDbServer> shared_;
  testing::MariaDbServer* server_ = nullptr;
};

std::optional<testing::MariaDbServer> SqlExportLoadTest::shared_;

TEST_F(SqlExportLoadTest, TheDumpLoadsAndReadsBackEqual) {
  ASSERT_EQ(Split(), kJobTestDone) << protocol_;
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  // Row counts: null records, duplicates left out, 201 rows in two statements.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM kunden_stamm"), "4\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM KDUPL"), "2\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM KUMLT"), "3\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM KBIG"), "201\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM KNOIDX"), "2\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM kunden_ansprechpartner"), "2\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM std_texte"), "5\n");
  // The contact rows point at their customer.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM kunden_ansprechpartner a JOIN kunden_stamm k ON "
                "k.id_kunde = a.id_kunde AND k.konto = a.konto"),
            "2\n");
  EXPECT_EQ(Sql("SELECT id_kunde FROM kunden_ansprechpartner LIMIT 1"),
            Sql("SELECT id_kunde FROM kunden_stamm WHERE konto='1000001'"));
  // Texts read back as written; --batch shows \ and line breaks escaped.
  EXPECT_EQ(Sql("SELECT name FROM kunden_stamm WHERE konto='1000001'"),
            plat::text::Cp1252ToUtf8("O'Brien \\\\ `Back` Müller € \\\\r\\\\n\n"));
  EXPECT_EQ(Sql("SELECT HEX(name) FROM kunden_stamm WHERE konto='1000002'"),
            "4E756C004374726C1A5A\n");
  EXPECT_EQ(Sql("SELECT name FROM kunden_stamm WHERE konto='1000003'"),
            plat::text::Cp1252ToUtf8("Weiß\n"));
  EXPECT_EQ(Sql("SELECT notiz = CONCAT('Zeile 1', CHAR(13), CHAR(10), 'Zeile 2') FROM KNOIDX "
                "WHERE id_KNOIDX = 1"),
            "1\n");
  EXPECT_EQ(Sql("SELECT name FROM kunden_ansprechpartner WHERE lfdnr='02'"), "Bernd 'B'\n");
  EXPECT_EQ(Sql("SELECT sumfaktor FROM vt_auftraege ORDER BY auftrag"), "1\n-1\n");
  EXPECT_EQ(Sql("SELECT n1_anr_jn FROM kunden_stamm ORDER BY id_kunde"), "0\n1\n0\n0\n");
  // The supplement's procedures and event.
  EXPECT_EQ(server_->Sql("SELECT COUNT(*) FROM information_schema.routines WHERE "
                         "routine_schema='juvtest'"),
            "2\n");
  EXPECT_EQ(server_->Sql("SELECT event_name FROM information_schema.events WHERE "
                         "event_schema='juvtest'"),
            "Event_Sperrfreigabe\n");
  EXPECT_EQ(Sql("SELECT standard_dbw FROM werk_gema_nummern ORDER BY gemanr"), "1\nNULL\n");
}

TEST_F(SqlExportLoadTest, TheDemonstrationRootLoadsWithoutForce) {
  const std::filesystem::path demo = root_ / "demo";
  const std::string make = std::string("'") + JUV_MAKE_DEMO_ROOT + "' '" +
                           (demo / "root").string() + "' '" + (demo / "c").string() + "' '" +
                           JUV_SOURCE_DIR + "/resources/ddf' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const auto registry = ParseTableSection(testing::ReadAll(demo / "root" / "TONVERA.INI"), "F:");
  ASSERT_TRUE(registry.ok());
  SetTableRegistry(*registry);
  ASSERT_EQ(Export("10", "juvtest", (demo / "root").string()), kJobTestDone) << protocol_;
  // ETRANK's keys resolve whole: no error box.
  EXPECT_EQ(protocol_.find("Key-Aufl"), std::string::npos) << protocol_;
  // The statements for tables and columns the root lacks are left out and
  // named; none of it is an error.
  EXPECT_TRUE(ExpectErrorsCounted().empty());
  EXPECT_NE(Get(kLog).find("\r\nENTFÄLLT        Fremdschlüssel          : "), std::string::npos)
      << Get(kLog);
  std::string output;
  ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
  ExpectSupplement();
  EXPECT_EQ(Sql("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                "information_schema.statistics WHERE table_schema='juvtest' AND "
                "index_name='ETRANK_k4'"),
            "akt_proz,akt_diff,akt_puts\n");
  const std::filesystem::path data = demo / "root" / "ALLGEM" / "DATEN";
  ExpectValuesOf(data, "STEXTE", {"art", "kz", "bez", "bez2"});
  ExpectValuesOf(data, "RPSEUD", {"kompnr", "pseudo"});
  ExpectValuesOf(data, "KTEAMS", {"team_id", "team_name"});
  ExpectValuesOf(demo / "root" / "KICKER2" / "DATEN", "ETRANK", {"play_id", "name", "ttl_proz"});
}

TEST_F(SqlExportLoadTest, ARootOfOneTableLoadsAndLeavesOutWhatNamesOthers) {
  ASSERT_EQ(aJUVTables().front().name, "SKUND");
  SetTableRegistry({aJUVTables().front()});
  ASSERT_EQ(Export(), kJobTestDone) << protocol_;
  const std::string dump = Get(kDump);
  // What names the one table alone is written.
  EXPECT_NE(dump.find("update kunden_stamm set zeitstempel = aenddat;\r\n"
                      "ALTER TABLE kunden_stamm DROP COLUMN aenddat;\r\n"),
            std::string::npos);
  EXPECT_NE(dump.find("ALTER TABLE kunden_stamm DROP COLUMN apartner;\r\n"), std::string::npos);
  EXPECT_EQ(dump.find("FOREIGN KEY"), std::string::npos);
  EXPECT_EQ(dump.find("CHANGE inet_jn"), std::string::npos);
  // What the root does not hold is no error: each statement left out for
  // it is named, none is counted.
  EXPECT_TRUE(ExpectErrorsCounted().empty());
  const size_t expected = ForeignKeyRows().size() + TimestampRows().size() - 1 +
                          ObsoleteColumnRows().size() - 1 + 16;  // 16 supplement changes
  const std::string log = Get(kLog);
  size_t named = 0;
  for (size_t at = log.find("\r\nENTFÄLLT        "); at != std::string::npos;
       at = log.find("\r\nENTFÄLLT        ", at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, expected) << log;
  for (const char* line :
       {"ENTFÄLLT        Fremdschlüssel          : FK_besetzung_stimme_besetzung_name "
        "(fehlt: besetzung_stimme)\r\n",
        "ENTFÄLLT        Fremdschlüssel          : FK_kunden_ansprechpartner_kunden_stamm "
        "(fehlt: kunden_ansprechpartner)\r\n",
        "ENTFÄLLT        Zeitstempel             : update bet_stamm set zeitstempel = aenddat; "
        "(fehlt: bet_stamm)\r\n",
        "ENTFÄLLT        Spalte entfernt         : ALTER TABLE auff_statistik DROP COLUMN "
        "senddat; (fehlt: auff_statistik)\r\n",
        "ENTFÄLLT        Tabellenänderung        : update werk_gema_nummern A "
        "(fehlt: werk_gema_nummern)\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  std::string output;
  ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
  ExpectSupplement();
  ExpectValuesOf(root_ / "F" / "ALLGEM" / "DATEN", "SKUND", {"konto", "kk_cryptnr", "kfz"});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='juvtest' "
                "AND column_name IN ('aenddat', 'apartner')"),
            "0\n");
}

TEST_F(SqlExportLoadTest, ATableLackingACatalogueColumnLoads) {
  // SMAT01 without ANL_DAT: the move of PORT_ID behind it is left out.
  std::vector<testing::FixtureTable> tables = testing::FixtureTables();
  auto smat01 = *std::find_if(tables.begin(), tables.end(),
                              [](const testing::FixtureTable& t) { return t.name == "SMAT01"; });
  smat01.fields.erase(smat01.fields.begin() + 3);
  smat01.rows.front().erase(smat01.rows.front().begin() + 3);
  ASSERT_EQ(smat01.fields[3].name, "GEMANR");
  const std::filesystem::path data = root_ / "F" / "ALLGEM" / "DATEN";
  std::filesystem::remove(data / "SMAT01.DBF");
  std::filesystem::remove(data / "SMAT01K1.NTX");
  (void)testing::MakeFixtureTables(root_ / "F", {smat01});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string dump = Get(kDump);
  EXPECT_EQ(dump.find("AFTER `anl_dat`"), std::string::npos);
  EXPECT_NE(dump.find("ALTER TABLE werk_stamm CHANGE inet_jn internet_sperre TINYINT(1);\r\n"),
            std::string::npos);
  // Named, but no error: the fixture's two duplicates are the errors.
  EXPECT_EQ(ExpectErrorsCounted().size(), 2u);
  EXPECT_NE(Get(kLog).find("\r\nENTFÄLLT        Tabellenänderung        : ALTER TABLE `werk_stamm` "
                           "CHANGE COLUMN `port_id` `port_id` CHAR(30) NULL DEFAULT NULL COLLATE "
                           "'latin1_german2_ci' AFTER `anl_dat`; (fehlt: werk_stamm.anl_dat)\r\n"),
            std::string::npos)
      << Get(kLog);
  std::string output;
  ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
  ExpectSupplement();
  EXPECT_EQ(
      Sql("SELECT werknr, port_id, internet_sperre, gemanr FROM werk_stamm WHERE werknr <> ''"),
      "W1\tPC1\t0\tG1\n");
  EXPECT_EQ(Sql("SELECT standard_dbw FROM werk_gema_nummern ORDER BY gemanr"), "1\nNULL\n");
}

// A table that holds already the column a foreign key would add: the key
// is not made over it, and that is an error the run counts and names.
TEST_F(SqlExportLoadTest, AForeignKeyWhoseColumnTheTableHoldsIsAnError) {
  std::vector<testing::FixtureTable> tables = testing::FixtureTables();
  auto qskund = *std::find_if(tables.begin(), tables.end(),
                              [](const testing::FixtureTable& t) { return t.name == "QSKUND"; });
  qskund.fields.push_back(plat::table::FieldDescriptor{"ID_KUNDE", 'C', 7});
  const std::filesystem::path data = root_ / "F" / "ALLGEM" / "DATEN";
  for (const auto& e : std::filesystem::directory_iterator(data)) {
    if (e.path().filename().string().starts_with("QSKUND")) std::filesystem::remove(e.path());
  }
  (void)testing::MakeFixtureTables(root_ / "F", {qskund});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::vector<std::string> errors = ExpectErrorsCounted();
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "IGNORIERT       Fremdschlüssel          : "
                      "FK_kunden_ansprechpartner_kunden_stamm "
                      "(vorhanden: kunden_ansprechpartner.id_kunde)"),
            errors.end())
      << Get(kLog);
  EXPECT_EQ(errors.size(), 3u);  // and the fixture's two duplicates
  EXPECT_NE(protocol_.find("REASON SQL-Export: Anweisung ausgelassen: "
                           "FK_kunden_ansprechpartner_kunden_stamm\n"),
            std::string::npos)
      << protocol_;
  EXPECT_EQ(Get(kDump).find("FK_kunden_ansprechpartner_kunden_stamm"), std::string::npos);
  std::string output;
  ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
}

TEST_F(SqlExportLoadTest, NoValueIsCutAndACutStopsTheLoad) {
  // A cipher as long as its field (64, where the catalogue says 50) and a
  // number of ten digits.
  const std::string cipher(64, 'C');
  {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    options.indexes = {root_ / "F" / "ALLGEM" / "DATEN" / "SKUNDK1.NTX"};
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(1).ok());
    ASSERT_TRUE((*area)->Put("KK_CRYPTNR", plat::Value(cipher)).ok());
    (void)(*area)->Close();
  }
  testing::FixtureTable wide{"KZEHN", {{"NR", 'N', 10}, {"BETRAG", 'N', 12, 2}}, {}};
  wide.rows.push_back({plat::Value(9999999999.0), plat::Value(-99999999.99)});
  // Memos longer than a text column holds, after a short one.
  testing::FixtureTable memos{"KLANG", {{"NR", 'C', 1}, {"NOTIZ", 'M', 10}}, {"NR"}};
  memos.rows.push_back({plat::Value("1"), plat::Value::MakeMemo("kurz")});
  memos.rows.push_back({plat::Value("2"), plat::Value::MakeMemo(std::string(70000, 'x'))});
  memos.rows.push_back({plat::Value("3"), plat::Value::MakeMemo(std::string(80000, '\xe4'))});
  AddTables({wide, memos});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT kk_cryptnr FROM kunden_stamm WHERE konto='1000001'"), cipher + "\n");
  EXPECT_EQ(Sql("SELECT nr, betrag FROM KZEHN"), "9999999999\t-99999999.99\n");
  EXPECT_EQ(Sql("SELECT nr, CHAR_LENGTH(notiz), notiz = REPEAT(_latin1 X'E4', 80000) FROM KLANG "
                "ORDER BY nr"),
            "1\t4\t0\n2\t70000\t0\n3\t80000\t1\n");
  const std::string script = Get(kDump);
  const std::string widen =
      "(1, '1', 'kurz');\r\nALTER TABLE `KLANG` MODIFY `notiz` mediumtext;\r\n";
  EXPECT_NE(script.find(widen), std::string::npos);
  EXPECT_EQ(script.find("MODIFY", script.find(widen) + widen.size()), std::string::npos);
  // The same script with the column of the catalogue's length: the server
  // refuses the row instead of cutting it.
  std::string dump = Get(kDump);
  const std::string column = "`kk_cryptnr`  varchar(64) DEFAULT NULL,";
  const size_t at = dump.find(column);
  ASSERT_NE(at, std::string::npos);
  dump.replace(at, column.size(), "`kk_cryptnr`  varchar(50) DEFAULT NULL,");
  Put("cut.SQL", dump);
  std::string output;
  EXPECT_NE(server_->Load(Host("cut.SQL"), &output), 0);
  EXPECT_NE(output.find("Data too long for column 'kk_cryptnr'"), std::string::npos) << output;
}

TEST_F(SqlExportLoadTest, AMemoBeyondATextColumnWidensItBeforeItsRowAndTextsKeepTheirBytes) {
  // Fields filled to their length (a varchar, a char) with vertical tabs
  // and no-break spaces, which go in as they are; a memo beyond a text
  // column, which widens it before its row.
  const std::string vt = "\x0B";
  struct Row {
    std::string lang, kurz, notiz;   // as stored
    std::string lang_sql, kurz_sql;  // as loaded
    size_t notiz_chars;
    std::string notiz_end;  // its last five characters as loaded
  };
  const std::vector<Row> rows = {
      {"kurz", "ab", "kurz", "kurz", "ab", 4, "kurz"},
      {"Zeile" + vt + "zwei\\'", "a" + vt + "b", std::string(65536, 'x') + vt,
       "Zeile" + vt + "zwei\\'", "a" + vt + "b", 65537, "xxxx" + vt},
      {vt + vt + "0123456789", vt + vt + vt + vt, "ä\xA0ß", vt + vt + "0123456789",
       vt + vt + vt + vt, 3, "ä\xA0ß"},
      {vt + "äöü" + std::string(8, 'y'), vt, "", vt + "äöü" + std::string(8, 'y'), vt, 0, ""},
  };
  testing::FixtureTable table{
      "KSTEUER", {{"NR", 'C', 1}, {"LANG", 'C', 12}, {"KURZ", 'C', 4}, {"NOTIZ", 'M', 10}}, {"NR"}};
  for (size_t r = 0; r < rows.size(); ++r) {
    table.rows.push_back({plat::Value(std::to_string(r + 1)), plat::Value(rows[r].lang),
                          plat::Value(rows[r].kurz), plat::Value::MakeMemo(rows[r].notiz)});
  }
  AddTables({table});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);

  std::string expected;
  for (size_t r = 0; r < rows.size(); ++r) {
    expected += std::to_string(r + 1) + "\t" + HexOf(rows[r].lang_sql) + "\t" +
                HexOf(rows[r].kurz_sql) + "\t" + std::to_string(rows[r].notiz_chars) + "\t" +
                HexOf(rows[r].notiz_end) + "\n";
  }
  EXPECT_EQ(Sql("SELECT nr, HEX(lang), HEX(kurz), CHAR_LENGTH(notiz), HEX(RIGHT(notiz, 5)) FROM "
                "KSTEUER ORDER BY nr"),
            expected);
  // The memo column widened in place, nullable as created; the text
  // columns as created.
  EXPECT_EQ(Sql("SELECT column_name, column_type, is_nullable, column_default FROM "
                "information_schema.columns WHERE table_schema = 'juvtest' AND table_name = "
                "'KSTEUER' ORDER BY ordinal_position"),
            "id_KSTEUER\tint(10) unsigned\tNO\tNULL\n"
            "zeitstempel\ttimestamp\tNO\tcurrent_timestamp()\nnr\tchar(1)\tYES\tNULL\n"
            "lang\tvarchar(12)\tYES\tNULL\nkurz\tchar(4)\tYES\tNULL\n"
            "notiz\tmediumtext\tYES\tNULL\n");
  // The widening stands before the first row that needs it, and only there.
  const std::string script = Get(kDump);
  const std::string alter = "ALTER TABLE `KSTEUER` MODIFY ";
  const std::string first = alter + "`notiz` mediumtext;\r\n";
  const size_t at_first = script.find("'kurz');\r\n" + first + "INSERT INTO `KSTEUER`");
  ASSERT_NE(at_first, std::string::npos) << script.substr(0, 2000);
  EXPECT_EQ(script.find(alter, at_first + first.size()), std::string::npos);
}

TEST_F(SqlExportLoadTest, ATableWithoutMemoKeepsItsVerticalTabsAndWidensNoColumn) {
  // Rows written straight from copies of the records: a vertical tab in
  // the first row, a row within a statement, a row that opens the next
  // statement (the 201st after the one before); each goes in as stored.
  const std::string vt = "\x0B";
  struct Row {
    int nr;
    std::string lang;  // C(6), filled to its width
  };
  const std::vector<Row> rows = {{1, "ab" + vt + "cde"},
                                 {2, "xy" + vt + "zzz"},
                                 {151, vt + vt + "abcd"},
                                 {351, vt + vt + vt + "abc"},
                                 {352, "b" + vt + "cdef"}};
  testing::FixtureTable table{"KSTEUEF", {{"NR", 'C', 4}, {"LANG", 'C', 6}}, {"NR"}};
  std::map<int, std::string> stored;
  for (int nr = 1; nr <= 400; ++nr) stored[nr] = "plain" + std::to_string(nr % 10);
  for (const Row& row : rows) stored[row.nr] = row.lang;
  for (const auto& [nr, lang] : stored) {
    table.rows.push_back({plat::Value(plat::xbase::StrZero(nr, 4)), plat::Value(lang)});
  }
  AddTables({table});
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  std::string expected;
  size_t tabs = 0;
  for (const auto& [nr, lang] : stored) {
    expected += lang + "\n";
    tabs += static_cast<size_t>(std::count(lang.begin(), lang.end(), '\x0B'));
  }
  EXPECT_EQ(Sql("SELECT lang FROM KSTEUEF ORDER BY nr"), expected);
  const std::string script = Get(kDump);
  EXPECT_EQ(static_cast<size_t>(std::count(script.begin(), script.end(), '\x0B')), tabs);
  EXPECT_EQ(script.find("ALTER TABLE `KSTEUEF` MODIFY"), std::string::npos);
}

TEST_F(SqlExportLoadTest, FieldNamesTheServerTakesForOneGetAColumnEach) {
  // "XÄ" and "Xä" differ in case only: the server takes them for one name.
  // "XA" differs in the accent too, but its UTF-8 is shorter: the server
  // tells it apart.
  testing::FixtureTable table{
      "KNAMEN", {{"NR", 'C', 1}, {"XQ", 'C', 5}, {"XB", 'C', 5}, {"XA", 'C', 5}}, {"NR"}};
  table.rows.push_back(
      {plat::Value("1"), plat::Value("erst"), plat::Value("zweit"), plat::Value("dritt")});
  AddTables({table});
  {
    // The names as another program may write them.
    std::fstream dbf(Host("F/ALLGEM/DATEN/KNAMEN.DBF"),
                     std::ios::in | std::ios::out | std::ios::binary);
    dbf.seekp(32 + 1 * 32);
    dbf.write("X\xC4\0\0\0\0\0\0\0\0\0", 11);
    dbf.seekp(32 + 2 * 32);
    dbf.write("X\xE4\0\0\0\0\0\0\0\0\0", 11);
    ASSERT_TRUE(dbf.good());
  }
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::vector<std::string> errors = ExpectErrorsCounted();
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       "UMBENANNT       Spaltenname doppelt     : KNAMEN   Xä -> xä_2"),
            1);
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& line) { return line.find(" XA ") != line.npos; }),
            0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql(plat::text::Cp1252ToUtf8("SELECT `xä`, `xä_2`, `xa` FROM KNAMEN")),
            "erst\tzweit\tdritt\n");
}

// Tables another program wrote: a record longer than its fields is read,
// the bytes after the fields unused; a table whose fields do not fit its
// record, or whose number field keeps no whole digit (N5.5, N3.4), is
// named and left out, and the others still go out.
TEST_F(SqlExportLoadTest, ATableThatDoesNotOpenLeavesTheOthersToTheScript) {
  testing::FixtureTable wide{"KWEIT", {{"NR", 'C', 2}, {"NAME", 'C', 15}}, {}};
  wide.rows.push_back({plat::Value("1"), plat::Value("erst")});
  wide.rows.push_back({plat::Value("2"), plat::Value("zweit")});
  testing::FixtureTable five{"KNFUENF", {{"NR", 'C', 2}, {"BETRAG", 'N', 5}}, {}};
  five.rows.push_back({plat::Value("1"), plat::Value(12.0)});
  testing::FixtureTable three{"KNDREI", {{"NR", 'C', 2}, {"BETRAG", 'N', 3}}, {}};
  three.rows.push_back({plat::Value("1"), plat::Value(1.0)});
  AddTables({wide, five, three});
  {
    // KWEIT: five bytes after the fields of each record, as its header says.
    const std::string dbf = Host("F/ALLGEM/DATEN/KWEIT.DBF");
    std::string bytes = testing::ReadAll(dbf);
    const size_t header_length =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const size_t record_length = static_cast<unsigned char>(bytes[10]);
    ASSERT_EQ(record_length, 18u);
    std::string out = bytes.substr(0, header_length);
    out[10] = static_cast<char>(record_length + 5);
    for (size_t n = 0; n < 2; ++n) {
      out += bytes.substr(header_length + n * record_length, record_length) + "x\x01\xFF  ";
    }
    out += '\x1A';
    std::ofstream(dbf, std::ios::binary | std::ios::trunc) << out;
    // The decimals of BETRAG: all its width, more than its width.
    for (const auto& [table, decimals] :
         {std::pair{"KNFUENF", '\x05'}, std::pair{"KNDREI", '\x04'}}) {
      std::fstream f(Host("F/ALLGEM/DATEN/" + std::string(table) + ".DBF"),
                     std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(32 + 32 + 17);
      f.put(decimals);
      ASSERT_TRUE(f.good());
    }
  }
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::vector<std::string> errors = ExpectErrorsCounted();
  for (const char* table : {"KNFUENF", "KNDREI"}) {
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& line) {
                              return line.rfind("IGNORIERT       Tabelle nicht lesbar    : " +
                                                    plat::xbase::PadR(table, 9),
                                                0) == 0;
                            }),
              1)
        << table;
  }
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT nr, name FROM KWEIT ORDER BY nr"), "1\terst\n2\tzweit\n");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='juvtest' "
                "AND table_name IN ('KNFUENF', 'KNDREI')"),
            "0\n");
  // The tables before and after them are in the script.
  EXPECT_NE(Sql("SELECT COUNT(*) FROM kunden_stamm"), "");
}

// A table of the registry that the root lacks is named; the rest goes out.
TEST_F(SqlExportLoadTest, ATableTheRootLacksIsNamedAndTheRestLoads) {
  testing::FixtureTable kept{"KDA", {{"NR", 'C', 2}}, {}};
  kept.rows.push_back({plat::Value("1")});
  testing::FixtureTable gone{"KWEG", {{"NR", 'C', 2}}, {}};
  gone.rows.push_back({plat::Value("1")});
  AddTables({kept, gone});
  std::filesystem::remove(Host("F/ALLGEM/DATEN/KWEG.DBF"));
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  (void)ExpectErrorsCounted();
  const std::string log = Get(kLog);
  const size_t named =
      log.find("IGNORIERT       Tabelle nicht lesbar    : " + plat::xbase::PadR("KWEG", 9));
  ASSERT_NE(named, std::string::npos) << log;
  EXPECT_NE(log.find("KWEG.DBF: Datei nicht vorhanden", named), std::string::npos) << log;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT nr FROM KDA"), "1\n");
}

TEST_F(SqlExportLoadTest, AForeignRootOfMemoFaultsGoesOutNamedAndLoads) {
  const testing::MemoFaultRoot made =
      testing::MakeMemoFaultRoot(root_ / "F" / "ALLGEM" / "DATEN", R"(F:\ALLGEM\DATEN\)");
  std::vector<TableRegistryRow> registry = aJUVTables();
  registry.insert(registry.end(), made.registry.begin(), made.registry.end());
  SetTableRegistry(registry);
  ASSERT_EQ(Export(), kJobTestLeftOut) << protocol_;
  const std::string log = Get(kLog);
  (void)ExpectErrorsCounted();
  ASSERT_EQ(Load(), 0);
  for (const testing::MemoFaultTable& table : made.tables) {
    SCOPED_TRACE(table.name);
    const std::string in_schema =
        Sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='juvtest' AND "
            "table_name='" +
            table.name + "'");
    if (!table.unreadable.empty()) {
      EXPECT_NE(log.find("IGNORIERT       Tabelle nicht lesbar    : " +
                         plat::xbase::PadR(table.name, 9) + table.unreadable + "\r\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(in_schema, "0\n");
      continue;
    }
    // Every memo as stored, the one under a null bit NULL.
    std::string expected;
    for (const std::string& memo : table.memo) {
      expected += (memo.empty() ? "NULL" : HexOf(memo)) + "\n";
    }
    EXPECT_EQ(Sql("SELECT IFNULL(HEX(notiz), 'NULL') FROM `" + table.name +
                  "` WHERE nr > '' ORDER BY nr"),
              expected);
  }
  // The sign of a zero is not carried; the null bit over a memo is named.
  EXPECT_EQ(Sql("SELECT wert FROM KFOXNULL WHERE nr > '' ORDER BY nr"), "0\n0\n");
  EXPECT_NE(log.find("NULL            Nullbit über Memo       : KFOXNULL Satz 1, NOTIZ: "),
            std::string::npos)
      << log;
  // The others went out.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM KDUPL"), "2\n");
}

TEST_F(SqlExportLoadTest, ImpossibleDatesLoadAsNull) {
  testing::FixtureTable dates{"KDATUM", {{"NR", 'C', 1}, {"DATUM", 'D', 8}}, {"NR"}};
  for (const char* nr : {"1", "2", "3"}) {
    dates.rows.push_back({plat::Value(std::string(nr)), plat::Value(testing::D(2024, 2, 28))});
  }
  AddTables({dates});
  ASSERT_TRUE(PutFieldBytes("KDATUM", 0, 1, "20240231"));
  ASSERT_TRUE(PutFieldBytes("KDATUM", 1, 1, "00000000"));
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT nr, datum FROM KDATUM ORDER BY nr"), "1\tNULL\n2\tNULL\n3\t2024-02-28\n");
}

TEST_F(SqlExportLoadTest, AChangeDateATimestampCannotHoldStaysInItsColumn) {
  {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    options.indexes = {root_ / "F" / "ALLGEM" / "DATEN" / "SKUNDK1.NTX"};
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(3).ok());
    ASSERT_TRUE((*area)->Put("AENDDAT", plat::Value(testing::D(1965, 5, 5))).ok());
    (void)(*area)->Close();
  }
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_EQ(Get(kDump).find("update kunden_stamm set zeitstempel"), std::string::npos);
  const std::vector<std::string> errors = ExpectErrorsCounted();
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "IGNORIERT       Zeitstempel             : update kunden_stamm set "
                      "zeitstempel = aenddat; (Datum vor 1970 oder nach 2038: "
                      "kunden_stamm.aenddat)"),
            errors.end());
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT aenddat FROM kunden_stamm WHERE konto='1000003'"), "1965-05-05\n");
  // The other moves are made.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='juvtest' "
                "AND table_name='werk_stamm' AND column_name='aend_dat'"),
            "0\n");
}

// A second table of a registered name goes out under a name that no
// registered table and no table of the script has, the same whatever the
// registry's order; two loads leave every table with its own rows.
TEST_F(SqlExportLoadTest, ADuplicateTableTakesNoNameOfAnotherTable) {
  const std::vector<TableRegistryRow> registry = aJUVTables();
  AddTables({{"H12DUP", {{"NAME", 'C', 12}}, {"NAME"}, {{"allgem"}}},
             {"H12DUP_2", {{"NAME", 'C', 12}}, {"NAME"}, {{"echt 2"}}}});
  const std::filesystem::path other = root_ / "F" / "ABTVERT" / "DATEN";
  std::filesystem::create_directories(other);
  ASSERT_TRUE(plat::table::WorkArea::Create(other / "H12DUP.DBF", {{"NAME", 'C', 12}},
                                            plat::table::TableEngine::kDbfNtx)
                  .ok());
  {
    plat::table::OpenOptions options;
    options.path = other / "H12DUP.DBF";
    options.alias = "FIX_OTHER";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put(1, plat::Value(std::string("abtvert"))).ok());
    plat::table::IndexCreateOptions index;
    index.file = other / "H12DUPK1.NTX";
    index.key_expression = "NAME";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  const std::vector<TableRegistryRow> added = aJUVTables();
  const TableRegistryRow dup = {"H12DUP", 1, R"(F:\ABTVERT\DATEN\)"};
  const TableRegistryRow real_2 = added.back();            // H12DUP_2
  const TableRegistryRow first = added[added.size() - 2];  // H12DUP of ALLGEM
  // The real H12DUP_2 after the duplicate, and before it.
  const std::vector<std::vector<TableRegistryRow>> orders = {{first, dup, real_2},
                                                             {real_2, first, dup}};
  for (const std::vector<TableRegistryRow>& order : orders) {
    SCOPED_TRACE(order.front().name);
    std::vector<TableRegistryRow> rows = registry;
    rows.insert(rows.end(), order.begin(), order.end());
    SetTableRegistry(rows);
    for (int load = 1; load <= 2; ++load) {
      ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
      EXPECT_NE(Get(kLog).find("UMBENANNT       Tabellenname doppelt    : H12DUP   H12DUP -> "
                               "H12DUP_3"),
                std::string::npos)
          << Get(kLog);
      ASSERT_EQ(Load(), 0);
      EXPECT_EQ(Sql("SELECT name FROM `H12DUP`"), "allgem\n");
      EXPECT_EQ(Sql("SELECT name FROM `H12DUP_2`"), "echt 2\n");
      EXPECT_EQ(Sql("SELECT name FROM `H12DUP_3`"), "abtvert\n");
      EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.tables WHERE "
                    "table_schema='juvtest' AND table_name LIKE 'H12DUP%'"),
                "3\n");
    }
  }
}

// A table whose DBF stands in two spellings, neither the registered one,
// is never read from a guess: left out, named, and the rest loads.
TEST_F(SqlExportLoadTest, ATableFileInTwoSpellingsNeitherItsOwnIsLeftOutNamed) {
  AddTables({{"H12CN", {{"NAME", 'C', 10}}, {}, {{"eins"}, {"zwei"}}}});
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  std::filesystem::copy_file(folder / "H12CN.DBF", folder / "h12CN.dbf");
  std::filesystem::rename(folder / "H12CN.DBF", folder / "H12cn.DBF");
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_NE(protocol_.find("REASON SQL-Export: Tabelle nicht lesbar: H12CN\n"), std::string::npos)
      << protocol_;
  const std::string log = Get(kLog);
  const size_t named = log.find("IGNORIERT       Tabelle nicht lesbar    : H12CN    ");
  ASSERT_NE(named, std::string::npos) << log;
  const std::string line = log.substr(named, log.find('\r', named) - named);
  EXPECT_NE(line.find("Tabelle nicht eindeutig: "), std::string::npos) << line;
  EXPECT_NE(line.find("H12cn.DBF"), std::string::npos) << line;
  EXPECT_NE(line.find("h12CN.dbf"), std::string::npos) << line;
  EXPECT_EQ(Get(kDump).find("`H12CN`"), std::string::npos);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.tables WHERE "
                "table_schema='juvtest' AND table_name = 'H12CN'"),
            "0\n");
}

// Two exports at once: the one that finds the other running names it and
// leaves its script alone; once the other has ended it runs and loads.
TEST_F(SqlExportLoadTest, ASecondExportNamesTheRunningOneAndLeavesItsScript) {
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  const std::string script = Get(kDump);
  {
    // The other run: it holds the lock and is writing its script.
    const std::string other_line = "Arbeitsplatz WS2, Benutzer anna, Prozess 4711, seit heute";
    plat::os::OsResult<plat::os::HolderLockAttempt> other = plat::os::HolderLock::TryTake(
        std::string(R"(C:\Tonvera\_SQL_Export_\)") + kSqlExportLockFile, other_line);
    ASSERT_TRUE(other.ok() && other->lock);
    Put(std::string(kDump) + ".tmp", "-- halb geschrieben");
    EXPECT_EQ(Export(), kJobTestFailed) << protocol_;
    // The protocol is UTF-8: the umlaut is left out of the search.
    EXPECT_NE(protocol_.find("uft bereits (" + other_line + ")\n"), std::string::npos) << protocol_;
    EXPECT_EQ(protocol_.find("Fehler bei Dateianlage"), std::string::npos) << protocol_;
    EXPECT_EQ(Get(std::string(kDump) + ".tmp"), "-- halb geschrieben");
    EXPECT_EQ(Get(kDump), script);
  }
  // The other run ended (killed: its half script stays): the next run
  // takes the leftover away and writes its own.
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  EXPECT_FALSE(Exists(std::string(kDump) + ".tmp"));
  ASSERT_EQ(Load(), 0);
}

TEST_F(SqlExportLoadTest, ASecondLoadLeavesEveryTableAsAfterTheFirst) {
  ASSERT_EQ(Split(), kJobTestDone) << protocol_;
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  const std::string tables = Checksums();
  auto checksum = [this, &tables] { return Sql("CHECKSUM TABLE " + tables); };
  const std::string first = checksum();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(Export(), kExportedWithGap) << protocol_;
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(checksum(), first);
  // "~Teil" leaves the tables it skips as the earlier load left them.
  const std::string skipped = Sql("SELECT name FROM vt_archiv_auftraege");
  EXPECT_EQ(skipped, "alt XAUFT0\n");
  ASSERT_EQ(Export("13"), kExportedWithGap) << protocol_;
  EXPECT_EQ(Get(kDump).find("`vt_archiv_auftraege`"), std::string::npos);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Sql("SELECT name FROM vt_archiv_auftraege"), skipped);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='juvtest'"),
            Sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='juvtest'"));
}

// Data roots whose values sit at the edges of their types: the
// demonstration root, moved there value by value or by the generator from
// a seed, exported, loaded by the stock client without --force and read
// back against the tables.
class SqlExportEdgeTest : public SqlExportLoadTest {
 protected:
  // A fresh demonstration root at `root`, copied from one made once.
  static void MakeDemoRoot(const std::filesystem::path& root) {
    ASSERT_TRUE(testing::CopyDemoRoot(JUV_MAKE_DEMO_ROOT,
                                      std::string(JUV_SOURCE_DIR) + "/resources/ddf", root));
  }

  std::vector<TableRegistryRow> Registry(const std::filesystem::path& root) {
    const auto registry = ParseTableSection(testing::ReadAll(root / "TONVERA.INI"), "F:");
    EXPECT_TRUE(registry.ok());
    return registry.ok() ? *registry : std::vector<TableRegistryRow>{};
  }
  static std::filesystem::path HostFolder(const std::filesystem::path& root,
                                          const TableRegistryRow& row) {
    return testing::internal::HostFolder(root, row.folder);
  }

  // Opens `dbf` (a host file) on its own, exclusive when `write`.
  static std::unique_ptr<plat::table::WorkArea> OpenTable(const std::filesystem::path& dbf,
                                                          bool write = false) {
    plat::table::OpenOptions options;
    options.path = dbf;
    options.alias = "CMP_" + dbf.stem().string();
    options.mode = write ? plat::table::ShareMode::kExclusive : plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << dbf;
    return area.ok() ? std::move(*area) : nullptr;
  }

  // Stored bytes of `field` in record `recno`, written behind the table
  // layer's back.
  static void Poke(const std::filesystem::path& dbf, plat::table::RecNo recno,
                   const std::string& field, const std::string& bytes) {
    int offset = -1;
    {
      auto area = OpenTable(dbf);
      ASSERT_NE(area, nullptr);
      for (const plat::table::FieldDescriptor& f : area->header().fields) {
        if (f.name != field) continue;
        ASSERT_EQ(static_cast<size_t>(f.length), bytes.size()) << field;
        offset = f.offset;
      }
    }
    ASSERT_GE(offset, 0) << field;
    std::fstream file(dbf, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[12] = {};
    file.read(reinterpret_cast<char*>(header), sizeof(header));
    const int header_length = header[8] | header[9] << 8;
    const int record_length = header[10] | header[11] << 8;
    file.seekp(header_length + static_cast<int>(recno - 1) * record_length + offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }

  // Exports the root, loads the script without --force and compares.
  void ExpectRootLoadsAsStored(const std::filesystem::path& root) {
    const std::vector<TableRegistryRow> registry = Registry(root);
    ASSERT_FALSE(registry.empty());
    SetTableRegistry(registry);
    // A record left out for a duplicate key ends the run with its own status.
    const int status = Export("10", "juvtest", root.string());
    ASSERT_TRUE(status == kJobTestDone || status == kExportedWithGap) << protocol_;
    EXPECT_EQ(status == kExportedWithGap,
              protocol_.find("Key1-Doublette ausgelassen") != std::string::npos ||
                  protocol_.find("Wert nicht wie gespeichert") != std::string::npos)
        << protocol_;
    (void)ExpectErrorsCounted();
    std::string output;
    ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectLoadedAsStored(root, registry);
  }

  // Loaded text as the stored bytes give it: a text field's blanks at the
  // end off (where the field does not keep them), a memo as it is.
  static std::string LoadedText(std::string_view stored, bool keep_blanks) {
    std::string text(stored);
    if (!keep_blanks) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
  }
  static std::string Hex(std::string_view bytes) { return HexOf(bytes); }
  // A number as the server prints its column; nullopt for NULL.
  static std::optional<std::string> LoadedNumber(std::string_view stored, int length,
                                                 int decimals) {
    const plat::table::NumberBytes n = plat::table::ClassifyNumber(stored, decimals);
    if (n.cls == plat::table::FieldClass::kNotANumber) return std::nullopt;
    const NumberColumn column = NumberColumnOf({"X", "N", length, decimals});
    const std::string text = plat::table::RoundDecimalText(n.text, column.scale);
    const std::string digits = text.substr(text[0] == '-' ? 1 : 0);
    const size_t whole = std::min(digits.find('.'), digits.size());
    if (digits.substr(0, whole) != "0" && static_cast<int>(whole) > column.whole_digits) {
      return std::nullopt;
    }
    return text;
  }
  // A date as the server prints it; nullopt for NULL, `bad` for bytes that
  // hold no date.
  static std::optional<std::string> LoadedDate(std::string_view stored, bool& bad) {
    const plat::table::DateBytes d = plat::table::ClassifyDate(stored);
    bad = d.cls == plat::table::FieldClass::kNotADate;
    if (d.cls != plat::table::FieldClass::kValue) return std::nullopt;
    const std::string digits(stored);
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
  }
  static std::string Shown(std::string bytes) {
    for (char& c : bytes) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return bytes;
  }

  // Every table of the root that the dump holds, read back: the rows (but
  // the null record and the records the log names as left out) and, in
  // each column that carries its field under the field's name, the value
  // the field's bytes give; every date and number that holds none is NULL
  // and named in the log.
  void ExpectLoadedAsStored(const std::filesystem::path& root,
                            const std::vector<TableRegistryRow>& registry) {
    const std::string log = Get(kLog);
    std::set<std::pair<std::string, long>> left_out;
    {
      std::istringstream lines(log);
      const std::string mark = "IGNORIERT       Key1-Doublette          : ";
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(mark, 0) != 0) continue;
        const std::string table = plat::xbase::AllTrim(line.substr(mark.size(), 9));
        const size_t satz = line.find("Satz ", mark.size() + 9);
        ASSERT_EQ(satz, mark.size() + 9) << line;
        left_out.emplace(table, std::stol(line.substr(satz + 5)));
      }
    }
    // Column types of the database, by table and column.
    std::map<std::string, std::map<std::string, std::string>> columns;
    {
      std::istringstream rows(server_->Sql(
          "SELECT table_name, column_name, data_type FROM information_schema.columns WHERE "
          "table_schema='juvtest'"));
      for (std::string row; std::getline(rows, row);) {
        std::istringstream cells(row);
        std::string table, column, type;
        std::getline(cells, table, '\t');
        std::getline(cells, column, '\t');
        std::getline(cells, type, '\t');
        columns[table][plat::text::Lower1252(plat::text::Utf8ToCp1252(column))] = type;
      }
    }
    struct Expected {
      std::string table;
      std::vector<std::string> rows;
    };
    std::vector<Expected> expected;
    std::string query;
    const bool hidden = plat::CurrentSettings().deleted_hidden;
    for (const TableRegistryRow& row : registry) {
      const std::filesystem::path dbf =
          testing::internal::FindFile(HostFolder(root, row), row.name + ".DBF");
      if (dbf.empty()) continue;
      SqlExport names;
      const auto [sql_name, id] = names.GetSQL_TableName(row.name);
      if (columns.count(sql_name) == 0) {
        ADD_FAILURE() << row.name << " is missing in the database";
        continue;
      }
      const std::map<std::string, std::string>& types = columns[sql_name];
      auto area = OpenTable(dbf);
      ASSERT_NE(area, nullptr);
      std::vector<FieldRow> structure;
      for (const plat::table::FieldDescriptor& d : area->header().fields) {
        structure.push_back({d.name, std::string(1, d.type), d.length, d.decimals});
      }
      const std::vector<FieldRow> fields = names.FieldSubst(row.name, structure);
      std::string select = "'r'";
      std::vector<size_t> compared;
      for (size_t i = 0; i < fields.size(); ++i) {
        const FieldRow& f = fields[i];
        const std::string column = plat::text::Lower1252(f.name);
        const auto type = types.find(column);
        if (type == types.end()) continue;
        const std::string c = "`" + plat::text::Cp1252ToUtf8(column) + "`";
        const bool text = type->second.find("char") != std::string::npos ||
                          type->second.find("text") != std::string::npos;
        if (f.type == "C" && text) {
          select += ", IFNULL(HEX(TRIM(TRAILING ' ' FROM " + c + ")), 'NULL')";
        } else if (f.type == "M" && text) {
          const std::string t = c;
          select += ", IFNULL(CONCAT_WS(':', CHAR_LENGTH(" + t + "), HEX(LEFT(" + t +
                    ", 64)), HEX(RIGHT(" + t + ", 64))), 'NULL')";
        } else if ((f.type == "N" && (type->second == "int" || type->second == "bigint" ||
                                      type->second == "decimal")) ||
                   (f.type == "D" && type->second == "date") ||
                   ((f.type == "L" || f.type == "JUV_Bool") && type->second == "tinyint")) {
          select += ", IFNULL(" + c + ", 'NULL')";
        } else {
          continue;
        }
        compared.push_back(i);
      }
      Expected e{row.name, {}};
      for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip(1)) {
        const long recno = static_cast<long>(area->recno());
        if (left_out.count({row.name, recno}) != 0) continue;
        if (hidden && area->deleted()) continue;
        std::string line = "r";
        for (const size_t i : compared) {
          const FieldRow& f = fields[i];
          const int pos = static_cast<int>(i) + 1;
          const std::string_view stored = area->FieldBytes(pos);
          line += "|";
          if (f.type == "C") {
            // Read back without the blanks at the end, which a char column drops.
            line += Hex(LoadedText(stored, false));
          } else if (f.type == "M") {
            const plat::Result<plat::Value> memo = area->Get(pos);
            ASSERT_TRUE(memo.ok());
            const std::string loaded = memo->AsString();
            line += std::to_string(loaded.size()) + ":" + Hex(loaded.substr(0, 64)) + ":" +
                    Hex(loaded.substr(loaded.size() - std::min<size_t>(64, loaded.size())));
          } else if (f.type == "N") {
            const std::optional<std::string> n = LoadedNumber(stored, f.length, f.decimals);
            line += n.value_or("NULL");
            if (!n) {
              EXPECT_NE(
                  log.find("NULL            Ungültige Zahl          : " +
                           plat::xbase::PadR(row.name, 9) + "Satz " + std::to_string(recno) + ", " +
                           f.name + ": " + Shown(plat::xbase::AllTrim(stored)) + "\r\n"),
                  std::string::npos)
                  << row.name << " " << recno << " " << f.name;
            }
          } else if (f.type == "D") {
            bool bad = false;
            line += LoadedDate(stored, bad).value_or("NULL");
            if (bad) {
              EXPECT_NE(log.find("NULL            Ungültiges Datum        : " +
                                 plat::xbase::PadR(row.name, 9) + "Satz " + std::to_string(recno) +
                                 ", " + f.name + ": " + Shown(std::string(stored)) + "\r\n"),
                        std::string::npos)
                  << row.name << " " << recno << " " << f.name;
            }
          } else if (f.type == "L") {
            const plat::table::LogicalBytes l = plat::table::ClassifyLogical(stored);
            line += l.cls == plat::table::FieldClass::kValue ? (l.value ? "1" : "0") : "NULL";
          } else {
            const std::string& d = f.default_value;
            if (!stored.empty() && f.true_values.find(stored) != std::string::npos) {
              line += "1";
            } else if (!stored.empty() && f.false_values.find(stored) != std::string::npos) {
              line += "0";
            } else {
              line += d == "J" ? "1" : d == "N" ? "0" : d;
            }
          }
        }
        e.rows.push_back(line);
      }
      std::sort(e.rows.begin(), e.rows.end());
      query += "SELECT 'TABLE " + row.name + "'; SELECT CONCAT_WS('|', " + select + ") FROM `" +
               sql_name + "` WHERE `" + id + "` > " + (names.Create_Nullsatz ? "1" : "0") + ";";
      expected.push_back(std::move(e));
    }
    // One client for all tables: the rows of each after its name.
    std::map<std::string, std::vector<std::string>> loaded;
    {
      const std::string result = server_->SqlScript(query, "juvtest");
      ASSERT_FALSE(result.empty());
      std::istringstream lines(result);
      std::vector<std::string>* rows = nullptr;
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TABLE ", 0) == 0) {
          rows = &loaded[line.substr(6)];
        } else if (rows != nullptr) {
          rows->push_back(line);
        }
      }
    }
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.table);
      std::vector<std::string>& rows = loaded[e.table];
      std::sort(rows.begin(), rows.end());
      EXPECT_EQ(rows.size(), e.rows.size());
      // The first difference, not thousands of lines.
      const auto diff = std::mismatch(rows.begin(), rows.end(), e.rows.begin(), e.rows.end());
      if (diff.first != rows.end() || diff.second != e.rows.end()) {
        ADD_FAILURE() << "loaded: " << (diff.first != rows.end() ? *diff.first : "-")
                      << "\nstored: " << (diff.second != e.rows.end() ? *diff.second : "-");
      }
    }
  }
};

// The root of the report: a vertical tab in a full text field of a table
// without memo, overflow stars, "nan" and "1e99" in number fields, and a
// memo of 600 000 bytes.
TEST_F(SqlExportEdgeTest, TheDemonstrationRootWithValuesAtTheEdgesLoadsWithoutForce) {
  const std::filesystem::path root = root_ / "demo";
  MakeDemoRoot(root);
  const std::filesystem::path data = root / "ALLGEM" / "DATEN";
  const std::filesystem::path kicker = root / "KICKER2" / "DATEN";
  const std::string bez = std::string(24, 'a') + "\x0B" + std::string(25, 'b');
  Poke(data / "STEXTE.DBF", 1, "BEZ", bez);
  int width = 0;
  {
    auto etrank = OpenTable(kicker / "ETRANK.DBF");
    ASSERT_NE(etrank, nullptr);
    width = etrank->header().fields[*etrank->FieldPosition("TTL_PROZ") - 1].length;
  }
  ASSERT_GE(width, 4);
  Poke(kicker / "ETRANK.DBF", 1, "TTL_PROZ", std::string(width, '*'));
  Poke(kicker / "ETRANK.DBF", 2, "TTL_PROZ", testing::FitWidth("nan", width, true));
  Poke(kicker / "ETRANK.DBF", 3, "TTL_PROZ", testing::FitWidth("1e99", width, true));
  const std::string memo = testing::LargestMemo(600000);
  {
    auto smemo = OpenTable(data / "SMEMO.DBF", true);
    ASSERT_NE(smemo, nullptr);
    ASSERT_TRUE(smemo->Goto(2).ok());
    ASSERT_TRUE(smemo->Put("BEZMEMO", plat::Value::MakeMemo(memo)).ok());
    ASSERT_TRUE(smemo->Close().ok());
  }
  ExpectRootLoadsAsStored(root);
  const std::vector<std::string> errors = ExpectErrorsCounted();
  for (const std::string& line :
       {"NULL            Ungültige Zahl          : ETRANK   Satz 1, TTL_PROZ: " +
            std::string(width, '*'),
        std::string("NULL            Ungültige Zahl          : ETRANK   Satz 2, TTL_PROZ: nan"),
        std::string("NULL            Ungültige Zahl          : ETRANK   Satz 3, TTL_PROZ: 1e99")}) {
    EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end()) << line;
  }
  EXPECT_EQ(Sql("SELECT bez FROM std_texte WHERE bez LIKE 'aaa%'"),
            std::string(24, 'a') + "\x0B" + std::string(25, 'b') + "\n");
  SqlExport names;
  EXPECT_EQ(
      Sql("SELECT MAX(CHAR_LENGTH(bezmemo)) FROM `" + names.GetSQL_TableName("SMEMO").first + "`"),
      std::to_string(memo.size()) + "\n");
}

TEST_F(SqlExportEdgeTest, GeneratedRootsLoadWithoutForceAndReadBackAsStored) {
  for (const uint64_t seed : testing::EdgeSeeds("1")) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::filesystem::path root = root_ / ("edge" + std::to_string(seed));
    MakeDemoRoot(root);
    const testing::EdgeRootSummary made =
        testing::MakeEdgeRoot(root, {.seed = seed, .keep = {"SKUND.KK_NR", "VKUND.KK_NR"}});
    ASSERT_EQ(made.error, "");
    (void)server_->Sql("DROP DATABASE IF EXISTS juvtest");
    ExpectRootLoadsAsStored(root);
    if (HasFailure()) break;
  }
}

// The column-name rule (server_names.h) asked of the server itself: names
// of one byte each and of every pair of 1252 letters, one of each class
// the rule makes to a table (of 32 columns and more, where the server
// compares names by weight): the server must take each table's names
// apart, and each further name of a class for the one in the table
// (ERROR 1110 in an INSERT column list); a name ending in each byte must
// be refused (ERROR 1166) exactly when the rule says.
TEST_F(SqlExportLoadTest, ColumnNamesTheServerTakesForOneAsTheRuleSays) {
  auto column = [](std::string_view cp1252) {
    std::string utf8 = plat::text::Cp1252ToUtf8(cp1252);
    for (size_t at = 0; (at = utf8.find('`', at)) != std::string::npos; at += 2) {
      utf8.insert(at, "`");
    }
    return "`" + utf8 + "`";
  };
  auto literal = [](const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
      if (c == '\'' || c == '\\') out += c;
      out += c;
    }
    return out + "'";
  };
  std::vector<std::string> names;
  for (int b = 1; b < 256; ++b) {
    if (!ServerRefusesAtEnd(static_cast<char>(b))) names.emplace_back(1, static_cast<char>(b));
  }
  std::string letters;
  for (int b = 1; b < 256; ++b) {
    if (plat::text::IsAlpha1252(static_cast<char>(b))) letters += static_cast<char>(b);
  }
  for (const char x : letters) {
    for (const char y : letters) names.push_back(std::string{x, y});
  }
  std::map<std::string, std::vector<std::string>> classes;
  for (const std::string& name : names) classes[ServerNameFold(name)].push_back(name);

  // Statements, each run by t(number, text), which notes its error number (0: none).
  std::vector<std::string> statements;
  std::vector<int> expected;
  std::vector<std::string> what;
  auto add = [&](std::string statement, int error, std::string shown) {
    statements.push_back(std::move(statement));
    expected.push_back(error);
    what.push_back(std::move(shown));
  };
  // Pads, which no name of letters and single bytes equals, keep every
  // table at 32 columns and more.
  std::string pads;
  for (int k = 0; k < 32; ++k) pads += "`0p" + std::to_string(k) + "` tinyint, ";
  constexpr size_t kColumns = 600;
  std::map<std::string, std::string> table_of;  // the table that holds a class's first name
  for (size_t member = 0, table = 0;; ++member) {
    std::vector<const std::string*> row;
    for (const auto& [fold, list] : classes) {
      if (member < list.size()) row.push_back(&list[member]);
    }
    if (row.empty()) break;
    for (size_t from = 0; from < row.size(); from += kColumns, ++table) {
      const std::string name = "n" + std::to_string(table);
      std::string create = "CREATE TABLE " + name + " (" + pads;
      std::string insert = "INSERT INTO " + name + " (";
      std::string values;
      std::string shown;
      for (size_t k = from; k < std::min(row.size(), from + kColumns); ++k) {
        create += (k == from ? "" : ", ") + column(*row[k]) + " tinyint";
        insert += (k == from ? "" : ", ") + column(*row[k]);
        values += k == from ? "1" : ", 1";
        shown += " " + HexOf(*row[k]);
        if (member == 0) table_of[ServerNameFold(*row[k])] = name;
      }
      add(create + ") ENGINE=MEMORY", 0, "CREATE" + shown);
      add(insert + ") VALUES (" + values + ")", 0, "INSERT" + shown);
    }
  }
  for (const auto& [fold, list] : classes) {
    for (size_t k = 1; k < list.size(); ++k) {
      add("INSERT INTO " + table_of[fold] + " (" + column(list[0]) + ", " + column(list[k]) +
              ") VALUES (1, 1)",
          1110, "one: " + HexOf(list[0]) + " " + HexOf(list[k]));
    }
  }
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const int error = ServerRefusesAtEnd(c) ? 1166 : 0;
    add("CREATE TABLE e" + std::to_string(b) + " (" + column(std::string{'a', c}) +
            " tinyint) ENGINE=MEMORY",
        error, "end: 61" + HexOf(std::string(1, c)));
    add("CREATE TABLE s" + std::to_string(b) + " (" + column(std::string(1, c)) +
            " tinyint) ENGINE=MEMORY",
        error, "alone: " + HexOf(std::string(1, c)));
    const std::string ending{'a', c};
    EXPECT_EQ(ServerNameTrimmed(ending), (error == 0 ? ending : std::string("a")));
  }
  add("CREATE TABLE empty_name (`` tinyint) ENGINE=MEMORY", 1166, "empty");

  std::string script =
      "SET NAMES utf8mb4;\nDROP DATABASE IF EXISTS juvnames;\nCREATE DATABASE juvnames;\n"
      "USE juvnames;\nCREATE TABLE res (id int, errno int) ENGINE=MEMORY;\nDELIMITER //\n"
      "CREATE PROCEDURE t(i INT, s LONGTEXT) BEGIN\n"
      "  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN\n"
      "    GET DIAGNOSTICS CONDITION 1 @e = MYSQL_ERRNO; INSERT INTO res VALUES (i, @e);\n"
      "  END;\n"
      "  SET @q = s; PREPARE st FROM @q; EXECUTE st; DEALLOCATE PREPARE st;\n"
      "  INSERT INTO res VALUES (i, 0);\nEND//\nDELIMITER ;\n";
  for (size_t k = 0; k < statements.size(); ++k) {
    script += "CALL t(" + std::to_string(k) + ", " + literal(statements[k]) + ");\n";
  }
  {
    std::ofstream file(Host("names.sql"), std::ios::binary);
    file << script;
  }
  std::string output;
  ASSERT_EQ(server_->Load(Host("names.sql"), &output), 0) << output;
  std::map<size_t, int> got;
  {
    std::istringstream rows(server_->Sql("SELECT id, errno FROM res", "juvnames"));
    for (size_t id = 0, error = 0; rows >> id >> error;) got[id] = static_cast<int>(error);
  }
  ASSERT_EQ(got.size(), statements.size());
  int wrong = 0;
  for (size_t k = 0; k < statements.size(); ++k) {
    if (got[k] == expected[k]) continue;
    ADD_FAILURE() << what[k] << ": server " << got[k] << ", rule " << expected[k];
    if (++wrong == 20) break;
  }
  (void)server_->Sql("DROP DATABASE juvnames");
}

// Random roots: tables of random types, widths, names and bytes (see
// testing/random_root.h), exported, loaded by the stock client without
// --force and read back value by value against the rule of FieldClass;
// every value not carried as stored is named in the log, and the run ends
// 5 exactly when there is one. JUV_EDGE_SEEDS picks the seeds.
class SqlExportRandomRootTest : public SqlExportLoadTest {
 protected:
  static std::string Hex(std::string_view bytes) { return HexOf(bytes); }
  static std::string Shown(std::string bytes) {
    for (char& c : bytes) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    return bytes;
  }

  // A double's text as ClassifyDouble gives it; zero without its sign.
  static std::string CanonicalDouble(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    if (v == 0) return "0";
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    std::string bytes;
    for (int k = 0; k < 8; ++k) bytes += static_cast<char>(bits >> (8 * k));
    return plat::table::ClassifyDouble(bytes).text;
  }

  void ExpectRootFollowsTheRule(uint64_t seed, plat::table::TableEngine engine) {
    std::cout << "random root seed " << seed << " (" << plat::table::EngineName(engine) << ")\n";
    const std::filesystem::path folder = root_ / "F" / ("R" + std::to_string(seed)) / "DATEN";
    const std::string dos = "F:\\R" + std::to_string(seed) + "\\DATEN\\";
    const testing::RandomRoot made =
        testing::MakeRandomRoot(folder, dos, {.seed = seed, .engine = engine});
    ASSERT_EQ(made.error, "");
    std::cout << "stray memo files: " << made.strays << "\n";
    std::cout << "memo file in two spellings: " << made.undecided_memo
              << ", in two folders: " << made.twin << "\n";
    SetTableRegistry(made.registry);
    (void)server_->Sql("DROP DATABASE IF EXISTS juvtest");
    const int status = Export();
    const std::string log = Get(kLog);
    (void)ExpectErrorsCounted();
    std::string output;
    ASSERT_EQ(server_->Load(Host(kDump), &output), 0) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const bool hidden = plat::CurrentSettings().deleted_hidden;
    bool named = false;  // a value not carried as stored
    std::set<std::string> exported;  // SQL names taken by the tables before
    for (const TableRegistryRow& row : made.registry) {
      SCOPED_TRACE(row.name + " in " + row.folder);
      const bool second = row.folder != dos;
      const std::filesystem::path table_folder = second ? testing::TwinFolder(folder) : folder;
      // Its memo file in two spellings, neither its own: named, left out.
      const bool undecided = row.name == made.undecided_memo;
      EXPECT_EQ(convert::UndecidedMemoFile(row.folder + row.name + ".DBF").has_value(), undecided);
      if (undecided) {
        named = true;
        EXPECT_NE(log.find("IGNORIERT       Tabelle nicht lesbar    : " +
                           plat::xbase::PadR(row.name, 9) + "Memodatei nicht eindeutig: "),
                  std::string::npos)
            << log;
        continue;
      }
      plat::table::OpenOptions options;
      options.path = table_folder / plat::text::Cp1252ToUtf8(row.name + ".DBF");
      options.alias = "CMP_RND";
      options.mode = plat::table::ShareMode::kShared;
      auto opened = plat::table::WorkArea::Open(options);
      // A second table of one name goes out beside the first, renamed.
      std::string table = plat::text::Cp1252ToUtf8(row.name);
      if (opened.ok() && !exported.insert(row.name).second) {
        table += "_2";
        EXPECT_NE(
            log.find("UMBENANNT       Tabellenname doppelt    : " + plat::xbase::PadR(row.name, 9)),
            std::string::npos)
            << log;
      }
      if (!opened.ok()) {
        // A header no reader follows, a memo file that is missing or does
        // not open: the table is named and left out, the others go out.
        ASSERT_TRUE(opened.status().kind() == plat::Status::Kind::kCorruption ||
                    opened.status().kind() == plat::Status::Kind::kNotFound)
            << opened.status().ToString();
        named = true;
        EXPECT_NE(
            log.find("IGNORIERT       Tabelle nicht lesbar    : " + plat::xbase::PadR(row.name, 9)),
            std::string::npos)
            << log;
        EXPECT_EQ(server_->Sql("SELECT COUNT(*) FROM information_schema.tables WHERE "
                               "table_schema='juvtest' AND table_name='" +
                               plat::xbase::StrTran(table, "'", "''") + "'"),
                  "0\n");
        continue;
      }
      plat::table::WorkArea& area = **opened;
      if (area.header().header_record_count != 0) {
        named = true;
        EXPECT_NE(
            log.find("FEHLT           Sätze laut Dateikopf    : " + plat::xbase::PadR(row.name, 9) +
                     std::to_string(area.header().header_record_count) + ", in der Datei "),
            std::string::npos);
      }
      std::string quoted = table;
      for (size_t at = 0; (at = quoted.find('`', at)) != std::string::npos; at += 2) {
        quoted.insert(at, "`");
      }
      // The field columns by place, after the id and the time stamp.
      std::vector<std::string> columns;
      {
        std::istringstream names(server_->Sql(
            "SELECT HEX(column_name) FROM information_schema.columns WHERE table_schema='juvtest' "
            "AND table_name='" +
            plat::xbase::StrTran(table, "'", "''") + "' ORDER BY ordinal_position"));
        // In hex: the client escapes backslashes and control bytes.
        for (std::string hex; std::getline(names, hex);) {
          std::string name;
          for (size_t at = 0; at + 1 < hex.size(); at += 2) {
            name += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
          }
          columns.push_back(name);
        }
      }
      const std::vector<plat::table::FieldDescriptor>& fields = area.header().fields;
      // The null flags are no column.
      const int flags_field = plat::table::NullFlagsField(fields);
      const std::vector<plat::table::NullBits> bits = plat::table::NullBitsOf(fields);
      std::vector<size_t> data_fields;
      for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].type != '0') data_fields.push_back(k);
      }
      ASSERT_EQ(columns.size(), data_fields.size() + 2);
      std::string select = "'r'";
      std::vector<size_t> double_columns;  // places in a row's line
      for (size_t j = 0; j < data_fields.size(); ++j) {
        std::string c = columns[j + 2];
        for (size_t at = 0; (at = c.find('`', at)) != std::string::npos; at += 2) c.insert(at, "`");
        c = "`" + c + "`";
        const char type = fields[data_fields[j]].type;
        select += std::string_view("CMVQ").find(type) != std::string_view::npos
                      ? ", IFNULL(HEX(" + c + "), 'NULL')"
                      : ", IFNULL(" + c + ", 'NULL')";
        if (type == 'B') double_columns.push_back(j + 1);
      }
      std::vector<std::string> expected;
      for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip(1)) {
        if (hidden && area.deleted()) continue;
        if (const char flag = area.deletion_byte(); flag != ' ' && flag != '*') {
          named = true;
          EXPECT_NE(log.find("LEBEND          Löschkennzeichen fremd  : " +
                             plat::xbase::PadR(row.name, 9) + "Satz " +
                             std::to_string(area.recno()) + ", 0x" + Hex(std::string(1, flag))),
                    std::string::npos);
        }
        const std::string null_flags =
            flags_field < 0 ? "" : std::string(area.FieldBytes(flags_field + 1));
        std::string line = "r";
        for (const size_t k : data_fields) {
          const plat::table::FieldDescriptor& f = fields[k];
          const std::string stored(area.FieldBytes(static_cast<int>(k) + 1));
          const std::string at = plat::xbase::PadR(row.name, 9) + "Satz " +
                                 std::to_string(area.recno()) + ", " + Shown(f.name) + ": ";
          auto expect_named = [&](const std::string& what, const std::string& shown) {
            named = true;
            EXPECT_NE(log.find(what + at + Shown(shown)), std::string::npos)
                << what << at << Shown(shown);
          };
          line += "|";
          // A memo pointer as the log shows it: four bytes in hex.
          const std::string pointer_shown = f.length == 4 ? Hex(stored) : stored;
          if (!bits.empty() && plat::table::NullFlagSet(null_flags, bits[k].null_bit)) {
            line += "NULL";
            if (f.type == 'M') {
              const plat::table::MemoPointer pointer = plat::table::ClassifyMemoPointer(f, stored);
              if (pointer.cls == plat::table::FieldClass::kValue && pointer.block != 0) {
                expect_named("NULL            Nullbit über Memo       : ", pointer_shown);
              }
            }
            continue;
          }
          switch (f.type) {
            case 'C': {
              std::string text = stored;
              while (!text.empty() && text.back() == ' ') text.pop_back();
              line += Hex(text);
              break;
            }
            case 'N':
            case 'F': {
              const plat::table::NumberBytes n = plat::table::ClassifyNumber(stored, f.decimals);
              const NumberColumn column = NumberColumnOf({f.name, "N", f.length, f.decimals});
              std::string text = n.cls == plat::table::FieldClass::kNotANumber
                                     ? ""
                                     : plat::table::RoundDecimalText(n.text, column.scale);
              const std::string digits = text.substr(text[0] == '-' ? 1 : 0);
              const size_t whole = std::min(digits.find('.'), digits.size());
              if (!text.empty() && digits.substr(0, whole) != "0" &&
                  static_cast<int>(whole) > column.whole_digits) {
                text.clear();
              }
              std::string trimmed = stored;
              trimmed.erase(0, std::min(trimmed.find_first_not_of(' '), trimmed.size()));
              while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
              if (text.empty()) {
                line += "NULL";
                expect_named("NULL            Ungültige Zahl          : ", trimmed);
              } else {
                line += text;
                if (n.cls == plat::table::FieldClass::kExtraDecimals) {
                  expect_named("GERUNDET        Mehr Nachkommastellen   : ", trimmed);
                }
              }
              break;
            }
            case 'D': {
              const plat::table::DateBytes d = plat::table::ClassifyDate(stored);
              if (d.cls == plat::table::FieldClass::kValue) {
                line += stored.substr(0, 4) + "-" + stored.substr(4, 2) + "-" + stored.substr(6, 2);
              } else {
                line += "NULL";
                if (d.cls == plat::table::FieldClass::kNotADate) {
                  expect_named("NULL            Ungültiges Datum        : ", stored);
                }
              }
              break;
            }
            case 'L': {
              const plat::table::LogicalBytes l = plat::table::ClassifyLogical(stored);
              line += l.cls == plat::table::FieldClass::kValue ? (l.value ? "1" : "0") : "NULL";
              if (l.cls == plat::table::FieldClass::kNotALogical) {
                expect_named("NULL            Ungültiger log. Wert    : ", stored);
              }
              break;
            }
            case 'M': {
              const plat::table::MemoPointer pointer = plat::table::ClassifyMemoPointer(f, stored);
              plat::Result<plat::Value> memo = plat::Value::MakeMemo("");
              if (pointer.cls == plat::table::FieldClass::kValue && pointer.block != 0) {
                memo = area.Get(static_cast<int>(k) + 1);
              }
              // A memo written through the table layer reads as written,
              // from the table's own memo file, whatever stands beside it.
              const auto written =
                  made.memos.find({row.name, area.recno(), static_cast<int>(k) + 1});
              if (written != made.memos.end()) {
                EXPECT_TRUE(memo.ok() && memo->AsString() == written->second)
                    << "record " << area.recno() << ", " << Shown(f.name) << " (" << made.strays
                    << ")";
              }
              if (pointer.cls != plat::table::FieldClass::kValue || !memo.ok()) {
                line += "NULL";
                expect_named("NULL            Memo nicht in Memodatei : ", pointer_shown);
              } else {
                line += Hex(memo->AsString());
              }
              break;
            }
            case 'I':
              line += std::to_string(plat::table::IntegerOf(stored));
              break;
            case 'B': {
              const plat::table::DoubleBytes d = plat::table::ClassifyDouble(stored);
              if (d.cls == plat::table::FieldClass::kValue) {
                line += CanonicalDouble(d.text);
              } else {
                line += "NULL";
                expect_named("NULL            Ungültige Zahl          : ", Hex(stored));
              }
              break;
            }
            case 'Y':
              line += plat::table::CurrencyText(stored);
              break;
            case 'T': {
              const plat::table::DateTimeBytes t = plat::table::ClassifyDateTime(stored);
              line += t.cls == plat::table::FieldClass::kValue ? t.text : "NULL";
              if (t.cls == plat::table::FieldClass::kNotADate) {
                expect_named("NULL            Ungültiges Datum        : ", Hex(stored));
              }
              break;
            }
            case 'V':
            case 'Q': {
              const int varlength_bit = bits.empty() ? -1 : bits[k].varlength_bit;
              const plat::table::VarBytes v = plat::table::ClassifyVar(
                  stored, plat::table::NullFlagSet(null_flags, varlength_bit));
              if (v.cls == plat::table::FieldClass::kValue) {
                line += Hex(v.value);
              } else {
                line += "NULL";
                expect_named("NULL            Länge außerhalb Feld    : ", Hex(stored));
              }
              break;
            }
            case 'G':
            case 'P':
            case 'W':
              line += "NULL";
              if (plat::table::ClassifyBinaryMemo(stored) == plat::table::FieldClass::kBinaryMemo) {
                expect_named("NULL            Binärmemo ausgelassen   : ", Hex(stored));
              }
              break;
            default:
              line += "NULL";
              if (stored.find_first_not_of(' ') != std::string::npos) {
                expect_named("NULL            Feldtyp unbekannt       : ", Hex(stored));
              }
              break;
          }
        }
        expected.push_back(line);
      }
      (void)area.Close();
      std::istringstream rows(server_->SqlScript(
          "SELECT CONCAT_WS('|', " + select + ") FROM `" + quoted + "`;", "juvtest"));
      std::vector<std::string> loaded;
      for (std::string line; std::getline(rows, line);) {
        // Doubles as the server writes them, read back.
        if (!double_columns.empty()) {
          std::vector<std::string> parts;
          std::istringstream split(line);
          for (std::string part; std::getline(split, part, '|');) parts.push_back(part);
          for (const size_t at : double_columns) {
            if (at < parts.size() && parts[at] != "NULL") parts[at] = CanonicalDouble(parts[at]);
          }
          line.clear();
          for (size_t k = 0; k < parts.size(); ++k) line += (k == 0 ? "" : "|") + parts[k];
        }
        loaded.push_back(line);
      }
      std::sort(loaded.begin(), loaded.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(loaded.size(), expected.size());
      const auto diff =
          std::mismatch(loaded.begin(), loaded.end(), expected.begin(), expected.end());
      if (diff.first != loaded.end() || diff.second != expected.end()) {
        ADD_FAILURE() << "loaded: " << (diff.first != loaded.end() ? *diff.first : "-")
                      << "\nstored: " << (diff.second != expected.end() ? *diff.second : "-");
      }
    }
    EXPECT_EQ(status, named ? kJobTestLeftOut : kJobTestDone) << protocol_;
  }
};

TEST_F(SqlExportRandomRootTest, RandomRootsLoadWithoutForceAndFollowTheRule) {
  for (const uint64_t seed : testing::EdgeSeeds("1-3")) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectRootFollowsTheRule(seed, seed % 2 == 0 ? plat::table::TableEngine::kFoxCdx
                                                 : plat::table::TableEngine::kDbfNtx);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace juv::sqlexport
