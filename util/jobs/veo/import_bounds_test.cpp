// The bounds of the VEO imports: a file above the size bound is refused
// unread, with the imports' message, and a hostile file of separators or
// empty lines costs each import little more than the file itself.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define JUV_COUNT_ALLOCATIONS  // this program counts what it allocates
#include "framework/util/testing/allocation_peak.h"
#undef JUV_COUNT_ALLOCATIONS  // not for the next files of a unity batch
#include "platform/os/file_ops.h"
#include "util/jobs/veo/check_gvl_nummern.h"
#include "util/jobs/veo/check_update_gvl_nummern.h"
#include "util/jobs/veo/gvl_test_fixture.h"
#include "util/jobs/veo/import_gvl_nummern.h"
#include "util/jobs/veo/import_sf_sourceaudio.h"
#include "util/jobs/veo/import_sfnamen.h"

namespace juv {
namespace {

struct Import {
  const char* name;
  const char* file;  // below the root
  std::function<JobOutcome()> run;
  int start_key;
  const char* refusal_mark;  // the line after "Datei: …" that marks a refusal
  const char* report;        // where the refusal is written when not shown ("")
  long long max_bytes;
};

const Import kImports[] = {
    {"GVL numbers", "F/temp/import_GVL_Nummern/g.txt", VEO_IMPORT_GVL_NUMMERN, 13,
     "FEHLER - Datei wird ignoriert!", "", 64LL << 20},
    {"GVL check and update", "F/temp/_GVL_ID_Check/g.txt", VEO_CHECK_UPDATE_GVL_NUMMERN, 13,
     "FEHLER - Datei wird ignoriert!", "", 64LL << 20},
    {"GVL comparison", "F/temp/VEO-2023-10-23_Tabstop.txt", VEO_CHECK_GVL_NUMMERN, 10,
     "FEHLER - Datei wird ignoriert!", "", 64LL << 20},
    {"full repertoire", "F/temp/import_soundfiles_aus_sourceaudio/Gesamtrepertoire_Metadata.txt",
     VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT, 13, "Funktion wird abgebrochen!", "", 256LL << 20},
    {"sound-file names", "F/temp/import_Soundfiles/x.txt", VEO_IMPORT_SFNAMEN, 13,
     "===> FEHLER - Datei wird ignoriert!", "C/Temp/VEO_Import_SoundfileNames.txt", 64LL << 20},
};

class ImportBoundsTest : public GvlJobTest {
 protected:
  void SetUp() override {
    GvlJobTest::SetUp();
    MakeTable("TARCE0");
    MakeTable("SMAT01");
  }

  // Runs `import` with every box at its default, the result not opened.
  std::vector<TestResponder::Shown> Run(const Import& import) {
    NoOpenResponder quiet("Excel-Protokoll öffnen?", 27);
    ResponderScope scope(quiet);
    quiet.AnswerKey(import.start_key);
    (void)import.run();
    return quiet.shown();
  }
};

TEST_F(ImportBoundsTest, AFileAboveTheBoundIsRefusedUnread) {
  for (const Import& import : kImports) {
    SCOPED_TRACE(import.name);
    // Sparse: as large as the bound says, without taking the disk.
    const std::filesystem::path host = Put(import.file, "Row\t");
    std::filesystem::resize_file(host, import.max_bytes + 1);
    const std::string text =
        "Quelldatei ist zu groß (mehr als " + std::to_string(import.max_bytes >> 20) + " MB)!";
    const std::vector<TestResponder::Shown> shown = Run(import);
    std::filesystem::remove(host);
    if (*import.report != '\0') {
      const std::string report = Get(import.report);
      EXPECT_NE(report.find(text + "\r\n" + import.refusal_mark), std::string::npos) << report;
      continue;
    }
    bool refused = false;
    for (const TestResponder::Shown& box : shown) {
      if (box.lines.size() == 3 && box.lines[0] == text && box.lines[2] == import.refusal_mark) {
        refused = true;
      }
    }
    EXPECT_TRUE(refused);
  }
}

TEST_F(ImportBoundsTest, AHostileFileCostsLittleMoreThanItsSize) {
  constexpr size_t kSize = 2 * 1024 * 1024;
  const std::string files[] = {std::string(kSize, '\t'), std::string(kSize, '\n'),
                               "Row\t" + std::string(kSize, '\t') + "\r\n"};
  for (const Import& import : kImports) {
    // What the run costs beside its file: tables, export table, report.
    std::filesystem::path host = Put(import.file, "x\r\n");
    size_t run_cost = 0;
    {
      const testing::AllocationPeak peak;
      (void)Run(import);
      run_cost = peak.bytes();
    }
    for (const std::string& bytes : files) {
      SCOPED_TRACE(std::string(import.name) + ", " + std::to_string(bytes.size()) + " bytes");
      host = Put(import.file, bytes);
      const testing::AllocationPeak peak;
      (void)Run(import);
      EXPECT_LE(peak.bytes(), run_cost + 3 * bytes.size());
    }
    std::filesystem::remove(host);
  }
}

}  // namespace
}  // namespace juv
