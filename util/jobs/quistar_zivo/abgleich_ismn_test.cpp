// The ISMN list check on a small VARTIK and VISBMN: the statuses of the
// report, the header fault that ends the program, the lists refused before
// any output, seeded mutations of the list and an OEM installation.
#include "util/jobs/quistar_zivo/abgleich_ismn.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/util/conversions.h"
#define JUV_COUNT_ALLOCATIONS  // this program counts what it allocates
#include "framework/util/testing/allocation_peak.h"
#undef JUV_COUNT_ALLOCATIONS  // not for the next files of a unity batch
#include "platform/os/process.h"
#include "platform/text/cp1252.h"
#include "util/batch/job_test_driver.h"
#include "util/batch/testing/file_mutations.h"
#include "util/jobs/quistar_zivo/quistar_test_fixture.h"

namespace juv {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

constexpr char kListe[] = "F/temp/QW_ISMN_komplett.txt";
constexpr char kReport[] = "F/temp/Protokoll_ISMN_Abgleich.txt";
const std::string kKopf = "ISMN\tTitel\tBestellnr.Zivo\tKommentar\r\n";
const std::string kReportKopf =
    "ISMN\tTitel\tBestellnr.Zivo\tKommentar\tTest-Info\tArtikelNr (Tonvera)\tEdition "
    "(Tonvera)\tKomponist (Tonvera)\tTitel (Tonvera)\r\n";

std::string Liste() {
  return kKopf +
         "979-0-2600-0043-8\tMüde\tB1\tK1\r\n"
         " 9790260000438 \tMüde\tB1\tmit Blanks\r\n"
         "9790001112222\tVerweis\tB2\t\r\n"
         "9790003334448\tDrei\tB3\tdrei Zeilen\r\n"
         "9790005556664\tFrei\tB4\t\r\n"
         "979026000043?\tFrage\tB5\t\r\n"
         "\r\n"
         "9790 260000438\tBlank\tB6\t\r\n"
         "9790260000439\tPrüfziffer\tB7\r\n";
}

// Every box takes its default, but the end question answers "~Nein".
class NoExcelResponder : public TestResponder {
 public:
  NoExcelResponder() : TestResponder(Policy::kTakeDefault) {}
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.back() == "Mit Excel öffnen?") return 27;
    return TestResponder::Meldung(args);
  }
};

class AbgleichIsmnTest : public QuistarTest {
 protected:
  std::string TableFolder(const std::string& name) const override { return "ABTVERT/DATEN"; }

  void SetUp() override {
    QuistarTest::SetUp();
    MakeTable("VARTIK");
    MakeTable("VISBMN");
    Tables("Müde Grüße");
    opener_ =
        plat::os::SetDesktopOpener([](const std::string&) { return plat::os::OsStatus::Ok(); });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(opener_);
    QuistarTest::TearDown();
  }

  void Tables(const std::string& titel) {
    ASSERT_TRUE(Use("VARTIK"));
    Add("VARTIK",
        {{"ARTIKELNR", "A1"}, {"EDITION", "ED 1"}, {"KOMPONIST", "Mozart"}, {"TITEL", titel}});
    Add("VARTIK", {{"ARTIKELNR", "A2"}, {"EDITION", "ED 2"}, {"TITEL", "Zwei"}});
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("VARTIK").ok());
    ASSERT_TRUE(Use("VISBMN"));
    for (const Record& r : std::vector<Record>{{{"ARTIKELNR", "A1"}, {"ISMN", "9790260000438"}},
                                               {{"ARTIKELNR", "A9"}, {"ISMN", "9790001112222"}},
                                               {{"ARTIKELNR", "A9"}, {"ISMN", "9790003334448"}},
                                               {{"ARTIKELNR", "A1"}, {"ISMN", "9790003334448"}},
                                               {{"ARTIKELNR", "A2"}, {"ISMN", "9790003334448"}}}) {
      Add("VISBMN", r);
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("VISBMN").ok());
  }

  std::string Bytes() { return TableBytes("VARTIK") + TableBytes("VISBMN"); }

  static std::string Golden(const std::string& actual, const std::string& name) {
    const std::string path = JUV_SOURCE_DIR "/util/jobs/quistar_zivo/testdata/" + name;
    if (std::getenv("JUV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string Drive(const std::string& answers) {
    Put("answers.txt", answers);
    JobTestOptions options;
    options.root = (root_ / "F").string();
    options.work = root_.string();
    options.answers = (root_ / "answers.txt").string();
    options.protocol = (root_ / "protocol.txt").string();
    options.clock = "2026-12-16 14:03:22";
    options.job = "QW_ABGLEICHISMN";
    EXPECT_EQ(RunJobTest(options,
                         [](JobTestSession&) {
                           PublicVars().Tonvera = "F:";
                           (void)QW_ABGLEICHISMN();
                           return JobStart::kRan;
                         }),
              kJobTestDone);
    return Get("protocol.txt");
  }

  plat::os::DesktopOpener opener_;
};

TEST_F(AbgleichIsmnTest, ReportsEveryEntryThroughTheDriver) {
  Put(kListe, Liste());
  const std::string before = Bytes();
  const std::string protocol = Drive("10\n27\n");
  EXPECT_EQ(protocol, Golden(protocol, "abgleich_ismn.protocol"));
  const std::string report = plat::text::Cp1252ToUtf8(Get(kReport));
  EXPECT_EQ(report, Golden(report, "abgleich_ismn.golden"));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(AbgleichIsmnTest, HeaderOnlyGivesTheHeadingAndZeroCounts) {
  Put(kListe, kKopf);
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(QW_ABGLEICHISMN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kReport), kReportKopf);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       0",
                                                     "Fehler :       0", "Mit Excel öffnen?"}));
}

