#include "util/convert/table_text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "platform/base/thread_settings.h"
#include "platform/os/file.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv::convert {
namespace {

using plat::Date;
using plat::Value;

class TableTextFormatTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    saved_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
  }
  void TearDown() override {
    plat::CurrentSettings() = saved_;
    TableAccessTest::TearDown();
  }

  // Writes `bytes` to C:\TEMP\<name> and reads it back line by line.
  struct Lines {
    std::vector<std::string> lines;
    TextLineReader::Outcome last;
  };
  Lines ReadAll(const std::string& bytes) {
    const std::filesystem::path host = root_ / "C" / "TEMP" / "lines.txt";
    std::ofstream(host, std::ios::binary) << bytes;
    plat::os::OsResult<plat::os::File> file =
        plat::os::File::Open(R"(C:\TEMP\lines.txt)", plat::os::File::Access::kRead);
    EXPECT_TRUE(file.ok());
    TextLineReader reader(*file);
    Lines out;
    std::string line;
    for (;;) {
      out.last = reader.Next(line);
      if (out.last != TextLineReader::Outcome::kLine) break;
      out.lines.push_back(line);
    }
    return out;
  }

  HeaderResult Header(const std::string& bytes) {
    const std::filesystem::path host = root_ / "C" / "TEMP" / "header.txt";
    std::ofstream(host, std::ios::binary) << bytes;
    plat::os::OsResult<plat::os::File> file =
        plat::os::File::Open(R"(C:\TEMP\header.txt)", plat::os::File::Access::kRead);
    EXPECT_TRUE(file.ok());
    TextLineReader reader(*file);
    return ReadHeader(reader);
  }

  std::string Read(const std::string& system_path) {
    std::ifstream in(plat::os::HostPath(system_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& system_path, const std::string& bytes) {
    std::ofstream(plat::os::HostPath(system_path), std::ios::binary) << bytes;
  }

  plat::ThreadSettings saved_;
};

// Value texts come from the stored bytes: numbers as their digits, never
// through a double.
TEST_F(TableTextFormatTest, ValueTextsFollowTheFieldTypes) {
  struct Case {
    TextField field;
    std::string stored;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"NAME", 'C', 11, 0}, "  Meier    ", "Meier"},
      {{"NAME", 'C', 10, 0}, "          ", ""},
      {{"KFZ", 'C', 3, 0}, "D  ", "D  "},
      {{"KFZLAND", 'C', 3, 0}, " A ", " A "},
      {{"NAME", 'C', 20, 0}, "a]juv[b", "a]JUV[b"},
      {{"NAME", 'C', 30, 0}, "x]umbruch:CR/LF[y", "x]UMBRUCH:CR/LF[y"},
      {{"NOTIZ", 'M', 10, 0}, "  A\r\nB  ", "A\r\nB"},
      {{"NOTIZ", 'M', 4, 0}, "A\x1A"
                             "B",
       ""},  // a DBT memo cannot hold it
      {{"BETRAG", 'N', 12, 2}, "       12.50", "12.50"},
      {{"BETRAG", 'N', 12, 2}, "       -0.50", "-0.50"},
      {{"BETRAG", 'N', 12, 2}, "            ", ""},
      {{"GROSS", 'N', 19, 0}, " 999999999999999999", "999999999999999999"},
      {{"GROSS", 'N', 20, 4}, "999999999999999.9999", "999999999999999.9999"},
      {{"GROSS", 'N', 19, 0}, "9223372036854775807", "9223372036854775807"},
      {{"GROSS", 'N', 19, 4}, "  12345678901234.5678", "12345678901234.5678"},
      {{"GROSS", 'F', 20, 0}, "99999999999999999999", "99999999999999999999"},
      {{"BETRAG", 'N', 6, 2}, "  12.5", "12.5"},
      {{"BETRAG", 'N', 6, 2}, "  +1.5", "+1.5"},
      {{"BETRAG", 'N', 6, 2}, "   -.5", "-.5"},
      {{"BETRAG", 'N', 6, 2}, "1.234 ", "1.234"},
      {{"BETRAG", 'N', 6, 2}, "  +1,5", ""},
      // No number: empty, which the import stores blank.
      {{"ANZAHL", 'N', 5, 0}, "*****", ""},
      {{"BETRAG", 'N', 6, 2}, "   nan", ""},
      {{"BETRAG", 'N', 6, 2}, "  1e99", ""},
      {{"BETRAG", 'N', 6, 2}, " 1 2  ", ""},
      {{"DATUM", 'D', 8, 0}, "20261216", "16.12.2026"},
      {{"DATUM", 'D', 8, 0}, "        ", "  .  .    "},
      {{"DATUM", 'D', 8, 0}, "2023 1 1", "  .  .    "},
      {{"DATUM", 'D', 8, 0}, "1969123 ", "  .  .    "},
      {{"DATUM", 'D', 8, 0}, "20240231", "  .  .    "},
      {{"AKTIV", 'L', 1, 0}, "T", "T"},
      {{"AKTIV", 'L', 1, 0}, "y", "y"},
      {{"AKTIV", 'L', 1, 0}, "?", "?"},
      {{"AKTIV", 'L', 1, 0}, " ", ""},
      {{"AKTIV", 'L', 1, 0}, "J", "F"},
      {{"AKTIV", 'L', 1, 0}, std::string(1, '\0'), "F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueText(c.field, c.stored), c.text) << c.field.name << " >" << c.stored << "<";
  }
}

