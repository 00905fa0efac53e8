#include "util/tabletools/dbmanu_maintenance.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/base/left_out.h"
#include "framework/dialogs/special_password.h"
#include "platform/gui/runtime.h"
#include "platform/table/ntx_index.h"
#include "platform/table/table_dump.h"
#include "platform/table/test_child_process.h"
#include "util/tabletools/dbmanu_test_fixture.h"

namespace juv::dbmanu {
namespace {

using plat::Value;

constexpr const char* kZapPassword = "314159";
constexpr const char* kPflegePassword = "271828";

class MaintenanceTest : public DbManuTest {
 protected:
  void SetUp() override {
    DbManuTest::SetUp();
    const std::filesystem::path folder = root_ / "xdg" / "tonvera";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "secrets.ini";
    std::ofstream(file) << kZapSecret << "=" << MakePasswordHash(kZapPassword, 1000) << "\n"
                        << kPflegeSecret << "=" << MakePasswordHash(kPflegePassword, 1000) << "\n";
    ::chmod(file.c_str(), 0600);
  }

  void OpenAufsta(int records, const std::string& mode) {
    MakeAufsta(records);
    SetTableRegistry({{"AUFSTA", 2, kDaten}});
    OpenEditor(Path("AUFSTA.DBF"), mode);
  }

