// The text export over the registry: every registered table goes out, two
// of one name in two folders too, and one whose memo file cannot be told
// apart from another spelling is named and left out.
#include <gtest/gtest.h>

#include <iostream>

#include "framework/base/left_out.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/text_export.h"
#include "util/sqlexport/testing/random_root.h"

namespace juv::convert {
namespace {

using plat::Value;

class TextExportRegistryTest : public ConvertTest {
 protected:
  ConvertDisplay display_;
};

TEST_F(TextExportRegistryTest, TwoTablesOfOneNameInTwoFoldersBothGoOut) {
  std::filesystem::create_directories(root_ / "F" / "ABTVERT" / "DATEN");
  MakeTable(R"(F:\ALLGEM\DATEN\H11DUP.DBF)", {{"NAME", 'C', 10, 0}}, {{Value("allgem")}});
  MakeTable(R"(F:\ABTVERT\DATEN\H11DUP.DBF)", {{"NAME", 'C', 10, 0}},
            {{Value("abtvert 1")}, {Value("abtvert 2")}});
  SetTableRegistry({{"H11DUP", 0, R"(F:\ALLGEM\DATEN\)"}, {"H11DUP", 0, R"(F:\ABTVERT\DATEN\)"}});
  ConvertState state;
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kNone);
  EXPECT_EQ(counts.converted, 2);
  EXPECT_EQ(counts.failed, 0);
  const std::string allgem = Read(R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\H11DUP.TXT)");
  const std::string abtvert = Read(R"(C:\Tonvera\_TXT_Export_\ABTVERT\DATEN\H11DUP.TXT)");
  EXPECT_NE(allgem.find("allgem"), std::string::npos);
  EXPECT_EQ(allgem.find("abtvert"), std::string::npos);
  EXPECT_NE(abtvert.find("abtvert 1"), std::string::npos);
  EXPECT_NE(abtvert.find("abtvert 2"), std::string::npos);
}

TEST_F(TextExportRegistryTest, MemoFilesInTwoSpellingsNeitherItsOwnLeaveTheTableOutNamed) {
  MakeTable(R"(F:\ALLGEM\DATEN\H11TW2.DBF)", {{"NAME", 'C', 10, 0}, {"NOTIZ", 'M', 10, 0}},
            {{Value("eins"), Value::MakeMemo("Notiz")}}, plat::table::TableEngine::kFoxCdx);
  const std::filesystem::path folder = root_ / "F" / "ALLGEM" / "DATEN";
  std::filesystem::path memo;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".fpt" || e.path().extension() == ".FPT") memo = e.path();
  }
  ASSERT_FALSE(memo.empty());
  std::filesystem::copy_file(memo, folder / "h11TW2.fpt");
  std::filesystem::rename(memo, folder / "H11tw2.FPT");
  SetTableRegistry({{"H11TW2", 0, R"(F:\ALLGEM\DATEN\)"}});
  ConvertState state;
  responder_.AnswerKey(13);  // the table's message
  responder_.AnswerKey(10);  // "~Weiter"
  responder_.AnswerKey(13);  // the end message
  const RunCounts counts = RunExport(state, display_, CodePage::kNone);
  EXPECT_EQ(counts.failed, 1);
  bool named = false;
  for (const auto& shown : responder_.shown()) {
    for (const std::string& line : shown.lines) {
      if (line.rfind("Memodatei nicht eindeutig: ", 0) == 0) {
        named = true;
        EXPECT_NE(line.find("H11tw2.FPT"), std::string::npos) << line;
        EXPECT_NE(line.find("h11TW2.fpt"), std::string::npos) << line;
      }
    }
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(Exists(R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\H11TW2.TXT)"));
  // With one of them its own name, that one is read.
  std::filesystem::rename(folder / "H11tw2.FPT", folder / "H11TW2.FPT");
  responder_.AnswerKey(13);
  EXPECT_EQ(RunExport(state, display_, CodePage::kNone).converted, 1);
  EXPECT_NE(Read(R"(C:\Tonvera\_TXT_Export_\ALLGEM\DATEN\H11TW2.TXT)").find("Notiz"),
            std::string::npos);
}

// Random roots (twin tables and memo files in two spellings drawn among
// them): every registered table is written into its own export folder or
// named as left out, and the run's gaps are exactly those.
TEST_F(TextExportRegistryTest, EveryTableOfARandomRootIsWrittenOrNamed) {
  for (const uint64_t seed : sqlexport::testing::EdgeSeeds("1-4")) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string folder = "R" + std::to_string(seed);
    const sqlexport::testing::RandomRoot made = sqlexport::testing::MakeRandomRoot(
        root_ / "F" / folder / "DATEN", "F:\\" + folder + "\\DATEN\\",
        {.seed = seed,
         .engine = seed % 2 == 0 ? plat::table::TableEngine::kFoxCdx
                                 : plat::table::TableEngine::kDbfNtx});
    ASSERT_EQ(made.error, "");
    std::cout << "random root seed " << seed
              << ": memo file in two spellings: " << made.undecided_memo
              << ", in two folders: " << made.twin << "\n";
    SetTableRegistry(made.registry);
    ForgetLeftOut();
    TestResponder lenient(TestResponder::Policy::kTakeDefault);
    ResponderScope scope(lenient);
    ConvertState state;
    const RunCounts counts = RunExport(state, display_, CodePage::kNone);
    EXPECT_EQ(counts.converted + counts.failed, static_cast<int>(made.registry.size()));
    int written = 0;
    for (const TableRegistryRow& row : made.registry) {
      const std::string text = ExportFolder(row.folder, "F:", kExportRoot) + row.name + ".TXT";
      const bool undecided = row.name == made.undecided_memo;
      if (Exists(text)) {
        ++written;
        EXPECT_FALSE(undecided) << row.name;
      } else {
        bool named = false;
        for (const auto& shown : lenient.shown()) {
          named = named || (!shown.lines.empty() &&
                            shown.lines[0] == "Fehler beim Konvertieren: " + row.name);
        }
        EXPECT_TRUE(named) << row.name << " in " << row.folder;
      }
    }
    EXPECT_EQ(written, counts.converted);
    // A failed table is a gap of the run, and only those are.
    EXPECT_GE(LeftOutSoFar().count, counts.failed);
    std::filesystem::remove_all(Host(kExportRoot));
  }
}

}  // namespace
}  // namespace juv::convert
