// The full-repertoire metadata import: the export table's rows and remarks,
// the track updates of the real run, the test run that fills the same
// table and changes no track, and the files that import nothing.
#include "util/jobs/veo/import_sf_sourceaudio.h"

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "util/batch/job_outcome.h"
#include "util/jobs/veo/veo_test_fixture.h"

namespace juv {
namespace {

constexpr char kFile[] = "F/temp/import_soundfiles_aus_sourceaudio/Gesamtrepertoire_Metadata.txt";
constexpr char kHeading[] = "Cat No\tTrack Number\tVersion\tTrack Title\tVersion\tFilename\r\n";

class ImportSfSourceAudioTest : public VeoJobTest {
 protected:
  void SetUp() override {
    VeoJobTest::SetUp();
    MakeTable("TARCE2");
    MakeTable("SMAT01");
    Fill("SMAT01", {{{"WERKNR", "0000001"}, {"TITEL1", "Werk Eins"}}});
    const auto track = [](const std::string& kat, const std::string& nr, const std::string& v,
                          const std::string& titel, const std::string& sf_name,
                          const std::string& status) {
      return std::vector<std::pair<std::string, std::string>>{
          {"KATALOGNR", kat},   {"TRACK_NR", nr},      {"VERSION_NR", v},    {"TRK_TITEL", titel},
          {"SF_NAME", sf_name}, {"SF_STATUS", status}, {"WERKNR", "0000001"}};
    };
    Fill("TARCE2", {track("KRV001", "012", "02", "LOVE SONG (INSTRUMENTAL)", "", ""),
                    track("KRV001", "005", "01", "SONG (A)", "has.wav", ""),
                    track("KRV001", "007", "01", "Done", "", "3"),
                    track("KRV001", "009", "01", "Locked", "", "")});
  }

  void Metadata() {
    Put(kFile, std::string(kHeading) +
                   "\"krv001\"\t12.2\t1\tLove Song\tMain\tTrack_A.zip.wav\r\n"
                   "KRV001\t5\t10\tOther\tV\tTRACK_B.ZIP\r\n"
                   "KRV001\t7\t1\tDone\tV\tdone.wav\r\n"
                   "   \t1\t1\tBlank\tV\tblank.wav\r\n"
                   "KRV001\t9\t1\tLocked\tV\tlocked.wav\r\n"
                   "KRV999\t1\t1\tNix\tV\tnix.wav\r\n");
  }

  std::vector<std::string> Export() {
    if (!JUV_USE("VEO_SoundfileUpdate.dbf", "EXPORT", {}, "READONLY", R"(C:\temp\)")) {
      return {"<not open>"};
    }
    std::vector<std::string> rows;
    for (const std::string& row :
         JobTableTest::Rows("EXPORT", 0,
                            {"INFO", "KATALOGNR", "TRACK_NR", "VERSION_NR", "IMP_TITEL", "TITEL1",
                             "SF_NAME", "TR_VERSION", "SF_STATUS", "WERKNR"})) {
      // Trailing blanks of each field off, for reading.
      std::string out;
      size_t start = 0;
      for (;;) {
        const size_t bar = row.find('|', start);
        const std::string field = row.substr(start, bar - start);
        out += field.substr(0, field.find_last_not_of(' ') + 1);
        if (bar == std::string::npos) break;
        out += '|';
        start = bar + 1;
      }
      rows.push_back(out);
    }
    (void)plat::table::CurrentTableContext().Close("EXPORT");
    return rows;
  }