// The import stores a number item as its digits: what the export wrote
// comes back byte for byte, at every width up to 20.
TEST_F(TableTextFormatTest, NumbersComeBackAsTheirDigits) {
  struct Case {
    TextField field;
    std::string item;
    std::string stored;  // empty: refused
  };
  const std::vector<Case> cases = {
      {{"N", 'N', 19, 0}, "999999999999999999", " 999999999999999999"},
      {{"N", 'N', 20, 4}, "999999999999999.9999", "999999999999999.9999"},
      {{"N", 'N', 19, 0}, "9223372036854775807", "9223372036854775807"},
      {{"N", 'N', 20, 0}, "-9999999999999999999", "-9999999999999999999"},
      {{"N", 'N', 20, 4}, "12345678901234.5678", " 12345678901234.5678"},
      {{"N", 'F', 20, 0}, "99999999999999999999", "99999999999999999999"},
      {{"N", 'N', 6, 2}, "", "      "},
      {{"N", 'N', 6, 2}, "12.5", "  12.5"},
      // The older form: 4 decimals whatever the field says.
      {{"N", 'N', 5, 0}, "12.0000", "   12"},
      {{"N", 'N', 12, 2}, "-7.2500", "       -7.25"},
      {{"N", 'N', 2, 0}, "9.5000", "10"},
      {{"N", 'N', 3, 0}, "9.5000", "9.5"},
      {{"N", 'N', 6, 2}, "999.995", ""},
      {{"N", 'N', 6, 2}, "1000.00", ""},
      {{"N", 'N', 6, 2}, "12x", ""},
      {{"N", 'N', 6, 2}, "1.", "    1."},
      {{"N", 'N', 6, 2}, "-.5", "   -.5"},
      {{"N", 'N', 6, 2}, "1,5", ""},
      {{"N", 'N', 6, 2}, "1e9", ""},
  };
  for (const Case& c : cases) {
    const RecordResult result =
        ParseRecordLine(c.item + "]juv[[AKTIV]", {c.field}, "X", CodePage::kNone);
    if (c.stored.empty()) {
      EXPECT_TRUE(result.error) << c.item;
    } else {
      ASSERT_FALSE(result.error) << c.item;
      EXPECT_EQ(result.record.fields[0], c.stored) << c.item;
    }
  }
}

