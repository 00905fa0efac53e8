#include "framework/base/call_chain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace juv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<CallFrame> Inner() {
  CallGuard call("LESEN", 10);
  SetCallLine(14);
  return ActiveCallChain();
}

std::vector<CallFrame> Outer() {
  CallGuard call("OEFFNEN", 100);
  call.Line(120);
  std::vector<CallFrame> inner = Inner();
  EXPECT_THAT(ActiveCallChain(), ElementsAre(CallFrame{"OEFFNEN", 120}, CallFrame{"MAIN", 1}));
  return inner;
}

TEST(CallChainTest, InnermostFirstWithCurrentLines) {
  EXPECT_THAT(ActiveCallChain(), IsEmpty());
  {
    CallGuard main("MAIN", 1);
    EXPECT_THAT(Outer(), ElementsAre(CallFrame{"LESEN", 14}, CallFrame{"OEFFNEN", 120},
                                     CallFrame{"MAIN", 1}));
  }
  EXPECT_THAT(ActiveCallChain(), IsEmpty());
  SetCallLine(5);  // no routine active: nothing to update
  EXPECT_THAT(ActiveCallChain(), IsEmpty());
}

TEST(CallChainTest, BreakUnwindsTheChain) {
  CallGuard main("MAIN", 1);
  try {
    CallGuard call("SATZSPERRE", 7);
    throw std::runtime_error("break");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THAT(ActiveCallChain(), ElementsAre(CallFrame{"MAIN", 1}));
}

TEST(CallChainTest, EachThreadHasItsOwn) {
  CallGuard main("MAIN", 1);
  std::vector<CallFrame> seen_by_worker;
  std::thread worker([&] {
    CallGuard call("JUV_EXTRATHREAD", 3);
    seen_by_worker = ActiveCallChain();
  });
  worker.join();
  EXPECT_THAT(seen_by_worker, ElementsAre(CallFrame{"JUV_EXTRATHREAD", 3}));
  EXPECT_THAT(ActiveCallChain(), ElementsAre(CallFrame{"MAIN", 1}));
}

}  // namespace
}  // namespace juv