  // Appends records with the indexes closed: they miss their keys.
  void AppendBehindIndexes(int count) {
    auto area = OpenTable(Path("AUFSTA.DBF"));
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(area->AppendBlank().ok());
      ASSERT_TRUE(area->Put(1, Value("X" + std::to_string(i))).ok());
    }
    ASSERT_TRUE(area->Close().ok());
  }
};

TEST_F(MaintenanceTest, QuickCheckReadsTheFirstAndTheLastHundred) {
  struct Case {
    bool complete;
    long count;
    std::vector<CheckPass> passes;
  };
  const Case cases[] = {
      {false, 150, {{1, 100, 1}, {150, 50, -1}}},
      {false, 60, {{1, 60, 1}, {60, 1, -1}}},
      {false, 0, {{1, 0, 1}, {0, 1, -1}}},
      {true, 150, {{1, 150, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.complete ? " complete" : " quick"));
    EXPECT_EQ(CheckPasses(c.complete, c.count), c.passes);
  }
}

// A full check ends with one short signal that nobody waits for, a lower
// one when it found a fault, never with a sequence of tones.
TEST_F(MaintenanceTest, CheckFindsARecordItsIndexLacks) {
  std::vector<int> beeps;
  const plat::gui::ToneSink old_sink =
      plat::gui::SetToneSink([&](int hz, int) { beeps.push_back(hz); });
  OpenAufsta(5, "SHARED");
  tones_.clear();
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CHECK");
  EXPECT_EQ(Lines().back(), "Datei ist in Ordnung!");
  EXPECT_TRUE(plat::CurrentSettings().deleted_hidden);
  Datei_Operation(s_, "CLOSE");
  EXPECT_TRUE(tones_.empty());
  ASSERT_EQ(beeps.size(), 1u);

  AppendBehindIndexes(1);
  OpenEditor(Path("AUFSTA.DBF"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CHECK");
  plat::gui::SetToneSink(old_sink);
  EXPECT_EQ(Lines().back(), "Datei ist Fehlerhaft!");
  EXPECT_TRUE(tones_.empty());
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_LT(beeps[1], beeps[0]);
}

TEST_F(MaintenanceTest, CheckLeavesTheRecordShown) {
  struct Case {
    const char* what;
    int answer;  // complete check or the quick one
  };
  const Case cases[] = {{"complete", 10}, {"quick", 27}};
  OpenAufsta(5, "SHARED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_.nSatzNr = 3;
    Check_Input(s_, 2);
    responder_.AnswerKey(c.answer);
    responder_.AnswerKey(13);
    Datei_Operation(s_, "CHECK");
    EXPECT_EQ(Lines().back(), "Datei ist in Ordnung!");
    SelectArea(s_);
    EXPECT_FALSE(Area(s_)->eof());
    EXPECT_EQ(Area(s_)->recno(), 3u);
  }
}

TEST_F(MaintenanceTest, QuickCheckReadsTheLastRecordsToo) {
  MakeAufsta(150);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  AppendBehindIndexes(1);  // record 151: read by the quick check's second pass
  OpenEditor(Path("AUFSTA.DBF"));
  responder_.AnswerKey(27);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CHECK");
  EXPECT_EQ(Lines().back(), "Datei ist Fehlerhaft!");
}

TEST_F(MaintenanceTest, CheckStopsAtOnceOnAbort) {
  OpenAufsta(3, "SHARED");
  plat::CurrentSettings().deleted_hidden = false;
  responder_.AnswerKey(99);
  Datei_Operation(s_, "CHECK");
  EXPECT_EQ(Lines().size(), 2u);  // the question only
  EXPECT_FALSE(plat::CurrentSettings().deleted_hidden);
}

TEST_F(MaintenanceTest, ChangingActionsNeedTheTableExclusive) {
  OpenAufsta(3, "SHARED");
  for (const char* action : {"REINDEX", "PACKEN", "DATEI LÖSCHEN"}) {
    SCOPED_TRACE(action);
    responder_.AnswerKey(13);
    Datei_Operation(s_, action);
    EXPECT_EQ(Lines().back(), "Datei ist nicht exclusive geöffnet!");
  }
  EXPECT_EQ(responder_.pending(), 0u);
}

TEST_F(MaintenanceTest, WrongPasswordsAreRefusedAndARightOneUnlocksItsActionOnly) {
  OpenAufsta(3, "EXCLUSIVE");
  for (const char* answer : {"27182", "999999", "2718281", ""}) {
    SCOPED_TRACE(answer);
    responder_.AnswerText(answer);
    responder_.AnswerKey(13);
    Datei_Operation(s_, "REINDEX");
    EXPECT_EQ(Lines().back(), "Falsches Passwort!");
    EXPECT_FALSE(s_.lREINDEX_OK);
  }
  responder_.AnswerText(std::string(" ") + kPflegePassword + " ");
  Datei_Operation(s_, "REINDEX");
  EXPECT_TRUE(s_.lREINDEX_OK);
  EXPECT_FALSE(s_.lPACK_OK);
  Datei_Operation(s_, "REINDEX");       // no prompt the second time
  responder_.AnswerText(kZapPassword);  // the zap password does not pack
  responder_.AnswerKey(13);
  Datei_Operation(s_, "PACKEN");
  EXPECT_EQ(Lines().back(), "Falsches Passwort!");
  EXPECT_EQ(responder_.pending(), 0u);
  for (const auto& box : responder_.shown()) EXPECT_FALSE(box.text.has_value()) << box.title;
}

TEST_F(MaintenanceTest, WithoutASecretsLineEveryPasswordIsWrong) {
  std::ofstream(root_ / "xdg" / "tonvera" / "secrets.ini") << "ANDERES=1\n";
  EXPECT_FALSE(PasswordOk(kPflegeSecret, kPflegePassword));
  EXPECT_FALSE(PasswordOk(kZapSecret, ""));
}

TEST_F(MaintenanceTest, ZapAsksWithTheRecordCountEveryTime) {
  OpenAufsta(4, "EXCLUSIVE");
  responder_.AnswerText(kZapPassword);
  responder_.AnswerKey(27);
  Datei_Operation(s_, "DATEI LÖSCHEN");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Datei wirklich löschen?", "Anzahl Sätze: 4"}));
  EXPECT_EQ(*Area(s_)->RecordCount(), 4u);
  EXPECT_TRUE(s_.lZAP_OK);
  responder_.AnswerKey(10);
  Datei_Operation(s_, "DATEI LÖSCHEN");
  EXPECT_EQ(*Area(s_)->RecordCount(), 0u);
  EXPECT_EQ(s_.view.statics[2], "          0");
}

TEST_F(MaintenanceTest, PackRemovesDeletedRecordsAndRebuildsTheIndexes) {
  OpenAufsta(6, "EXCLUSIVE");
  for (int r : {2, 5}) {
    s_.nSatzNr = r;
    Check_Input(s_, 2);
    Datei_Operation(s_, "DELETE");
  }
  responder_.AnswerText(kPflegePassword);
  Datei_Operation(s_, "PACKEN");
  ASSERT_NE(Area(s_), nullptr);
  EXPECT_EQ(*Area(s_)->RecordCount(), 4u);
  EXPECT_EQ(s_.OpenMode, "EXCLUSIVE");
  EXPECT_EQ(Area(s_)->mode(), plat::table::ShareMode::kExclusive);
  EXPECT_EQ(Area(s_)->order_count(), 2);
  EXPECT_FALSE(Exists(Path(R"(AUFSTA.PACK\AUFSTA.DBF)")));
  // Another program cannot get in while the editor holds the packed table.
  plat::table::OpenOptions other;
  other.path = plat::os::HostPath(Path("AUFSTA.DBF"));
  EXPECT_FALSE(plat::table::WorkArea::Open(other).ok());
  Datei_Operation(s_, "CLOSE");

  plat::Result<std::string> dump = plat::table::DumpTable(
      plat::os::HostPath(Path("AUFSTA.DBF")),
      {plat::os::HostPath(Path("AUFSTAK1.NTX")), plat::os::HostPath(Path("AUFSTAK3.NTX"))});
  ASSERT_TRUE(dump.ok()) << dump.status().message();
  EXPECT_EQ(dump->find("0002"), std::string::npos);
  EXPECT_EQ(dump->find("0005"), std::string::npos);
  OpenEditor(Path("AUFSTA.DBF"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CHECK");
  EXPECT_EQ(Lines().back(), "Datei ist in Ordnung!");
}

TEST_F(MaintenanceTest, ConfirmedEscEndsTheCheckAfterThatRecord) {
  OpenAufsta(250, "SHARED");
  esc_ = true;
  responder_.AnswerKey(10);  // complete
  responder_.AnswerKey(10);  // stop at record 100
  responder_.AnswerKey(13);
  Datei_Operation(s_, "CHECK");
  EXPECT_EQ(Lines().back(), "Datei ist in Ordnung!");
  for (const auto& box : responder_.shown()) {
    if (box.kind != BoxKind::kBusyLight || box.lines.empty()) continue;
    EXPECT_EQ(box.lines[0].find("prüfe Key seq"), std::string::npos);
    EXPECT_NE(box.lines[0], "prüfe: 200");
  }
}

// A table opened by a host path outside every drive (file dialog, Linux
// desktop) packs like one opened by its drive path, under its own file names.
TEST_F(MaintenanceTest, PackWorksOnATableOpenedByItsHostPath) {
  const std::filesystem::path folder = root_ / "elsewhere" / "Kunden";
  std::filesystem::create_directories(folder);
  const std::string dbf = (folder / "rbet.dbf").string();
  MakeTable(dbf, {{"NR", 'C', 4, 0}}, {{Value("0007")}, {Value("0008")}, {Value("0009")}});
  MakeNtx(dbf, (folder / "rbetK1.ntx").string(), "NR");
  OpenEditor(dbf, "EXCLUSIVE");
  ASSERT_EQ(s_.OpenMode, "EXCLUSIVE");
  s_.nSatzNr = 2;
  Check_Input(s_, 2);
  Datei_Operation(s_, "DELETE");
  responder_.AnswerText(kPflegePassword);
  Datei_Operation(s_, "PACKEN");
  EXPECT_TRUE(Lines().empty());
  ASSERT_NE(Area(s_), nullptr);
  EXPECT_EQ(*Area(s_)->RecordCount(), 2u);
  Datei_Operation(s_, "CLOSE");

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"rbet.dbf", "rbetK1.ntx"}));
  plat::Result<std::string> dump = plat::table::DumpTable(dbf, {(folder / "rbetK1.ntx").string()});
  ASSERT_TRUE(dump.ok()) << dump.status().message();
  EXPECT_EQ(dump->find("0008"), std::string::npos);
  EXPECT_NE(dump->find("0009"), std::string::npos);
}

// Another program's index over a function the table layer does not know:
// REINDEX rebuilds the other index and names the kept one, and a pack is
// refused, the kept file untouched.
TEST_F(MaintenanceTest, KeptIndexIsNamedByReindexAndRefusesAPack) {
  MakeAufsta(4, {1, 2});
  const std::filesystem::path other = plat::os::HostPath(Path("AUFSTAK2.NTX"));
  ASSERT_TRUE(plat::table::CreateNtx(other, {.key_expression = "SOUNDEX(NAME)", .key_length = 4},
                                     {})
                  .ok());
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"), "EXCLUSIVE");
  ASSERT_EQ(s_.OpenMode, "EXCLUSIVE");
  std::ifstream in(other, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "REINDEX");
  std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end() - 1),
            (std::vector<std::string>{"Indizes unverändert behalten, hier nicht aufzubauen:",
                                      "Datei: AUFSTA"}));
  EXPECT_NE(plat::xbase::Upper(lines.back()).find("AUFSTAK2.NTX (AUFSTAK2): "), std::string::npos)
      << lines.back();
  EXPECT_NE(lines.back().find("SOUNDEX"), std::string::npos) << lines.back();
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "PACKEN");
  lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  // The refusal names the order and why, in German.
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 3, lines.end() - 1),
      (std::vector<std::string>{"Fehler bei PACKEN: AUFSTA",
                                "Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen:"}));
  EXPECT_NE(plat::xbase::Upper(lines.back())
                .find("AUFSTAK2.NTX (AUFSTAK2): AUSDRUCK SOUNDEX(NAME): UNBEKANNTE FUNKTION "
                      "SOUNDEX()"),
            std::string::npos)
      << lines.back();
  EXPECT_FALSE(Exists(Path(R"(AUFSTA.PACK\)")));
  EXPECT_EQ(responder_.pending(), 0u);
  Datei_Operation(s_, "CLOSE");
  std::ifstream again(other, std::ios::binary);
  EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), {}) == before);
}

