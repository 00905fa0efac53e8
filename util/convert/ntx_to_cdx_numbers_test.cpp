// The NTX-to-CDX conversion carries every number as its field holds it:
// twenty digits, every decimals, blank ones blank, through NTX orders over
// whole numbers of more digits than a double holds.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/base/left_out.h"
#include "platform/table/field_codec.h"
#include "platform/table/test_numbers.h"
#include "platform/table/work_area.h"
#include "util/convert/convert_test_fixture.h"
#include "util/convert/ntx_to_cdx.h"

namespace juv::convert {
namespace {

namespace table = plat::table;

constexpr char kNumbersSource[] = R"(E:\ALT\ALLGEM\DATEN\)";
constexpr char kNumbersTarget[] = R"(F:\ALLGEM\DATEN\)";

class NtxToCdxNumbersTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    std::filesystem::create_directories(root_ / "E");
    SetHostEnv("JUV_DRIVE_E", (root_ / "E").string());
    std::filesystem::create_directories(plat::os::HostPath(kNumbersSource));
    std::filesystem::create_directories(plat::os::HostPath(kNumbersTarget));
    SetTableRegistry({{"ZAHL", 2, kNumbersTarget}});
  }

  std::unique_ptr<table::WorkArea> OpenTable(const std::string& system_path,
                                             table::TableEngine engine) {
    table::OpenOptions options;
    options.path = plat::os::HostPath(system_path);
    options.mode = table::ShareMode::kExclusive;
    options.engine = engine;
    plat::Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << area.status().message();
    return area.ok() ? std::move(*area) : nullptr;
  }

  std::vector<std::vector<std::string>> FieldBytes(const std::string& system_path,
                                                   table::TableEngine engine) {
    return table::EveryFieldBytes(plat::os::HostPath(system_path), engine);
  }
};

// Random numbers of 1 to 20 digits and 0 to 15 decimals in every field
// shape, blanks among them: the converted table holds each with its bytes,
// and the run converts the table through its whole-number NTX orders.
TEST_F(NtxToCdxNumbersTest, EveryNumberComesOverWithItsBytes) {
  const uint64_t seed = table::NumberTestSeed();
  std::cout << "seed " << seed << " (JUV_TEST_SEED repeats it)\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::vector<table::FieldDescriptor> fields = table::EveryNumberShape('N');
  for (const table::FieldDescriptor& f : table::EveryNumberShape('F')) fields.push_back(f);
  const std::string source = std::string(kNumbersSource) + "ZAHL.DBF";
  MakeTable(source, fields);
  std::vector<std::vector<std::string>> want;
  {
    std::unique_ptr<table::WorkArea> area = OpenTable(source, table::TableEngine::kDbfNtx);
    ASSERT_TRUE(area);
    for (int r = 0; r < 40; ++r) {
      ASSERT_TRUE(area->AppendBlank().ok());
      for (int f = 1; f <= area->field_count(); ++f) {
        const table::FieldDescriptor& d = area->header().fields[static_cast<size_t>(f) - 1];
        // Written as their text, as another program leaves them.
        ASSERT_TRUE(area->PutBytes(f, table::DrawNumberText(rng, d.length, d.decimals)).ok());
      }
    }
    ASSERT_TRUE(area->Close().ok());
  }
  want = FieldBytes(source, table::TableEngine::kDbfNtx);
  ASSERT_EQ(want.size(), 40u);
  MakeNtx(source, std::string(kNumbersSource) + "ZAHLK1.NTX", "N20_0");
  MakeNtx(source, std::string(kNumbersSource) + "ZAHLK2.NTX", "STR(N19_0)");

  TestResponder lenient(TestResponder::Policy::kTakeDefault);
  ResponderScope scope(lenient);
  const NtxToCdxCounts counts = RunNtxToCdx(R"(E:\ALT\)", R"(F:\)");
  std::string shown;
  for (const auto& box : lenient.shown()) {
    for (const std::string& line : box.lines) shown += line + "\n";
  }
  ASSERT_EQ(counts.errors, 0) << shown;
  ASSERT_EQ(counts.converted, 1) << shown;
  EXPECT_EQ(FieldBytes(std::string(kNumbersTarget) + "ZAHL.DBF", table::TableEngine::kFoxCdx),
            want);
}

}  // namespace
}  // namespace juv::convert
