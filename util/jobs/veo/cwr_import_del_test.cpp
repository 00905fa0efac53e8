// The import undo over 0001000 to 0001001 on a fixture of all sixteen
// tables: works of both publishers in the range and one on either side, a
// carrier whose tracks all go, one that keeps a track of a work outside the
// range, a catalogue number without carrier, a work without CWR record.
#include "util/jobs/veo/cwr_import_del.h"

#include <string>
#include <vector>

#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::pair<std::string, std::string>> kTables = {
    {"SMAT01", "ALLGEM/DATEN"}, {"SMATBT", "ALLGEM/DATEN"},   {"SMATGM", "ALLGEM/DATEN"},
    {"RBET", "ABTRECHT/DATEN"}, {"RBET01", "ABTRECHT/DATEN"}, {"TARCE0", "ALLGEM/DATEN"},
    {"TARCE2", "ALLGEM/DATEN"}, {"CWRALT", "CWR/DATEN"},      {"CWRCOM", "CWR/DATEN"},
    {"CWRIND", "CWR/DATEN"},    {"CWROVL", "CWR/DATEN"},      {"CWRPER", "CWR/DATEN"},
    {"CWRREC", "CWR/DATEN"},    {"CWRTER", "CWR/DATEN"},      {"CWRURH", "CWR/DATEN"},
    {"CWRWRK", "CWR/DATEN"}};

Record Track(const std::string& katalog, const std::string& track, const std::string& werk,
             const std::string& titel) {
  return {{"KATALOGNR", katalog},
          {"TRACK_NR", track},
          {"VERSION_NR", "01"},
          {"WERKNR", werk},
          {"TRK_TITEL", titel},
          {"SF_ID", "ID" + werk + track},
          {"ISRC_NR", "DE" + track + werk}};
}

class CwrImportDelTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    for (const auto& [table, folder] : kTables) MakeTable(table, folder);
    Fill("SMAT01", {{{"WERKNR", "0000999"}, {"VERLAG", "VEO"}, {"TITEL1", "Davor"}},
                    {{"WERKNR", "0001000"},
                     {"VERLAG", "VEO"},
                     {"TITEL1", "Erstes Werk "},
                     {"KOMPONIST", " Muster"}},
                    {{"WERKNR", "0001001"}, {"VERLAG", "KVR"}, {"TITEL1", "Zweites Werk"}},
                    {{"WERKNR", "0001002"}, {"VERLAG", "VEO"}, {"TITEL1", "Danach"}}});
    Fill("TARCE2",
         {Track("KAT1", "001", "0001000", "Eins"), Track("KAT1", "002", "0001001", "Zwei"),
          Track("KAT2", "001", "0001000", "Drei"), Track("KAT2", "002", "0001002", "Vier"),
          Track("KAT3", "001", "0001001", "Fünf"), Track("KAT4", "001", "0000999", "Sechs")});
    Fill("TARCE0", {{{"KATALOGNR", "KAT1"}, {"TITEL", "CD Eins"}, {"HERSTELLER", "Label"}},
                    {{"KATALOGNR", "KAT2"}, {"TITEL", "CD Zwei"}, {"HERSTELLER", "Label"}},
                    {{"KATALOGNR", "KAT4"}, {"TITEL", "CD Vier"}, {"HERSTELLER", "Label"}}});
    Fill("CWRWRK", {{{"CWR_WORKNO", "VEO0001000"}, {"CWR_TITLE", "Erstes Werk"}},
                    {{"CWR_WORKNO", "VEO0001002"}, {"CWR_TITLE", "Danach"}},
                    {{"CWR_WORKNO", "KVR0001001"}, {"CWR_TITLE", "Zweites Werk"}}});
    Fill("CWRALT", {{{"CWR_WORKNO", "VEO0001000"}, {"CWR_LFDNR", "001"}},
                    {{"CWR_WORKNO", "VEO0001000"}, {"CWR_LFDNR", "002"}},
                    {{"CWR_WORKNO", "VEO0001002"}, {"CWR_LFDNR", "001"}}});
    Fill("CWRURH", {{{"CWR_WORKNO", "VEO0001000"}, {"CWR_LFDNR", "001"}}});
    Fill("RBET",
         {{{"WERKNR", "0001000"}, {"ART", "K"}, {"BETNR", "5000001"}, {"ZENR", "5000001"}},
          {{"WERKNR", "0001002"}, {"ART", "K"}, {"BETNR", "5000001"}, {"ZENR", "5000001"}}});
    Fill("RBET01", {{{"WERKNR", "0001000"},
                     {"ART", "K"},
                     {"BETNR", "5000001"},
                     {"ZENR", "5000001"},
                     {"EINART", "X11"}}});
    Fill("SMATBT", {{{"WERKNR", "0001000"}, {"URH_KZ", "K"}, {"URH_NAME", "Muster"}}});
    Fill("SMATGM", {{{"WERKNR", "0001001"},
                     {"GEMANR", "0000000111"},
                     {"FASSUNG_NR", "001"},
                     {"INFO", "Import"}}});
  }

  std::string AllBytes() {
    std::string bytes;
    for (const auto& [table, folder] : kTables) bytes += TableBytes(table) + "#";
    return bytes;
  }

  // Record count in the DBF header, deleted records included.
  long Records(const std::string& table) {
    const std::string dbf = Get("F/" + TableFolder(table) + "/" + table + ".DBF");
    return static_cast<unsigned char>(dbf[4]) | static_cast<unsigned char>(dbf[5]) << 8;
  }

  void Bereich() {
    responder_.AnswerText("1000");
    responder_.AnswerText("0001001");
  }

  std::vector<std::string> PromptLines() {
    for (const auto& shown : responder_.shown()) {
      if (shown.kind == BoxKind::kMeldung && !shown.lines.empty() &&
          shown.lines.front().rfind("*Special*", 0) == 0) {
        return shown.lines;
      }
    }
    return {};
  }

  static constexpr char kReport[] = "C/Temp/VEO_CWR_Import_DEL_0001000_0001001.txt";
};

