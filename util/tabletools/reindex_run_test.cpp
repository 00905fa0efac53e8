#include "util/tabletools/reindex_run.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/left_out.h"
#include "framework/util/file_ops.h"
#include "framework/util/sound.h"
#include "platform/gui/runtime.h"
#include "platform/os/file_ops.h"
#include "platform/table/cdx_index.h"
#include "platform/table/collation.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_dump.h"
#include "platform/table/test_child_process.h"
#include "platform/table/test_data.h"
#include "platform/table/test_kept_orders.h"
#include "platform/table/work_area.h"
#include "util/tabletools/tabletools_test_fixture.h"

namespace juv::reindex {
namespace {

using plat::Value;
using plat::table::CdxFile;
using plat::table::CdxTagOptions;
using plat::table::IndexEntry;
using plat::table::TableEngine;

constexpr const char* kReindexRunDaten = R"(F:\ALLGEM\DATEN\)";

class AllReindexTest : public TableToolsTest {
 protected:
  void SetUp() override {
    TableToolsTest::SetUp();
    old_player_ = SetTonePlayer([](const Tone&) {});
  }
  void TearDown() override {
    SetTonePlayer(old_player_);
    TableToolsTest::TearDown();
  }

  static std::string Path(const std::string& file) { return kReindexRunDaten + file; }

  // A registered table NAME with `records` rows (NR "0001".., NAME) and the
  // numbered NTX files on NR and UPPER(NAME).
  void MakeRegistered(const std::string& name, int records, int keys,
                      TableEngine engine = TableEngine::kDbfNtx) {
    std::vector<std::vector<Value>> rows;
    for (int i = records; i >= 1; --i) {
      char nr[12];
      std::snprintf(nr, sizeof nr, "%04d", i);
      rows.push_back({Value(nr), Value("name " + std::to_string(i))});
    }
    MakeTable(Path(name + ".DBF"), {{"NR", 'C', 4, 0}, {"NAME", 'C', 20, 0}}, rows, engine);
    const char* expressions[] = {"NR", "UPPER(NAME)", "NAME+NR"};
    for (int k = 1; k <= keys && engine == TableEngine::kDbfNtx; ++k) {
      MakeNtx(Path(name + ".DBF"), Path(name + "K" + std::to_string(k) + ".NTX"),
              expressions[k - 1]);
    }
    registry_.push_back({name, engine == TableEngine::kDbfNtx ? keys : 0, kReindexRunDaten});
    SetTableRegistry(registry_);
  }

  // Appends records with the indexes closed: they miss the new keys.
  void AppendBehindIndexes(const std::string& name, int from, int to,
                           TableEngine engine = TableEngine::kDbfNtx) {
    // FOXCDX would open the table's own CDX: it steps aside meanwhile.
    const std::filesystem::path cdx = plat::os::HostPath(Path(name + ".CDX"));
    const std::filesystem::path aside = cdx.string() + ".aside";
    if (engine == TableEngine::kFoxCdx) std::filesystem::rename(cdx, aside);
    auto area = OpenTable(Path(name + ".DBF"), {}, engine);
    for (int i = from; i <= to; ++i) {
      ASSERT_TRUE(area->AppendBlank().ok());
      char nr[8];
      std::snprintf(nr, sizeof nr, "%04d", i);
      ASSERT_TRUE(area->Put(1, Value(nr)).ok());
      ASSERT_TRUE(area->Put(2, Value("name " + std::to_string(i))).ok());
    }
    ASSERT_TRUE(area->Close().ok());
    if (engine == TableEngine::kFoxCdx) std::filesystem::rename(aside, cdx);
  }

  // Every record 1..n is found by a seek of its number on order 1.
  void ExpectAllFound(const std::string& name, int n, const std::vector<std::string>& indexes,
                      TableEngine engine = TableEngine::kDbfNtx) {
    std::vector<std::string> paths;
    for (const std::string& i : indexes) paths.push_back(Path(i));
    auto area = OpenTable(Path(name + ".DBF"), paths, engine);
    ASSERT_NE(area, nullptr);
    for (int i = 1; i <= n; ++i) {
      char nr[12];
      std::snprintf(nr, sizeof nr, "%04d", i);
      plat::Result<bool> found = area->Seek(Value(nr));
      ASSERT_TRUE(found.ok()) << found.status().message();
      EXPECT_TRUE(*found) << name << " " << nr;
    }
  }

  std::string Bytes(const std::string& file) {
    plat::os::OsResult<std::string> bytes = plat::os::ReadWholeFile(Path(file));
    return bytes.ok() ? *bytes : "";
  }

  int Run(const ReindexHooks& hooks = {}) {
    ReindexState state;
    return All_Reindex(state, hooks);
  }

