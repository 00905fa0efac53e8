#include "util/tabletools/dbcopy_operation.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/table_dump.h"
#include "platform/table/table_file.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv::dbcopy {
namespace {

using plat::Value;
using plat::table::TableEngine;

constexpr const char* kDdf = R"(C:\CLDDF\SMAT01.DDF)";
constexpr const char* kSource = R"(C:\TEMP\QUELLE.DBF)";
constexpr const char* kDbcopyOperationDaten = R"(F:\ALLGEM\DATEN\)";

class DateiOperationTest : public TableToolsTest {
 protected:
  void SetUp() override {
    TableToolsTest::SetUp();
    WriteFile(kDdf, kSmat01Ddf);
  }

  void Run(const char* mode, const std::string& ddf = kDdf) {
    Datei_Operation({ddf, kSource}, description_, mode, [this] { ++refreshed_; });
  }

  void MakeSource() {
    MakeTable(kSource,
              {{"WERKNR", 'C', 7, 0},
               {"TITEL", 'C', 40, 0},
               {"DAUER", 'N', 6, 2},
               {"NOTIZ", 'M', 10, 0},
               {"ALT", 'C', 3, 0}},
              {{Value("1000003"), Value("Zebra"), Value(3.5), Value::MakeMemo("lang"), Value("x")},
               {Value("1000001"), Value("Adler"), Value(1.25), Value::MakeMemo(""), Value("y")},
               {Value("1000002"), Value("Mops"), Value(0.0), Value::MakeMemo("m"), Value("z")}});
    auto area = OpenTable(kSource);
    ASSERT_TRUE(area->Goto(2).ok());
    ASSERT_TRUE(area->LockRecord().ok());
    ASSERT_TRUE(area->Delete().ok());
    ASSERT_TRUE(area->Close().ok());
  }

  // The lines of the dump after the header (records and sequences).
  std::string Dump(const std::string& table, const std::vector<std::string>& indexes) {
    std::vector<std::filesystem::path> hosts;
    for (const std::string& i : indexes) hosts.push_back(plat::os::HostPath(i));
    plat::Result<std::string> dump = plat::table::DumpTable(plat::os::HostPath(table), hosts);
    EXPECT_TRUE(dump.ok()) << dump.status().message();
    return dump.ok() ? *dump : "";
  }

  bool NoToolAreas() {
    return Tables().Find("QUELLDATEI") == nullptr && Tables().Find("ZIEL") == nullptr;
  }

  DdfDescription description_;
  int refreshed_ = 0;
};

TEST_F(DateiOperationTest, CreatesTableAndOneNtxPerKey) {
  responder_.AnswerKey(10);  // Datei anlegen?
  responder_.AnswerKey(13);
  Run("ANLAGE");
  const std::vector<std::string> want = {"Datei anlegen?", "Name: SMAT01",
                                         "Zieldatei erfolgreich angelegt!"};
  EXPECT_EQ(responder_.MessageLines(), want);
  EXPECT_EQ(refreshed_, 1);
  EXPECT_TRUE(NoToolAreas());
  const std::string daten = kDbcopyOperationDaten;
  EXPECT_TRUE(Exists(daten + "SMAT01.DBT"));
  const std::string dump =
      Dump(daten + "SMAT01.DBF", {daten + "SMAT01K1.NTX", daten + "SMAT01K2.NTX"});
  EXPECT_NE(dump.find("order 1 SMAT01K1 key WERKNR"), std::string::npos) << dump;
  EXPECT_NE(dump.find("order 2 SMAT01K2 key UPPER(TITEL)+WERKNR"), std::string::npos) << dump;

  // Another program reads the fields back.
  if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import dbfread,sys; "
        "t=dbfread.DBF(sys.argv[1]); "
        "print(';'.join('%s %s %d %d' % (f.name,f.type,f.length,f.decimal_count)"
        " for f in t.fields))\" " +
        plat::os::HostPath(daten + "SMAT01.DBF").string();
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(buffer, n),
              "WERKNR C 7 0;TITEL C 60 0;DAUER N 6 2;ERFASST D 8 0;NOTIZ M 10 0\n");
  }

  // A second run refuses to overwrite.
  responder_.AnswerKey(13);
  Run("ANLAGE");
  const std::vector<std::string> lines = responder_.MessageLines();
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Zieldatei existiert bereits:", daten + "SMAT01.DBF",
                                            "Bitte erst löschen!"}));
}

