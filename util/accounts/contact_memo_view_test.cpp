#include "util/accounts/contact_memo_view.h"

#include <gtest/gtest.h>

#include <string>

namespace juv {
namespace {

TEST(ContactMemoViewTest, TellsWhatASaveWouldDrop) {
  struct Case {
    std::string memo;
    bool more;
  };
  const Case kCases[] = {
      {"", false},
      {"<NAME01> Meier </NAME01><NAME03> Kurz </NAME03><EMAIL03> k@x.de </EMAIL03>", false},
      {"<NAME01> Meier </NAME01>\r\n ", false},
      {"Notiz <NAME01> Meier </NAME01>", true},                     // text outside the pairs
      {"<NAME01> Meier </NAME01><FAX01> 123 </FAX01>", true},       // a tag the form lacks
      {"<NAME11> Elf </NAME11>", true},                             // a contact above 10
      {"<NAME01> A </NAME01><NAME01> B </NAME01>", true},           // a second pair
      {"</NAME01> A <NAME01>", true},                               // closing before opening
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.memo);
    EXPECT_EQ(ContactMemoHoldsMore(c.memo), c.more);
  }
}

TEST(ContactMemoViewTest, FieldsAreAsWideAsTheLongestStoredValue) {
  const std::string mail = std::string(120, 'a') + "@x.de";
  EXPECT_EQ(ContactFieldWidths(""), (std::array<int, 4>{40, 40, 40, 100}));
  EXPECT_EQ(ContactFieldWidths("<NAME02> " + std::string(45, 'n') + " </NAME02><EMAIL05> " + mail +
                               " </EMAIL05>"),
            (std::array<int, 4>{45, 40, 40, 125}));
}

}  // namespace
}  // namespace juv
