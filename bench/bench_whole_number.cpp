// Whole numbers of up to twenty digits through a key expression and a
// picture: one iteration makes 1 000 000 texts of N20.0 field values
// (1 000 values of 15 to 19 digits, either sign, a few blanks, in turn).
//   BM_StrPlusOne   STR(K20+1) evaluated as a key expression
//   BM_Transform    TRANSFORM(K20, "@Z 99999999999999999999"), as a list
//                   column formats a field value
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/thread_settings.h"
#include "platform/table/dbf_header.h"
#include "platform/table/expression.h"
#include "platform/table/field_codec.h"
#include "platform/xbase/transform.h"

namespace {

using plat::Value;
using plat::table::ExprField;
using plat::table::Expression;
using plat::table::ExprRecord;

constexpr int kEvaluations = 1000000;

// The field values, decoded once: the loop times the computation and the
// text, not the reading of the record.
std::vector<Value> FieldValues() {
  const plat::table::FieldDescriptor k20{"K20", 'N', 20, 0};
  std::mt19937_64 rng(20261229);
  std::vector<Value> values;
  for (int i = 0; i < 1000; ++i) {
    // Right-aligned from the last place: digits, then the sign.
    char text[20];
    std::memset(text, ' ', sizeof text);
    if (i % 50 != 0) {
      const int digits = 15 + static_cast<int>(rng() % 5);
      int at = 19;
      for (int d = 1; d < digits; ++d) text[at--] = static_cast<char>('0' + rng() % 10);
      text[at--] = static_cast<char>('1' + rng() % 9);
      if (rng() % 2 == 0) text[at] = '-';
    }
    values.push_back(plat::table::DecodeField(k20, std::string_view(text, sizeof text)));
  }
  return values;
}

class K20Record : public ExprRecord {
 public:
  const Value* value = nullptr;
  Value Field(int) const override { return *value; }
  bool Deleted() const override { return false; }
  uint32_t RecNo() const override { return 1; }
};

void BM_StrPlusOne(benchmark::State& state) {
  plat::CurrentSettings() = plat::ThreadSettings();
  auto resolver = [](std::string_view, std::string_view name) -> std::optional<ExprField> {
    if (name != "K20") return std::nullopt;
    return ExprField{0, 'N', 20, 0};
  };
  plat::Result<Expression> e = Expression::Compile("STR(K20+1)", resolver);
  if (!e.ok()) std::abort();
  const std::vector<Value> values = FieldValues();
  K20Record record;
  size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i) {
      record.value = &values[static_cast<size_t>(i) % values.size()];
      plat::Result<Value> v = e->Evaluate(record);
      if (!v.ok()) std::abort();
      bytes += v->AsString().size();
    }
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_StrPlusOne)->Unit(benchmark::kMillisecond);

void BM_Transform(benchmark::State& state) {
  plat::CurrentSettings() = plat::ThreadSettings();
  const std::vector<Value> values = FieldValues();
  size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEvaluations; ++i) {
      const std::string s = plat::xbase::Transform(values[static_cast<size_t>(i) % values.size()],
                                                   "@Z 99999999999999999999");
      bytes += s.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Transform)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
