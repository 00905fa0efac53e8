// Memory of the stock file reader: the import holds the file once and walks
// its lines in place, whatever their number. Measured by counting the bytes
// live on the heap (the test program's counting operator new).
#include "util/jobs/quistar_ffm/stock_exchange_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "framework/util/testing/allocation_peak.h"

namespace juv {
namespace {

namespace fs = std::filesystem;

class StockFileMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/juvstock.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(StockFileMemoryTest, ShortLinesCostNoMoreThanTheFile) {
  // As many of the shortest lines as a file may hold.
  const std::string path = Path("kurz.txt");
  long long file_size = 0;
  {
    std::ofstream out(path, std::ios::binary);
    std::string block = "Lagerbestand Zivo\t16.12.2026\r\n";
    for (int i = 0; i < kMaxStockFileLines; ++i) block += "E\t1\r\n";
    out << block;
    file_size = static_cast<long long>(block.size());
  }
  int walked = 0;
  long long total = 0;
  long long peak = 0;
  {
    const juv::testing::AllocationPeak heap;
    std::string bytes;
    ASSERT_EQ(ReadStockFile(path, bytes), StockFileRead::kOk);
    const StockFileCheck check = ParseStockFile(bytes, 10);
    ASSERT_TRUE(check.ok) << check.message;
    ForEachStockLine(bytes, 10, [&](const StockFileLineData& line) {
      ++walked;
      total += line.stock;
    });
    peak = static_cast<long long>(heap.bytes());
  }
  EXPECT_EQ(walked, (file_size - 30) / 5);
  EXPECT_EQ(total, walked);
  EXPECT_LT(peak, 2 * file_size) << "peak " << peak << " for a file of " << file_size;
}

TEST_F(StockFileMemoryTest, FileAboveTheBoundIsRefusedUnread) {
  struct Case {
    const char* name;
    long long size;
    StockFileRead read;
  };
  const Case kCases[] = {
      {"at the bound", kMaxStockFileBytes, StockFileRead::kOk},
      {"one byte more", kMaxStockFileBytes + 1, StockFileRead::kTooBig},
      {"a gigabyte", 1024LL * 1024 * 1024, StockFileRead::kTooBig},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("gross.txt");
    fs::remove(path);
    { std::ofstream out(path, std::ios::binary); }
    fs::resize_file(path, static_cast<uintmax_t>(c.size));  // sparse: nothing written
    const juv::testing::AllocationPeak heap;
    std::string bytes;
    EXPECT_EQ(ReadStockFile(path, bytes), c.read);
    if (c.read == StockFileRead::kTooBig) {
      EXPECT_TRUE(bytes.empty());
      EXPECT_LT(static_cast<long long>(heap.bytes()), 4 * 1024 * 1024);
    } else {
      EXPECT_EQ(static_cast<long long>(bytes.size()), c.size);
    }
  }
  std::string bytes;
  EXPECT_EQ(ReadStockFile(Path("fehlt.txt"), bytes), StockFileRead::kUnreadable);
}

}  // namespace
}  // namespace juv
