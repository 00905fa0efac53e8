#pragma once
// Tests of the identifier checks: a test responder that takes each box's
// default answer and records what was shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/base/test_responder.h"

namespace juv {

class IdentifierTest : public ::testing::Test {
 protected:
  std::vector<TestResponder::Shown> Shown() const { return responder_.shown(); }

  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope scope_{responder_};
};

}  // namespace juv
