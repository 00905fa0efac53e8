#include "framework/dialogs/var_block.h"

#include <gtest/gtest.h>

namespace juv {
namespace {

TEST(VarBlockTest, ReadsTextWithSoftBreaksAsBlanksAndWritesUnchanged) {
  struct Case {
    const char* name;
    plat::Value initial;
    plat::Value read;
  };
  const Case cases[] = {
      {"soft break reads as a blank", std::string("a\x8D\nb"), std::string("a b")},
      {"hard break stays", std::string("a\r\nb"), std::string("a\r\nb")},
      {"lone 141 stays",
       std::string("a\x8D"
                   "b"),
       std::string("a\x8D"
                   "b")},
      {"memo", plat::Value::MakeMemo("x\x8D\ny\x8D\n"), plat::Value::MakeMemo("x y ")},
      {"number", 12.5, 12.5},
      {"logical", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Value variable = c.initial;
    plat::gui::DataLink link = VARBLOCK(variable);
    EXPECT_TRUE(link(nullptr).ExactlyEquals(c.read));
    EXPECT_EQ(link(nullptr).type(), c.read.type());
    EXPECT_TRUE(variable.ExactlyEquals(c.initial));  // reading changes nothing
    const plat::Value written(std::string("neu\x8D\nZeile"));
    EXPECT_TRUE(link(&written).ExactlyEquals(written));
    EXPECT_TRUE(variable.ExactlyEquals(written));
  }
}

TEST(VarBlockTest, AccessorIsChosenByTheTypeAtCreation) {
  plat::Value variable;  // nil: the plain accessor, even once text arrives
  plat::gui::DataLink link = VARBLOCK(variable);
  variable = std::string("a\x8D\nb");
  EXPECT_EQ(link(nullptr).AsString(), "a\x8D\nb");
}

TEST(VarBlockTest, CopyLivesInTheLink) {
  plat::gui::DataLink link;
  {
    plat::Value gone(std::string("alt"));
    link = VARBLOCK_Copy(gone);
  }
  const plat::Value written(std::string("neu"));
  (void)link(&written);
  EXPECT_EQ(link(nullptr).AsString(), "neu");
}

}  // namespace
}  // namespace juv
