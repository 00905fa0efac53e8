// The DIO import over the Vienna work list: a registration file and its
// feedback, the test run, the former-system number check, the writers on two
// threads, and mutated files.
#include "util/jobs/quistar_zivo/dio_import.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/left_out.h"
#include "framework/util/conversions.h"
#include "framework/util/testing/allocation_peak.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/quistar_ffm/quistar_test_fixture.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

std::string Source(const std::string& name) {
  std::ifstream in(std::string(JUV_SOURCE_DIR "/util/jobs/quistar_zivo/testdata/") + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<std::string> kTables = {"GTIT01", "GTITIP", "GTITAT",
                                          "GTITVT", "STEXTE", "CILAND"};
const std::vector<std::string> kTitelFelder = {"QS_WRKNR",  "QS_VERNR",   "CB_WRKNR",  "CB_VERNR",
                                               "AKM_WRKNR", "AKM_VERNR",  "ISWC",      "AKM_REGIS",
                                               "AKM_STAT",  "TITEL",      "KOMPONIST", "FIRMA",
                                               "ANL_DAT",   "ANL_MITARB", "AENDDAT",   "PORT_ID"};

class DioImportTest : public QuistarJobTest {
 protected:
  void SetUp() override {
    QuistarJobTest::SetUp();
    for (const std::string& t : kTables) MakeTable(t);
    ASSERT_TRUE(Use("CILAND"));
    Add("CILAND", {{"NUMMER", plat::Value(std::string("00040"))},
                   {"LAND", plat::Value(std::string("D"))},
                   {"BEZEICH", plat::Value(std::string("DEUTSCHLAND"))}});
    Add("CILAND",
        {{"NUMMER", plat::Value(std::string("00043"))}, {"LAND", plat::Value(std::string("A"))}});
    Close("CILAND");
    Regeln(
        "1\t0\tTONVERA\t\t11\t\n"
        "2\t0\tWIENER BLUT\tBLUT WIEN\t12\t0000815\n"
        "3\t0\tSONNE\t\t13\t\n"
        "3\t1\tSONNE NORD\t\t\t0000901\n");
    fs::create_directories(root_ / "F" / "temp" / "import_DIO");
  }

  void Regeln(const std::string& text) { Put("F/ALLGEM/INITS/QW_DIO_Vertragsregeln.txt", text); }
  void Datei(const std::string& name, const std::string& bytes) {
    Put("F/temp/import_DIO/" + name, bytes);
  }

  std::string Report() { return Get("C/Temp/QW_Import_DIO.txt"); }

  // Rows with each value trimmed of the blanks that fill its field.
  static std::vector<std::string> Trimmed(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows) {
      std::string t = row.substr(0, 1), cell;  // the deleted mark stays
      for (char c : row.substr(1) + "|") {
        if (c != '|') {
          cell += c;
          continue;
        }
        if (t.size() > 1 || !cell.empty()) t += "|" + plat::xbase::Trim(cell);
        cell.clear();
      }
      out.push_back(t);
    }
    return out;
  }

  // The tables' files in one text (DBF, memo and index files).
  std::string AllBytes() {
    std::string bytes;
    for (const std::string t : {"GTIT01", "GTITIP", "GTITAT", "GTITVT"}) {
      bytes += TableBytes(t);
      if (Exists("F/ABTAKM/DATEN/" + std::string(t) + ".DBT")) {
        bytes += Get("F/ABTAKM/DATEN/" + std::string(t) + ".DBT");
      }
    }
    return bytes;
  }

  // Runs the job through its prompt; `answer` 13 test, 10 real.
  JobOutcome Run(int answer) {
    responder_.AnswerKey(answer);
    if (answer == 13 || answer == 10) responder_.AnswerKey(27);  // Protokoll öffnen? ~Nein
    return QW_DIO_IMPORT();
  }

  std::vector<std::string> Titel(const std::vector<std::string>& fields = kTitelFelder) {
    EXPECT_TRUE(Use("GTIT01", "READONLY"));
    std::vector<std::string> rows = Trimmed(Rows("GTIT01", fields));
    Close("GTIT01");
    return rows;
  }
  std::vector<std::string> Table(const std::string& name, const std::vector<std::string>& fields) {
    EXPECT_TRUE(Use(name, "READONLY"));
    std::vector<std::string> rows = Trimmed(Rows(name, fields));
    Close(name);
    return rows;
  }
  std::string Bemerkung(int recno) {
    EXPECT_TRUE(Use("GTIT01", "READONLY"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("GTIT01");
    std::string text;
    if (area->Goto(recno).ok()) text = area->Get("BEMERKUNG")->AsString();
    Close("GTIT01");
    return text;
  }

  // Titles and parties the job object finds, entered as by hand.
  void HandTitel(const std::string& wrknr, const std::string& titel, const std::string& cb,
                 const std::vector<std::string>& parteien) {
    ASSERT_TRUE(Use("GTIT01", "SHARED"));
    Add("GTIT01", {{"QS_WRKNR", plat::Value(wrknr)},
                   {"QS_VERNR", plat::Value(std::string("01"))},
                   {"TITEL", plat::Value(titel)},
                   {"CB_WRKNR", plat::Value(cb)}});
    Close("GTIT01");
    ASSERT_TRUE(Use("GTITIP", "SHARED"));
    int n = 0;
    for (const std::string& p : parteien) {
      Add("GTITIP", {{"QS_WRKNR", plat::Value(wrknr)},
                     {"QS_VERNR", plat::Value(std::string("01"))},
                     {"LFDNR", plat::Value(plat::xbase::PadL(std::to_string(++n), 3, '0'))},
                     {"IPI_NAME", plat::Value(p)}});
    }
    Close("GTITIP");
  }
};

TEST_F(DioImportTest, ImportsTheWorkThenTheFeedbackFillsItIn) {
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Titel(), (std::vector<std::string>{
                         " |0000001|01|0000004711|01|||||2|LIEBESLIED IN WIEN|MUSTERMANN, MAX|12"
                         "|20261216|DIO_WERKE|20261216|DIO"}));
  EXPECT_EQ(Bemerkung(1), JUV_CONVERT_FROM_UTF8(
                              "Inkasso Vertrag 0000815 aus DIO übernommen.\r\n"
                              "Erstanmeldung über DIO\r\n"
                              "[GEBIET=+00401|-00040|Bezeichnung=WELT OHNE DEUTSCHLAND/GEBIET]"));
  EXPECT_EQ(
      Table("GTITIP", {"QS_WRKNR", "QS_VERNR", "LFDNR", "IPI_NAME", "EMPF_TYP", "AR_ANT", "MR_ANT",
                       "VERR_VON", "VERR_BIS", "VSCHUTZ_JN", "INKA_VON", "INKA_BIS", "ISCHUTZ_JN"}),
      (std::vector<std::string>{
          " |0000001|01|001|MUSTERMANN, MAX|C|33.33|33.33|20230101|20331231|J|20230101|"
          "20331231|J",
          " |0000001|01|002|EDITION WIENER BLUT|E|66.67|66.67|20230101|20331231|J|"
          "20230101|20331231|J"}));
  {
    UTEMP_DIOIMPORT_DUMMYCLASS job;
    job.Dateien_Oeffnen();
    const auto ip = job.GetIP_Info("000000101");
    ASSERT_EQ(ip.size(), 2u);
    EXPECT_EQ(ip[1][0], "E ");
    EXPECT_EQ(plat::xbase::Trim(ip[1][1]), "EDITION WIENER BLUT");
    EXPECT_TRUE(job.GetIP_Info("000000201").empty());
  }
  EXPECT_EQ(Table("GTITAT", {"QS_WRKNR", "QS_VERNR", "LFDNR", "ALT_TITEL", "TIT_TYP"}),
            (std::vector<std::string>{" |0000001|01|001|LOVE SONG IN VIENNA|AT"}));
  EXPECT_EQ(Table("GTITVT", {"QS_WRKNR", "VT_KEY", "TR_WELT_JN", "TR_KFZ_INC", "TR_KFZ_EXC",
                             "INK_AR", "INK_MR", "ANL_DAT", "PORT_ID"}),
            (std::vector<std::string>{" |0000001|0000815|J||*D*|66.67|66.67|20261216|DIO"}));

  // The feedback file of the same work.
  fs::remove(root_ / "F" / "temp" / "import_DIO" / "dio_werke.dat");
  Datei("dio_rueckmeldung.txt", Source("dio_rueckmeldung.txt"));
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Titel({"ISWC", "AKM_WRKNR", "AKM_VERNR", "AKM_REGIS"}),
            (std::vector<std::string>{" |T1234567890|0000123456|02|20240315"}));
  EXPECT_EQ(Table("GTITVT", {"VT_KEY"}), (std::vector<std::string>{" |0000815"}));
}

TEST_F(DioImportTest, ReportEqualsTheGoldenFile) {
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  Datei("dio_rueckmeldung.txt", Source("dio_rueckmeldung.txt"));
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_EQ(Report(), Source("qw_import_dio.txt"));
}

TEST_F(DioImportTest, TestRunWritesNothingAndSaysWhatWouldHappen) {
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  const std::string before = AllBytes();
  EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
  EXPECT_EQ(AllBytes(), before);
  EXPECT_NE(Report().find("\r\n- Titel würde importiert (Testlauf!)\r\n"), std::string::npos);
}

TEST_F(DioImportTest, AbbruchOpensNothingAndWritesNoReport) {
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  EXPECT_EQ(Run(27), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists("C/Temp/QW_Import_DIO.txt"));
}

TEST_F(DioImportTest, EmptyOrMissingFolderGivesZeroCounters) {
  fs::remove_all(root_ / "F" / "temp" / "import_DIO");
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  const std::string report = Report();
  EXPECT_NE(report.find("===> Quell-Pfad: F:\\temp\\import_DIO\\\r\n"), std::string::npos);
  EXPECT_NE(report.find("GTIT01 angelegt:       0\r\n"), std::string::npos);
  EXPECT_TRUE(report.ends_with("Fehler         :       0\r\n"));
}

TEST_F(DioImportTest, RulesFileMissingOrBrokenEndsBeforeAnyTable) {
  struct Case {
    std::optional<std::string> text;  // none: no file
    std::string line;
  };
  const Case cases[] = {{std::nullopt, "Zeile: 0"},
                        {"1\t0\tA\t\t11\t\n2\t0\t\t\t12\t\n", "Zeile: 2"},
                        {"1\t0\tA\t\t11\t12345\n", "Zeile: 1"},
                        {"1\t1\tA\t\t\t0000001\n", "Zeile: 1"},
                        {"x\t0\tA\t\t11\t\n", "Zeile: 1"},
                        {"1\t0\tA\t11\n", "Zeile: 1"},
                        {"1\t0\tA\t\t11\t" + std::string(100000, '\t') + "\n", "Zeile: 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(root_ / "F" / "ALLGEM" / "INITS" / "QW_DIO_Vertragsregeln.txt");
    if (c.text) Regeln(*c.text);
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);  // the error box
    EXPECT_EQ(QW_DIO_IMPORT(), JobOutcome::kFailed);
    const std::vector<std::string> lines = LastMeldung();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], R"(Datei: F:\ALLGEM\INITS\QW_DIO_Vertragsregeln.txt)");
    EXPECT_EQ(lines[2], c.line);
    EXPECT_EQ(plat::table::CurrentTableContext().Find("GTIT01"), nullptr);
    EXPECT_FALSE(Exists("C/Temp/QW_Import_DIO.txt"));
    // The failed run leaves its reason in the error log.
    const std::string log = Get("F/ALLGEM/PROT/_JUV_Error_Log.TXT");
    EXPECT_NE(log.find(lines[0]), std::string::npos) << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

TEST_F(DioImportTest, RulesFileAboveItsBoundEndsBeforeAnyTable) {
  // Sparse: large without taking the disk.
  fs::resize_file(Put("F/ALLGEM/INITS/QW_DIO_Vertragsregeln.txt", "1\t0\tA\t\t11\t\n"),
                  (1 << 20) + 1);
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the error box
  EXPECT_EQ(QW_DIO_IMPORT(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{
                "Fehler in den Vertragsregeln: Quelldatei ist zu groß (mehr als 1 MB)!",
                R"(Datei: F:\ALLGEM\INITS\QW_DIO_Vertragsregeln.txt)", "Zeile: 0", "Abbruch!"}));
  EXPECT_EQ(plat::table::CurrentTableContext().Find("GTIT01"), nullptr);
}

TEST_F(DioImportTest, RulesFileGivesRulesWithTheirSubRules) {
  const DioRegelnGelesen r = ParseDioRegeln(
      "1\t0\tTONVERA\t\t11\t\n2\t0\tWIENER BLUT\tBLUT WIEN\t12\t0000815\n3\t0\tSONNE\t\t13\t\n"
      "3\t1\tSONNE NORD\t\t\t0000901\n",
      "x");
  ASSERT_TRUE(r.fehler.empty());
  ASSERT_EQ(r.regeln.size(), 3u);
  EXPECT_EQ(r.regeln[1].texte, (std::vector<std::string>{"WIENER BLUT", "BLUT WIEN"}));
  EXPECT_EQ(r.regeln[1].firma, "12 ");
  ASSERT_EQ(r.regeln[2].unterregeln.size(), 1u);
  EXPECT_EQ(r.regeln[2].unterregeln[0].vt_key, "0000901");
}

// Two workstations create titles at once: no number is given twice.
TEST_F(DioImportTest, TwoContextsOnTwoThreadsNeverShareANumber) {
  const auto werke = [this](int n) {
    plat::table::ContextScope own_tables;
    UTEMP_DIOIMPORT_DUMMYCLASS job;
    job.Dateien_Oeffnen();
    job.DivInits();
    job.cAktQuellDatei = "THREAD";
    for (int i = 0; i < n; ++i) {
      job.GTIT01_Neu();
      for (int p = 0; p < 2; ++p) {
        // As the import does: the party's fields, then its lock released.
        job.GTITIP_Neu();
        (void)CommitAndUnlock("GTITIP_S");
      }
      (void)CommitAndUnlock("GTIT01_S");
    }
    job.Dateien_Schliessen();
  };
  // On a loaded machine one thread may wait past the lock's patience: the
  // conflict box is then answered with its default, "~OK" (wait again).
  TestResponder waiting(TestResponder::Policy::kTakeDefault);
  {
    ResponderScope scope(waiting);
    std::thread a(werke, 200), b(werke, 200);
    a.join();
    b.join();
  }
  for (const std::string& line : waiting.MessageLines()) {
    EXPECT_EQ(line.rfind("Konflikt ", 0), 0u) << line;
  }
  const std::vector<std::string> titel = Titel({"QS_WRKNR"});
  EXPECT_EQ(titel.size(), 400u);
  EXPECT_EQ(std::set<std::string>(titel.begin(), titel.end()).size(), 400u);
  const std::vector<std::string> ip = Table("GTITIP", {"QS_WRKNR", "LFDNR"});
  EXPECT_EQ(ip.size(), 800u);
  {
    EXPECT_TRUE(Use("GTITIP", "READONLY"));
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("GTITIP");
    int n = 0;
    (void)area->SetOrder(1);
    for (plat::Status st = area->GoTop(); st.ok() && !area->eof(); st = area->Skip()) ++n;
    EXPECT_EQ(n, 800) << "keys in order 1";
    Close("GTITIP");
  }
  std::set<std::string> seen;
  for (const std::string& row : ip) EXPECT_TRUE(seen.insert(row).second) << "twice: " << row;
}

TEST_F(DioImportTest, HandEnteredTitleGetsTheFormerSystemNumber) {
  using Hand = std::tuple<std::string, std::string, std::string, std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string dio_title;  // 18 characters, in place of the fixture's title
    std::vector<Hand> titel;
    std::string line;             // in the report
    std::vector<std::string> cb;  // CB_WRKNR of the records afterwards
  };
  const std::string update =
      "Update mit COBOL-Werknummer: 0000007.01 (genau ein identischer Tonvera-Titel ohne "
      "COBOL-Werknummer gefunden - incl. IPI-Info Vergleich: erstes 'Wort')";
  const std::string none =
      "Titel (ohne COBOL-Werknummerneintrag) nicht gefunden - kein Update COBOL-Werknummer!";
  const std::vector<Case> cases = {
      {"one title without number, parties agree by their first word",
       "LIEBESLIED IN WIEN",
       {{"0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANNS ERBEN", "GOLDEDITION"}}},
       update,
       {"0000004711"}},
      {"a title in mixed case is found",
       "Liebeslied in Wien",
       {{"0000007", "Liebeslied in Wien", "", {"MUSTERMANN", "EDITION"}}},
       update,
       {"0000004711"}},
      {"two agreeing titles",
       "LIEBESLIED IN WIEN",
       {{"0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANN", "EDITION"}},
        {"0000008", "LIEBESLIED IN WIEN", "0", {"MUSTERMANN", "EDITION X"}}},
       "Mehrere (2) identische Titel (ohne COBOL-Werknummerneintrag) gefunden - kein Update "
       "COBOL-Werknummer!",
       {"", "0"}},
      {"a party missing",
       "LIEBESLIED IN WIEN",
       {{"0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANN"}}},
       none,
       {""}},
      {"only the title without number counts",
       "LIEBESLIED IN WIEN",
       {{"0000006", "LIEBESLIED IN WIEN", "0000000999", {"MUSTERMANN", "EDITION"}},
        {"0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANN", "EDITION"}}},
       update,
       {"0000000999", "0000004711"}},
  };
  std::string dat = Source("dio_werke.dat");
  const size_t at = dat.find("LIEBESLIED IN WIEN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& [nr, t, cb, ip] : c.titel) HandTitel(nr, t, cb, ip);
    Datei("dio_werke.dat", dat.replace(at, 18, c.dio_title));
    EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
    EXPECT_NE(Report().find("\r\n" + c.line + "\r\n"), std::string::npos) << Report();
    std::vector<std::string> cbs;
    for (const std::string& row : Titel({"CB_WRKNR"}))
      cbs.push_back(plat::xbase::AllTrim(row.substr(2)));
    EXPECT_EQ(cbs, c.cb);
  }
}

