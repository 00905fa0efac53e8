#include "framework/business/invoicing/form_choice.h"

#include <gtest/gtest.h>

#include "framework/business/invoicing/invoicing_test_fixture.h"

namespace juv {
namespace {

class FormChoiceTest : public InvoicingTest {
 protected:
  void SetUp() override {
    InvoicingTest::SetUp();
    MakeStexte({{"FRM", "001", "Rechnung", "(e [r]"},
                {"FRM", "002", "RECHNUNG", "(F [G]"},
                {"FRM", "003", "Gutschrift_Lang", "(F [S]"},
                {"FRM", "004", "Gutschrift", "(E [R]"},
                {"FRM", "005", "Liste_KOPIE", "(E"},
                {"FRN", "001", "Fremd", "(F [R]"}});
  }
};

TEST_F(FormChoiceTest, LanguageAndInvoiceType) {
  struct Case {
    const char* name;
    const char* sprache;
    const char* typ;
  };
  const Case cases[] = {
      {"Rechnung", "E", "G"},           // first decides the language; [r] is no type
      {"rechnung_kopie", "D", "G"},     // the copy: type of the original, language not found
      {"Gutschrift", "F", "S"},         // a short name matches the longer one first
      {"Gutschrift_Lang  ", "F", "S"},  // trailing blanks count for the length
      {"Liste_KOPIE", "E", ""},
      {"Fremd", "D", ""},  // another kind
      {"", "E", "G"},      // an empty name matches the first record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FIND_FRM_SPRACHE(c.name, "FRM"), c.sprache);
    EXPECT_EQ(FIND_FRM_RGTYP(c.name, "FRM"), c.typ);
    EXPECT_EQ(Selected(), "STEXTE");
  }
}

}  // namespace
}  // namespace juv