  std::vector<TableRegistryRow> registry_;
  TonePlayer old_player_;
};

// A missing index file that cannot be made anew: the box says whether the
// description is missing (naming where it was looked for), does not read, or
// lacks the key; the table is skipped and the others are rebuilt.
TEST_F(AllReindexTest, SkipsATableWhoseMissingIndexHasNoDescription) {
  const std::string without_key =
      "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#FELD1#NR#C#4#0##\r\n#FELD2#NAME#C#20#0##\r\n"
      "#KEY1#BBBK1#NR#\r\n";
  struct Case {
    const char* what;
    const char* description;  // written to F:\CLDDF\BBB.DDF; nullptr: none
    int boxes;                // error boxes before the question
    std::vector<std::string> tail;
    bool folder = false;  // a folder at C:\CLDDF\BBB.DDF
  };
  const Case cases[] = {
      {"no description",
       nullptr,
       1,
       {"Keine Tabellenbeschreibung vorhanden:", R"(C:\CLDDF\BBB.DDF)", R"(F:\CLDDF\BBB.DDF)"}},
      {"unreadable description",
       "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#FELD1#NR#X#4#0##\r\n",
       2,  // READ_DDF's own box first
       {"Tabellenbeschreibung nicht lesbar:", R"(F:\CLDDF\BBB.DDF)"}},
      {"description without the key",
       without_key.c_str(),
       1,
       {"Kein Schlüssel in der Tabellenbeschreibung:", R"(F:\CLDDF\BBB.DDF)"}},
      {"a folder at the description's name",
       without_key.c_str(),
       1,
       {"Tabellenbeschreibung nicht lesbar:", R"(C:\CLDDF\BBB.DDF)"},
       true},
  };
  MakeRegistered("AAA", 5, 2);
  MakeRegistered("BBB", 5, 3);
  MakeRegistered("CCC", 5, 0);
  std::filesystem::remove(plat::os::HostPath(Path("BBBK2.NTX")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestResponder responder(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(responder);
    (void)plat::os::FileDelete(R"(F:\CLDDF\BBB.DDF)");
    if (c.description != nullptr) WriteFile(R"(F:\CLDDF\BBB.DDF)", c.description);
    const std::filesystem::path folder = plat::os::HostPath(R"(C:\CLDDF\BBB.DDF)");
    if (c.folder) std::filesystem::create_directories(folder);
    struct RemoveFolder {
      std::filesystem::path path;
      ~RemoveFolder() { std::filesystem::remove(path); }
    } remove_folder{c.folder ? folder : std::filesystem::path()};
    for (int i = 0; i < c.boxes; ++i) responder.AnswerKey(13);
    responder.AnswerKey(27);  // REINDEX abbrechen? ~Nein, at the skipped table
    EXPECT_EQ(Run(), 2);
    const std::vector<TestResponder::Shown> shown = responder.shown();
    const auto box = std::find_if(shown.begin(), shown.end(), [](const TestResponder::Shown& s) {
      return !s.lines.empty() && s.lines[0] == "Indexdatei nicht vorhanden:";
    });
    ASSERT_NE(box, shown.end());
    std::vector<std::string> want = {"Indexdatei nicht vorhanden:", Path("BBBK2.NTX")};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(box->lines, want);
    EXPECT_EQ(box->picture, kPictureError);
    const std::vector<std::string> closing = {"REINDEX beendet.",
                                              "Es wurden 2 Dateien reindiziert.",
                                              "1 Dateien konnten nicht reindiziert werden!"};
    EXPECT_EQ(shown.back().lines, closing);
    EXPECT_EQ(shown.back().picture, kPictureWarning);
    EXPECT_EQ(Tables().Find("REINDEX_X"), nullptr);
    EXPECT_EQ(HostNames("F/ALLGEM/DATEN"),
              (std::vector<std::string>{"AAA.DBF", "AAAK1.NTX", "AAAK2.NTX", "BBB.DBF",
                                        "BBBK1.NTX", "BBBK3.NTX", "CCC.DBF"}));
  }
}

// A damaged or missing index file is made anew with the key its table's
// description gives; what the damaged file says is not trusted.
TEST_F(AllReindexTest, RebuildsDamagedAndMissingIndexesFromTheDescription) {
  MakeRegistered("AAA", 30, 2);
  MakeRegistered("BBB", 5, 1);
  WriteFile(R"(F:\CLDDF\AAA.DDF)",
            "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#FELD1#NR#C#4#0##\r\n#FELD2#NAME#C#20#0##\r\n"
            "#KEY1#AAAK1#NR#\r\n#KEY2#AAAK2#UPPER(NAME)#\r\n");
  WriteFile(Path("AAAK1.NTX"), std::string(1024, '\x7f'));
  std::filesystem::remove(plat::os::HostPath(Path("AAAK2.NTX")));
  AppendBehindIndexes("AAA", 31, 40);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"REINDEX beendet.", "Es wurden 2 Dateien reindiziert.",
                                      "Nach der Tabellenbeschreibung neu angelegt:",
                                      Path("AAAK1.NTX"), Path("AAAK2.NTX")}));
  EXPECT_EQ(responder_.shown().back().picture, kPictureInfo);
  ExpectAllFound("AAA", 40, {"AAAK1.NTX", "AAAK2.NTX"});
  std::vector<std::filesystem::path> orders = {plat::os::HostPath(Path("AAAK1.NTX")),
                                               plat::os::HostPath(Path("AAAK2.NTX"))};
  const plat::Result<std::string> dump =
      plat::table::DumpTable(plat::os::HostPath(Path("AAA.DBF")), orders);
  ASSERT_TRUE(dump.ok()) << dump.status().message();
  EXPECT_NE(dump->find("key NR"), std::string::npos) << *dump;
  EXPECT_NE(dump->find("key UPPER(NAME)"), std::string::npos) << *dump;
}

TEST_F(AllReindexTest, MakesAMissingCdxFromTheDescription) {
  oMainWindow().cADS_TableType = "CDX";
  MakeRegistered("AAA", 20, 0, TableEngine::kFoxCdx);
  registry_.back().key_count = 2;
  SetTableRegistry(registry_);
  WriteFile(R"(C:\CLDDF\AAA.DDF)",
            "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#KEY1#NR#NR#\r\n#KEY2#NAME#UPPER(NAME)#\r\n");
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"REINDEX beendet.", "Es wurden 1 Dateien reindiziert.",
                                "Nach der Tabellenbeschreibung neu angelegt:", Path("AAA.CDX")}));
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"), (std::vector<std::string>{"AAA.CDX", "AAA.DBF"}));
  ExpectAllFound("AAA", 20, {}, TableEngine::kFoxCdx);
}