// Another program keyed AUFSTAK3 over UPPER(NAME) without upper-casing: a
// sound file in sequence whose every key differs from ours. PACKEN is
// refused with nothing written, naming the order with the count; the
// order stays kept for the open, so REINDEX names it too and leaves it.
TEST_F(MaintenanceTest, PackRefusesAnOrderKeyedInAnotherForm) {
  MakeAufsta(4);
  const std::filesystem::path other = plat::os::HostPath(Path("AUFSTAK3.NTX"));
  ASSERT_EQ(plat::table::RunChild([&] {
              plat::Result<std::unique_ptr<plat::table::IndexOrder>> ntx =
                  plat::table::OpenNtx(other, plat::table::ShareMode::kExclusive);
              if (!ntx.ok()) return 1;
              std::vector<plat::table::IndexEntry> entries;
              for (plat::table::RecNo r = 1; r <= 4; ++r) {
                std::string key = "name " + std::to_string(r);
                key.resize(20, ' ');
                entries.push_back({key, r});
              }
              if (!(*ntx)->Rebuild(entries).ok()) return 2;
              return (*ntx)->Flush().ok() ? 0 : 3;
            }),
            0);
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"), "EXCLUSIVE");
  ASSERT_EQ(s_.OpenMode, "EXCLUSIVE");
  s_.nSatzNr = 2;
  Check_Input(s_, 2);
  Datei_Operation(s_, "DELETE");
  ASSERT_TRUE(Area(s_)->Commit().ok());
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::filesystem::path table = plat::os::HostPath(Path("AUFSTA.DBF"));
  const std::string table_before = bytes(table), index_before = bytes(other);
  ForgetLeftOut();
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "PACKEN");
  std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 3, lines.end() - 1),
      (std::vector<std::string>{"Fehler bei PACKEN: AUFSTA",
                                "Tabelle nur zum Lesen geöffnet, Index hier nicht zu pflegen:"}));
  EXPECT_NE(plat::xbase::Upper(lines.back()).find("AUFSTAK3.NTX (AUFSTAK3): S"), std::string::npos)
      << lines.back();
  EXPECT_NE(lines.back().find("gebildeten: 4"), std::string::npos) << lines.back();
  EXPECT_EQ(LeftOutSoFar().count, 1);
  EXPECT_FALSE(Exists(Path(R"(AUFSTA.PACK\)")));
  EXPECT_TRUE(bytes(table) == table_before);
  EXPECT_TRUE(bytes(other) == index_before);
  ASSERT_NE(Area(s_), nullptr);
  EXPECT_EQ(*Area(s_)->RecordCount(), 4u);

  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "REINDEX");
  lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Indizes unverändert behalten, hier nicht aufzubauen:");
  EXPECT_NE(plat::xbase::Upper(lines.back()).find("AUFSTAK3.NTX (AUFSTAK3): S"), std::string::npos)
      << lines.back();
  EXPECT_NE(lines.back().find("gebildeten: 4"), std::string::npos) << lines.back();
  EXPECT_EQ(LeftOutSoFar().count, 2);
  EXPECT_EQ(responder_.pending(), 0u);
  Datei_Operation(s_, "CLOSE");
  EXPECT_TRUE(bytes(other) == index_before);
}

