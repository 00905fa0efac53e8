// The GVL number comparison on a small TARCE2 and a SourceAudio export:
// the re-import file with its quoting, the protocol with its five counts,
// the heading faults, the refusals before any output and seeded mutations
// of the export.
#include "util/jobs/veo/check_gvl_nummern.h"

#include <random>
#include <string>
#include <vector>

#include "util/batch/testing/file_mutations.h"
#include "util/jobs/veo/gvl_test_fixture.h"

namespace juv {
namespace {

constexpr char kQuelle[] = "F/temp/VEO-2023-10-23_Tabstop.txt";
constexpr char kCsv[] = "F/temp/GVL_Nummern_fuer_SourceAudio.csv";
constexpr char kProtokoll[] = "F/temp/GVL_Nummern_fuer_SourceAudio_Protokoll.txt";
constexpr char kKopf[] = "SourceAudio ID\tFilename\tKatalog Nr.\tTrack Number\tGVL Number\r\n";

std::string Export() {
  return std::string(kKopf) +
         "SA1\tsong, live.wav\tKX450\t7.1\t\r\n"
         "SA2\ta\"b.wav\t ab-47 \t3\t0047110\r\n"
         "SA3\tx.wav\tNUB07\t12\t4711\r\n"
         "SA4\tx.wav\tAB47\t7\t\r\n"
         "SA5\the said \"hi\", ok.wav\tGOR0456\t45\t600\r\n"
         "SA6\tonly three\r\n"
         "SA7\te.wav\tLEER\t1\t0\r\n";
}

class CheckGvlNummernTest : public GvlJobTest {
 protected:
  void SetUp() override {
    GvlJobTest::SetUp();
    MakeTable("TARCE0");
    Fill("TARCE2", {Track("KX450", "007", "01", "Love", "", "00000000300"),
                    Track("AB-47", "003", "00", "Ab", "", "00000047110"),
                    Track("NUB07", "012", "00", "Nub", "", ""),
                    Track("GOR0456", "045", "00", "Gor", "", "500"),
                    Track("LEER", "001", "00", "Leer", "", "")});
  }