// The file dialog hands back host paths where no drive holds the file, and
// nothing changes their case.
TEST_F(DateiOperationTest, CopiesByHostPathsInTheirCase) {
  const std::filesystem::path elsewhere = root_ / "elsewhere" / "Daten";
  std::filesystem::create_directories(elsewhere);
  const std::string ddf = (elsewhere / "smat01.ddf").string();
  WriteFile(ddf, kSmat01Ddf);
  MakeSource();
  const std::string source = (elsewhere / "quelle.dbf").string();
  std::filesystem::rename(plat::os::HostPath(kSource), source);
  std::filesystem::rename(plat::os::HostPath(R"(C:\TEMP\QUELLE.DBT)"), elsewhere / "quelle.dbt");
  responder_.AnswerKey(10);  // Datei kopieren?
  responder_.AnswerKey(13);
  Datei_Operation({ddf + "   ", source}, description_, "COPY", {});
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Datei kopieren?", "Name: SMAT01",
                                      "Zieldatei erfolgreich kopiert!"}));
  EXPECT_TRUE(Exists(std::string(kDbcopyOperationDaten) + "SMAT01.DBF"));
  EXPECT_TRUE(NoToolAreas());
}

TEST_F(DateiOperationTest, CdxTableTypeMakesOneCompoundFile) {
  oMainWindow().cADS_TableType = "CDX";
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  Run("ANLAGE");
  const std::string daten = kDbcopyOperationDaten;
  EXPECT_EQ(responder_.MessageLines().back(), "Zieldatei erfolgreich angelegt!");
  EXPECT_TRUE(Exists(daten + "SMAT01.CDX"));
  EXPECT_TRUE(Exists(daten + "SMAT01.FPT"));
  EXPECT_FALSE(Exists(daten + "SMAT01K1.NTX"));
  auto area = OpenTable(daten + "SMAT01.DBF", {}, TableEngine::kFoxCdx);
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->order_count(), 2);
  EXPECT_EQ(area->OrderAt(1).index->name(), "SMAT01K1");
  EXPECT_EQ(area->OrderAt(2).index->key_expression(), "UPPER(TITEL)+WERKNR");
}

TEST_F(DateiOperationTest, CopiesEveryRecordWithItsDeletedMark) {
  MakeSource();
  responder_.AnswerKey(10);  // Datei kopieren?
  responder_.AnswerKey(13);
  Run("COPY");
  EXPECT_EQ(responder_.MessageLines().back(), "Zieldatei erfolgreich kopiert!");
  EXPECT_TRUE(NoToolAreas());
  const std::string daten = kDbcopyOperationDaten;
  const std::string dump = Dump(daten + "SMAT01.DBF", {daten + "SMAT01K1.NTX"});
  EXPECT_NE(dump.find("rec 1 -|\"1000003\"|\"Zebra"), std::string::npos) << dump;
  EXPECT_NE(dump.find("rec 2 *|\"1000001\"|\"Adler"), std::string::npos) << dump;
  EXPECT_NE(dump.find("seq 1: 2 3 1"), std::string::npos) << dump;
  EXPECT_TRUE(plat::CurrentSettings().deleted_hidden);
  plat::CurrentSettings().deleted_hidden = false;  // the deleted record is sought too
  auto area = OpenTable(daten + "SMAT01.DBF", {daten + "SMAT01K1.NTX", daten + "SMAT01K2.NTX"});
  ASSERT_NE(area, nullptr);
  for (const char* key : {"1000001", "1000002", "1000003"}) {
    plat::Result<bool> found = area->Seek(Value(key));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found) << key;
  }
}

// Fails every table write once the copy has begun.
class FailingCopyResponder : public TestResponder {
 public:
  void BusyLight(bool busy, std::string_view hint) override {
    TestResponder::BusyLight(busy, hint);
    if (busy && hint == "kopiere...") plat::table::TableFile::FailNthWrite(1);
  }
  int Meldung(const MeldungArgs& args) override {
    plat::table::TableFile::FailNthWrite(0);
    return TestResponder::Meldung(args);
  }
};

TEST_F(DateiOperationTest, FailedCopyLeavesNoNewFile) {
  MakeSource();
  FailingCopyResponder responder;
  ResponderScope scope(responder);
  responder.AnswerKey(10);
  responder.AnswerKey(13);
  Run("COPY");
  plat::table::TableFile::FailNthWrite(0);
  const std::vector<std::string> lines = responder.MessageLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Fehler beim Kopieren der Datensätze!");
  EXPECT_EQ(lines[lines.size() - 2], "Sätze Quelle: 3");
  for (const std::string& line : lines) EXPECT_NE(line, "Zieldatei erfolgreich kopiert!");
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"), std::vector<std::string>{});
  EXPECT_TRUE(NoToolAreas());
}

