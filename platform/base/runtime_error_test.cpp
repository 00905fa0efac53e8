#include "platform/base/runtime_error.h"

#include <gtest/gtest.h>

#include <thread>

namespace plat {
namespace {

using Kind = ErrorAnswer::Kind;

struct AnswerCase {
  const char* name;
  bool can_retry, can_default, can_substitute;
  Kind answer;
  bool breaks;  // the raiser did not allow the answer
};

constexpr AnswerCase kAnswerCases[] = {
    {"retry allowed", true, false, false, Kind::kRetry, false},
    {"retry refused", false, true, true, Kind::kRetry, true},
    {"default allowed", false, true, false, Kind::kDefault, false},
    {"default refused", true, false, true, Kind::kDefault, true},
    {"substitute allowed", false, false, true, Kind::kSubstitute, false},
    {"substitute refused", true, true, false, Kind::kSubstitute, true},
};

TEST(RuntimeErrorTest, HandlerAnswersOnlyWhatTheRaiserAllows) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.name);
    ErrorHandlerScope scope([&](RuntimeError&) {
      return ErrorAnswer{c.answer, c.answer == Kind::kSubstitute ? Value(7) : Value()};
    });
    RuntimeError error;
    error.can_retry = c.can_retry;
    error.can_default = c.can_default;
    error.can_substitute = c.can_substitute;
    if (c.breaks) {
      EXPECT_THROW(RaiseError(error), ErrorBreak);
      continue;
    }
    const ErrorAnswer answer = RaiseError(error);
    EXPECT_EQ(answer.kind, c.answer);
    if (c.answer == Kind::kSubstitute) {
      EXPECT_EQ(answer.substitute.AsNumber(), 7);
    }
  }
}

TEST(RuntimeErrorTest, RetriesAreCountedOnTheSameError) {
  int calls = 0;
  std::vector<int> tries_seen;
  ErrorHandlerScope scope([&](RuntimeError& e) {
    tries_seen.push_back(e.tries);
    return ++calls < 3 ? ErrorAnswer::Retry() : ErrorAnswer::Default();
  });
  RuntimeError error;
  error.can_retry = true;
  error.can_default = true;
  int attempts = 0;
  while (true) {  // a raiser that fails until the handler stops retrying
    ++attempts;
    if (RaiseError(error).kind != Kind::kRetry) break;
  }
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(tries_seen, (std::vector<int>{0, 1, 2}));
}

TEST(RuntimeErrorTest, WithoutHandlerEveryErrorBreaksToTheNearestSection) {
  ErrorHandlerScope none(nullptr);
  CallStackSource previous =
      SetCallStackSource([] { return std::vector<RuntimeError::Frame>{{"LESEN", 42}}; });
  std::vector<std::string> trail;
  EXPECT_EQ(ActiveRecoverySections(), 0);
  const bool outer_done = BeginSequence(
      [&] {
        const bool inner_done = BeginSequence(
            [&] {
              EXPECT_EQ(ActiveRecoverySections(), 2);
              RuntimeError error;
              error.gen_code = 71;
              error.can_default = true;
              (void)RaiseError(error);
              trail.push_back("after raise");  // never reached
            },
            [&](const RuntimeError& e) {
              EXPECT_EQ(ActiveRecoverySections(), 1);  // the inner section is left
              EXPECT_EQ(e.gen_code, 71);
              ASSERT_TRUE(e.call_stack.has_value());
              EXPECT_EQ(*e.call_stack, (std::vector<RuntimeError::Frame>{{"LESEN", 42}}));
              EXPECT_EQ(e.thread, CurrentThreadNumber());
              trail.push_back("inner recover");
            });
        EXPECT_FALSE(inner_done);
        trail.push_back("outer goes on");
      },
      [&](const RuntimeError&) { trail.push_back("outer recover"); });
  SetCallStackSource(std::move(previous));
  EXPECT_TRUE(outer_done);
  EXPECT_EQ(trail, (std::vector<std::string>{"inner recover", "outer goes on"}));
  EXPECT_EQ(ActiveRecoverySections(), 0);
}

TEST(RuntimeErrorTest, DivisionByZeroTakesTheHandlersSubstitute) {
  {
    ErrorHandlerScope scope([](RuntimeError& e) {
      EXPECT_EQ(e.gen_code, kGenCodeZeroDivision);
      EXPECT_TRUE(e.can_substitute);
      EXPECT_FALSE(e.can_retry);
      return ErrorAnswer::Substitute(0);
    });
    EXPECT_EQ(Divide(7, 2), 3.5);
    EXPECT_EQ(Divide(7, 0), 0);
  }
  ErrorHandlerScope none(nullptr);
  EXPECT_THROW(Divide(1, 0), ErrorBreak);
}

TEST(RuntimeErrorTest, MainThreadIsOneOthersKeepTheirOwnNumber) {
  EXPECT_EQ(CurrentThreadNumber(), 1);
  int first = 0, again = 0, other = 0;
  std::thread a([&] {
    first = CurrentThreadNumber();
    again = CurrentThreadNumber();
  });
  a.join();
  std::thread b([&] { other = CurrentThreadNumber(); });
  b.join();
  EXPECT_GE(first, 2);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST(RuntimeErrorTest, RegisteredSecretsAreRedacted) {
  ClearSecretsToRedactForTest();
  AddSecretToRedact(Secret("geheim"));
  AddSecretToRedact(Secret("geheim"));  // once is enough
  AddSecretToRedact(Secret(""));        // an empty secret would match everywhere
  EXPECT_EQ(RedactSecrets("user=x;pwd=geheim;again geheimgeheim"),
            "user=x;pwd=***;again ******");
  EXPECT_EQ(RedactSecrets("nothing secret"), "nothing secret");
  ClearSecretsToRedactForTest();
}

}  // namespace
}  // namespace plat