TEST_F(CwrImportDelTest, TestRunThenRealRunDeleteExactlyTheRange) {
  const std::string before = AllBytes();
  Bereich();
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDoneTest);
  EXPECT_EQ(AllBytes(), before);
  const std::vector<std::string> prompt = PromptLines();
  ASSERT_EQ(prompt.size(), 9u);
  EXPECT_EQ(prompt[4], "Werke im Bereich: 2");
  EXPECT_EQ(prompt[5], "davon anderer Verlag: 1");
  const std::string test_report = Get(kReport);

  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // replace the test run's report
  responder_.AnswerKey(27);
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDoneReal);
  const std::string report = Get(kReport);
  EXPECT_EQ(report, Golden("cwr_import_del.golden"));
  const size_t first = report.find("\r\n") + 2;
  EXPECT_EQ(test_report, report.substr(0, first) +
                             "*** TESTLAUF - es wurde nichts geändert! ***\r\n" +
                             report.substr(first));

  EXPECT_EQ(Rows("SMAT01", 1, {"WERKNR"}), (std::vector<std::string>{"0000999", "0001002"}));
  const std::vector<std::string> tracks = {"KAT2           |002|0001002",
                                           "KAT4           |001|0000999"};
  EXPECT_EQ(Rows("TARCE2", 1, {"KATALOGNR", "TRACK_NR", "WERKNR"}), tracks);
  for (int order = 2; order <= 7; ++order) {
    SCOPED_TRACE(order);
    EXPECT_EQ(Rows("TARCE2", order, {"KATALOGNR", "TRACK_NR", "WERKNR"}).size(), tracks.size());
  }
  EXPECT_EQ(Rows("TARCE0", 1, {"KATALOGNR"}),
            (std::vector<std::string>{"KAT2           ", "KAT4           "}));
  EXPECT_EQ(Rows("CWRWRK", 1, {"CWR_WORKNO"}),
            (std::vector<std::string>{"KVR0001001    ", "VEO0001002    "}));
  EXPECT_EQ(Rows("CWRALT", 1, {"CWR_WORKNO"}), (std::vector<std::string>{"VEO0001002    "}));
  EXPECT_EQ(Rows("RBET", 1, {"WERKNR"}), (std::vector<std::string>{"0001002"}));
  // The pack left no deleted record anywhere.
  const std::vector<std::pair<std::string, long>> counts = {
      {"SMAT01", 2}, {"TARCE2", 2}, {"TARCE0", 2}, {"CWRWRK", 2}, {"CWRALT", 1},
      {"CWRURH", 0}, {"RBET", 1},   {"RBET01", 0}, {"SMATBT", 0}, {"SMATGM", 0}};
  for (const auto& [table, count] : counts) EXPECT_EQ(Records(table), count) << table;
}