TEST_F(AllReindexTest, MakesADamagedCdxAnewFromTheDescription) {
  oMainWindow().cADS_TableType = "CDX";
  MakeRegistered("AAA", 20, 0, TableEngine::kFoxCdx);
  WriteFile(Path("AAA.CDX"), std::string(2048, '\x7f'));
  WriteFile(R"(C:\CLDDF\AAA.DDF)",
            "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#KEY1#NR#NR#\r\n#KEY2#NAME#UPPER(NAME)#\r\n");
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(
      responder_.MessageLines(),
      (std::vector<std::string>{"REINDEX beendet.", "Es wurden 1 Dateien reindiziert.",
                                "Nach der Tabellenbeschreibung neu angelegt:", Path("AAA.CDX")}));
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"), (std::vector<std::string>{"AAA.CDX", "AAA.DBF"}));
  ExpectAllFound("AAA", 20, {}, TableEngine::kFoxCdx);
}

// The exclusive rebuild replaces each file safely on its own: no copy of an
// index is made beside it while the table is in work.
TEST_F(AllReindexTest, RebuildsWithoutCopyingIndexesAside) {
  MakeRegistered("AAA", 20, 2);
  AppendBehindIndexes("AAA", 21, 25);
  std::vector<std::string> during;
  ReindexHooks hooks;
  hooks.show_statics = [&](std::string_view action) {
    if (action == "DATEI") during = HostNames("F/ALLGEM/DATEN");
  };
  responder_.AnswerKey(13);
  ReindexState state;
  EXPECT_EQ(All_Reindex(state, hooks), 1);
  EXPECT_EQ(during, (std::vector<std::string>{"AAA.DBF", "AAAK1.NTX", "AAAK2.NTX"}));
  ExpectAllFound("AAA", 25, {"AAAK1.NTX", "AAAK2.NTX"});
}

// One short signal that nobody waits for, not a sequence of tones.
TEST_F(AllReindexTest, EndsWithOneSignal) {
  MakeRegistered("AAA", 5, 1);
  std::vector<Tone> played;
  SetTonePlayer([&](const Tone& tone) { played.push_back(tone); });
  std::vector<int> beeps;
  const plat::gui::ToneSink old_sink =
      plat::gui::SetToneSink([&](int hz, int) { beeps.push_back(hz); });
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  plat::gui::SetToneSink(old_sink);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(beeps.size(), 1u);
}

TEST_F(AllReindexTest, RepairsStaleAndInterruptedIndexes) {
  MakeRegistered("AAA", 50, 2);
  AppendBehindIndexes("AAA", 51, 80);
  MakeRegistered("BBB", 50, 2);
  {
    auto area = OpenTable(Path("BBB.DBF"), {Path("BBBK1.NTX"), Path("BBBK2.NTX")});
    ASSERT_TRUE(area->OrderAt(1).index->MarkStale().ok());
  }
  AppendBehindIndexes("BBB", 51, 60);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(responder_.MessageLines().back(), "Es wurden 2 Dateien reindiziert.");
  ExpectAllFound("AAA", 80, {"AAAK1.NTX", "AAAK2.NTX"});
  ExpectAllFound("BBB", 60, {"BBBK1.NTX", "BBBK2.NTX"});
}

