// Memory of the stock file reader: the import holds the file once and walks
// its lines in place, whatever their number. Measured by counting the bytes
// live on the heap (this test program's own operator new).
#include "util/jobs/quistar_ffm/stock_exchange_file.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace {

std::atomic<long long> g_live_bytes{0};
std::atomic<long long> g_peak_bytes{0};

void* Noted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  const long long now =
      g_live_bytes += static_cast<long long>(malloc_usable_size(block));
  long long peak = g_peak_bytes.load();
  while (now > peak && !g_peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Released(void* block) noexcept {
  if (block == nullptr) return;
  g_live_bytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

// The most bytes live at once since it was made, above those live before.
class PeakHeap {
 public:
  PeakHeap() : start_(g_live_bytes.load()) { g_peak_bytes = start_; }
  long long peak() const { return g_peak_bytes.load() - start_; }

 private:
  long long start_;
};

}  // namespace

void* operator new(std::size_t size) { return Noted(std::malloc(size == 0 ? 1 : size)); }
void* operator new[](std::size_t size) { return Noted(std::malloc(size == 0 ? 1 : size)); }
void operator delete(void* block) noexcept { Released(block); }
void operator delete[](void* block) noexcept { Released(block); }
void operator delete(void* block, std::size_t) noexcept { Released(block); }
void operator delete[](void* block, std::size_t) noexcept { Released(block); }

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
    const PeakHeap heap;
    std::string bytes;
    ASSERT_EQ(ReadStockFile(path, bytes), StockFileRead::kOk);
    const StockFileCheck check = ParseStockFile(bytes, 10);
    ASSERT_TRUE(check.ok) << check.message;
    ForEachStockLine(bytes, 10, [&](const StockFileLineData& line) {
      ++walked;
      total += line.stock;
    });
    peak = heap.peak();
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
    const PeakHeap heap;
    std::string bytes;
    EXPECT_EQ(ReadStockFile(path, bytes), c.read);
    if (c.read == StockFileRead::kTooBig) {
      EXPECT_TRUE(bytes.empty());
      EXPECT_LT(heap.peak(), 4 * 1024 * 1024);
    } else {
      EXPECT_EQ(static_cast<long long>(bytes.size()), c.size);
    }
  }
  std::string bytes;
  EXPECT_EQ(ReadStockFile(Path("fehlt.txt"), bytes), StockFileRead::kUnreadable);
}

}  // namespace
}  // namespace juv