TEST_F(CwrImportDelTest, KvrWritesTrackLinesWithoutVersion) {
  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(27);
  EXPECT_EQ(CWR_IMPORT_DEL("KVR"), JobOutcome::kDoneReal);
  const std::string report = Get(kReport);
  EXPECT_NE(report.find("Track gelöscht      : KAT1            001 Eins\r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("CWR-Werk gelöscht   : KVR0001001    "), std::string::npos);
  EXPECT_NE(report.find("*** FEHLER *** CWR-Werk unbekannt: KVR0001000"), std::string::npos);
}

TEST_F(CwrImportDelTest, RefusedStartsChangeNothing) {
  const std::string before = AllBytes();
  responder_.AnswerKey(0);
  EXPECT_EQ(CWR_IMPORT_DEL("XYZ"), JobOutcome::kBadArgument);
  responder_.AnswerCancel();
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDeclined);
  Bereich();
  responder_.AnswerKey(27);
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDeclined);
  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // no service key
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDeclined);
  EXPECT_EQ(AllBytes(), before);
  EXPECT_FALSE(Exists(kReport));
}

// A work number with letters is no number: refused with a word and asked
// for again with what was typed, never read as 0000000 (which would offer
// the range from the first work on).
TEST_F(CwrImportDelTest, LettersInAWorkNumberAreRefusedNotReadAsZero) {
  const std::string before = AllBytes();
  for (const char* typed : {"ABC", "12A", "1-5"}) {
    SCOPED_TRACE(typed);
    responder_.AnswerText(typed);
    responder_.AnswerKey(13);  // the refusal
    responder_.AnswerCancel();
    EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDeclined);
    bool refused = false;
    for (const auto& shown : responder_.shown()) {
      refused = refused || (shown.kind == BoxKind::kMeldung && !shown.lines.empty() &&
                            shown.lines.front() == "Keine gültige Werknummer: " + std::string(typed));
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(PromptLines().empty());  // no deletion was offered
  }
  EXPECT_EQ(AllBytes(), before);
  EXPECT_FALSE(Exists(kReport));
}

// A table another program holds: the run ends before any change.
TEST_F(CwrImportDelTest, TableInUseEndsBeforeAnyChange) {
  const std::string before = AllBytes();
  ASSERT_TRUE(Use("CWRURH", "SHARED"));
  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);  // the table layer's message
  responder_.AnswerKey(0);  // "Öffnen CWRURH gescheitert - Abbruch!"
  EXPECT_EQ(Ending([] { (void)CWR_IMPORT_DEL("VEO"); }), 1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  (void)plat::table::CurrentTableContext().Close("CWRURH");
  EXPECT_EQ(AllBytes(), before);
}

// A write failing in the middle: the run ends with a failing status, only
// records of the range are gone, and a second run finishes the range.
TEST_F(CwrImportDelTest, WriteFailureInTheMiddleThenSecondRun) {
  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(0);
  plat::table::TableFile::FailNthWrite(3);
  EXPECT_EQ(Ending([] { (void)CWR_IMPORT_DEL("VEO"); }), 1);
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  for (const char* werk : {"0000999", "0001002"}) {
    bool found = false;
    for (const std::string& row : Rows("SMAT01", 1, {"WERKNR"})) found = found || row == werk;
    EXPECT_TRUE(found) << werk;
  }

  Bereich();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(13);  // replace the broken run's report
  responder_.AnswerKey(27);
  EXPECT_EQ(CWR_IMPORT_DEL("VEO"), JobOutcome::kDoneReal);
  EXPECT_EQ(Rows("SMAT01", 1, {"WERKNR"}), (std::vector<std::string>{"0000999", "0001002"}));
  EXPECT_EQ(
      Rows("TARCE2", 1, {"KATALOGNR", "TRACK_NR", "WERKNR"}),
      (std::vector<std::string>{"KAT2           |002|0001002", "KAT4           |001|0000999"}));
  EXPECT_EQ(Rows("TARCE2", 6, {"WERKNR"}).size(), 2u);
  EXPECT_EQ(Rows("RBET", 1, {"WERKNR"}), (std::vector<std::string>{"0001002"}));
}

}  // namespace
}  // namespace juv
