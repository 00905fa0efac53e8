// The $ operator of key and FOR expressions at its worst: a needle that
// almost matches at every place of the text. One iteration evaluates the
// expression for one record.
//   BM_ForClause       a FOR clause of 43 bytes (one fits an NTX header):
//                      a 30 001-byte needle against a 65 535-byte text
//   BM_MemoContains    a 30-byte clause: a 65 001-byte needle against a
//                      10 MB memo
//   BM_MemoShortNeedle the longest needle still searched by find (64 bytes)
//                      against that memo
//   BM_MemoWord        the everyday case: a word against a 2 KB memo
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/thread_settings.h"
#include "platform/table/expression.h"

namespace {

using plat::Value;
using plat::table::ExprField;
using plat::table::Expression;
using plat::table::ExprRecord;

class MemoRecord : public ExprRecord {
 public:
  explicit MemoRecord(std::string memo) : memo_(std::move(memo)) {}
  Value Field(int) const override { return Value(memo_); }
  bool Deleted() const override { return false; }
  uint32_t RecNo() const override { return 1; }

 private:
  std::string memo_;
};

Expression Compile(const char* text) {
  plat::CurrentSettings() = plat::ThreadSettings();
  auto resolver = [](std::string_view, std::string_view name) -> std::optional<ExprField> {
    if (name != "NOTIZ") return std::nullopt;
    return ExprField{0, 'M', 10, 0};
  };
  plat::Result<Expression> e = Expression::Compile(text, resolver);
  if (!e.ok()) {
    std::fprintf(stderr, "%s: %s\n", text, e.status().ToString().c_str());
    std::abort();
  }
  return std::move(*e);
}

void Run(benchmark::State& state, const char* text, std::string memo, bool expected) {
  const Expression e = Compile(text);
  const MemoRecord record(std::move(memo));
  for (auto _ : state) {
    plat::Result<Value> v = e.Evaluate(record);
    if (!v.ok() || v->AsLogical() != expected) std::abort();
    benchmark::DoNotOptimize(v);
  }
}

void BM_ForClause(benchmark::State& state) {
  Run(state, "PADR(\"\",30000,\"a\")+\"b\" $ PADR(\"\",65535,\"a\")", "", false);
}
BENCHMARK(BM_ForClause)->Unit(benchmark::kMillisecond);

void BM_MemoContains(benchmark::State& state) {
  Run(state, "PADR(\"\",65000,\"a\")+\"b\" $ NOTIZ", std::string(10 * 1000 * 1000, 'a'), false);
}
BENCHMARK(BM_MemoContains)->Unit(benchmark::kMillisecond);

void BM_MemoShortNeedle(benchmark::State& state) {
  Run(state, "PADR(\"\",63,\"a\")+\"b\" $ NOTIZ", std::string(10 * 1000 * 1000, 'a'), false);
}
BENCHMARK(BM_MemoShortNeedle)->Unit(benchmark::kMillisecond);

void BM_MemoWord(benchmark::State& state) {
  std::string memo;
  while (memo.size() < 2000) memo += "Vertrag vom 4.1. verl\xE4ngert, Abrechnung halbj\xE4hrlich. ";
  memo += "K\xFCndigung";
  Run(state, "\"K\xFCndigung\" $ NOTIZ", memo, true);
}
BENCHMARK(BM_MemoWord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
