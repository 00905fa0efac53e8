#include "framework/lookup/rkund_auskunft.h"

#include <gtest/gtest.h>

#include "framework/lookup/lookup_test_fixture.h"
#include "framework/lookup/standard_lookups.h"
#include "platform/base/thread_settings.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

DbPreResult RkundAnswer(int choice, std::string first, std::string second = std::string()) {
  return DbPreResult{choice, std::move(first), std::move(second), {}};
}

class AccountLookupTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Open({"RPSEUD", "RKUND"});
  }
};

TEST_F(AccountLookupTest, AccountKindFillsTheNumberToSevenDigits) {
  struct Case {
    const char* typed;
    const char* key;
  };
  const Case cases[] = {{"123    ", "1000123"}, {"       ", "1000000"},
                        {"2000001", "2000001"}, {"abc    ", "1000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    pickers_.clear();
    Script(RkundAnswer(1, c.typed), [](JuvDbInfoArgs&) { return 0; });
    std::string konto = "unchanged";
    EXPECT_EQ(RKUND_AUSKUNFT(konto, 0), 0);
    EXPECT_EQ(konto, "unchanged");
    ASSERT_EQ(pickers_.size(), 1u);
    EXPECT_EQ(pickers_[0].Datei, "RKUND");
    EXPECT_EQ(pickers_[0].KeyNr, 1);
    EXPECT_EQ(pickers_[0].SKey.AsString(), c.key);
  }
}

TEST_F(AccountLookupTest, PreSearchRowsComeFromTheStartRecord) {
  Script(RkundAnswer(4, "A", "WIEN"), [](JuvDbInfoArgs&) { return 2; });
  std::string konto;
  EXPECT_EQ(RKUND_AUSKUNFT(konto, 3, 0, "", 4), 2);
  EXPECT_EQ(konto, "1000200");
  EXPECT_EQ(CurrentAlias(), "RKUND");
  ASSERT_EQ(pre_searches_.size(), 1u);
  const JuvDbPreArgs& pre = pre_searches_[0];
  EXPECT_EQ(pre.title, " Suche nach Konten");
  EXPECT_EQ(pre.nRadioAktiv, 4);
  ASSERT_EQ(pre.SortAr.size(), 6u);
  EXPECT_EQ(pre.SortAr[0].value1.AsString(), "1000300");
  EXPECT_EQ(pre.SortAr[1].value1.AsString(), "LANGE" + std::string(15, ' '));
  EXPECT_EQ(pre.SortAr[3].value2.AsString(), "FREIBURG I");
  EXPECT_EQ(pre.SortAr[4].value2.AsString(), "LANGE     ");
  // The pseudonym of record 3 is not Lange's, so the input starts empty.
  EXPECT_EQ(pre.SortAr[5].value1.AsString(), std::string(10, ' '));
  for (int row : {2, 3}) EXPECT_EQ(pre.SortAr[row].lookup1, std::string(kCountryLookupExpression));
  EXPECT_EQ(pre.SortAr[4].lookup1, std::string(kCustomerKindLookupExpression));
  // Kind 4: the vehicle code at its field's width, the town at ten.
  EXPECT_EQ(pickers_.at(0).KeyNr, 4);
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "A  WIEN      ");
  EXPECT_EQ(pickers_.at(0).aFelder.size(), 6u);

  pre_searches_.clear();
  EXPECT_EQ(RKUND_AUSKUNFT(konto, 1), 2);  // Meier has a pseudonym
  EXPECT_EQ(pre_searches_.at(0).SortAr[5].value1.AsString(), "MAIER MAX ");
  EXPECT_EQ(pre_searches_.at(0).SortAr[0].value1.AsString(), "1000123");
}