TEST_F(DateiOperationTest, RefusalsEndBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string ddf;
    const char* mode;
    std::vector<int> answers;
    std::vector<std::string> lines;
  };
  const std::string daten = kDbcopyOperationDaten;
  const Case cases[] = {
      {"pattern matching files",
       [] {},
       R"(C:\CLDDF\*.DDF)",
       "ANLAGE",
       {13},
       {"Bitte gültige DDF-Datei auswählen!"}},
      {"pattern matching nothing",
       [] {},
       R"(C:\NIX\*.DDF)",
       "ANLAGE",
       {13, 13},
       {"Ungültiger DDF-Datei-Name!", "Fehler beim Einlesen der DDF-Datei!",
        "Funktion wird abgebrochen!"}},
      {"memo left behind",
       [&] { WriteFile(daten + "SMAT01.DBT", ""); },
       kDdf,
       "ANLAGE",
       {13},
       {"Zieldatei existiert bereits:", daten + "SMAT01.DBT", "Bitte erst löschen!"}},
      {"second key file there",
       [&] { WriteFile(daten + "SMAT01K2.NTX", ""); },
       kDdf,
       "ANLAGE",
       {13},
       {"Zieldatei existiert bereits:", daten + "SMAT01K2.NTX", "Bitte erst löschen!"}},
      {"unknown function in a key",
       [&] {
         WriteFile(R"(C:\CLDDF\SMAT02.DDF)",
                   "#PFAD#%TONVERA%\\ALLGEM\\DATEN# "
                   "#FELD1#A#C#5#0## #KEY1#K1#NOSUCH(A)#");
       },
       R"(C:\CLDDF\SMAT02.DDF)",
       "ANLAGE",
       {13},
       {"Fehlerhafte Key-Beschreibung:", "K1", "NOSUCH(A)"}},
      {"type error in a key",
       [&] {
         WriteFile(R"(C:\CLDDF\SMAT02.DDF)",
                   "#PFAD#%TONVERA%\\ALLGEM\\DATEN# "
                   "#FELD1#A#C#5#0## #FELD2#B#N#5#0## #KEY1#K1#A+B#");
       },
       R"(C:\CLDDF\SMAT02.DDF)",
       "ANLAGE",
       {13},
       {"Fehlerhafte Key-Beschreibung:", "K1", "A+B"}},
      {"question answered no", [] {}, kDdf, "ANLAGE", {27}, {"Datei anlegen?", "Name: SMAT01"}},
      {"source missing", [] {}, kDdf, "COPY", {13}, {"Quelldatei ist nicht vorhanden!"}},
      {"copy answered no",
       [&] { MakeSource(); },
       kDdf,
       "COPY",
       {27},
       {"Datei kopieren?", "Name: SMAT01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestResponder responder;
    ResponderScope scope(responder);
    c.prepare();
    for (int answer : c.answers) responder.AnswerKey(answer);
    Datei_Operation({c.ddf, kSource}, description_, c.mode);
    EXPECT_EQ(responder.MessageLines(), c.lines);
    EXPECT_FALSE(Exists(daten + "SMAT01.DBF"));
    EXPECT_TRUE(NoToolAreas());
    for (const char* leftover : {"SMAT01.DBT", "SMAT01K2.NTX"}) {
      std::filesystem::remove(plat::os::HostPath(daten + leftover));
    }
  }
  // After the "no" to the copy, the source is free again.
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  Run("COPY");
  EXPECT_EQ(responder_.MessageLines().back(), "Zieldatei erfolgreich kopiert!");
}

// A source another program holds: the message names the file and why.
TEST_F(DateiOperationTest, RefusedSourceSaysWhy) {
  MakeSource();
  auto held = OpenTable(kSource);
  responder_.AnswerKey(13);
  Run("COPY");
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Fehler beim Öffnen der Datei: ");
  EXPECT_EQ(lines[1], kSource);
  EXPECT_EQ(lines[2], "Datei: " + plat::os::ShownPath(kSource));
  EXPECT_EQ(lines[3].rfind("Grund: von einem anderen Benutzer oder Programm belegt", 0), 0u)
      << lines[3];
  EXPECT_FALSE(Exists(std::string(kDbcopyOperationDaten) + "SMAT01.DBF"));
  EXPECT_TRUE(NoToolAreas());
}

TEST_F(DateiOperationTest, WarnsOfUnexpectedEngines) {
  oMainWindow().lCharset_ANSI = true;
  responder_.AnswerKey(27);
  Run("ANLAGE");
  const std::vector<std::string> want = {
      "Sicherheitshinweis Datenbank-Engines:", "Engine Quelldatei: DBFNTX",
      "Engine Zieldatei: DBFNTX", "Ist das OK?"};
  EXPECT_EQ(responder_.MessageLines(), want);
  EXPECT_EQ(responder_.shown().back().picture, kPictureWarning);
  EXPECT_FALSE(Exists(std::string(kDbcopyOperationDaten) + "SMAT01.DBF"));
}

TEST_F(DateiOperationTest, ReadsTheSourceStructure) {
  EXPECT_TRUE(DBF_STRUKTUR(kSource, false).empty());
  EXPECT_TRUE(responder_.MessageLines().empty());
  responder_.AnswerKey(13);
  EXPECT_TRUE(DBF_STRUKTUR(kSource, true).empty());
  EXPECT_EQ(responder_.MessageLines().back(), "Quelldatei ist nicht vorhanden!");
  MakeSource();
  const std::vector<DdfField> fields = DBF_STRUKTUR(std::string(kSource) + "   ", true);
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[2], (DdfField{"DAUER", "N", 6, 2}));
  EXPECT_TRUE(NoToolAreas());
}

