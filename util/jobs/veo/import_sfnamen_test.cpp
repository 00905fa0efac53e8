// The soundfile-name import over lists with rewritten catalogue numbers, a
// UTF-16LE list, a list with other headings and one that is not text: the
// test run writes the real run's report and leaves TARCE2 as it was; the
// real run marks the tracks ready except GLEM1163; a track locked by
// another work area is reported and left.
#include "util/jobs/veo/import_sfnamen.h"

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

constexpr char kReport[] = "C/Temp/VEO_Import_SoundfileNames.txt";
constexpr char kFolder[] = "F/temp/import_Soundfiles/";

std::string Row(const std::string& kat, const std::string& track, const std::string& version,
                const std::string& version_name, const std::string& file) {
  std::vector<std::string> cols(15);
  cols[2] = kat;
  cols[4] = track;
  cols[5] = version;
  cols[11] = version_name;
  cols[14] = file;
  std::string line;
  for (size_t i = 0; i < cols.size(); ++i) line += (i ? "\t" : "") + cols[i];
  return line + "\r\n";
}

std::string Heading(const std::string& cat = "Cat No.") {
  return Row(cat, "Track #", "Version #", "Version Name", "Filename");
}

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

class ImportSfNamenTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("TARCE2");
    std::vector<std::vector<std::pair<std::string, std::string>>> tracks;
    for (const char* kat : {"RUVE108", "FASU 1056", "GLEM1163", "KRV001", "LOCK01"}) {
      tracks.push_back({{"KATALOGNR", kat}, {"TRACK_NR", "005"}, {"VERSION_NR", "01"}});
    }
    Fill("TARCE2", tracks);
    Put(std::string(kFolder) + "a_list.txt",
        Heading() + Row("W108", "5", "1", "Main Mix.wav", "W108_005.wav") +
            Row("FASU1056", "5", "1", "Short.WAV", "fasu.wav") +
            Row("GLEM1163", "5", "1", "Glem", "glem.wav") + Row("", "", "", "", "") +
            Row("NOPE1", "5", "1", "x", "nope.wav") + Row("LOCK01", "5", "1", "l", "lock.wav") +
            Row("W108", "5.0", "01", "Second", "W108_second.wav"));
    Put(std::string(kFolder) + "b_utf16.txt",
        Utf16(Heading() + Row("KRV001", "5", "1", "Sechzehn", "krv.wav")));
    Put(std::string(kFolder) + "c_other.txt",
        Heading("Katalog") + Row("KRV001", "5", "1", "Anders", "anders.wav"));
    Put(std::string(kFolder) + "d_binary.txt",
        Heading() + Row("KRV001", "5", "1", "Bin", std::string("b\0n.wav", 7)));
    Put(std::string(kFolder) + "e_ignored.csv", Heading() + Row("KRV001", "5", "1", "C", "c.wav"));
  }

  std::vector<std::string> Tracks() {
    return Rows("TARCE2", 1, {"KATALOGNR", "TR_VERSION", "SF_NAME", "SF_STATUS"});
  }

  // Holds the lock of LOCK01 in a work area of its own, as another program would.
  void HoldLock() {
    ASSERT_TRUE(Use("TARCE2", "SHARED", "ANDERER"));
    ASSERT_TRUE(LESEN("ANDERER", 1, plat::Value("LOCK01         00501")));
    ASSERT_TRUE(SATZSPERRE("ANDERER"));
  }
};

TEST_F(ImportSfNamenTest, TestRunReportsAsTheRealRunAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(HoldLock());
  const std::string before = TableBytes("TARCE2");
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFNAMEN(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("TARCE2"), before);
  const std::string report = Get(kReport);
  EXPECT_EQ(report, GoldenOf(report, "import_sfnamen.golden"));

  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFNAMEN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kReport), report);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Protokoll öffnen?",
                                      R"(Datei: C:\Temp\VEO_Import_SoundfileNames.txt)"}));
  (void)plat::table::CurrentTableContext().Close("ANDERER");
  const std::string pad(60, ' ');
  const auto row = [&](const std::string& kat, const std::string& version, const std::string& name,
                       const std::string& status) {
    return kat + std::string(15 - kat.size(), ' ') + "|" + version +
           std::string(40 - version.size(), ' ') + "|" + name + std::string(60 - name.size(), ' ') +
           "|" + status;
  };
  EXPECT_EQ(Tracks(),
            (std::vector<std::string>{
                row("FASU 1056", "Short.WAV", "fasu.wav", "3"),
                row("GLEM1163", "Glem", "glem.wav", " "), row("KRV001", "Sechzehn", "krv.wav", "3"),
                row("LOCK01", "", "", " "), row("RUVE108", "Second", "W108_second.wav", "3")}));
}

TEST_F(ImportSfNamenTest, AnEmptyFolderGivesTheCountersWithZero) {
  for (const char* file : {"a_list.txt", "b_utf16.txt", "c_other.txt", "d_binary.txt"}) {
    std::filesystem::remove(root_ / kFolder / file);
  }
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFNAMEN(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get(kReport),
            std::string("VEO: IMport Soundfile-Namen aus \\temp\\import_soundfiles "
                        "16.12.2026\r\n===> Quell-Pfad: F:\\temp\\import_Soundfiles\\\r\n"
                        "TARCE2 Updates   :       0\r\nFehler           :       0\r\n"
                        "Bereit für Upload:       0\r\n"));
}

TEST_F(ImportSfNamenTest, AbortAtThePromptOpensNothing) {
  const std::string before = TableBytes("TARCE2");
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SFNAMEN(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists(kReport));
  EXPECT_EQ(TableBytes("TARCE2"), before);
}

}  // namespace
}  // namespace juv