// One record whose key cannot be made (its text would grow past what a key
// expression may make) does not stop the rebuild: the other records are
// built, the box and the run's left-out count name it.
TEST_F(AllReindexTest, ARecordWithoutAKeyIsLeftOutAndNamed) {
  MakeRegistered("CCC", 3, 0);
  MakeNtx(Path("CCC.DBF"), Path("CCCK1.NTX"), "PADR(NAME,IIF(NR=\"0070\",70000,20))");
  registry_.back().key_count = 1;
  SetTableRegistry(registry_);
  AppendBehindIndexes("CCC", 70, 70);
  ForgetLeftOut();
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Sätze ohne bildbaren Schlüssel sind nicht im Index:"),
            lines.end());
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 1);
  ASSERT_FALSE(note.reasons.empty());
  EXPECT_EQ(note.reasons.front(), "Sätze nicht im Index: CCC");
}

TEST_F(AllReindexTest, LeavesATableHeldElsewhereAlone) {
  MakeRegistered("AAA", 5, 1);
  AppendBehindIndexes("AAA", 6, 9);
  const std::string before = Bytes("AAAK1.NTX");
  auto held = OpenTable(Path("AAA.DBF"));
  TestResponder responder(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(responder);
  responder.AnswerKey(13);  // the open failure
  responder.AnswerKey(27);
  responder.AnswerKey(13);
  EXPECT_EQ(Run(), 0);
  // The error log names the window whose open failed.
  const plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\_JUV_Error_Log.TXT)");
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find("Fehler beim Öffnen der Tabelle: AAA"), std::string::npos) << *log;
  EXPECT_NE(log->find("Fenster: Win_U_REINDEX"), std::string::npos) << *log;
  const std::vector<std::string> lines = responder.MessageLines();
  const std::vector<std::string> closing(lines.end() - 3, lines.end());
  EXPECT_EQ(closing,
            (std::vector<std::string>{"REINDEX beendet.", "Es wurden 0 Dateien reindiziert.",
                                      "1 Dateien konnten nicht reindiziert werden!"}));
  EXPECT_EQ(Bytes("AAAK1.NTX"), before);
}

TEST_F(AllReindexTest, ReplacesLeftoverCopiesAndRefusesUnreadableIndexes) {
  MakeRegistered("AAA", 5, 1);
  MakeRegistered("BBB", 5, 1);
  WriteFile(Path("AAAK1.NTX_NEU"), "left behind by a run that was cut short");
  WriteFile(Path(".AAAK1.NTX_NEU.4711.1.tmp"), "cut short while copying");
  WriteFile(Path("BBBK1.NTX"), "no index at all");
  responder_.AnswerKey(13);  // Indexdatei nicht lesbar
  responder_.AnswerKey(27);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_EQ(lines[0], "Indexdatei nicht lesbar:");
  EXPECT_EQ(lines[1], Path("BBBK1.NTX"));
  EXPECT_EQ(lines.back(), "1 Dateien konnten nicht reindiziert werden!");
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"),
            (std::vector<std::string>{"AAA.DBF", "AAAK1.NTX", "BBB.DBF", "BBBK1.NTX"}));
  EXPECT_EQ(Bytes("BBBK1.NTX"), "no index at all");
  ExpectAllFound("AAA", 5, {"AAAK1.NTX"});
}

TEST_F(AllReindexTest, RebuildsEveryTagOfACdxInstallation) {
  oMainWindow().cADS_TableType = "CDX";
  MakeRegistered("AAA", 20, 0, TableEngine::kFoxCdx);
  {
    auto area = OpenTable(Path("AAA.DBF"), {}, TableEngine::kFoxCdx);
    for (const char* tag : {"NR", "NAME"}) {
      plat::table::IndexCreateOptions options;
      options.tag = tag;
      options.key_expression = tag;
      ASSERT_TRUE(area->CreateIndex(options).ok());
    }
  }
  AppendBehindIndexes("AAA", 21, 30, TableEngine::kFoxCdx);
  std::vector<std::string> keys;
  ReindexHooks hooks;
  ReindexState state;
  hooks.show_statics = [&](std::string_view action) {
    if (action == "DATEI") keys = state.aKeys;
  };
  responder_.AnswerKey(13);
  EXPECT_EQ(All_Reindex(state, hooks), 1);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"NAME", "NR"}));
  EXPECT_EQ(HostNames("F/ALLGEM/DATEN"), (std::vector<std::string>{"AAA.CDX", "AAA.DBF"}));
  ExpectAllFound("AAA", 30, {}, TableEngine::kFoxCdx);
}