// Answers like the test responder and lets a test act while a question is
// shown, as another workstation would meanwhile.
class ActingResponder : public TestResponder {
 public:
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.front() == question && act) std::exchange(act, {})();
    return TestResponder::Meldung(args);
  }
  std::string question;
  std::function<void()> act;
};

// A table made by another workstation while the question waits is neither
// overwritten nor removed.
TEST_F(DateiOperationTest, TableMadeWhileTheQuestionWaitsStaysUntouched) {
  const std::string daten = kDbcopyOperationDaten;
  for (const char* mode : {"ANLAGE", "COPY"}) {
    SCOPED_TRACE(mode);
    MakeSource();
    ActingResponder responder;
    ResponderScope scope(responder);
    responder.question = std::string(mode) == "COPY" ? "Datei kopieren?" : "Datei anlegen?";
    responder.act = [&] {
      MakeTable(daten + "SMAT01.DBF", {{"FREMD", 'C', 5, 0}}, {{Value("other")}});
    };
    responder.AnswerKey(10);
    responder.AnswerKey(13);
    Run(mode);
    const std::vector<std::string> lines = responder.MessageLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Zieldatei existiert bereits:", daten + "SMAT01.DBF",
                                        "Bitte erst löschen!"}));
    EXPECT_TRUE(NoToolAreas());
    auto other = OpenTable(daten + "SMAT01.DBF");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(*other->RecordCount(), 1u);
    EXPECT_EQ(other->header().fields.at(0).name, "FREMD");
    ASSERT_TRUE(other->Close().ok());
    std::filesystem::remove(plat::os::HostPath(daten + "SMAT01.DBF"));
  }
}

// A key expression longer than any index file holds is refused with the
// description, however deeply it nests: it never reaches the parser.
TEST_F(DateiOperationTest, RefusesOverlongKeyExpressions) {
  const std::string deep = std::string(200000, '(') + "WERKNR" + std::string(200000, ')');
  const std::string ddf = R"(C:\CLDDF\LANG.DDF)";
  struct Case {
    const char* table_type;
    std::string expression;
    bool refused;
  };
  // WERKNR followed by a text constant: `length` characters in all.
  const auto padded = [](size_t length) {
    return "WERKNR+\"" + std::string(length - 9, 'X') + "\"";
  };
  // The NTX header holds 255 characters, the CDX tag header 510.
  const Case cases[] = {
      {"NTX", deep, true},         {"NTX", padded(255), false}, {"NTX", padded(256), true},
      {"CDX", padded(256), false}, {"CDX", padded(510), false}, {"CDX", padded(511), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table_type) + " " + std::to_string(c.expression.size()));
    oMainWindow().cADS_TableType = c.table_type;
    WriteFile(ddf,
              "#PFAD#C:\\NEU#\r\n#FELD1#WERKNR#C#7#0##\r\n#KEY1#LANGK1#" + c.expression + "#\r\n");
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    EXPECT_EQ(READ_DDF(ddf, description_), !c.refused);
    if (!c.refused) continue;
    const std::vector<std::string> lines = responder.MessageLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Fehler beim Einlesen der Keybeschreibungen!");
    EXPECT_EQ(lines[1], "Key Nr.: 1");
    Run("ANLAGE", ddf);
    EXPECT_EQ(responder.MessageLines().back(), "Funktion wird abgebrochen!");
    EXPECT_FALSE(Exists(R"(C:\NEU\LANG.DBF)"));
  }
}

}  // namespace
}  // namespace juv::dbcopy
