#include "framework/business/cards/card_encryption.h"

#include <gtest/gtest.h>

#include "framework/business/cards/card_test_fixture.h"
#include "framework/business/hex_cipher.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

// Answers the lock warning by releasing the other station's lock first.
class ReleasingResponder : public TestResponder {
 public:
  explicit ReleasingResponder(plat::table::WorkArea* holder) : holder_(holder) {}
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines[0].starts_with("Konflikt SatzSperre(")) {
      ++warnings_;
      (void)holder_->Unlock();
    }
    return TestResponder::Meldung(args);
  }
  int warnings_ = 0;

 private:
  plat::table::WorkArea* holder_;
};

class CardEncryptionTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    oMainWindow().lSuperUser = true;  // Alt+Y without the password prompt
    MakeSkund({{"1000001", ""},
               {"1000002", "[Verschlüsselt]", "AB"},
               {"1000003", "4111 1111 1111 1234"},
               {"1000004", "5500000000000004"}});
  }

  // Another station holding record `recno` of SKUND.
  plat::table::WorkArea* HoldRecord(long recno) {
    if (!JUV_USE("SKUND", "SKUND_2", {"SKUNDK1"}, "SHARED", kData)) return nullptr;
    plat::table::WorkArea* other = Tables().Find("SKUND_2");
    if (!other->Goto(recno).ok()) return nullptr;
    plat::Result<bool> locked = other->LockRecord();
    return locked.ok() && *locked ? other : nullptr;
  }

  std::string Deciphered(long recno) {
    if (!Area("SKUND").Goto(recno).ok()) return "?";
    return JUV_Hex_DeCrypt(plat::xbase::Trim(Field("SKUND", "KK_CRYPTNR"))).value_or("?");
  }
};

TEST_F(CardEncryptionTest, EnciphersOpenNumbersOnceAndWaitsForALockedRecord) {
  plat::table::WorkArea* holder = HoldRecord(4);
  ASSERT_NE(holder, nullptr);
  ReleasingResponder responder(holder);
  ResponderScope scope(responder);
  responder.AnswerKey(kKeySpecialFunctions);
  responder.AnswerKey(kKeyReturn);  // lock warning: try again
  responder.AnswerKey(kKeyReturn);  // closing message
  ASSERT_TRUE(Area("SKUND").Goto(2).ok());

  const KKEncryptResult result = KKEncrypt("SKUND");
  EXPECT_EQ(result.gelesen, 4);
  EXPECT_EQ(result.verschluesselt, 2);
  EXPECT_EQ(responder.warnings_, 1);
  EXPECT_EQ(Recno("SKUND"), 2);
  const std::vector<std::string> lines = responder.MessageLines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Kreditkartennummern verschlüsselt!", "Gelesen: 4",
                                      "verschlüsselt: 2"}));
  EXPECT_EQ(Deciphered(3), "4111 1111 1111 1234 ");  // the whole field, trailing blanks too
  EXPECT_EQ(Deciphered(4), "5500000000000004    ");
  for (long recno : {2, 3, 4}) {
    ASSERT_TRUE(Area("SKUND").Goto(recno).ok());
    EXPECT_EQ(Field("SKUND", "KK_NR"), "[Verschlüsselt]     ");
  }
  ASSERT_TRUE(Area("SKUND").Goto(2).ok());
  EXPECT_EQ(plat::xbase::Trim(Field("SKUND", "KK_CRYPTNR")), "AB");  // marker rows untouched

  responder.AnswerKey(kKeySpecialFunctions);
  responder.AnswerKey(kKeyReturn);
  const KKEncryptResult again = KKEncrypt("SKUND");
  EXPECT_EQ(again.gelesen, 4);
  EXPECT_EQ(again.verschluesselt, 0);
}

TEST_F(CardEncryptionTest, AbortAtALockEndsWithTheCountsSoFar) {
  plat::table::WorkArea* holder = HoldRecord(4);
  ASSERT_NE(holder, nullptr);
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyEsc);     // "~Abbruch" at the lock warning
  responder_.AnswerKey(kKeyReturn);  // closing message
  const KKEncryptResult result = KKEncrypt("SKUND");
  EXPECT_TRUE(result.abgebrochen);
  EXPECT_EQ(result.verschluesselt, 1);
  ASSERT_TRUE(Area("SKUND").Goto(4).ok());
  EXPECT_EQ(Field("SKUND", "KK_NR"), "5500000000000004    ");
}

// A table that refuses every write (a disk gone bad) ends the run with its
// message; the run must not walk on forever. Run in a child process so that
// a hang is seen as one.
TEST_F(CardEncryptionTest, RefusedWriteEndsTheRun) {
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);  // closing message
  const char outcome = OutcomeOrHang([this] {
    plat::table::TableFile::FailNthWrite(1);
    const KKEncryptResult result = KKEncrypt("SKUND");
    const std::vector<std::string> lines = responder_.MessageLines();
    return result.tabellenfehler && result.verschluesselt == 0 && !lines.empty() &&
                   lines.back() == "Abbruch: Fehler beim Zugriff auf SKUND!"
               ? 'y'
               : 'n';
  });
  EXPECT_EQ(outcome, 'y') << "0: still running after 20 s";
  // Nothing reached the table.
  ASSERT_TRUE(Area("SKUND").Goto(3).ok());
  EXPECT_EQ(Field("SKUND", "KK_NR"), "4111 1111 1111 1234 ");
}

TEST_F(CardEncryptionTest, RefusedBeforeAnyRecordIsTouched) {
  struct Case {
    const char* name;
    int crypt_width;
    bool key;
    int answer;
  };
  const Case cases[] = {{"not confirmed", 40, true, kKeyReturn},
                        {"narrow field", 39, true, kKeySpecialFunctions},
                        {"no key", 40, false, kKeySpecialFunctions}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)Tables().CloseAll();
    MakeSkund({{"1000003", "4111 1111 1111 1234"}}, c.crypt_width);
    if (!c.key) oMainWindow().cCryptKey = plat::Secret("");
    responder_.AnswerKey(c.answer);
    if (c.answer == kKeySpecialFunctions) responder_.AnswerKey(kKeyReturn);
    const KKEncryptResult result = KKEncrypt("SKUND");
    EXPECT_FALSE(result.started);
    // Refused after the yes: a failure to its caller, not a declined start.
    EXPECT_EQ(result.refused, c.answer == kKeySpecialFunctions);
    ASSERT_TRUE(Area("SKUND").Goto(1).ok());
    EXPECT_EQ(Field("SKUND", "KK_NR"), "4111 1111 1111 1234 ");
    EXPECT_TRUE(plat::xbase::Empty(Field("SKUND", "KK_CRYPTNR")));
    EXPECT_EQ(responder_.MessageLines().back(), "nicht ausgeführt!");
  }
}

}  // namespace
}  // namespace juv