  JobOutcome Run(std::vector<int> keys) {
    for (int key : keys) responder_.AnswerKey(key);
    return VEO_CHECK_GVL_NUMMERN();
  }
};

TEST_F(CheckGvlNummernTest, ComparesThroughTheDriver) {
  Put(kQuelle, Export());
  const std::string before = TableBytes("TARCE2") + TableBytes("TARCE0");
  const std::string protocol = Drive(VEO_CHECK_GVL_NUMMERN, "10\n0\n");
  EXPECT_EQ(protocol, GoldenUtf8(protocol, "check_gvl_nummern.protocol"));
  EXPECT_EQ(Get(kCsv),
            "SourceAudio ID,Filename, Katalog Nr.,Track Number,GVL Number\r\n"
            "SA1,\"song, live.wav\",KX450,7.1,00000000300         \r\n"
            "SA5,\"he said \"\"hi\"\", ok.wav\",GOR0456,45,500                 \r\n");
  EXPECT_EQ(Get(kProtokoll), GoldenOf(Get(kProtokoll), "check_gvl_nummern_protokoll.golden"));
  EXPECT_EQ(TableBytes("TARCE2") + TableBytes("TARCE0"), before);
}

TEST_F(CheckGvlNummernTest, HeadingOnlyGivesBothFilesWithTheirFirstLines) {
  Put(kQuelle, kKopf);
  ASSERT_EQ(Run({10, 0}), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kCsv), "SourceAudio ID,Filename, Katalog Nr.,Track Number,GVL Number\r\n");
  EXPECT_EQ(Get(kProtokoll), std::string("Ergänzung GVL-Nummern aus Tonvera für SourceAudio\r\n"
                                         "Sätze gelesen  :       0\r\n"
                                         "Exportiert     :       0\r\n"
                                         "Sätze OK       :       0\r\n"
                                         "Tracks unbek.  :       0\r\n"
                                         "keine GVL-Nr   :       0\r\n"));
}

TEST_F(CheckGvlNummernTest, HeadingFaultsAndRefusals) {
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // none: no file
    std::vector<std::string> message;
    bool outputs;
  };
  const std::vector<Case> cases = {
      {"missing",
       std::nullopt,
       {"Datei fehlt oder ist leer:", R"(F:\temp\VEO-2023-10-23_Tabstop.txt)"},
       false},
      {"empty", "", {"Datei fehlt oder ist leer:", R"(F:\temp\VEO-2023-10-23_Tabstop.txt)"}, false},
      {"nul",
       Export() + std::string("SA8\t\0\r\n", 7),
       {"Keine Textdatei!", R"(Datei: F:\temp\VEO-2023-10-23_Tabstop.txt)", "Zeile: 9",
        "FEHLER - Datei wird ignoriert!"},
       false},
      {"second heading",
       "SourceAudio ID\tFile\tKatalog Nr.\tTrack Number\tGVL Number\r\nSA1\tx\tKX450\t7.1\t\r\n",
       {"Fehler unbekannte Spaltenüberschriften!", R"(Datei: F:\temp\VEO-2023-10-23_Tabstop.txt)",
        "Zeile: 1", "FEHLER - Datei wird ignoriert!"},
       true},
      {"utf8 mark",
       "\xEF\xBB\xBF" + Export(),
       {"Fehler unbekannte Spaltenüberschriften!", R"(Datei: F:\temp\VEO-2023-10-23_Tabstop.txt)",
        "Zeile: 1", "FEHLER - Datei wird ignoriert!"},
       true},
      {"blanks and more",
       " SourceAudio ID x \t Filename \tKatalog Nr.\tTrack Number\tGVL Number\r\n",
       {"Fertig!"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / kQuelle);
    std::filesystem::remove(root_ / kCsv);
    std::filesystem::remove(root_ / kProtokoll);
    if (c.bytes) Put(kQuelle, *c.bytes);
    const size_t seen = responder_.shown().size();
    std::vector<int> keys = {10, 0};
    if (c.outputs && c.message.front() != "Fertig!") keys.push_back(0);
    (void)Run(keys);
    std::vector<std::vector<std::string>> boxes;
    const std::vector<TestResponder::Shown> shown = responder_.shown();
    for (size_t i = seen; i < shown.size(); ++i) {
      if (shown[i].kind == BoxKind::kMeldung) boxes.push_back(shown[i].lines);
    }
    ASSERT_GT(boxes.size(), 1u);
    EXPECT_EQ(boxes[1], c.message);
    EXPECT_EQ(Exists(kCsv), c.outputs);
    EXPECT_EQ(Exists(kProtokoll), c.outputs);
    if (c.outputs) {
      EXPECT_EQ(Get(kCsv), "SourceAudio ID,Filename, Katalog Nr.,Track Number,GVL Number\r\n");
      EXPECT_NE(Get(kProtokoll).find("Sätze gelesen  :       0\r\n"), std::string::npos);
    }
  }
}

TEST_F(CheckGvlNummernTest, CsvFields) {
  EXPECT_EQ(CsvFeld("a\"b"), "a\"b");
  EXPECT_EQ(CsvFeld("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvFeld("\"a\",b"), "\"\"\"a\"\",b\"");
  EXPECT_EQ(CsvFeld(""), "");
}

TEST_F(CheckGvlNummernTest, MutatedExports) {
  const std::string before = TableBytes("TARCE2");
  // The stored numbers of the fixture, as the field holds them.
  const std::vector<std::string> stored = {",00000000300         \r\n", ",00000047110         \r\n",
                                           ",500                 \r\n"};
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::filesystem::remove(root_ / kCsv);
    Put(kQuelle, MutateFile(Export(), rng));
    NoOpenResponder quiet("Fertig!", 0);
    ResponderScope scope(quiet);
    quiet.AnswerKey(10);
    const JobOutcome outcome = VEO_CHECK_GVL_NUMMERN();
    EXPECT_TRUE(outcome == JobOutcome::kDoneReal || outcome == JobOutcome::kFailed);
    for (const auto& box : quiet.shown()) {
      if (box.kind != BoxKind::kMeldung) continue;
      const std::string first = box.lines.empty() ? "" : box.lines.front();
      EXPECT_TRUE(first == "Abgleich GVL-Nummern (SourceAudio vs. Tonvera)" ||
                  first == "Datei fehlt oder ist leer:" || first == "Keine Textdatei!" ||
                  first == "Fehler unbekannte Spaltenüberschriften!")
          << first;
    }
    EXPECT_EQ(TableBytes("TARCE2"), before);
    if (outcome != JobOutcome::kDoneReal) continue;
    const std::vector<std::string> lines = SplitKeepingEnds(Get(kCsv));
    for (size_t i = 1; i < lines.size(); ++i) {
      bool ends_stored = false;
      for (const std::string& end : stored) {
        ends_stored =
            ends_stored || (lines[i].size() > end.size() &&
                            lines[i].compare(lines[i].size() - end.size(), end.size(), end) == 0);
      }
      EXPECT_TRUE(ends_stored) << lines[i].substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace juv