TEST_F(AccountLookupTest, DirectCallUsesItsKeyUnchanged) {
  Script(RkundAnswer(1, "x"), [](JuvDbInfoArgs&) { return 0; });
  std::string konto = "1000123";
  EXPECT_EQ(RKUND_AUSKUNFT(konto, std::nullopt, 2, "me"), 0);
  EXPECT_TRUE(pre_searches_.empty());
  EXPECT_EQ(pickers_.at(0).KeyNr, 2);
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "me");
  EXPECT_EQ(RKUND_AUSKUNFT(konto, std::nullopt, 1, "123"), 0);  // no account rule
  EXPECT_EQ(pickers_.at(1).SKey.AsString(), "123");
}

TEST_F(AccountLookupTest, PseudonymGivesTheAccountsRecord) {
  // RPSEUD record 1 is Schwarzer Peter of account 1000200, RKUND record 2.
  Script(RkundAnswer(6, "SCHWARZER "), [](JuvDbInfoArgs&) { return 1; });
  std::string konto;
  EXPECT_EQ(RKUND_AUSKUNFT(konto, 0), 2);
  EXPECT_EQ(konto, "1000200");
  EXPECT_EQ(CurrentAlias(), "RKUND");
  EXPECT_EQ(Recno("RPSEUD"), 1);
  const JuvDbInfoArgs& args = pickers_.at(0);
  EXPECT_EQ(args.Datei, "RPSEUD");
  EXPECT_EQ(args.KeyNr, 2);
  EXPECT_EQ(args.SKey.AsString(), "SCHWARZER ");
  ASSERT_EQ(args.QDatAr.size(), 1u);
  EXPECT_EQ(args.QDatAr[0].alias, "RKUND");
  EXPECT_EQ(args.QDatAr[0].key, "RPSEUD->KOMPNR");
  EXPECT_EQ(args.aFelder.size(), 7u);
}

TEST_F(AccountLookupTest, PseudonymWithoutAccountIsReportedAndChangesNothing) {
  // RPSEUD record 2 names account 1000999, which RKUND lacks.
  Script(std::nullopt, [](JuvDbInfoArgs&) { return 2; });
  responder_.AnswerKey(kKeyReturn);
  std::string konto = "1000123";
  EXPECT_EQ(RKUND_AUSKUNFT(konto, std::nullopt, 6, "NIEMAND"), 0);
  EXPECT_EQ(konto, "1000123");
  EXPECT_EQ(responder_.MessageLines(),
            (std::vector<std::string>{"Programmfehler RKUND_Auskunft!", "Pseudonym: Niemand" +
                                          std::string(23, ' '),
                                      "-SatzNr.: " + std::string(9, ' ') + "2",
                                      "Konto: 1000999", "- Konto unbekannt -"}));
}

// The account the user picks is deleted by another workstation before the
// choice reaches the caller: with deleted records hidden it is no choice.
TEST_F(AccountLookupTest, AccountDeletedMeanwhileIsNoChoice) {
  const bool hidden = plat::CurrentSettings().deleted_hidden;
  plat::CurrentSettings().deleted_hidden = true;
  Script(std::nullopt, [](JuvDbInfoArgs&) {
    EXPECT_TRUE(JUV_USE("RKUND", "RKUND_W", {}, "SHARED", kData));
    plat::table::WorkArea* other = plat::table::CurrentTableContext().Find("RKUND_W");
    EXPECT_TRUE(other->Goto(2).ok());
    EXPECT_TRUE(*other->LockRecord());
    EXPECT_TRUE(other->Delete().ok());
    EXPECT_TRUE(other->Commit().ok());
    CloseAlias("RKUND_W");
    return 2;
  });
  std::string konto = "1000123";
  EXPECT_EQ(RKUND_AUSKUNFT(konto, std::nullopt, 1, "1000200"), 0);
  EXPECT_EQ(konto, "1000123");
  plat::CurrentSettings().deleted_hidden = hidden;
}

TEST_F(AccountLookupTest, CancelledPreSearchReturnsZero) {
  Script(RkundAnswer(0, ""));
  std::string konto = "1000123";
  EXPECT_EQ(RKUND_AUSKUNFT(konto), 0);
  EXPECT_EQ(konto, "1000123");
  EXPECT_TRUE(pickers_.empty());
}

}  // namespace
}  // namespace juv
