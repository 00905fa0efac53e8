// The postal-code import on a small list: the rows and the protocol against
// golden files, with LF and CR LF line ends, a second run, the files it
// refuses and mutated lists.
#include "util/bankdata/plz_import.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/base/left_out.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/bankdata/bankdata_test_fixture.h"
#include "util/batch/testing/file_size_limit.h"

namespace juv {
namespace {

std::string PlzImportTestdata(const std::string& name) {
  std::ifstream in(std::string(JUV_SOURCE_DIR) + "/util/bankdata/testdata/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PlzImportReplace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A golden file (UTF-8, LF) as the system writes it: 1252 and CR LF.
std::string Golden(const std::string& name) {
  return PlzImportReplace(JUV_CONVERT_FROM_UTF8(PlzImportTestdata(name)), "\n", "\r\n");
}

class PlzImportTest : public BankdataTest {
 protected:
  void SetUp() override {
    BankdataTest::SetUp();
    MakeTable("SPLZ");
    ASSERT_TRUE(Use("SPLZ"));
  }

  ImportEnd Run() { return PlzImport({.file = R"(C:\A-NEU\plz_import.txt)"}, counter_, protocol_); }

  // The rows of SPLZ in order 1, town trimmed, one a line ending with CR LF.
  std::string Table() {
    std::string text;
    for (const std::string& row : Rows("SPLZ", 1, {"PLZ", "ORT"})) {
      text += plat::xbase::Trim(row) + "\r\n";
    }
    return text;
  }

  ImportCounter counter_{};
  PlzProtocol protocol_;
};

TEST_F(PlzImportTest, ImportsTheListOnceWithLfAndCrLf) {
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end.size());
    (void)plat::table::CurrentTableContext().Close("SPLZ");
    MakeTable("SPLZ");
    ASSERT_TRUE(Use("SPLZ"));
    Put("C/A-NEU/plz_import.txt", PlzImportReplace(PlzImportTestdata("plz_import.csv"), "\n", end));
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    EXPECT_EQ(Run(), ImportEnd::kDone);
    EXPECT_EQ(Get("C/Temp/PLZ_Import_Protokoll.txt"), Golden("plz_import_protokoll.golden"));
    EXPECT_EQ(Table(), Golden("plz_import_splz.golden"));
    EXPECT_EQ(counter_, (ImportCounter{11, 8}));

    // A second run adds nothing.
    ForgetLeftOut();
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    EXPECT_EQ(Run(), ImportEnd::kDone);
    EXPECT_EQ(Get("C/Temp/PLZ_Import_Protokoll.txt"),
              Golden("plz_import_protokoll_zweiter_lauf.golden"));
    EXPECT_EQ(Table(), Golden("plz_import_splz.golden"));
    EXPECT_EQ(counter_, (ImportCounter{11, 0}));
    // Lines 8 (five fields) and 10 (code 1000) were not taken: data left
    // out, so the run ends with its own status.
    EXPECT_EQ(LeftOutSoFar().count, 2);
    EXPECT_EQ(LeftOutSoFar().reasons,
              std::vector<std::string>{
                  R"(PLZ-Import: Zeilen ignoriert, siehe C:\Temp\PLZ_Import_Protokoll.txt)"});
    ForgetLeftOut();
    EXPECT_EQ(responder_.shown().back().lines,
              (std::vector<std::string>{"Dateiimport beendet.", "Zeilen ignoriert: 2",
                                        "Zeichen ersetzt: 0",
                                        R"(Siehe Protokoll: C:\Temp\PLZ_Import_Protokoll.txt)"}));
  }
}

// "Fehlerfrei" only when every line was taken; a list the import cannot
// read is refused whole, and what the tables cannot hold is counted.
TEST_F(PlzImportTest, EndsFehlerfreiOnlyWhenEveryLineWasTaken) {
  const struct {
    std::string name;
    bool oem;
    std::string list;
    ImportEnd end;
    std::vector<std::string> message;
    std::string protocol;  // without its heading line; none when refused
    std::vector<std::string> rows;
  } cases[] = {
      {"every line taken",
       false,
       "osm_id,ort,plz,bundesland\n1,K\xC3\xB6ln,50667,NRW\n\n2,Bonn,53111,NRW\n",
       ImportEnd::kDone,
       {"Dateiimport Fehlerfrei beendet..."},
       "1\tplz\tort\tÜberschrift\r\n2\t50667\tKöln\tNEU\r\n3\t\t\tignoriert\r\n"
       "4\t53111\tBonn\tNEU\r\n",
       {"50667|Köln", "53111|Bonn"}},
      {"another separator",
       false,
       "osm_id;ort;plz;bundesland\n1;K\xC3\xB6ln;50667;NRW\n2,Bonn,53111,NRW\n3,\"Ort, "
       "drei\",99999\n",
       ImportEnd::kRefused,
       {"Quelldatei wird nicht importiert:", R"(Datei: C:\A-NEU\plz_import.txt)",
        "Zu wenige Felder in Zeile:          1", "Zu wenige Felder in Zeile:          2",
        "Zu wenige Felder in Zeile:          4", "Funktion wird abgebrochen!"},
       "",
       {}},
      {"a character 1252 lacks",
       false,
       "1,\xC5\x8Ctaki,12345,Bayern\n2,K\xC3\xB6ln,50667,NRW\n",
       ImportEnd::kDone,
       {"Dateiimport beendet.", "Zeilen ignoriert: 0", "Zeichen ersetzt: 1",
        R"(Siehe Protokoll: C:\Temp\PLZ_Import_Protokoll.txt)"},
       "1\t12345\t?taki\tZeichen ersetzt: U+014C\r\n1\t12345\t?taki\tNEU\r\n"
       "2\t50667\tKöln\tNEU\r\n",
       {"12345|?taki", "50667|Köln"}},
      {"a character OEM lacks",
       true,
       "1,Bad \xE2\x80\x93 Ort,12345,Bayern\n",
       ImportEnd::kDone,
       {"Dateiimport beendet.", "Zeilen ignoriert: 0", "Zeichen ersetzt: 1",
        R"(Siehe Protokoll: C:\Temp\PLZ_Import_Protokoll.txt)"},
       "1\t12345\tBad - Ort\tZeichen ersetzt: U+2013\r\n1\t12345\tBad - Ort\tNEU\r\n",
       {"12345|Bad - Ort"}},
      // Nothing to import: refused, and neither the table nor its indexes
      // are written.
      {"an empty list",
       false,
       "",
       ImportEnd::kRefused,
       {"Keine Sätze in der Quelldatei!", R"(Datei: C:\A-NEU\plz_import.txt)"},
       "",
       {}},
      {"a heading alone",
       false,
       "osm_id,ort,plz,bundesland\n",
       ImportEnd::kRefused,
       {"Keine Sätze in der Quelldatei!", R"(Datei: C:\A-NEU\plz_import.txt)"},
       "",
       {}},
      {"a heading and blank lines",
       false,
       "osm_id,ort,plz,bundesland\r\n\r\n\r\n",
       ImportEnd::kRefused,
       {"Keine Sätze in der Quelldatei!", R"(Datei: C:\A-NEU\plz_import.txt)"},
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCharsetSettings({.lCharset_ANSI = !c.oem, .cAnsiWaehrung = c.oem ? '\xD5' : '\x80'});
    (void)plat::table::CurrentTableContext().Close("SPLZ");
    MakeTable("SPLZ");
    ASSERT_TRUE(Use("SPLZ"));
    (void)std::filesystem::remove(root_ / "C" / "Temp" / "PLZ_Import_Protokoll.txt");
    const std::string before = TableBytes("SPLZ");
    Put("C/A-NEU/plz_import.txt", c.list);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    EXPECT_EQ(Run(), c.end);
    EXPECT_EQ(responder_.shown().back().lines, c.message);
    if (c.end == ImportEnd::kRefused) {
      EXPECT_FALSE(Exists("C/Temp/PLZ_Import_Protokoll.txt"));
      EXPECT_EQ(TableBytes("SPLZ"), before);
    } else {
      EXPECT_EQ(Get("C/Temp/PLZ_Import_Protokoll.txt"), "Zeile\tPLZ\tOrt\tInfo\r\n" + c.protocol);
    }
    std::vector<std::string> rows;
    for (const std::string& row : Rows("SPLZ", 1, {"PLZ", "ORT"})) {
      rows.push_back(CONV_BEDINGT_TOANSICP(plat::xbase::Trim(row)));
    }
    EXPECT_EQ(rows, c.rows);
  }
}

// A protocol that could not be written in full is no success: the run is
// undone and the failure named (a disk that takes no more than 8 KB).
TEST_F(PlzImportTest, AFailedProtocolWriteUndoesTheRun) {
  Add("SPLZ", {{"PLZ", "50667"}, {"ORT", "Köln"}});
  (void)plat::table::CurrentTableContext().Find("SPLZ")->Commit();
  const std::string before = TableBytes("SPLZ");
  // One new row, then lines enough for a protocol far above the limit that
  // leave the table as it is.
  std::string list = "1,Bonn,53111,NRW\n";
  for (int i = 2; i <= 2000; ++i) list += std::to_string(i) + ",K\xC3\xB6ln,50667,NRW\n";
  Put("C/A-NEU/plz_import.txt", list);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  ImportEnd end;
  {
    testing::FileSizeLimit limit(8 * 1024);
    end = Run();
  }
  EXPECT_EQ(end, ImportEnd::kRestored);
  const std::vector<std::string> lines = responder_.shown().back().lines;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Fehler beim Schreiben des Protokolls:");
  EXPECT_EQ(lines[1], R"(C:\Temp\PLZ_Import_Protokoll.txt)");
  EXPECT_EQ(lines[2].rfind("Fehler: ", 0), 0u);
  EXPECT_EQ(lines[3], "Der alte Stand der Tabelle wurde wiederhergestellt.");
  EXPECT_EQ(Rows("SPLZ", 1, {"PLZ"}), (std::vector<std::string>{"50667"}));
  (void)plat::table::CurrentTableContext().Close("SPLZ");
  EXPECT_EQ(TableBytes("SPLZ"), before);
}

TEST_F(PlzImportTest, FieldsAreCommaSeparatedValuesWithQuotes) {
  const struct {
    std::string line;
    std::optional<std::vector<std::string>> fields;
  } cases[] = {
      {"a,b,c,d", std::vector<std::string>{"a", "b", "c", "d"}},
      {"a,b,c,d,", std::vector<std::string>{"a", "b", "c", "d"}},
      {"a,\"b, c\",d", std::vector<std::string>{"a", "b, c", "d"}},
      {"a,\"x \"\"y\"\"\"", std::vector<std::string>{"a", "x \"y\""}},
      {"a,,c", std::vector<std::string>{"a", "", "c"}},
      {"", std::vector<std::string>{}},
      {"a,\"offen,b", std::nullopt},
      {"\"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlzFields(c.line), c.fields) << c.line;
  }
}

TEST_F(PlzImportTest, Latin1AndUnclosedQuotesAreRefused) {
  Add("SPLZ", {{"PLZ", "50667"}, {"ORT", "Köln"}});
  (void)plat::table::CurrentTableContext().Find("SPLZ")->Commit();
  const std::string before = TableBytes("SPLZ");
  const std::string latin1 = JUV_CONVERT_FROM_UTF8(PlzImportTestdata("plz_import.csv"));
  std::string unclosed = PlzImportTestdata("plz_import.csv");
  for (int i = 0; i < 12; ++i) unclosed += "20,\"Offen,12345,Bayern\n";
  const struct {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"latin-1",
       latin1,
       {"Quelldatei wird nicht importiert:", R"(Datei: C:\A-NEU\plz_import.txt)",
        "Kein UTF-8 in Zeile:          2", "Kein UTF-8 in Zeile:          9",
        "Funktion wird abgebrochen!"}},
      {"unclosed quote",
       unclosed,
       {"Quelldatei wird nicht importiert:", R"(Datei: C:\A-NEU\plz_import.txt)",
        "Fehler-1 in Zeile:         12", "Fehler-1 in Zeile:         13",
        "Fehler-1 in Zeile:         14", "Fehler-1 in Zeile:         15",
        "Fehler-1 in Zeile:         16", "Fehler-1 in Zeile:         17",
        "Fehler-1 in Zeile:         18", "Fehler-1 in Zeile:         19",
        "Fehler-1 in Zeile:         20", "Fehler-1 in Zeile:         21",
        "... und 2 weitere Zeilen", "Funktion wird abgebrochen!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("C/A-NEU/plz_import.txt", c.bytes);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    EXPECT_EQ(Run(), ImportEnd::kRefused);
    const TestResponder::Shown last = responder_.shown().back();
    EXPECT_EQ(last.lines, c.lines);
    EXPECT_EQ(last.picture, 2029);
    EXPECT_EQ(TableBytes("SPLZ"), before);
    EXPECT_FALSE(Exists("C/Temp/PLZ_Import_Protokoll.txt"));
  }
}

// A file that cannot be read to its end is refused, not imported as far as
// it went (a file in /proc that answers every read with an error).
TEST_F(PlzImportTest, ReadErrorIsRefusedNotTakenForTheEnd) {
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(PlzImport({.file = "/proc/self/mem"}, counter_, protocol_), ImportEnd::kRefused);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Fehler beim Lesen der Quelldatei!");
  EXPECT_EQ(lines[3], "Datei: /proc/self/mem");
  EXPECT_EQ(lines.back(), "Funktion wird abgebrochen!");
  EXPECT_FALSE(Exists("C/Temp/PLZ_Import_Protokoll.txt"));
}

TEST_F(PlzImportTest, WriteFailurePutsTheOldTableBack) {
  Add("SPLZ", {{"PLZ", "50667"}, {"ORT", "Köln"}});
  (void)plat::table::CurrentTableContext().Find("SPLZ")->Commit();
  const std::string before = TableBytes("SPLZ");
  Put("C/A-NEU/plz_import.txt", PlzImportTestdata("plz_import.csv"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  plat::table::TableFile::FailNthWrite(3);
  EXPECT_EQ(Run(), ImportEnd::kRestored);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(FirstLines().back(), "Fehler beim Schreiben in SPLZ!");
  EXPECT_EQ(Rows("SPLZ", 1, {"PLZ"}), (std::vector<std::string>{"50667"}));
  (void)plat::table::CurrentTableContext().Close("SPLZ");
  EXPECT_EQ(TableBytes("SPLZ"), before);
}

TEST_F(PlzImportTest, MutatedListsImportOrLeaveTheTable) {
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  std::mt19937 random(seed);
  const std::string good = PlzImportTestdata("plz_import.csv");
  for (int i = 0; i < 500; ++i) {
    std::string bytes = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          bytes.erase(at, 1 + random() % 3);
          break;
        case 2:
          bytes.insert(at, 1, ",\"\r\n9"[random() % 5]);
          break;
        default:
          bytes.resize(at);
          break;
      }
    }
    (void)plat::table::CurrentTableContext().Find("SPLZ")->Commit();
    const std::string before = TableBytes("SPLZ");
    Put("C/A-NEU/plz_import.txt", bytes);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    const ImportEnd end = Run();
    ASSERT_TRUE(end == ImportEnd::kDone || end == ImportEnd::kRefused) << "run " << i;
    if (end == ImportEnd::kRefused) {
      ASSERT_EQ(TableBytes("SPLZ"), before) << "run " << i;
    }
    ASSERT_EQ(responder_.pending(), 0u) << "run " << i;
  }
}

// A record of another program whose key cannot be made here stays out of
// the rebuilt index: the run names it in its closing box, counts it as left
// out and does not call itself free of faults.
TEST_F(PlzImportTest, ARecordWithoutAKeyIsNamedAfterTheReindex) {
  (void)plat::table::CurrentTableContext().Close("SPLZ");
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  {
    plat::table::OpenOptions options;
    options.path = folder / "SPLZ.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    plat::table::IndexCreateOptions index;
    index.file = folder / "SPLZK2.NTX";
    index.key_expression = "PADR(UPPER(ORT),IIF(PLZ=\"00007\",70000,40))";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
    options.indexes.clear();
    area = plat::table::WorkArea::Open(options);  // past the index, as another program
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->AppendBlank().ok());
    ASSERT_TRUE((*area)->Put("PLZ", plat::Value("00007")).ok());
    ASSERT_TRUE((*area)->Put("ORT", plat::Value("Fremdort")).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  ASSERT_TRUE(Use("SPLZ"));
  Put("C/A-NEU/plz_import.txt", PlzImportTestdata("plz_import.csv"));
  ForgetLeftOut();
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), ImportEnd::kDone);
  const std::vector<std::string> lines = LastMeldung();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Dateiimport beendet.");
  const auto heading =
      std::find(lines.begin(), lines.end(), "Sätze ohne bildbaren Schlüssel sind nicht im Index:");
  ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
  ASSERT_LT(heading + 2, lines.end());
  EXPECT_EQ(heading[1], "Datei: SPLZ");
  EXPECT_NE(heading[2].find("SPLZ.DBF record 1 "), std::string::npos) << heading[2];
  const LeftOutNote note = LeftOutSoFar();
  // The record outside the index and the list's two lines that were not taken.
  EXPECT_EQ(note.count, 3);
  EXPECT_EQ(note.reasons,
            (std::vector<std::string>{
                "Sätze nicht im Index: SPLZ",
                R"(PLZ-Import: Zeilen ignoriert, siehe C:\Temp\PLZ_Import_Protokoll.txt)"}));
  ForgetLeftOut();
}

}  // namespace
}  // namespace juv