TEST_F(TableTextFormatTest, HeaderLinesHaveTheirTags) {
  EXPECT_EQ(CountLine(250), "[[Anzahl_Saetze]]]juv[250");
  EXPECT_EQ(KeyLine(1, "ART+KZ"), "[[KEY1]]]juv[ART+KZ");
  EXPECT_EQ(FieldLine(3, {"BETRAG", 'N', 12, 2}), "[[FELD3]]]juv[BETRAG]juv[N]juv[12]juv[2");
}

TEST_F(TableTextFormatTest, SplitItemsDropsOnlyAnEmptyRest) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"abc", {"abc"}},
      {"a]juv[b]juv[", {"a", "b"}},
      {"a]juv[]juv[[AKTIV]", {"a", "", "[AKTIV]"}},
      {"]juv[", {""}},
      {"a]JUV[b]juv[c", {"a]JUV[b", "c"}},
  };
  for (const auto& [line, items] : cases) EXPECT_EQ(SplitItems(line), items) << line;
}

TEST_F(TableTextFormatTest, RecordLineMarksLineBreaksAndDeletedRecords) {
  MakeTable(R"(F:\ALLGEM\DATEN\T.DBF)",
            {{"ZAHL", 'N', 5, 0}, {"JA", 'L', 1, 0}, {"TEXT", 'C', 5, 0}, {"NOTIZ", 'M', 10, 0}},
            {{Value(5.0), Value(true), Value("X"), Value::MakeMemo("A\r\nB\rC\nD")},
             {Value(-3.0), Value(false), Value(""), Value::MakeMemo("")}});
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(R"(F:\ALLGEM\DATEN\T.DBF)");
  options.mode = plat::table::ShareMode::kExclusive;
  auto area = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(area.ok());
  ASSERT_TRUE((*area)->Goto(2).ok());
  ASSERT_TRUE((*area)->Delete().ok());
  const std::vector<TextField> fields = FieldsOf(**area);
  ASSERT_TRUE((*area)->Goto(1).ok());
  EXPECT_EQ(RecordLine(**area, fields).value(),
            "5]juv[T]juv[X]juv[A]umbruch:CR/LF[B\rC\nD]juv[[AKTIV]");
  ASSERT_TRUE((*area)->Goto(2).ok());
  EXPECT_EQ(RecordLine(**area, fields).value(), "-3]juv[F]juv[]juv[]juv[[GELOESCHT]");
}

TEST_F(TableTextFormatTest, OnlyCrLfEndsALine) {
  const Lines read = ReadAll("a\rb\r\nc\nd\r\n\r\nlast");
  EXPECT_EQ(read.lines, (std::vector<std::string>{"a\rb", "c\nd", "", "last"}));
  EXPECT_EQ(read.last, TextLineReader::Outcome::kEnd);
}

TEST_F(TableTextFormatTest, LinesUpToTheLimitAreRead) {
  // A line of exactly the limit with its CR LF, across read chunks; a CR LF
  // split between two chunks.
  const std::string longest(kMaxLineBytes - 2, 'x');
  const std::string split(64 * 1024 - 1, 'y');
  Lines read = ReadAll(longest + "\r\n" + split + "\r\nz\r\n");
  ASSERT_EQ(read.lines.size(), 3u);
  EXPECT_EQ(read.lines[0], longest);
  EXPECT_EQ(read.lines[1], split);
  EXPECT_EQ(read.lines[2], "z");

  read = ReadAll("kurz\r\n" + longest + "x\r\nz\r\n");
  EXPECT_EQ(read.lines, std::vector<std::string>{"kurz"});
  EXPECT_EQ(read.last, TextLineReader::Outcome::kTooLong);

  read = ReadAll(longest + "xy");  // a last line without CR LF, too long
  EXPECT_EQ(read.last, TextLineReader::Outcome::kTooLong);
}