TEST_F(AbgleichIsmnTest, WrongThirdHeadingEndsTheProgram) {
  Put(kListe, "ISMN\tTitel\tBestellnr. Zivo\tKommentar\r\n9790260000438\tx\ty\tz\r\n");
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeyNone);
  EXPECT_NE(Ending([] { (void)QW_ABGLEICHISMN(); }), -1);
  EXPECT_EQ(Get(kReport), kReportKopf +
                              "Header-Fehler Soll: Bestellnr.Zivo\r\n"
                              "Header-Fehler Ist : Bestellnr. Zivo\r\n");
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Fehler Header! Siehe Protokoll",
                                      R"(Datei: F:\temp\QW_ISMN_komplett.txt)", "Zeile: 1"}));
}

TEST_F(AbgleichIsmnTest, ListsRefusedBeforeAnyOutput) {
  struct Case {
    std::string name;
    std::optional<std::string> bytes;
    std::vector<std::string> message;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {"Datei fehlt oder ist leer:", R"(F:\temp\QW_ISMN_komplett.txt)"}},
      {"empty", "", {"Datei fehlt oder ist leer:", R"(F:\temp\QW_ISMN_komplett.txt)"}},
      {"nul",
       Liste() + std::string("97\0\r\n", 5),
       {"Keine Textdatei!", R"(Datei: F:\temp\QW_ISMN_komplett.txt)", "Zeile: 11",
        "FEHLER - Datei wird ignoriert!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / kListe);
    if (c.bytes) Put(kListe, *c.bytes);
    responder_.AnswerKey(10);
    responder_.AnswerKey(kKeyNone);
    EXPECT_EQ(QW_ABGLEICHISMN(), JobOutcome::kFailed);
    EXPECT_EQ(LastMeldung(), c.message);
    EXPECT_FALSE(Exists(kReport));
  }
}

TEST_F(AbgleichIsmnTest, AListAboveTheBoundIsRefusedUnread) {
  // Sparse: as large as the bound says, without taking the disk.
  std::filesystem::resize_file(Put(kListe, kKopf), (64 << 20) + 1);
  const std::string before = Bytes();
  responder_.AnswerKey(10);
  responder_.AnswerKey(kKeyNone);
  EXPECT_EQ(QW_ABGLEICHISMN(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Quelldatei ist zu groß (mehr als 64 MB)!",
                                                     R"(Datei: F:\temp\QW_ISMN_komplett.txt)",
                                                     "FEHLER - Datei wird ignoriert!"}));
  EXPECT_FALSE(Exists(kReport));
  EXPECT_EQ(Bytes(), before);
}

TEST_F(AbgleichIsmnTest, AListOfSeparatorsCostsLittleMoreThanItsSize) {
  const auto run = [&](const std::string& bytes) {
    Put(kListe, bytes);
    const testing::AllocationPeak peak;
    responder_.AnswerKey(10);
    responder_.AnswerKey(kKeyNone);  // Fehler Header!
    EXPECT_NE(Ending([] { (void)QW_ABGLEICHISMN(); }), -1);
    return peak.bytes();
  };
  const size_t run_cost = run("x\r\n");
  const std::string separators(2 * 1024 * 1024, '\t');
  EXPECT_LE(run(separators), run_cost + 3 * separators.size());
}

TEST_F(AbgleichIsmnTest, OemInstallationReportsTheSameText) {
  Put(kListe, Liste());
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  ASSERT_EQ(QW_ABGLEICHISMN(), JobOutcome::kDoneReal);
  const std::string ansi = Get(kReport);
  EXPECT_NE(ansi.find("Müde Grüße"), std::string::npos);

  for (const char* name : {"VARTIK", "VISBMN"}) {
    std::filesystem::remove(root_ / "F/ABTVERT/DATEN" / (std::string(name) + ".DBF"));
    MakeTable(name);
  }
  Tables(CONV_BEDINGT_TOOEMCP("Müde Grüße", {.lCharset_ANSI = false}));
  oMainWindow().lCharset_ANSI = false;
  SetCharsetSettings({.lCharset_ANSI = false, .cAnsiWaehrung = '\x80'});
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  ASSERT_EQ(QW_ABGLEICHISMN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kReport), ansi);
}

// Seeded mutations of the list: no crash, no box but the script's, the
// refusals and the header fault; the tables keep every byte.
TEST_F(AbgleichIsmnTest, MutatedLists) {
  const std::string before = Bytes();
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Put(kListe, MutateFile(Liste(), rng));
    NoExcelResponder quiet;
    ResponderScope scope(quiet);
    quiet.AnswerKey(10);
    const int end = Ending([] { (void)QW_ABGLEICHISMN(); });
    for (const auto& box : quiet.shown()) {
      if (box.kind != BoxKind::kMeldung) continue;
      const std::string first = box.lines.empty() ? "" : box.lines.front();
      EXPECT_TRUE(first == "QW: Abgleich ISMN" || first == "Datei fehlt oder ist leer:" ||
                  first == "Keine Textdatei!" || first == "Fehler Header! Siehe Protokoll")
          << first;
    }
    EXPECT_TRUE(end == -1 || quiet.shown().size() > 1);
    EXPECT_EQ(Bytes(), before);
  }
}

}  // namespace
}  // namespace juv