// Plays another program that keeps a CDX for table `name` of MakeRegistered
// with a tag on NAME holding every record, beside `others` (tags of its own
// this program cannot build, empty).
void WriteOtherProgramsCdx(const std::string& cdx, int records,
                           const std::vector<CdxTagOptions>& others) {
  ASSERT_EQ(plat::table::RunChild([&] {
              plat::Result<std::unique_ptr<CdxFile>> file =
                  CdxFile::Create(plat::os::HostPath(cdx));
              if (!file.ok()) return 1;
              std::vector<IndexEntry> names;
              for (int i = records; i >= 1; --i) {
                std::string key = "name " + std::to_string(i);
                key.resize(20, ' ');
                names.push_back({key, static_cast<plat::table::RecNo>(records - i + 1)});
              }
              if (!(*file)->AddTag({"FREMD", "NAME", "", 20}, names).ok()) return 2;
              for (const CdxTagOptions& other : others) {
                if (!(*file)->AddTag(other, {}).ok()) return 3;
              }
              return (*file)->Sync().ok() ? 0 : 4;
            }),
            0);
}

// Another program's tags the table layer cannot build (a function it does
// not know, a number in 9 bytes) stay as they are, page for page; the sound
// tag beside them is rebuilt; the box, the error log and the closing message
// name each kept tag, and the run counts them as left out and the table as
// partly rebuilt, not among the rebuilt ones.
TEST_F(AllReindexTest, KeepsOtherProgramsTagsItCannotBuildAndNamesThem) {
  oMainWindow().cADS_TableType = "CDX";
  MakeRegistered("AAA", 20, 0, TableEngine::kFoxCdx);
  MakeRegistered("BBB", 3, 0, TableEngine::kFoxCdx);
  CdxTagOptions klang{"KLANG", "SOUNDEX(NAME)", "", 4};
  CdxTagOptions zahl{"ZAHL", "VAL(NR)", "", 9};
  zahl.key_type = 'N';
  WriteOtherProgramsCdx(Path("AAA.CDX"), 20, {klang, zahl});
  WriteFile(R"(C:\CLDDF\AAA.DDF)",
            "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#KEY1#NR#NR#\r\n#KEY2#NAME#UPPER(NAME)#\r\n");
  AppendBehindIndexes("AAA", 21, 30, TableEngine::kFoxCdx);
  const std::filesystem::path cdx = plat::os::HostPath(Path("AAA.CDX"));
  const std::string klang_pages = plat::table::TagPages(cdx, "KLANG");
  const std::string zahl_pages = plat::table::TagPages(cdx, "ZAHL");
  ForgetLeftOut();
  responder_.AnswerKey(13);  // the kept tags
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);
  const std::vector<TestResponder::Shown> shown = responder_.shown();
  std::vector<std::vector<std::string>> boxes;
  for (const TestResponder::Shown& box : shown) {
    if (box.kind == BoxKind::kMeldung) boxes.push_back(box.lines);
  }
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_EQ(boxes[0].size(), 4u);
  EXPECT_EQ(boxes[0][0], "Indizes unverändert behalten, hier nicht aufzubauen:");
  EXPECT_EQ(boxes[0][1], "Datei: AAA");
  EXPECT_TRUE(boxes[0][2].starts_with(Path("AAA.CDX") + " (KLANG): ")) << boxes[0][2];
  // The reason in German, as every message.
  EXPECT_NE(boxes[0][2].find("Ausdruck SOUNDEX(NAME): unbekannte Funktion SOUNDEX()"),
            std::string::npos)
      << boxes[0][2];
  EXPECT_TRUE(boxes[0][3].starts_with(Path("AAA.CDX") + " (ZAHL): ")) << boxes[0][3];
  EXPECT_NE(boxes[0][3].find("Schlüssellänge 9 statt 8 für Zahlen"), std::string::npos)
      << boxes[0][3];
  EXPECT_EQ(boxes[1],
            (std::vector<std::string>{"REINDEX beendet.", "Es wurden 1 Dateien reindiziert.",
                                      "1 Dateien teilweise reindiziert.",
                                      "Unverändert behalten, hier nicht aufzubauen:",
                                      Path("AAA.CDX") + " (KLANG)", Path("AAA.CDX") + " (ZAHL)"}));
  EXPECT_EQ(shown.back().picture, kPictureWarning);
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 2);
  ASSERT_FALSE(note.reasons.empty());
  EXPECT_EQ(note.reasons.front(), "Index unverändert behalten: AAA");
  plat::os::OsResult<std::string> log = plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\)" +
                                                                std::string(kErrorLogFile));
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find(Path("AAA.CDX") + " (ZAHL): Tag ZAHL (VAL(NR)): Schlüssellänge 9 statt 8"),
            std::string::npos)
      << *log;
  // Nothing of the description came in, the other program's tags are
  // as they were, and the sound one holds the records appended behind it.
  EXPECT_EQ(plat::table::TagPages(cdx, "KLANG"), klang_pages);
  EXPECT_EQ(plat::table::TagPages(cdx, "ZAHL"), zahl_pages);
  plat::Result<std::unique_ptr<CdxFile>> file = CdxFile::Open(cdx, plat::table::ShareMode::kReadOnly);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ((*file)->Tags().size(), 3u);
  EXPECT_EQ((*file)->Tag("NR"), nullptr);
  file->reset();
  auto area = OpenTable(Path("AAA.DBF"), {}, TableEngine::kFoxCdx);
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->WriteRefusal().ok());
  for (int i = 1; i <= 30; ++i) {
    plat::Result<bool> found = area->Seek(Value("name " + std::to_string(i)));
    ASSERT_TRUE(found.ok()) << found.status().message();
    EXPECT_TRUE(*found) << i;
  }
}

