#include "framework/business/identifiers/ustid_confirmed.h"

#include <gtest/gtest.h>

#include "framework/business/business_test_fixture.h"

namespace juv {
namespace {

class UstidConfirmedTest : public BusinessTest {};

TEST_F(UstidConfirmedTest, OnlyAnUnconfirmedForeignIdCountsAsUnconfirmed) {
  Make("SKUND", {{"KONTO", 'C', 7}, {"KFZ", 'C', 3}, {"USTID", 'C', 15}, {"UST_OK_JN", 'C', 1}},
       {{"1000001", "   ", "DE123456789", "N"},
        {"1000002", "A  ", "ATU12345678", "J"},
        {"1000003", "A  ", "ATU12345678", "N"},
        {"1000004", "F  ", "   ", "N"}});
  struct Case {
    const char* konto;
    bool confirmed;
  };
  const Case cases[] = {{"1000001", true},   // domestic
                        {"1000002", true},   // confirmed foreign
                        {"1000003", false},  // unconfirmed foreign
                        {"1000004", true},   // no id
                        {"1999999", true}};  // unknown
  for (const Case& c : cases) {
    SCOPED_TRACE(c.konto);
    EXPECT_EQ(USTID_Confirmed("SKUND", c.konto), c.confirmed);
  }
}

}  // namespace
}  // namespace juv