TEST_F(TableTextFormatTest, HeaderIsReadInAnyOrder) {
  const HeaderResult result = Header(
      "[[FELD1]]]juv[ART]juv[C]juv[3]juv[0\r\n"
      "[[KEY2]]]juv[ART+KZ\r\n"
      "[[Anzahl_Saetze]]]juv[2\r\n"
      "[[FELD2]]]juv[kz]juv[N]juv[12]juv[2\r\n"
      "[[KEY1]]]juv[KZ\r\n"
      "[[Ende Dateibeschreibung]]\r\n"
      "rest");
  ASSERT_FALSE(result.error) << result.error->lines.front();
  EXPECT_EQ(result.header.count, 2u);
  EXPECT_EQ(result.header.keys, (std::vector<std::string>{"ART+KZ", "KZ"}));
  EXPECT_EQ(result.header.fields, (std::vector<TextField>{{"ART", 'C', 3, 0}, {"KZ", 'N', 12, 2}}));
}

TEST_F(TableTextFormatTest, BadHeadersAreRefusedWithTheirLine) {
  const std::string field = "[[FELD1]]]juv[ART]juv[C]juv[3]juv[0\r\n";
  const std::string end = "[[Ende Dateibeschreibung]]\r\n";
  std::string nine_keys;
  for (int k = 1; k <= 10; ++k) nine_keys += "[[KEY" + std::to_string(k) + "]]]juv[ART\r\n";
  struct Case {
    std::string file;
    std::string first_line;
    long line;
  };
  const std::vector<Case> cases = {
      {"", "Fehler Lesen Dateibeschreibung - Abbruch!", 0},
      {field, "Fehler Lesen Dateibeschreibung - Abbruch!", 1},
      {field + "\r\n" + end, "Fehler Lesen Dateibeschreibung - Abbruch!", 2},
      {"a]juv[b]juv[c\r\n" + end, "Fehler Lesen Dateibeschreibung - Abbruch!", 1},
      {"[[FELDX]]]juv[A]juv[C]juv[1]juv[0]juv[9\r\n", "Fehler Lesen Dateibeschreibung - Abbruch!",
       1},
      {"[[Anzahl]]]juv[3\r\n" + end, "Fehler Datei-Header: [[Anzahl]]", 1},
      {"[[Anzahl_Saetze]]]juv[drei\r\n" + end, "Fehler Datei-Header: [[Anzahl_Saetze]]", 1},
      {"[[Anzahl_Saetze]]\r\n" + end, "Fehler Datei-Header: [[Anzahl_Saetze]]", 1},
      {"[[KEY1]]\r\n" + end, "Fehler Datei-Header: [[KEY1]]", 1},
      {"[[FELD1]]]juv[ART\r\n" + end, "Fehler Datei-Header: [[FELD1]]", 1},
      {field + "[[FELD2]]]juv[X]juv[Q]juv[3]juv[0\r\n" + end, "Fehler Datei-Header: [[FELD2]]", 2},
      {field + "[[FELD2]]]juv[X]juv[C]juv[0]juv[0\r\n" + end, "Fehler Datei-Header: [[FELD2]]", 2},
      {field + "[[FELD2]]]juv[X]juv[D]juv[10]juv[0\r\n" + end, "Fehler Datei-Header: [[FELD2]]", 2},
      {field + field + end, "Fehler Datei-Header: [[FELD1]]", 2},
      {"Irgendwas\r\n" + end, "Fehler Datei-Header: Irgendwas", 1},
      {field + nine_keys + end, "Mehr als 9 Schlüssel - Abbruch!", 11},
      {std::string(kMaxLineBytes, 'x') + "\r\n", "Too much.. ABbbruch!", 1},
  };
  for (const Case& c : cases) {
    const HeaderResult result = Header(c.file);
    ASSERT_TRUE(result.error) << c.first_line;
    EXPECT_EQ(result.error->lines.front(), c.first_line) << c.file.substr(0, 60);
    EXPECT_EQ(result.error->line, c.line) << c.first_line;
  }
}

