#include "platform/office/zip_archive.h"

#include <gtest/gtest.h>

#include "platform/office/office_test_util.h"

namespace plat::office {
namespace {

class ZipArchiveTest : public ::testing::Test {
 protected:
  std::vector<ZipSource> ThreeFiles() {
    return {{"a.txt", dir_.Put("a.txt", "erste Datei\r\n")},
            {"b.dbf", dir_.Put("b.dbf", std::string(70000, 'x'))},
            {"c.bin", dir_.Put("c.bin", std::string("\0\1\2\3", 4))}};
  }
  static int UnzipTest(const std::filesystem::path& archive) {
    return std::system(("unzip -tq '" + archive.string() + "' >/dev/null 2>&1").c_str());
  }

  OfficeTempDir dir_;
};

TEST_F(ZipArchiveTest, PacksChecksAndReadsBack) {
  const std::filesystem::path archive = dir_ / "paket.zip";
  const std::vector<ZipSource> sources = ThreeFiles();
  ASSERT_TRUE(ZipFiles(archive, sources).ok());
  EXPECT_EQ(UnzipTest(archive), 0);
  EXPECT_TRUE(VerifyZip(archive, sources).ok());
  Result<ZipReader> reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader->Names(), (std::vector<std::string>{"a.txt", "b.dbf", "c.bin"}));
  EXPECT_EQ(reader->Read("c.bin").value(), std::string("\0\1\2\3", 4));
  EXPECT_EQ(reader->Read("fehlt").status().kind(), Status::Kind::kNotFound);
}

TEST_F(ZipArchiveTest, ExtendingReplacesSameNamesAndKeepsOthers) {
  const std::filesystem::path archive = dir_ / "paket.zip";
  ASSERT_TRUE(ZipFiles(archive, ThreeFiles()).ok());
  const std::vector<ZipSource> newer = {{"a.txt", dir_.Put("a2.txt", "neu")},
                                        {"d.txt", dir_.Put("d.txt", "dazu")}};
  ASSERT_TRUE(ZipFiles(archive, newer).ok());
  Result<ZipReader> reader = ZipReader::Open(archive);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader->Names().size(), 4u);
  EXPECT_EQ(reader->Read("a.txt").value(), "neu");
  EXPECT_EQ(reader->Read("b.dbf").value().size(), 70000u);
  EXPECT_TRUE(VerifyZip(archive, newer).ok());
}

TEST_F(ZipArchiveTest, RefusesBeforeTouchingTheArchive) {
  const std::filesystem::path archive = dir_ / "paket.zip";
  ASSERT_TRUE(ZipFiles(archive, {{"a.txt", dir_.Put("a.txt", "alt")}}).ok());
  std::filesystem::create_directory(dir_ / "ordner");
  struct Case {
    const char* name;
    std::vector<ZipSource> sources;
    Status::Kind kind;
  };
  const Case cases[] = {
      {"one name twice",
       {{"x.txt", dir_.Put("x1.txt", "1")}, {"x.txt", dir_.Put("x2.txt", "2")}},
       Status::Kind::kInvalidArgument},
      {"missing file", {{"y.txt", dir_ / "fehlt.txt"}}, Status::Kind::kNotFound},
      {"a folder", {{"ordner", dir_ / "ordner"}}, Status::Kind::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZipFiles(archive, c.sources).kind(), c.kind);
    Result<ZipReader> reader = ZipReader::Open(archive);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->Names(), std::vector<std::string>{"a.txt"});
  }
}

TEST_F(ZipArchiveTest, VerifyNoticesAChangedSourceAndADamagedArchive) {
  const std::filesystem::path archive = dir_ / "paket.zip";
  const std::vector<ZipSource> sources = ThreeFiles();
  ASSERT_TRUE(ZipFiles(archive, sources).ok());
  dir_.Put("a.txt", "geändert nach dem Packen");
  EXPECT_EQ(VerifyZip(archive, sources).kind(), Status::Kind::kCorruption);

  std::string bytes;
  {
    std::ifstream in(archive, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes.resize(bytes.size() / 2);
  dir_.Put("paket.zip", bytes);
  EXPECT_FALSE(VerifyZip(archive, sources).ok());
}

}  // namespace
}  // namespace plat::office