// The same for an NTX file of another program: kept as it is, named, and
// the table's other index rebuilt.
TEST_F(AllReindexTest, KeepsAnNtxOfAnotherProgramItCannotBuild) {
  MakeRegistered("AAA", 5, 2);
  ASSERT_EQ(plat::table::RunChild([&] {
              return plat::table::CreateNtx(plat::os::HostPath(Path("AAAK2.NTX")),
                                            {.key_expression = "SOUNDEX(NAME)", .key_length = 4},
                                            {})
                             .ok()
                         ? 0
                         : 1;
            }),
            0);
  AppendBehindIndexes("AAA", 6, 8);
  const std::string before = Bytes("AAAK2.NTX");
  ForgetLeftOut();
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Indizes unverändert behalten, hier nicht aufzubauen:");
  EXPECT_TRUE(lines[2].starts_with(Path("AAAK2.NTX") + " (AAAK2): ")) << lines[2];
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{
                "REINDEX beendet.", "Es wurden 0 Dateien reindiziert.",
                "1 Dateien teilweise reindiziert.",
                "Unverändert behalten, hier nicht aufzubauen:", Path("AAAK2.NTX") + " (AAAK2)"}));
  EXPECT_EQ(LeftOutSoFar().count, 1);
  EXPECT_EQ(Bytes("AAAK2.NTX"), before);
  ExpectAllFound("AAA", 8, {"AAAK1.NTX"});
}

// Another program keyed an NTX file over UPPER(NAME) in its own form (it
// upper-cases ASCII letters only): the file is sound and in sequence, but
// holds other keys than ours for the names with umlauts. The run keeps it
// byte for byte, names it with the count, rebuilds the other index and
// ends as a run that left something out.
TEST_F(AllReindexTest, KeepsAnNtxKeyedInAnotherFormAndCountsTheRecords) {
  const std::vector<std::string> names = {"müller", "meier", "jäger", "schmidt", "öhler"};
  std::vector<std::vector<Value>> rows;
  for (size_t i = 0; i < names.size(); ++i) {
    rows.push_back({Value("000" + std::to_string(i + 1)), Value(names[i])});
  }
  MakeTable(Path("AAA.DBF"), {{"NR", 'C', 4, 0}, {"NAME", 'C', 20, 0}}, rows, TableEngine::kDbfNtx);
  MakeNtx(Path("AAA.DBF"), Path("AAAK1.NTX"), "NR");
  MakeNtx(Path("AAA.DBF"), Path("AAAK2.NTX"), "UPPER(NAME)");
  registry_.push_back({"AAA", 2, kReindexRunDaten});
  SetTableRegistry(registry_);
  ASSERT_EQ(plat::table::RunChild([&] {
              plat::Result<std::unique_ptr<plat::table::IndexOrder>> ntx = plat::table::OpenNtx(
                  plat::os::HostPath(Path("AAAK2.NTX")), plat::table::ShareMode::kExclusive);
              if (!ntx.ok()) return 1;
              std::vector<IndexEntry> entries;
              for (size_t i = 0; i < names.size(); ++i) {
                std::string key = names[i];
                for (char& c : key) {
                  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                }
                key.resize(20, ' ');
                entries.push_back({key, static_cast<plat::table::RecNo>(i + 1)});
              }
              if (!(*ntx)->Rebuild(entries).ok()) return 2;
              return (*ntx)->Flush().ok() ? 0 : 3;
            }),
            0);
  AppendBehindIndexes("AAA", 6, 8);
  const std::string before = Bytes("AAAK2.NTX");
  ForgetLeftOut();
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  // Partly rebuilt, so not counted as reindexed.
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Indizes unverändert behalten, hier nicht aufzubauen:");
  EXPECT_EQ(lines[1], "Datei: AAA");
  // Three names differ (müller, jäger, öhler); the records appended behind
  // the index's back are missing from it, which is no other key.
  EXPECT_TRUE(lines[2].starts_with(Path("AAAK2.NTX") + " (AAAK2): Sätze unter einem anderen " +
                                   "Schlüssel als dem hier gebildeten: 3"))
      << lines[2];
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Unverändert behalten, hier nicht aufzubauen:",
                                      Path("AAAK2.NTX") + " (AAAK2)"}));
  const LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 1);
  ASSERT_FALSE(note.reasons.empty());
  EXPECT_EQ(note.reasons.front(), "Index unverändert behalten: AAA");
  plat::os::OsResult<std::string> log =
      plat::os::ReadWholeFile(R"(F:\ALLGEM\PROT\)" + std::string(kErrorLogFile));
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log->find(Path("AAAK2.NTX") +
                      " (AAAK2): Sätze unter einem anderen Schlüssel als dem hier gebildeten: 3"),
            std::string::npos)
      << *log;
  EXPECT_EQ(Bytes("AAAK2.NTX"), before);
  ExpectAllFound("AAA", 8, {"AAAK1.NTX"});
}