TEST_F(TableTextFormatTest, RecordLinesTakeTheNewAndTheOldForm) {
  const std::vector<TextField> fields = {{"TEXT", 'C', 5, 0},
                                         {"BETRAG", 'N', 12, 2},
                                         {"DATUM", 'D', 8, 0},
                                         {"JA", 'L', 1, 0},
                                         {"NOTIZ", 'M', 10, 0}};
  RecordResult now =
      ParseRecordLine("abc]juv[12.50]juv[16.12.2026]juv[t]juv[A]umbruch:CR/LF[B]juv[[AKTIV]",
                      fields, "X", CodePage::kNone);
  ASSERT_FALSE(now.error);
  EXPECT_EQ(now.record.fields,
            (std::vector<std::string>{"abc  ", "       12.50", "20261216", "t", "A\r\nB"}));
  EXPECT_FALSE(now.record.deleted);

  RecordResult old = ParseRecordLine("]juv[-7.2500]juv[  .  .    ]juv[]juv[]juv[[GELOESCHT]",
                                     fields, "X", CodePage::kNone);
  ASSERT_FALSE(old.error);
  EXPECT_EQ(old.record.fields,
            (std::vector<std::string>{"     ", "       -7.25", "        ", " ", ""}));
  EXPECT_TRUE(old.record.deleted);

  // An empty number is a blank field, which reads as 0.
  RecordResult other =
      ParseRecordLine("a]juv[]juv[]juv[F]juv[]juv[[AKTIV]", fields, "X", CodePage::kNone);
  ASSERT_FALSE(other.error);
  EXPECT_EQ(other.record.fields[1], "            ");
  EXPECT_EQ(other.record.fields[3], "F");
  EXPECT_FALSE(other.record.deleted);

  // The separator written in upper case stays so.
  RecordResult upper = ParseRecordLine("a]JUV[]juv[1]juv[]juv[]juv[]UMBRUCH:CR/LF[]juv[[AKTIV]",
                                       {{"TEXT", 'C', 10, 0},
                                        {"BETRAG", 'N', 12, 2},
                                        {"DATUM", 'D', 8, 0},
                                        {"JA", 'L', 1, 0},
                                        {"NOTIZ", 'M', 10, 0}},
                                       "X", CodePage::kNone);
  ASSERT_FALSE(upper.error);
  EXPECT_EQ(upper.record.fields[0], "a]JUV[    ");
  EXPECT_EQ(upper.record.fields[4], "]UMBRUCH:CR/LF[");
}

TEST_F(TableTextFormatTest, ValuesThatDoNotFitAreRefused) {
  const std::vector<TextField> fields = {
      {"TEXT", 'C', 5, 0}, {"BETRAG", 'N', 6, 2}, {"DATUM", 'D', 8, 0}, {"JA", 'L', 1, 0}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Fehler Satzzeile: leere Zeile"},
      {"a]juv[1]juv[]juv[T]juv[", "Fehler Satzzeile: 4 Werte statt 5"},
      {"a]juv[1]juv[]juv[T]juv[x]juv[[AKTIV]", "Fehler Satzzeile: 6 Werte statt 5"},
      {"abcdef]juv[1]juv[]juv[T]juv[[AKTIV]", "Fehler Feldwert: TEXT (C,5,0)"},
      {"a]juv[1000.00]juv[]juv[T]juv[[AKTIV]", "Fehler Feldwert: BETRAG (N,6,2)"},
      {"a]juv[12x]juv[]juv[T]juv[[AKTIV]", "Fehler Feldwert: BETRAG (N,6,2)"},
      {"a]juv[1 2]juv[]juv[T]juv[[AKTIV]", "Fehler Feldwert: BETRAG (N,6,2)"},
      {"a]juv[ 12]juv[]juv[T]juv[[AKTIV]", "Fehler Feldwert: BETRAG (N,6,2)"},
      {"a]juv[1]juv[31.02.2026]juv[T]juv[[AKTIV]", "Fehler Feldwert: DATUM (D,8,0)"},
      {"a]juv[1]juv[gestern]juv[T]juv[[AKTIV]", "Fehler Feldwert: DATUM (D,8,0)"},
      {"a]juv[1]juv[]juv[J]juv[[AKTIV]", "Fehler Feldwert: JA (L,1,0)"},
  };
  for (const auto& [line, message] : cases) {
    const RecordResult result = ParseRecordLine(line, fields, "X", CodePage::kNone);
    ASSERT_TRUE(result.error) << line;
    EXPECT_EQ(result.error->front(), message) << line;
  }
}

