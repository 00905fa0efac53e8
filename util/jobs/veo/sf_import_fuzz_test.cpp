// Seeded mutations of what the soundfile imports read from outside: a
// soundfile list, the metadata file and SFAALL.DBF (its header, record
// count and field descriptors). No run may crash; each ends with its report
// or its refusal, and no track is left half written. The seed of a failing
// case is in the trace.
#include <random>
#include <string>
#include <vector>

#include "framework/base/program_end.h"
#include "framework/base/test_responder.h"
#include "platform/os/process.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/import_sf_sourceaudio.h"
#include "util/jobs/veo/import_sfnamen.h"
#include "util/jobs/veo/import_sfu_ids.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

constexpr int kSeeds = 300;
constexpr char kSfImportFuzzSfFolder[] = "temp/import_SoundfileIDs";

// One to four changes: bytes overwritten (within `hot` bytes from the start
// when it is not 0), a cut, bytes put in, a piece doubled.
std::string Mutate(std::string bytes, std::mt19937& rng, size_t hot = 0) {
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    const size_t span = hot != 0 ? std::min(hot, bytes.size()) : bytes.size();
    const size_t at = rng() % span;
    switch (rng() % 5) {
      case 0:
      case 1:
        bytes[at] = static_cast<char>(rng() % 256);
        break;
      case 2:
        bytes.resize(at + (rng() % 2 == 0 ? 0 : (bytes.size() - at) / 2));
        break;
      case 3:
        bytes.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng() % 256)));
        break;
      default:
        bytes.insert(at, bytes.substr(at, 1 + rng() % 40));
        break;
    }
  }
  return bytes;
}

class SfImportFuzzTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("TARCE2");
    MakeTable("SMAT01");
    std::vector<std::vector<std::pair<std::string, std::string>>> tracks;
    for (const char* kat : {"5URB001", "RUVE108", "KRV001"}) {
      for (const char* nr : {"001", "005"}) {
        tracks.push_back({{"KATALOGNR", kat},
                          {"TRACK_NR", nr},
                          {"VERSION_NR", "01"},
                          {"TRK_TITEL", "Song"},
                          {"WERKNR", "0000001"}});
      }
    }
    Fill("TARCE2", tracks);
    for (const std::string& file : TableFiles("TARCE2")) saved_.push_back(Get(file));
    opener_ =
        plat::os::SetDesktopOpener([](const std::string&) { return plat::os::OsStatus::Ok(); });
  }
  void TearDown() override {
    plat::os::SetDesktopOpener(opener_);
    VeoJobTest::TearDown();
  }

  std::vector<std::string> TableFiles(const std::string& name) {
    std::vector<std::string> files = {"F/ALLGEM/DATEN/" + name + ".DBF"};
    for (const std::string& key : Keys(name)) files.push_back("F/ALLGEM/DATEN/" + key + ".NTX");
    return files;
  }
  void RestoreTracks() {
    const std::vector<std::string> files = TableFiles("TARCE2");
    for (size_t i = 0; i < files.size(); ++i) Put(files[i], saved_[i]);
  }

  // Runs `job` for real, every box after the scripted ones taking its
  // default; true when it ran to its end, false when it refused (the
  // program ended after a message).
  template <typename Job>
  bool Run(Job job, std::vector<int> keys) {
    TestResponder quiet(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(quiet);
    for (int key : keys) quiet.AnswerKey(key);
    try {
      const JobOutcome outcome = job();
      EXPECT_TRUE(outcome == JobOutcome::kDoneReal || outcome == JobOutcome::kDoneTest ||
                  outcome == JobOutcome::kFailed);
      return true;
    } catch (const ProgramEnd&) {
      EXPECT_FALSE(quiet.shown().empty()) << "a refusal without a message";
      return false;
    }
  }

  // Every track still reads, and one written by the imports is whole.
  void ExpectTracksWhole() {
    const std::vector<std::string> rows =
        Rows("TARCE2", 1, {"KATALOGNR", "SF_STATUS", "SF_ID", "SF_PROT"});
    ASSERT_EQ(rows.size(), 6u);
    for (const std::string& row : rows) {
      const std::vector<std::string> f = [&] {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) {
          parts.push_back(row.substr(start, bar - start));
        }
        parts.push_back(row.substr(start));
        return parts;
      }();
      EXPECT_TRUE(f[1] == " " || f[1] == "3" || f[1] == "6") << row;
      // An identifier only with its state and note.
      EXPECT_EQ(plat::xbase::Empty(f[2]), f[1] != "6") << row;
      EXPECT_EQ(plat::xbase::Empty(f[3]), f[1] != "6") << row;
    }
  }

  std::vector<std::string> saved_;
  plat::os::DesktopOpener opener_;
};

TEST_F(SfImportFuzzTest, MutatedSoundfileLists) {
  std::string list =
      "a\tb\tCat No\td\tTrack #\tVersion\tg\th\ti\tj\tk\tVersion\tm\tn\tFilename\r\n";
  for (const char* kat : {"W108", "KRV001", "RUVE108"}) {
    list += std::string("x\tx\t") + kat + "\tx\t5\t1\tx\tx\tx\tx\tx\tMix.wav\tx\tx\tname.wav\r\n";
  }
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    RestoreTracks();
    Put("F/temp/import_Soundfiles/liste.txt", Mutate(list, rng));
    if (Run(VEO_IMPORT_SFNAMEN, {10, 27})) {
      EXPECT_TRUE(Exists("C/Temp/VEO_Import_SoundfileNames.txt"));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTracksWhole());
  }
}

TEST_F(SfImportFuzzTest, MutatedMetadataFiles) {
  std::string file = "Cat No\tTrack Number\tVersion\tTrack Title\tVersion\tFilename\r\n";
  for (const char* row : {"KRV001\t5\t1\tSong\tMain\ta.zip.wav\r\n",
                          "\"RUVE108\"\t1.1\t1\tSong\tV\tb\r\n", "5URB001\t5\t10\tx\tV\tc\r\n"}) {
    file += row;
  }
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    RestoreTracks();
    Put("F/temp/import_soundfiles_aus_sourceaudio/Gesamtrepertoire_Metadata.txt",
        Mutate(file, rng));
    if (Run(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT, {10, 27})) {
      EXPECT_TRUE(Exists("C/Temp/VEO_SoundfileUpdate.dbf"));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTracksWhole());
  }
}

TEST_F(SfImportFuzzTest, MutatedSfaallTables) {
  MakeTable("SFAALL", kSfImportFuzzSfFolder);
  Fill("SFAALL", {{{"SF_NAME", "5URB_001_TK005.1"}, {"SF_ID", "ID1"}, {"TRK_TITEL", "Song"}},
                  {{"SF_NAME", "RUVE108_001"}, {"SF_ID", "ID2"}, {"D_UPLOAD", "99999999999999"}},
                  {{"SF_NAME", "KRV001_005"}, {"SF_ID", "ID3"}, {"TRK_TITEL", "Song"}}});
  const std::string dbf_path = std::string("F/") + kSfImportFuzzSfFolder + "/SFAALL.DBF";
  const std::string dbf = Get(dbf_path);
  const size_t header = 32 + 32 * 9 + 1;  // header, nine descriptors, end mark
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    RestoreTracks();
    Put(dbf_path, Mutate(dbf, rng, seed % 3 == 0 ? 0 : header));
    if (Run(VEO_IMPORT_SFU_IDS, {10, kKeySpecialFunctions, 27})) {
      EXPECT_TRUE(Exists("C/Temp/VEO_Import_SoundfileIDs.txt"));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTracksWhole());
  }
}

}  // namespace
}  // namespace juv