// The other engine's SORTIERT: NAME sorts Ä between A and B (the German
// sequence), its keys are ours. The rebuild makes it anew in that sequence,
// leaves nothing out and names nothing.
TEST_F(AllReindexTest, RebuildsATagInTheGermanSequenceInThatSequence) {
  ASSERT_TRUE(plat::table::RequireTestData({"foreign-keys-2/SORTIERT.dbf",
                                            "foreign-keys-2/SORTIERT.fpt",
                                            "foreign-keys-2/SORTIERT.cdx"}));
  oMainWindow().cADS_TableType = "CDX";
  for (const char* ext : {"dbf", "fpt", "cdx"}) {
    std::string upper = ext;
    for (char& c : upper) c = static_cast<char>(c - 32);
    const std::filesystem::path host = plat::os::HostPath(Path("SORTIERT." + upper));
    std::filesystem::copy_file(
        plat::table::kTestData / "foreign-keys-2" / ("SORTIERT." + std::string(ext)), host);
    std::filesystem::permissions(host, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  registry_ = {{"SORTIERT", 0, kReindexRunDaten}};
  SetTableRegistry(registry_);
  const std::string table = Bytes("SORTIERT.DBF");
  ForgetLeftOut();
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 1);  // the one table, rebuilt
  for (const std::string& line : responder_.MessageLines()) {
    EXPECT_EQ(line.find("Sortierfolge"), std::string::npos) << line;
  }
  EXPECT_EQ(LeftOutSoFar().count, 0);
  EXPECT_EQ(Bytes("SORTIERT.DBF"), table);
  // NAME stands in the German sequence its entries showed.
  plat::Result<std::unique_ptr<plat::table::WorkArea>> a = plat::table::WorkArea::Open(
      {plat::os::HostPath(Path("SORTIERT.DBF")), "", plat::table::ShareMode::kReadOnly,
       plat::table::TableEngine::kFoxCdx, {}});
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->SetOrder("NAME").ok());
  ASSERT_TRUE((*a)->GoTop().ok());
  std::string before;
  int records = 0;
  const plat::table::GermanSequence& german = plat::table::German(plat::table::CodePage::k1252);
  while (!(*a)->eof()) {
    const std::string name = (*a)->Get("NAME")->AsString();
    EXPECT_LE(plat::table::CompareGerman(german, before, name), 0) << before << " / " << name;
    before = name;
    ++records;
    ASSERT_TRUE((*a)->Skip(1).ok());
  }
  EXPECT_EQ(static_cast<uint32_t>(records), (*a)->RecordCount().value_or(0));
  ASSERT_TRUE((*a)->Close().ok());
}