TEST_F(TableTextFormatTest, SomeTablesKeepTheirCodesRightAligned) {
  struct Case {
    std::string table;
    TextField field;
    std::string item;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"SMAT03", {"IST", 'C', 3, 0}, "7", "  7"},     {"SMAT03", {"SOLL2", 'C', 3, 0}, "12", " 12"},
      {"SBAUF2", {"RAUS", 'C', 3, 0}, "5", "  5"},    {"SBAUF2", {"REIN1", 'C', 3, 0}, "5", "  5"},
      {"SRUND", {"BISMIN", 'C', 4, 0}, "15", "  15"}, {"SRUND", {"AB", 'C', 4, 0}, "15", "15"},
      {"SMAT01", {"IST", 'C', 3, 0}, "7", "7"},
  };
  for (const Case& c : cases) {
    const RecordResult result =
        ParseRecordLine(c.item + "]juv[[AKTIV]", {c.field}, c.table, CodePage::kNone);
    ASSERT_FALSE(result.error) << c.table;
    EXPECT_EQ(result.record.fields[0], plat::xbase::PadR(c.stored, c.field.length))
        << c.table << " " << c.field.name;
  }
}

TEST_F(TableTextFormatTest, CodePageOptionConvertsTexts) {
  const std::vector<TextField> fields = {{"TEXT", 'C', 5, 0}};
  // 0x81 is ü in OEM 858, 0xFC in 1252.
  RecordResult ansi = ParseRecordLine("\x81]juv[[AKTIV]", fields, "X", CodePage::kToAnsi);
  ASSERT_FALSE(ansi.error);
  EXPECT_EQ(ansi.record.fields[0], "\xFC    ");
  RecordResult oem = ParseRecordLine("\xFC]juv[[AKTIV]", fields, "X", CodePage::kToOem);
  ASSERT_FALSE(oem.error);
  EXPECT_EQ(oem.record.fields[0], "\x81    ");
  EXPECT_EQ(ConvertCodePage("\xFC", CodePage::kNone), "\xFC");
}