  void HoldLock() {
    ASSERT_TRUE(Use("TARCE2", "SHARED", "ANDERER"));
    ASSERT_TRUE(LESEN("ANDERER", 1, plat::Value("KRV001         00901")));
    ASSERT_TRUE(SATZSPERRE("ANDERER"));
  }
};

TEST_F(ImportSfSourceAudioTest, RealRunMarksTracksAndExplainsEveryRow) {
  Metadata();
  ASSERT_NO_FATAL_FAILURE(HoldLock());
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"EXCEL-Protokoll öffnen?", "TARCE2 Updates:       2",
                                      "Fehler:       2", "Bereit für Upload:       2",
                                      R"(Datei: C:\temp\VEO_SoundfileUpdate.dbf)"}));
  EXPECT_EQ(Export(),
            (std::vector<std::string>{
                "Upload-Bereit/Update Track-Version/Update Soundfile-Name|KRV001|012|02|Love "
                "Song|Werk Eins|Track_A.wav|Main|3|0000001",
                "Check Titel!/Upload-Bereit/Update Track-Version|KRV001|005|01|Other|Werk "
                "Eins|has.wav|V|3|0000001",
                "Ignoriert: Upload-Status belegt!|KRV001|007|01|Done|Werk Eins|done.wav||3|0000001",
                "Track gesperrt! Kein Update!|KRV001|009|01|Locked|Werk Eins|locked.wav|||0000001",
                "Fehler Track nicht gefunden!|KRV999|001|01|Nix||nix.wav|||"}));
  EXPECT_EQ(Rows("TARCE2", 1, {"TRACK_NR", "SF_NAME", "TR_VERSION", "SF_STATUS"})[0],
            "005|has.wav" + std::string(53, ' ') + "|V" + std::string(39, ' ') + "|3");
}

TEST_F(ImportSfSourceAudioTest, TestRunFillsTheSameTableAndChangesNoTrack) {
  Metadata();
  const std::string before = TableBytes("TARCE2");
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT(), JobOutcome::kDoneTest);
  EXPECT_EQ(TableBytes("TARCE2"), before);
  const std::vector<std::string> test_rows = Export();
  ASSERT_EQ(test_rows.size(), 5u);
  // The tracks' old state, with the row's file name where the track had none.
  EXPECT_EQ(test_rows[0],
            "Upload-Bereit/Update Track-Version/Update Soundfile-Name|KRV001|012|02|Love "
            "Song|Werk Eins|Track_A.wav|||0000001");

  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT(), JobOutcome::kDoneReal);
  const std::vector<std::string> real_rows = Export();
  for (size_t i = 0; i < test_rows.size(); ++i) {
    EXPECT_EQ(test_rows[i].substr(0, test_rows[i].find('|')),
              real_rows[i].substr(0, real_rows[i].find('|')));
  }
  // A second run changes nothing and counts no update.
  responder_.AnswerKey(10);
  responder_.AnswerKey(27);
  EXPECT_EQ(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT(), JobOutcome::kDoneReal);
  EXPECT_EQ(LastMeldung()[1], "TARCE2 Updates:       0");
}

TEST_F(ImportSfSourceAudioTest, FilesThatImportNothing) {
  static constexpr char kNul[] = "KRV001\t5\t1\tx\0y\tV\tf.wav\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> content;
    const char* message;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Datei nicht gefunden:"},
      {"empty", std::string(), "Spaltenüberschriften weichen ab!"},
      {"lower case heading",
       std::string("cat no\tTrack Number\tVersion\tTrack Title\tVersion\tFilename\r\nKRV001\t5\t1\t"
                   "x\tV\tf.wav\r\n"),
       "Spaltenüberschriften weichen ab!"},
      {"not text", std::string(kHeading) + std::string(kNul, sizeof kNul - 1),
       "Keine Textdatei - nichts importiert!"},
  };
  const std::string before = TableBytes("TARCE2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / kFile);
    if (c.content) Put(kFile, *c.content);
    responder_.AnswerKey(10);
    responder_.AnswerKey(0);   // the message
    responder_.AnswerKey(27);  // the end question
    EXPECT_EQ(VEO_IMPORT_SF_SOURCEAUDIO_KOMPLETT(), JobOutcome::kDoneReal);
    EXPECT_EQ(FirstLines()[FirstLines().size() - 2], std::string(c.message));
    EXPECT_EQ(LastMeldung()[1], "TARCE2 Updates:       0");
    EXPECT_TRUE(Export().empty());
  }
  EXPECT_EQ(TableBytes("TARCE2"), before);
}

}  // namespace
}  // namespace juv
