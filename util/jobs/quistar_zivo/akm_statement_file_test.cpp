// The AKM statement reader: record ends, kinds and field positions, the files
// it refuses (with the record they name), and the name helpers.
#include "util/jobs/quistar_zivo/akm_statement_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::PadR;

std::string AkmStatementFileRecord(char kind, int length, std::string_view title = "TITEL",
                                   std::string_view composer = "MOZART") {
  std::string r = PadR(std::string(1, kind), length);
  const bool lang = length == 228 || length == 229;
  r.replace(lang ? 25 : 28, title.size(), title);
  r.replace(lang ? 85 : 58, composer.size(), composer);
  return r;
}

class AkmStatementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("akm_reader_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  AkmReadResult Read(const std::string& bytes) {
    const std::string path = (dir_ / "0004711_Zivo.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    int handle = 0;
    AkmReadResult result =
        ReadAkmStatementFile(path, "0004711_Zivo.txt", AkmSatzArtenStandard(), handle);
    EXPECT_EQ(handle, -1);
    return result;
  }

  std::filesystem::path dir_;
};

TEST_F(AkmStatementFileTest, ReadsRecordsWithEitherRecordEnd) {
  const std::string a = AkmStatementFileRecord('9', 228, "A"),
                    b = AkmStatementFileRecord('9', 228, "B");
  struct Case {
    const char* what;
    std::string bytes;
    std::string end;
  } cases[] = {
      {"LF", a + "\n" + b + "\n", "\n"},
      {"CR LF", a + "\r\n" + b + "\r\n", "\r\n"},
      {"last without end", a + "\n" + b, "\n"},
      {"empty records at the end", a + "\n" + b + "\n\n\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AkmReadResult r = Read(c.bytes);
    ASSERT_TRUE(r.file) << (r.fault.lines.empty() ? "" : r.fault.lines[0]);
    EXPECT_EQ(r.file->satz_ende, c.end);
    EXPECT_EQ(r.file->kind, 9);
    ASSERT_EQ(r.file->records.size(), 2u);
    EXPECT_EQ(r.file->records[1], b);
  }
}

TEST_F(AkmStatementFileTest, CutsFieldsAtTheKindsPositions) {
  struct Case {
    char kind;
    int length;
    int file_kind;
    size_t title_len, composer_len;
    bool society;
  } cases[] = {
      {'9', 228, 9, 60, 40, false}, {'5', 228, 9, 60, 40, false}, {'6', 229, 6, 60, 40, false},
      {'5', 233, 5, 30, 14, true},  {'1', 233, 1, 30, 14, false}, {'2', 230, 2, 30, 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + "/" + std::to_string(c.length));
    std::string rec = AkmStatementFileRecord(c.kind, c.length, "DONAU", "STRAUSS");
    if (c.length == 233) rec.replace(158, 3, "GEM");
    AkmReadResult r = Read(rec + "\r\n");
    ASSERT_TRUE(r.file);
    EXPECT_EQ(r.file->kind, c.file_kind);
    AkmSatzFelder f = r.file->Felder(r.file->records[0]);
    EXPECT_EQ(f.title, PadR("DONAU", c.title_len));
    EXPECT_EQ(f.composer, PadR("STRAUSS", c.composer_len));
    EXPECT_EQ(f.society.has_value(), c.society);
    if (c.society) {
      EXPECT_EQ(*f.society, "GEM");
    }
  }
}

TEST_F(AkmStatementFileTest, RefusesFaultyFilesNamingTheRecord) {
  const std::string a = AkmStatementFileRecord('9', 228);
  struct Case {
    const char* what;
    std::string bytes;
    std::string first_line;
    std::string satz;
  } cases[] = {
      {"kind 1 of 230 bytes", AkmStatementFileRecord('1', 230) + "\n",
       "-> FEHLER Datei enthält eine unbekannte/ungültige Satz-Art: 1", "Satz: 1"},
      {"unknown kind", AkmStatementFileRecord('7', 228) + "\n",
       "-> FEHLER Datei enthält eine unbekannte/ungültige Satz-Art: 7", "Satz: 1"},
      {"a 231-byte record", a + "\n" + a + "\n" + AkmStatementFileRecord('9', 231) + "\n",
       "-> FEHLER Unerwartete Datensatz-Länge für die Satz-Art 9", "Satz: 3"},
      {"an empty line in the middle", a + "\n\n" + a + "\n",
       "-> FEHLER Unerwartete Datensatz-Länge für die Satz-Art 9", "Satz: 2"},
      {"CR-only records", a + "\r" + a + "\r",
       "-> FEHLER Kein Satzende (CR LF oder LF) in der Datei gefunden!", "Satz: 1"},
      {"an empty file", "", "-> FEHLER ACHTUNG, bitte Prüfen: Differenz Anzahl gelesen/berechnet!",
       "Satz: 1"},
      {"only record ends", "\n\n",
       "-> FEHLER ACHTUNG, bitte Prüfen: Differenz Anzahl gelesen/berechnet!", "Satz: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AkmReadResult r = Read(c.bytes);
    ASSERT_FALSE(r.file);
    EXPECT_EQ(r.open_error, 0);
    ASSERT_GE(r.fault.lines.size(), 3u);
    EXPECT_EQ(r.fault.lines.front(), c.first_line);
    EXPECT_EQ(r.fault.lines[r.fault.lines.size() - 2], "Datei: 0004711_Zivo.txt");
    EXPECT_EQ(r.fault.lines.back(), c.satz);
    EXPECT_EQ(r.fault.errors, 1);
  }
}

TEST_F(AkmStatementFileTest, MissingFileGivesTheOpenError) {
  int handle = 0;
  AkmReadResult r = ReadAkmStatementFile((dir_ / "fehlt.txt").string(), "fehlt.txt",
                                         AkmSatzArtenStandard(), handle);
  EXPECT_FALSE(r.file);
  EXPECT_NE(r.open_error, 0);
  EXPECT_EQ(handle, -1);
}

TEST(AkmNames, StatementNumberAmountAndInfo) {
  EXPECT_EQ(AkmStatementNumber("0004711_Zivo.txt"), "4711");
  EXPECT_EQ(AkmStatementNumber("Zivo.txt"), "0");
  EXPECT_EQ(AkmStatementNumber("000_x"), "0");
  EXPECT_EQ(AkmStatementNumber(std::string(400, '9')), std::string(400, '9'));

  EXPECT_DOUBLE_EQ(GetBetrag("0004711", "D"), -47.11);
  EXPECT_DOUBLE_EQ(GetBetrag("0004711", "C"), 47.11);
  EXPECT_DOUBLE_EQ(GetBetrag("  0004711xyz", ""), 47.11);
  EXPECT_DOUBLE_EQ(GetBetrag("", "D"), 0);

  EXPECT_EQ(GetInfoFromFileName("C:\\AKM\\0004711_Quistar_Zivo_2023.txt", 20),
            "_Zivo_2023" + std::string(10, ' '));
  EXPECT_EQ(GetInfoFromFileName("0004711_QUIST_Wien.txt", 8), "_Wien   ");
  EXPECT_EQ(GetInfoFromFileName("ohne", 6), "ohne  ");
}

}  // namespace
}  // namespace juv
