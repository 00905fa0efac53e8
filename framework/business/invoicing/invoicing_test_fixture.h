#pragma once
// The business fixture with a responder that takes each box's default answer
// and records it, renewed per case.

#include <optional>
#include <vector>

#include "framework/business/business_test_fixture.h"

namespace juv {

class InvoicingTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    scope_.reset();
    BusinessTest::TearDown();
  }
  // A new lenient responder: what was shown before is forgotten.
  TestResponder& Fresh() {
    scope_.reset();
    answers_.emplace(TestResponder::Policy::kTakeDefault);
    scope_.emplace(*answers_);
    return *answers_;
  }
  TestResponder& answers() { return *answers_; }
  // The message boxes shown (the status line and busy light left out).
  std::vector<TestResponder::Shown> Boxes() const {
    std::vector<TestResponder::Shown> boxes;
    for (const TestResponder::Shown& s : answers_->shown()) {
      if (s.kind == BoxKind::kMeldung || s.kind == BoxKind::kMsgBox) boxes.push_back(s);
    }
    return boxes;
  }

  std::optional<TestResponder> answers_;
  std::optional<ResponderScope> scope_;
};

}  // namespace juv