// Only the two statuses are taken: anything else used to import a live
// record as deleted, which the next pack removed.
TEST_F(TableTextFormatTest, OnlyTheTwoStatusesAreTaken) {
  const std::vector<TextField> fields = {{"TEXT", 'C', 5, 0}};
  const struct {
    std::string status;
    bool ok;
    bool deleted;
  } cases[] = {
      {"[AKTIV]", true, false},       {"[GELOESCHT]", true, true}, {"[AKTIV ]", false, false},
      {" [AKTIV]", false, false},     {"[aktiv]", false, false},   {"[GELÖSCHT]", false, false},
      {"[GELOESCHT]x", false, false}, {"weg", false, false},       {"AKTIV", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const RecordResult result =
        ParseRecordLine("abc]juv[" + c.status, fields, "X", CodePage::kNone);
    if (c.ok) {
      ASSERT_FALSE(result.error);
      EXPECT_EQ(result.record.deleted, c.deleted);
    } else {
      ASSERT_TRUE(result.error);
      EXPECT_EQ(*result.error, (std::vector<std::string>{"Fehler Satzzeile: unbekannter Status",
                                                         "Status: >" + c.status + "<"}));
    }
  }
}

// Every value that an import of its line would not give back as stored is
// named with its reasons, and only those.
TEST_F(TableTextFormatTest, CheckedRecordLineNamesWhatDoesNotComeBack) {
  const std::string dbf = R"(F:\ALLGEM\DATEN\SMAT03.DBF)";
  MakeTable(dbf,
            {{"TEXT", 'C', 12, 0},
             {"KFZ", 'C', 3, 0},
             {"IST", 'C', 4, 0},
             {"DATUM", 'D', 8, 0},
             {"JA", 'L', 1, 0},
             {"NOTIZ", 'M', 10, 0},
             {"MENGE", 'N', 6, 2}},
            {{Value("abc"), Value(" A "), Value("  5"), Value(Date::FromYmd(2026, 1, 2)),
              Value(true), Value::MakeMemo("x\r\ny"), Value(1.5)},
             {Value("  abc"), Value("D  "), Value("5"), Value(Date()), Value(false),
              Value::MakeMemo(" x "), Value(0.0)},
             {Value("a\x96"
                    "b"),
              Value("\x84x\x93"), Value("  5"), Value(Date()), Value(false),
              Value::MakeMemo("\x85"), Value(-1.25)},
             {Value("a]juv[b"), Value("K"), Value(""), Value(Date()), Value(false),
              Value::MakeMemo("ä")},
             // A KFZ value keeps its leading blank in the file: only the
             // code page loses anything.
             {Value("e"), Value(" \x84\x93"), Value(""), Value(Date()), Value(false),
              Value::MakeMemo("")}});
  // Bytes no writer of this program makes: an impossible date, a blank
  // logical (carried as blank), a number as another program may store it.
  {
    std::string bytes = Read(dbf);
    const auto word = [&bytes](size_t at) {
      return static_cast<size_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const size_t header = word(8);
    const size_t width = word(10);
    const size_t third = header + 2 * width;
    bytes.replace(third + 1 + 12 + 3 + 4, 8, "20240231");
    bytes.replace(third + 1 + 12 + 3 + 4 + 8, 1, " ");
    bytes.replace(third + 1 + 12 + 3 + 4 + 8 + 1 + 10, 6, "-1.25 ");
    Write(dbf, bytes);
  }
  plat::table::OpenOptions options;
  options.path = plat::os::HostPath(dbf);
  auto area = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(area.ok());
  const std::vector<TextField> fields = FieldsOf(**area);
  const struct {
    CodePage option;
    std::vector<std::vector<LostValue>> records;
  } cases[] = {
      {CodePage::kNone,
       {{},
        {{0, kLossBlanks}, {2, kLossAlignment}, {5, kLossBlanks}},
        {{3, kLossDate}, {6, kLossNumber}},
        {{0, kLossSeparator}},
        {}}},
      {CodePage::kToOem,
       {{},
        {{0, kLossBlanks}, {2, kLossAlignment}, {5, kLossBlanks}},
        {{0, kLossCodePage},
         {1, kLossCodePage},
         {3, kLossDate},
         {5, kLossCodePage},
         {6, kLossNumber}},
        {{0, kLossSeparator}},
        {{1, kLossCodePage}}}},
  };
  for (const auto& c : cases) {
    for (size_t r = 0; r < c.records.size(); ++r) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.option)) + " record " + std::to_string(r + 1));
      ASSERT_TRUE((*area)->Goto(static_cast<plat::table::RecNo>(r + 1)).ok());
      plat::Result<RecordText> line = CheckedRecordLine(**area, fields, "SMAT03", c.option);
      ASSERT_TRUE(line.ok());
      EXPECT_EQ(line->lost, c.records[r]);
      // The same line as the plain writer's.
      EXPECT_EQ(line->line, RecordLine(**area, fields).value());
    }
  }
  EXPECT_EQ(LossText(kLossBlanks | kLossCodePage),
            "Zeichen fehlt in der Ziel-Codepage, Leerzeichen am Anfang/Ende entfällt");
}