// The other engine's files over STRTRAN, REPLICATE, PADL and STUFF: every
// tag is built, to the sequences the other engine saw.
TEST_F(AllReindexTest, RebuildsTheOtherEnginesTagsOverItsFunctions) {
  ASSERT_TRUE(plat::table::RequireTestData({"FREMD.dbf", "FREMD.fpt", "FREMD.cdx",
                                            "FREMD.expected.txt", "FREMDN.dbf", "FREMDN1.ntx",
                                            "FREMDN2.ntx", "FREMDN.expected.txt"}));
  for (const bool cdx : {true, false}) {
    SCOPED_TRACE(cdx ? "CDX" : "NTX");
    oMainWindow().cADS_TableType = cdx ? "CDX" : "NTX";
    const std::string name = cdx ? "FREMD" : "FREMDN";
    std::vector<std::pair<std::string, std::string>> files = {{name + ".dbf", name + ".DBF"}};
    if (cdx) {
      files.push_back({"FREMD.fpt", "FREMD.FPT"});
      files.push_back({"FREMD.cdx", "FREMD.CDX"});
    } else {
      files.push_back({"FREMDN1.ntx", "FREMDNK1.NTX"});
      files.push_back({"FREMDN2.ntx", "FREMDNK2.NTX"});
    }
    for (const auto& [from, to] : files) {
      const std::filesystem::path host = plat::os::HostPath(Path(to));
      std::filesystem::copy_file(plat::table::kTestData / from, host);
      std::filesystem::permissions(host, std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add);
    }
    registry_ = {{name, cdx ? 0 : 2, kReindexRunDaten}};
    SetTableRegistry(registry_);
    responder_.AnswerKey(13);
    EXPECT_EQ(Run(), 1);
    const std::vector<std::string> lines = responder_.MessageLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"REINDEX beendet.", "Es wurden 1 Dateien reindiziert."}));
    std::vector<std::filesystem::path> ntx;
    if (!cdx) {
      ntx = {plat::os::HostPath(Path("FREMDNK1.NTX")), plat::os::HostPath(Path("FREMDNK2.NTX"))};
    }
    const plat::Result<std::string> dump =
        plat::table::DumpTable(plat::os::HostPath(Path(name + ".DBF")), ntx);
    ASSERT_TRUE(dump.ok()) << dump.status().message();
    const std::string expected = plat::table::ReadTestData(cdx ? "FREMD.expected.txt"
                                                               : "FREMDN.expected.txt");
    auto sequences = [](const std::string& text) {
      std::string out;
      for (size_t at = text.find("\nseq "); at != std::string::npos;
           at = text.find("\nseq ", at + 1)) {
        out += text.substr(at + 1, text.find('\n', at + 1) - at);
      }
      return out;
    };
    EXPECT_FALSE(sequences(expected).empty());
    EXPECT_TRUE(sequences(*dump) == sequences(expected));
    if (cdx) {
      EXPECT_TRUE(*dump == expected);
    }
  }
}

// A damaged CDX whose tag directory names tags the description lacks, another
// program's, is not made anew from the description: it stays as it is, the
// box names those tags, and the table is skipped.
TEST_F(AllReindexTest, LeavesADamagedCdxWithOtherProgramsTagsAsItIs) {
  oMainWindow().cADS_TableType = "CDX";
  MakeRegistered("AAA", 20, 0, TableEngine::kFoxCdx);
  // A tag of binary numbers over a text key: no key of this table fits it.
  WriteOtherProgramsCdx(Path("AAA.CDX"), 20, {{"KURZ", "NAME", "", 8, false, false, 'N'}});
  WriteFile(R"(C:\CLDDF\AAA.DDF)",
            "#PFAD#%TONVERA%\\ALLGEM\\DATEN#\r\n#KEY1#NR#NR#\r\n#KEY2#NAME#UPPER(NAME)#\r\n");
  const std::string before = Bytes("AAA.CDX");
  responder_.AnswerKey(13);  // not made anew
  responder_.AnswerKey(27);  // go on
  responder_.AnswerKey(13);
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> lines = responder_.MessageLines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{
                "Indexdatei nicht lesbar:", Path("AAA.CDX"),
                R"(Tags ohne Eintrag in C:\CLDDF\AAA.DDF:)", "FREMD (NAME)", "KURZ (NAME)",
                "Die Datei bleibt unverändert, die Tags anderer Programme erhalten."}));
  EXPECT_EQ(lines.back(), "1 Dateien konnten nicht reindiziert werden!");
  EXPECT_EQ(Bytes("AAA.CDX"), before);
}

TEST_F(AllReindexTest, EscAsksOnceAfterTheTableInWork) {
  MakeRegistered("AAA", 5, 1);
  MakeRegistered("BBB", 5, 1);
  int polls = 0;
  ReindexHooks hooks;
  hooks.esc_pressed = [&] { return ++polls == 1; };
  responder_.AnswerKey(10);  // Exc-Taste gedrückt! REINDEX abbrechen? ~Ja
  responder_.AnswerKey(13);
  ReindexState state;
  EXPECT_EQ(All_Reindex(state, hooks), 1);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(responder_.MessageLines().front(), "Exc-Taste gedrückt!");
}

TEST_F(AllReindexTest, EmptyRegistryRebuildsNothing) {
  responder_.AnswerKey(13);
  std::vector<std::string> actions;
  ReindexHooks hooks;
  hooks.show_statics = [&](std::string_view action) { actions.emplace_back(action); };
  ReindexState state;
  EXPECT_EQ(All_Reindex(state, hooks), 0);
  EXPECT_EQ(actions, std::vector<std::string>{"INIT"});
  EXPECT_EQ(responder_.MessageLines().back(), "Es wurden 0 Dateien reindiziert.");
}

}  // namespace
}  // namespace juv::reindex