// The former-system number goes in whole or not at all: a note the memo file
// refuses leaves the hand-entered title as it was, as the report says.
TEST_F(DioImportTest, RefusedNoteLeavesTheFormerSystemNumberOut) {
  HandTitel("0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANN", "EDITION"});
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  plat::table::TableFile::FailNthWriteOnce(1);
  const JobOutcome outcome = Run(10);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(outcome, JobOutcome::kDoneReal);
  EXPECT_NE(Report().find("\r\nFEHLER Update mit COBOL-Werknummer: 0000007.01\r\n"),
            std::string::npos)
      << Report();
  EXPECT_EQ(Titel({"QS_WRKNR", "CB_WRKNR", "CB_VERNR", "PORT_ID"}),
            (std::vector<std::string>{" |0000007|||"}));
}

// What one work does against the titles present, as its report block says.
TEST_F(DioImportTest, FeedbackBackFillAndDuplicatesAsTheReportSays) {
  using Setup = std::function<void()>;
  struct Case {
    const char* name;
    Setup setup;
    std::vector<std::string> dat_lines;  // the work's records between start and end
    int answer;                          // 13 test run, 10 real run
    std::vector<std::string> lines;      // the block after its separator
    long fehler;                         // error counter
  };
  const auto rec = [](char kind, std::vector<std::pair<int, std::string>> fields) {
    std::string line(31, ' ');
    line += kind;
    for (const auto& [col, text] : fields) {
      if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
      line.replace(col - 1, text.size(), text);
    }
    return line;
  };
  const std::string werk =
      rec('1', {{4, "000001"}, {11, "0000004711"}, {21, "01"}, {56, "OT"}, {58, "MEIN TITEL"}});
  const std::string verlag = rec('4', {{56, "E "}, {58, "EDITION WIENER BLUT"}, {110, "001001"}});
  const Setup vorhanden = [this] {
    ASSERT_TRUE(Use("GTIT01", "SHARED"));
    Add("GTIT01", {{"QS_WRKNR", plat::Value(std::string("0000009"))},
                   {"QS_VERNR", plat::Value(std::string("01"))},
                   {"CB_WRKNR", plat::Value(std::string("0000004711"))},
                   {"CB_VERNR", plat::Value(std::string("01"))},
                   {"TITEL", plat::Value(std::string("MEIN TITEL"))},
                   {"ISWC", plat::Value(std::string("T0000000001"))},
                   {"AKM_WRKNR", plat::Value(std::string("0000123456"))},
                   {"AKM_VERNR", plat::Value(std::string("01"))}});
    Close("GTIT01");
  };
  const std::string nr = "0000004711.01 ";
  const std::vector<Case> cases = {
      {"feedback against other values: two errors, nothing written",
       vorhanden,
       {werk, rec('R', {{56, "ISWC"}, {60, "1234567890"}}),
        rec('R', {{56, "0005"}, {60, "0000123456"}, {70, "02"}})},
       10,
       {nr + "[OT] MEIN TITEL", "FEHLER RÜCKMELDUNG! andere ISWC eingetragen: " + nr + "MEIN TITEL",
        "                   ISWC Tonvera/AKM: T0000000001/T1234567890",
        "FEHLER RÜCKMELDUNG! andere AKM-Werknummer eingetragen: " + nr + "MEIN TITEL",
        "                   AKM-Nummer Tonvera/AKM: 0000123456.01/0000123456.02",
        "COBOL-Werknummer ist bereits im Datenbestand: " + nr + "MEIN TITEL"},
       2},
      {"contract back-fill in a test run",
       vorhanden,
       {werk, verlag},
       13,
       {nr + "[OT] MEIN TITEL",
        "COBOL-Werknummer ist bereits im Datenbestand: " + nr + "MEIN TITEL",
        "- Vertrag 0000815 würde verknüpft", "- wird nicht importiert"},
       0},
      {"feedback for a work not yet in the list",
       nullptr,
       {werk, rec('R', {{56, "ISWC"}, {60, "1234567890"}})},
       13,
       {nr + "[OT] MEIN TITEL", "RÜCKMELDUNG! COBOL-Werknummer nicht gefunden: 0000004711.01",
        "- Titel würde importiert (Testlauf!)"},
       0},
      {"a blank title is never created",
       nullptr,
       {rec('1', {{11, "0000004711"}, {21, "01"}, {56, "OT"}})},
       13,
       {nr + "FEHLER: kein Titel angegeben!", "- wird nicht importiert"},
       0},
      {"a title entered by hand in another case",
       [this] { HandTitel("0000003", "Mein Titel", "", {}); },
       {werk},
       10,
       {nr + "[OT] MEIN TITEL",
        "Ein identischer Titel wurde bereits manuell erfasst (keine COBOL- und AKM-Werknummer in "
        "der Tonvera-Datenbank eingetragen): 0000003.01 Mein Titel <- Titel wird NICHT "
        "importiert!"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.setup) c.setup();
    std::string dat = rec('0', {}) + "\r\n";
    for (const std::string& l : c.dat_lines) dat += l + "\r\n";
    dat += rec('9', {}) + "\r\n";
    Datei("w.dat", JUV_CONVERT_FROM_UTF8(dat));
    EXPECT_NE(Run(c.answer), JobOutcome::kFailed);
    const std::string report = Report();
    std::string want = std::string(60, '-');
    for (const std::string& l : c.lines) want += "\r\n" + l;
    EXPECT_NE(report.find(JUV_CONVERT_FROM_UTF8(want + "\r\nGTIT01 angelegt")), std::string::npos)
        << report;
    EXPECT_NE(report.find("Fehler         :       " + std::to_string(c.fehler)), std::string::npos);
  }
}

TEST_F(DioImportTest, RunningNumbersPastTheirRangeEndTheProgram) {
  for (const char* table : {"GTITIP", "GTITAT"}) {
    SCOPED_TRACE(table);
    TearDown();
    SetUp();
    ASSERT_TRUE(Use(table, "SHARED"));
    Add(table, {{"QS_WRKNR", plat::Value(std::string("0000001"))},
                {"QS_VERNR", plat::Value(std::string("01"))},
                {"LFDNR", plat::Value(std::string("999"))}});
    Close(table);
    HandTitel("0000001", "TITEL", "", {});
    UTEMP_DIOIMPORT_DUMMYCLASS job;
    job.Dateien_Oeffnen();
    job.DivInits();
    ASSERT_TRUE(LESEN("GTIT01_S", 1, plat::Value(std::string("000000101"))));
    responder_.AnswerKey(13);
    EXPECT_NE(Ending([&] {
                if (std::string(table) == "GTITIP") {
                  job.GTITIP_Neu();
                } else {
                  job.GTITAT_Neu();
                }
              }),
              -1);
    EXPECT_EQ(LastMeldung(), (std::vector<std::string>{
                                 JUV_CONVERT_FROM_UTF8("Die nächste freie Nummer wäre: 1000"),
                                 "...und die ist ungültig! Bitte Service anfordern!"}));
  }
}

TEST_F(DioImportTest, TestRunReportsTheFormerSystemNumberUpdateAndKeepsTheTitle) {
  HandTitel("0000007", "LIEBESLIED IN WIEN", "", {"MUSTERMANN", "EDITION"});
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  const std::string before = AllBytes();
  EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
  EXPECT_EQ(AllBytes(), before);
  const std::string report = Report();
  EXPECT_NE(report.find("\r\nUpdate mit COBOL-Werknummer: 0000007.01 (genau ein identischer "
                        "Tonvera-Titel ohne COBOL-Werknummer gefunden - incl. IPI-Info Vergleich: "
                        "erstes 'Wort')\r\n- wird nicht importiert\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Update CB-Nr.  :       1\r\n"), std::string::npos);
}

TEST_F(DioImportTest, FeedbackOnATitleHeldElsewhereIsAnErrorAndWritesNothing) {
  ASSERT_TRUE(Use("GTIT01", "SHARED"));
  Add("GTIT01", {{"QS_WRKNR", plat::Value(std::string("0000009"))},
                 {"QS_VERNR", plat::Value(std::string("01"))},
                 {"CB_WRKNR", plat::Value(std::string("0000004711"))},
                 {"CB_VERNR", plat::Value(std::string("01"))},
                 {"TITEL", plat::Value(std::string("LIEBESLIED IN WIEN"))}});
  Close("GTIT01");
  ASSERT_TRUE(Use("GTIT01", "SHARED", "GTIT01_HOLD"));
  plat::table::WorkArea* hold = plat::table::CurrentTableContext().Find("GTIT01_HOLD");
  ASSERT_TRUE(hold->Goto(1).ok());
  ASSERT_TRUE(*hold->LockRecord());
  Datei("dio_rueckmeldung.txt", Source("dio_rueckmeldung.txt"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);  // Konflikt SatzSperre(GTIT01_S)! ~Abbruch
  responder_.AnswerKey(27);  // Protokoll öffnen? ~Nein
  EXPECT_EQ(QW_DIO_IMPORT(), JobOutcome::kDoneReal);
  Close("GTIT01_HOLD");
  EXPECT_NE(Report().find("\r\nFEHLER RÜCKMELDUNG! Kein Update, Datensatz gesperrt: 0000004711.01 "
                          "LIEBESLIED IN WIEN\r\n"),
            std::string::npos);
  EXPECT_NE(Report().find("Fehler         :       1"), std::string::npos);
  EXPECT_EQ(Titel({"ISWC", "AKM_WRKNR", "AKM_REGIS"}), (std::vector<std::string>{" |||"}));
}

// A table that refuses a write ends the run: the report names it, and the
// job never counts a title, party or feedback that did not reach the table.
TEST_F(DioImportTest, RefusedWriteEndsTheRunInsteadOfReportingSuccess) {
  ASSERT_TRUE(Use("GTIT01", "SHARED"));
  Add("GTIT01", {{"QS_WRKNR", plat::Value(std::string("0000009"))},
                 {"QS_VERNR", plat::Value(std::string("01"))},
                 {"CB_WRKNR", plat::Value(std::string("0000004711"))},
                 {"CB_VERNR", plat::Value(std::string("01"))},
                 {"TITEL", plat::Value(std::string("LIEBESLIED IN WIEN"))}});
  Close("GTIT01");
  Datei("dio_rueckmeldung.txt", Source("dio_rueckmeldung.txt"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the write error: ~OK
  plat::table::TableFile::FailNthWrite(1);
  const int exit_code = Ending([] { (void)QW_DIO_IMPORT(); });
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_NE(exit_code, -1);
  EXPECT_NE(Report().find("FEHLER beim Schreiben ( GTIT01_S ) - Abbruch!"), std::string::npos)
      << Report();
  (void)plat::table::CurrentTableContext().CloseAll();
  EXPECT_EQ(Titel({"ISWC", "AKM_WRKNR", "AKM_REGIS"}), (std::vector<std::string>{" |||"}));

  // The import of a new work, its n-th table write refused: either the run
  // ends, or it reports what a sound run writes.
  TearDown();
  SetUp();
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  const std::vector<std::string> sound = Titel();
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    Datei("dio_werke.dat", Source("dio_werke.dat"));
    TestResponder ok(TestResponder::Policy::kTakeDefault);  // the error box, if any
    ResponderScope scope(ok);
    DioRegelnGelesen regeln = LoadDioRegeln(DioRegelnDatei());
    ASSERT_TRUE(regeln.fehler.empty());
    plat::table::TableFile::FailNthWrite(n);
    const int code = Ending([&] {
      UTEMP_DIOIMPORT_DUMMYCLASS job(std::move(regeln.regeln));
      job.cImportPfad = R"(F:\temp\import_DIO\)";
      job.Dateien_Oeffnen();
      job.DivInits();
      job.Protokoll("CREATE");
      job.Verarbeitung();
      job.Protokoll("CLOSE");
    });
    plat::table::TableFile::FailNthWrite(0);
    (void)plat::table::CurrentTableContext().CloseAll();
    if (code == -1) {
      EXPECT_EQ(Titel(), sound) << "a run that went through wrote less";
    }
  }

  // The same with a write refused once: a run that goes through has
  // written the work's note too.
  TearDown();
  SetUp();
  Datei("dio_werke.dat", Source("dio_werke.dat"));
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  const std::string note = Bemerkung(1);
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    Datei("dio_werke.dat", Source("dio_werke.dat"));
    TestResponder ok(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(ok);
    DioRegelnGelesen regeln = LoadDioRegeln(DioRegelnDatei());
    plat::table::TableFile::FailNthWriteOnce(n);
    const int code = Ending([&] {
      UTEMP_DIOIMPORT_DUMMYCLASS job(std::move(regeln.regeln));
      job.cImportPfad = R"(F:\temp\import_DIO\)";
      job.Dateien_Oeffnen();
      job.DivInits();
      job.Protokoll("CREATE");
      job.Verarbeitung();
      job.Protokoll("CLOSE");
    });
    plat::table::TableFile::FailNthWrite(0);
    (void)plat::table::CurrentTableContext().CloseAll();
    if (code == -1 && Titel().size() == 1) {
      EXPECT_EQ(Bemerkung(1), note);
    }
  }
}

// A work without former-system number names no title of the list: titles
// entered by hand have a blank number too, and must not be taken for it.
TEST_F(DioImportTest, BlankFormerSystemNumberIsNoTitleOfTheList) {
  HandTitel("0000003", "ANDERER TITEL", "", {"IRGENDWER"});
  std::string werk(31, ' ');
  werk += "1" + std::string(23, ' ') + "OTNEUER TITEL";
  std::string verlag(31, ' ');
  verlag += "4" + std::string(23, ' ') + "E EDITION WIENER BLUT";
  verlag.resize(109, ' ');
  verlag += "001001";
  const std::string start = std::string(31, ' ') + "0";
  const std::string ende = std::string(31, ' ') + "9";
  Datei("w.dat", start + "\r\n" + werk + "\r\n" + verlag + "\r\n" + ende + "\r\n");
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  const std::string report = Report();
  EXPECT_EQ(report.find("bereits im Datenbestand"), std::string::npos) << report;
  EXPECT_NE(report.find("- Titel importiert: 0000004.01-12 "), std::string::npos) << report;
  // The contract goes to the new title only; the hand-entered one keeps none.
  EXPECT_EQ(Table("GTITVT", {"QS_WRKNR", "VT_KEY"}),
            (std::vector<std::string>{" |0000004|0000815"}));
}

// Broken files: either imported with sound values or not touched at all.
TEST_F(DioImportTest, FiveHundredMutationsOfEachFileImportSoundlyOrNotAtAll) {
  const unsigned seed = std::random_device{}();
  std::cout << "mutation seed: " << seed << std::endl;
  std::mt19937 rng(seed);
  const fs::path daten = root_ / "F" / "ABTAKM" / "DATEN";
  const fs::path kopie = root_ / "kopie";
  const auto sichern = [&] {
    fs::remove_all(kopie);
    fs::copy(daten, kopie);
  };
  const auto zurueck = [&] {
    fs::remove_all(daten);
    fs::copy(kopie, daten);
  };
  struct Quelle {
    const char* name;
    bool with_work_first;
  };
  for (const Quelle q : {Quelle{"dio_werke.dat", false}, Quelle{"dio_rueckmeldung.txt", true}}) {
    SCOPED_TRACE(q.name);
    if (q.with_work_first) {
      UTEMP_DIOIMPORT_DUMMYCLASS job(
          ParseDioRegeln("2\t0\tWIENER BLUT\t\t12\t0000815\n", "x").regeln);
      job.Dateien_Oeffnen();
      job.DivInits();
      Datei("dio_werke.dat", Source("dio_werke.dat"));
      (void)job.Datenimport(R"(F:\temp\import_DIO\)", "dio_werke.dat");
      job.Dateien_Schliessen();
    }
    sichern();
    const std::string original = Source(q.name);
    for (int i = 0; i < 500; ++i) {
      const std::string bytes = MutateFile(original, rng);
      Datei(q.name, bytes);
      const std::string before = AllBytes();
      ForgetLeftOut();
      std::string report;
      {
        UTEMP_DIOIMPORT_DUMMYCLASS job(
            ParseDioRegeln("2\t0\tWIENER BLUT\t\t12\t0000815\n", "x").regeln);
        job.Dateien_Oeffnen();
        job.DivInits();
        job.Protokoll("CREATE");
        (void)job.Datenimport(R"(F:\temp\import_DIO\)", q.name);
        job.Protokoll("CLOSE");
        job.Dateien_Schliessen();
        report = Report();
      }
      const bool refused = report.find("===> FEHLER - Datei wird ignoriert!") != std::string::npos;
      EXPECT_EQ(LeftOutSoFar().count, refused ? 1 : 0) << i;
      if (refused) {
        EXPECT_NE(report.find("Datei: " + std::string(q.name)), std::string::npos) << i;
        EXPECT_NE(report.find("Zeile: "), std::string::npos) << i;
        EXPECT_EQ(AllBytes(), before) << "mutation " << i << " changed a refused file's tables";
      } else {
        for (const std::string& row : Table("GTITIP", {"AR_ANT", "MR_ANT"})) {
          const size_t bar = row.find('|', 2);
          const double ar = std::stod(row.substr(2, bar - 2));
          const double mr = std::stod(row.substr(bar + 1));
          EXPECT_TRUE(ar >= 0 && ar <= 100 && mr >= 0 && mr <= 100) << i << ": " << row;
        }
      }
      zurueck();
      if (HasFailure()) {
        std::cout << "failed at mutation " << i << " of seed " << seed << std::endl;
        return;
      }
    }
  }
}

TEST_F(DioImportTest, AFileAboveTheBoundIsRefusedUnread) {
  // Sparse: as large as the bound says, without taking the disk.
  std::filesystem::resize_file(Put("F/temp/import_DIO/GROSS.DAT", "x"), (64 << 20) + 1);
  const std::string before = AllBytes();
  ForgetLeftOut();
  EXPECT_EQ(Run(10), JobOutcome::kDoneReal);
  EXPECT_NE(Report().find("Quelldatei ist zu groß (mehr als 64 MB)!\r\nDatei: GROSS.DAT\r\n"
                          "===> FEHLER - Datei wird ignoriert!"),
            std::string::npos)
      << Report();
  EXPECT_EQ(AllBytes(), before);
  // The refused file is data the run left out.
  EXPECT_EQ(LeftOutSoFar().reasons,
            std::vector<std::string>{"DIO-Import: Datei ignoriert: GROSS.DAT"});
}

TEST_F(DioImportTest, AFileOfEmptyLinesCostsLittleMoreThanItsSize) {
  const auto run = [&](const std::string& bytes) {
    Datei("LEER.DAT", bytes);
    const testing::AllocationPeak peak;
    EXPECT_EQ(Run(13), JobOutcome::kDoneTest);
    return peak.bytes();
  };
  const std::string start = std::string(31, ' ') + "0\r\n";
  const size_t run_cost = run(start + "\r\n");
  std::string bytes = start;
  for (int i = 0; i < 400000; ++i) bytes += "\r\n";
  EXPECT_LE(run(bytes), run_cost + 3 * bytes.size());
  EXPECT_NE(Report().find("letzter Satz ist kein Endesatz"), std::string::npos) << Report();
}

}  // namespace
}  // namespace juv