// The export reads its header as the import will: a name the import would
// read otherwise is given another and named, a structure it cannot build
// is refused before a line is written.
TEST_F(TableTextFormatTest, CheckedHeaderRenamesOrRefusesWhatTheImportWouldNotTake) {
  struct Case {
    std::vector<TextField> fields;
    CodePage option;
    std::vector<std::string> imported;  // names; empty: refused
    std::vector<std::pair<size_t, std::string>> renamed;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"GRÖSSE", 'N', 5, 0}, {"MAß", 'C', 3, 0}}, CodePage::kToOem, {"GRÖSSE", "MAß"}, {}, ""},
      {{{"PSEUDO", 'C', 3, 0}, {"PSEUDO", 'C', 3, 0}, {"PSEUDO", 'C', 3, 0}},
       CodePage::kNone,
       {"PSEUDO", "PSEUDO_2", "PSEUDO_3"},
       {{1, "Feldname doppelt, wird PSEUDO_2"}, {2, "Feldname doppelt, wird PSEUDO_3"}},
       ""},
      // Š is not in OEM 858: it comes back as S, then twice.
      {{{"SA", 'C', 3, 0}, {"\x8A"
                           "A",
                           'C', 3, 0}},
       CodePage::kToOem,
       {"SA", "SA_2"},
       {{1, "Feldname doppelt, wird SA_2"}},
       ""},
      {{{"\x8A_TEXT", 'C', 3, 0}},
       CodePage::kToOem,
       {"S_TEXT"},
       {{0, "Zeichen fehlt in der Ziel-Codepage, wird S_TEXT"}},
       ""},
      {{{"ABC ", 'C', 3, 0}}, CodePage::kNone, {"ABC "}, {}, ""},
      {{{"A\rB", 'C', 3, 0}},
       CodePage::kNone,
       {"FELD1"},
       {{0, "Feldname nicht übertragbar, wird FELD1"}},
       ""},
      {{{"ZAEHLER", 'I', 4, 0}}, CodePage::kNone, {}, {}, "Feldtyp unbekannt: I"},
      {{{"BREIT", 'N', 25, 0}}, CodePage::kNone, {}, {}, "Feldlänge falsch: BREIT 25,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields[0].name);
    const CheckedHeaderResult result = CheckedHeader(c.fields, {"GRÖSSE"}, 3, c.option);
    if (!c.error.empty()) {
      ASSERT_TRUE(result.error);
      EXPECT_EQ(result.error->back(), c.error);
      continue;
    }
    ASSERT_FALSE(result.error) << result.error->front();
    std::vector<std::string> names;
    for (const TextField& field : result.imported) names.push_back(field.name);
    EXPECT_EQ(names, c.imported);
    std::vector<std::pair<size_t, std::string>> renamed;
    for (const RenamedField& r : result.renamed) renamed.emplace_back(r.field, r.reason);
    EXPECT_EQ(renamed, c.renamed);
  }
}

TEST_F(TableTextFormatTest, Utf8IsToldFromSingleByteText) {
  const struct {
    std::vector<std::string> lines;
    bool utf8;
  } cases[] = {
      {{"L\xC3\xA4nder"}, true},                       // "Länder" in UTF-8
      {{"abc", "\xE2\x82\xAC 5"}, true},                // the euro sign
      {{"L\xE4nder"}, false},                           // 1252
      {{"L\x84nder"}, false},                           // 858
      {{"L\xC3\xA4nder", "M\xFC"}, false},              // a 1252 byte later on
      {{"abc"}, false},                                 // ASCII says nothing
      {{"\xC3"}, false},                                // cut
      {{"\xC0\xAF"}, false},                            // overlong
      {{"\xED\xA0\x80"}, false},                        // a surrogate
  };
  for (const auto& c : cases) {
    Utf8Detector detector;
    long number = 0;
    for (const std::string& line : c.lines) detector.Feed(line, ++number);
    EXPECT_EQ(detector.looks_like_utf8(), c.utf8) << c.lines[0];
  }
}

}  // namespace
}  // namespace juv::convert
