#include "framework/base/app_quit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/test_responder.h"
#include "framework/base/unattended_responder.h"

namespace juv {
namespace {

class AppQuitTest : public ::testing::Test {
 protected:
  ~AppQuitTest() override { SetAppQuitCleanup({}); }
};

TEST_F(AppQuitTest, EndsThroughTheTestResponder) {
  TestResponder responder;
  ResponderScope scope(responder);
  int cleanups = 0;
  SetAppQuitCleanup([&] { ++cleanups; });
  EXPECT_THROW(APPQUIT(), ProgramEnd);
  EXPECT_EQ(cleanups, 1);
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].kind, BoxKind::kAppQuit);
  // A second end runs the clean-up again: nothing is left over from the first.
  EXPECT_THROW(APPQUIT(), ProgramEnd);
  EXPECT_EQ(cleanups, 2);
}

// Closing a window during the clean-up may end in APPQUIT again.
TEST_F(AppQuitTest, CleanupThatQuitsRunsOnce) {
  TestResponder responder;
  ResponderScope scope(responder);
  int cleanups = 0;
  SetAppQuitCleanup([&] {
    ++cleanups;
    APPQUIT();
  });
  EXPECT_THROW(APPQUIT(), ProgramEnd);
  EXPECT_EQ(cleanups, 1);
}

TEST_F(AppQuitTest, ProgramEndIsNoStdException) {
  TestResponder responder;
  ResponderScope scope(responder);
  // A recovery section that catches std::exception must not swallow the end.
  auto recovering = [] {
    try {
      APPQUIT();
    } catch (const std::exception&) {
    }
  };
  EXPECT_THROW(recovering(), ProgramEnd);
}

TEST_F(AppQuitTest, UnattendedCallsItsEndHookThenEnds) {
  std::vector<int> ended;
  UnattendedResponder responder([](std::string_view) {}, [&](int code) { ended.push_back(code); });
  ResponderScope scope(responder);
  EXPECT_THROW(APPQUIT(), ProgramEnd);
  EXPECT_EQ(ended, std::vector<int>{0});
}

}  // namespace
}  // namespace juv