// A table file removed behind the editor's exclusive open is reported, and
// nothing of the folder is touched.
TEST_F(MaintenanceTest, PackOfATableFileRemovedMeanwhileIsReported) {
  MakeTable(Path("KURZ.DBF"), {{"NR", 'C', 4, 0}}, {{Value("0001")}});
  SetTableRegistry({{"KURZ", 0, kDaten}});
  OpenEditor(Path("KURZ.DBF"), "EXCLUSIVE");
  ASSERT_EQ(s_.OpenMode, "EXCLUSIVE");
  std::filesystem::remove(plat::os::HostPath(Path("KURZ.DBF")));
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "PACKEN");
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines()[Lines().size() - 2], "Fehler bei PACKEN: KURZ");
  EXPECT_FALSE(Exists(Path(R"(KURZ.PACK\)")));
}

// A record whose key cannot be made (its text would grow past what a key
// expression may make) stays out of the rebuilt order: REINDEX and PACKEN
// name it in a box and count it as left out, and sound no clean end.
TEST_F(MaintenanceTest, ReindexAndPackNameARecordWithoutAKey) {
  MakeAufsta(4);
  MakeNtx(Path("AUFSTA.DBF"), Path("AUFSTAK3.NTX"), "PADR(NAME,IIF(NR=\"0005\",70000,20))");
  {
    auto area = OpenTable(Path("AUFSTA.DBF"));  // behind the indexes
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put(1, Value("0005")).ok());
    ASSERT_TRUE(area->Close().ok());
  }
  SetTableRegistry({{"AUFSTA", 2, kDaten}});
  OpenEditor(Path("AUFSTA.DBF"), "EXCLUSIVE");
  ASSERT_EQ(s_.OpenMode, "EXCLUSIVE");
  ForgetLeftOut();
  // The last box names `record` of the table's own index file.
  const auto named = [&](const std::string& record) {
    const std::vector<std::string> lines = Lines();
    const auto heading = std::find(lines.rbegin(), lines.rend(),
                                   "Sätze ohne bildbaren Schlüssel sind nicht im Index:");
    if (heading == lines.rend() || heading < lines.rbegin() + 2) return false;
    const std::string& line = heading[-2];
    return heading[-1] == "Datei: AUFSTA" && line.find(record) != std::string::npos &&
           line.find("DATEN/AUFSTAK3.NTX (AUFSTAK3)") != std::string::npos;
  };
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "REINDEX");
  EXPECT_TRUE(named("AUFSTA.DBF record 5 ")) << ::testing::PrintToString(Lines());
  LeftOutNote note = LeftOutSoFar();
  EXPECT_EQ(note.count, 1);
  ASSERT_FALSE(note.reasons.empty());
  EXPECT_EQ(note.reasons.front(), "Sätze nicht im Index: AUFSTA");

  // Packed, the record is number 4, and still without a key.
  s_.nSatzNr = 2;
  Check_Input(s_, 2);
  Datei_Operation(s_, "DELETE");
  responder_.AnswerText(kPflegePassword);
  responder_.AnswerKey(13);
  Datei_Operation(s_, "PACKEN");
  EXPECT_TRUE(named("AUFSTA.DBF record 4 ")) << ::testing::PrintToString(Lines());
  EXPECT_EQ(LeftOutSoFar().count, 2);
  ASSERT_NE(Area(s_), nullptr);
  EXPECT_EQ(*Area(s_)->RecordCount(), 4u);
  ForgetLeftOut();
}

}  // namespace
}  // namespace juv::dbmanu
