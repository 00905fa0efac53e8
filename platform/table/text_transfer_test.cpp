#include "platform/table/text_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/os/testing/file_size_limit.h"
#include "platform/table/test_temp_dir.h"

namespace plat::table {
namespace {

std::string TransferFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream o(p, std::ios::binary);
  o << bytes;
}

class TextTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorkArea::Create(dir_ / "t.dbf",
                                 {{"NAME", 'C', 8, 0},
                                  {"BETRAG", 'N', 7, 2},
                                  {"DATUM", 'D', 8, 0},
                                  {"AKTIV", 'L', 1, 0},
                                  {"NOTIZ", 'M', 10, 0}},
                                 TableEngine::kDbfNtx)
                    .ok());
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dir_ / "t.dbf", "", ShareMode::kExclusive, TableEngine::kDbfNtx, {}});
    ASSERT_TRUE(a.ok());
    area_ = std::move(*a);
  }

  TestTempDir dir_;
  std::unique_ptr<WorkArea> area_;
};

TEST_F(TextTransferTest, CopyToWritesBothLayouts) {
  ASSERT_TRUE(area_->AppendBlank().ok());
  ASSERT_TRUE(area_->Put("NAME", Value("M\xFC, A")).ok());
  ASSERT_TRUE(area_->Put("BETRAG", Value(-12.5)).ok());
  ASSERT_TRUE(area_->Put("DATUM", Value(Date::FromYmd(2024, 1, 4))).ok());
  ASSERT_TRUE(area_->Put("AKTIV", Value(true)).ok());
  ASSERT_TRUE(area_->Put("NOTIZ", Value("left out")).ok());
  ASSERT_TRUE(area_->AppendBlank().ok());
  struct Case {
    TextFormat format;
    const char* expected;
  };
  const Case cases[] = {
      {TextFormat::kDelimited, "\"M\xFC, A\",-12.50,20240104,T\r\n\"\",0.00,,F\r\n"},
      {TextFormat::kSdf, "M\xFC, A    -12.5020240104T\r\n           0.00        F\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    ASSERT_TRUE(CopyToText(*area_, dir_ / "out.txt", c.format).ok());
    EXPECT_EQ(TransferFileBytes(dir_ / "out.txt"), c.expected);
  }
}

// The text file is shared: a link planted under the temporary name it once
// used is not written through, and a write cut short keeps the old file.
TEST_F(TextTransferTest, CopyToNeverWritesThroughALinkOrLeavesHalfAFile) {
  ASSERT_TRUE(area_->AppendBlank().ok());
  ASSERT_TRUE(area_->Put("NAME", Value("Neu")).ok());
  WriteFile(dir_ / "victim.txt", "untouched");
  WriteFile(dir_ / "out.txt", "old copy");
  std::filesystem::create_symlink(dir_ / "victim.txt", dir_ / "out.txt.tmp");
  ASSERT_TRUE(CopyToText(*area_, dir_ / "out.txt", TextFormat::kDelimited).ok());
  EXPECT_EQ(TransferFileBytes(dir_ / "victim.txt"), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "out.txt"));
  EXPECT_EQ(TransferFileBytes(dir_ / "out.txt").substr(0, 5), "\"Neu\"");

  for (int i = 0; i < 100; ++i) ASSERT_TRUE(area_->AppendBlank().ok());
  const int result = os::testing::InChildWithFileSizeLimit(1000, [&] {
    const Status s = CopyToText(*area_, dir_ / "out.txt", TextFormat::kSdf);
    if (s.ok()) return 1;
    return s.message().find("out.txt") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(TransferFileBytes(dir_ / "out.txt").substr(0, 5), "\"Neu\"");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    files += e.path().filename().string().ends_with(".tmp") && !e.is_symlink();
  }
  EXPECT_EQ(files, 0);
}

TEST_F(TextTransferTest, AppendFromReadsBothLayouts) {
  struct Case {
    TextFormat format;
    const char* text;
  };
  const Case cases[] = {
      {TextFormat::kDelimited, "\"A, B\",1.5,20240229,T\r\n\"C\",-3,,F\n\x1A"},
      {TextFormat::kSdf, "A, B       1.5020240229T\r\nC         -3.00        F\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    ASSERT_TRUE(area_->Zap().ok());
    WriteFile(dir_ / "in.txt", c.text);
    Status s = AppendFromText(*area_, dir_ / "in.txt", c.format);
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_EQ(*area_->RecordCount(), 2u);
    ASSERT_TRUE(area_->Goto(1).ok());
    EXPECT_EQ(area_->Get("NAME")->AsString(), "A, B    ");
    EXPECT_EQ(area_->Get("BETRAG")->AsNumber(), 1.5);
    EXPECT_EQ(area_->Get("DATUM")->AsDate(), Date::FromYmd(2024, 2, 29));
    EXPECT_TRUE(area_->Get("AKTIV")->AsLogical());
    ASSERT_TRUE(area_->Goto(2).ok());
    EXPECT_EQ(area_->Get("BETRAG")->AsNumber(), -3);
    EXPECT_TRUE(area_->Get("DATUM")->AsDate().empty());
  }
}

TEST_F(TextTransferTest, ValueThatDoesNotFitNamesTheLine) {
  WriteFile(dir_ / "in.txt", "\"A\",1,,T\r\n\"B\",123456,,T\r\n");
  Status s = AppendFromText(*area_, dir_ / "in.txt", TextFormat::kDelimited);
  EXPECT_EQ(s.kind(), Status::Kind::kInvalidArgument);
  EXPECT_NE(s.message().find("line 2"), std::string::npos);
}

TEST(TextFormatTest, EngineNames) {
  EXPECT_EQ(*TextFormatByName("deldbe"), TextFormat::kDelimited);
  EXPECT_EQ(*TextFormatByName("SDFDBE"), TextFormat::kSdf);
  EXPECT_FALSE(TextFormatByName("DBFNTX").ok());
}

}  // namespace
}  // namespace plat::table
