#include "framework/business/accounts/contact_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// The widths of the contact form's fields, name to e-mail.
constexpr int kWidths[kMemoContactFields] = {40, 30, 25, 50};

// The form's 40 fields with the contacts in slots 1, 2, ..., padded to their
// widths as the contact window fills them.
std::vector<std::string> Form(const std::vector<ContactRow>& contacts) {
  std::vector<std::string> fields(kMemoContacts * kMemoContactFields);
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = std::string(kWidths[i % 4], ' ');
  for (size_t k = 0; k < contacts.size(); ++k) {
    const ContactRow& c = contacts[k];
    const std::string values[] = {c.name, c.funktion, c.telefon, c.email};
    for (int f = 0; f < kMemoContactFields; ++f) {
      fields[k * 4 + f] = plat::xbase::PadR(values[f], kWidths[f]);
    }
  }
  return fields;
}

TEST(ContactMemoTest, EmptySlotsGetNoNumber) {
  std::vector<std::string> fields = Form({});
  EXPECT_EQ(Make_AP_MEMO_aus_Cargo(fields), "");
  EXPECT_TRUE(Get_Ansprechpartner_Array_aus_MEMO("").empty());

  fields[2 * 4 + 3] = "  info@verlag.de  ";  // slot 3: only an e-mail
  fields[5 * 4 + 0] = " Anna  Berg ";        // slot 6: inner blanks stay
  fields[5 * 4 + 2] = "   ";                 // blanks alone: no element
  fields[9 * 4 + 1] = "Lektorat";            // slot 10
  const std::string memo = Make_AP_MEMO_aus_Cargo(fields);
  EXPECT_EQ(memo,
            "<EMAIL01> info@verlag.de </EMAIL01>"
            "<NAME02> Anna  Berg </NAME02>"
            "<FUNKTION03> Lektorat </FUNKTION03>");
  EXPECT_EQ(
      Get_Ansprechpartner_Array_aus_MEMO(memo),
      (std::vector<ContactRow>{
          {"", "", "", "info@verlag.de"}, {"Anna  Berg", "", "", ""}, {"", "Lektorat", "", ""}}));
}

TEST(ContactMemoTest, FewerFieldsCountAsBlank) {
  const std::vector<std::string> fields = {"Otto", "", "0711 123"};
  EXPECT_EQ(Make_AP_MEMO_aus_Cargo(fields),
            "<NAME01> Otto </NAME01><TELEFON01> 0711 123 </TELEFON01>");
}

TEST(ContactMemoTest, MemoToRowsToMemoIsIdentical) {
  std::vector<ContactRow> contacts;
  for (int k = 1; k <= kMemoContacts; ++k) {
    const std::string n = std::to_string(k);
    contacts.push_back({"Name " + n, k % 3 == 0 ? "" : "Funktion " + n, "+49 (0)89 " + n,
                        k % 2 == 0 ? "" : "p" + n + "@example.org"});
  }
  const std::string memo = Make_AP_MEMO_aus_Cargo(Form(contacts));
  const std::vector<ContactRow> rows = Get_Ansprechpartner_Array_aus_MEMO(memo);
  EXPECT_EQ(rows, contacts);
  EXPECT_EQ(Make_AP_MEMO_aus_Cargo(Form(rows)), memo);
  // Contact 10 is not taken for contact 1.
  EXPECT_NE(memo.find("<NAME10> Name 10 </NAME10>"), std::string::npos);
  EXPECT_EQ(rows[0].name, "Name 1");
  EXPECT_EQ(rows[9].name, "Name 10");
}

TEST(ContactMemoTest, ReaderFindsEachTagPairOnItsOwn) {
  const struct {
    const char* memo;
    std::vector<ContactRow> rows;
  } cases[] = {
      // A hand-edited memo: line breaks between the elements, another order.
      {"<TELEFON01> 089 1 </TELEFON01>\r\n<NAME01> Maier </NAME01>\r\n"
       "Notiz\r\n<EMAIL01> m@x.de </EMAIL01>",
       {{"Maier", "", "089 1", "m@x.de"}}},
      {"<NAME10> Zehn </NAME10>", {{"Zehn", "", "", ""}}},
      {"<NAME02> Zwei </NAME02>", {{"Zwei", "", "", ""}}},  // no gap row for 01
      {"<name01> klein </name01>", {}},                     // tags are upper case
      {"<NAME1> Eins </NAME1>", {}},                        // two-digit numbers only
      {"<NAME11> Elf </NAME11>", {}},
      {"<NAME01>    </NAME01>", {{"", "", "", ""}}},  // blanks still make a row
      {"<NAME01> ohne Ende <FUNKTION01> Chef </FUNKTION01>", {{"", "Chef", "", ""}}},
      {"</NAME01><NAME01> spät </NAME01>", {}},  // a stray closing tag hides the pair
      {"<NAME01> erst </NAME01><NAME01> dann </NAME01>", {{"erst", "", "", ""}}},
      {"<NAME01></NAME01>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo);
    EXPECT_EQ(Get_Ansprechpartner_Array_aus_MEMO(c.memo), c.rows);
  }
}

}  // namespace
}  // namespace juv
