#include "framework/business/cards/bank_codes.h"

#include <gtest/gtest.h>

#include "framework/business/business_test_fixture.h"
#include "framework/business/cards/choice_list.h"
#include "framework/lookup/lookup_sequence.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

class BankCodesTest : public BusinessTest {
 protected:
  void MakeSblz(bool with_bic) {
    std::vector<plat::table::FieldDescriptor> fields = {{"BLZ", 'C', 8}, {"BANKBEZ", 'C', 30}};
    if (with_bic) fields.push_back({"SWIFT_BIC", 'C', 11});
    std::vector<std::vector<plat::Value>> rows = {
        {"66050101", "Sparkasse Karlsruhe", "KARSDE66XXX"},
        {"66050101", "Sparkasse Ettlingen", "KARSDE66ETT"},
        {"66090800", "BBBank", "GENODE61BBB"},
        {"70050000", "Bayern LB", "BYLADEMMXXX"}};
    for (auto& row : rows) row.resize(fields.size());
    Make("SBLZ", fields, rows, {"BLZ", "UPPER(BANKBEZ)"});
  }

  BusinessChoiceListScope Answer(int answer) {
    return BusinessChoiceListScope([this, answer](FensterChoiceArgs& args) {
      shown_ = args;
      return answer;
    });
  }
  FensterChoiceArgs shown_;
};

TEST_F(BankCodesTest, ChoiceAmongTheRecordsOfOneCode) {
  MakeSblz(true);
  {
    auto scope = Answer(2);
    EXPECT_EQ(SBLZ_Std_Wahl("66050101"),
              (BankChoice{"Sparkasse Ettlingen           ", "KARSDE66ETT"}));
    EXPECT_EQ(shown_.aChoiceAr.size(), 2u);
    EXPECT_EQ(shown_.nZeilen, 3);
    EXPECT_EQ(shown_.aUeberschrift, (std::vector<std::string>{"BLZ", "Bankname", "SWIFT/BIC"}));
    EXPECT_EQ(shown_.cTitle, "Bitte wählen Sie:");
  }
  {
    auto scope = Answer(0);
    EXPECT_EQ(SBLZ_Std_Wahl("6605"), std::nullopt);  // closed
    EXPECT_EQ(shown_.aChoiceAr.size(), 2u);
    EXPECT_EQ(SBLZ_Std_Wahl("660"), std::nullopt);
    EXPECT_EQ(shown_.aChoiceAr.size(), 3u);
    responder_.AnswerKey(13);
    EXPECT_EQ(SBLZ_Std_Wahl("12345678"), std::nullopt);
    EXPECT_EQ(
        responder_.MessageLines(),
        (std::vector<std::string>{"Programmfehler ::SBLZ_Std_Wahl!", "Bitte Service anfordern!"}));
  }
}

TEST_F(BankCodesTest, ChoiceWithoutBicField) {
  MakeSblz(false);
  auto scope = Answer(1);
  EXPECT_EQ(SBLZ_Std_Wahl("70050000"), (BankChoice{"Bayern LB                     ", ""}));
}

TEST_F(BankCodesTest, SearchFillsTheFormsFields) {
  for (bool with_bic : {true, false}) {
    SCOPED_TRACE(with_bic);
    (void)Tables().CloseAll();
    MakeSblz(with_bic);
    std::vector<JuvDbPreArgs> pre;
    std::vector<JuvDbInfoArgs> pickers;
    LookupWindowsScope windows({.pre_search =
                                    [&](const JuvDbPreArgs& a) {
                                      pre.push_back(a);
                                      return DbPreResult{.choice = 1, .first = std::string("6609")};
                                    },
                                .picker =
                                    [&](JuvDbInfoArgs& a) {
                                      pickers.push_back(a);
                                      return 3;
                                    }});
    std::string blz = "6600", name = "bbbank karlsruhe und umgebung", bic = "alt";
    EXPECT_EQ(SBLZ_Std_Auskunft(blz, name, &bic, 7), 3);
    ASSERT_EQ(pre.size(), 1u);
    EXPECT_EQ(pre[0].nRadioAktiv, 2);  // any order but 1 starts on the name
    EXPECT_EQ(pre[0].SortAr[1].value1.AsString(), "BBBANK KARLSRUHE UND");
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers[0].SKey.AsString(), "6609");  // as long as the preset
    EXPECT_EQ(pickers[0].KeyNr, 1);
    EXPECT_EQ(pickers[0].aFelder.size(), with_bic ? 3u : 2u);
    EXPECT_EQ(blz, "66090800");
    EXPECT_EQ(plat::xbase::Trim(name), "BBBank");
    EXPECT_EQ(bic, with_bic ? "GENODE61BBB" : "alt");
  }
}

TEST_F(BankCodesTest, CancelledSearchChangesNothing) {
  MakeSblz(true);
  LookupWindowsScope windows({.pre_search = [](const JuvDbPreArgs&) { return DbPreResult{}; },
                              .picker = [](JuvDbInfoArgs&) { return 1; }});
  std::string blz, name = "x", bic = "y";
  EXPECT_EQ(SBLZ_Std_Auskunft(blz, name, &bic, 1), 0);
  EXPECT_EQ(blz + name + bic, "xy");
}

}  // namespace
}  // namespace juv
