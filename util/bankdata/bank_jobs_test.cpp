// The service runs over the account tables: IBAN and BIC completion, card
// encryption and the bank-data wipe.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "framework/business/hex_cipher.h"
#include "util/bankdata/bankdata_test_fixture.h"
#include "util/bankdata/bankdaten_loeschen.h"
#include "util/bankdata/iban_eintrag.h"
#include "util/bankdata/kk_verschluesseln.h"

namespace juv {
namespace {

std::string Testdata(const std::string& name) {
  std::ifstream in(std::string(JUV_SOURCE_DIR) + "/util/bankdata/testdata/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class BankJobsTest : public BankdataTest {
 protected:
  // Account tables whose bank code holds "370 400 44" as typed.
  void MakeAccounts(const std::string& name) { MakeTable(name, {}, {{"BANKBLZ", 10}}); }

  void Close(const std::string& alias) { (void)plat::table::CurrentTableContext().Close(alias); }

  void MakeIbanTables() {
    MakeAccounts("SKUND");
    MakeAccounts("RKUND");
    MakeTable("SBLZ");
    ASSERT_TRUE(Use("SKUND"));
    Add("SKUND", {{"KONTO", "1000001"},
                  {"KURZ", "Müller Noten"},
                  {"BANKBLZ", "370 400 44"},
                  {"BANKKTO", "532013000"}});
    Add("SKUND", {{"KONTO", "1000002"},
                  {"KURZ", "Alt-Konto"},
                  {"BANKBLZ", "37040044"},
                  {"BANKKTO", "0532013000"},
                  {"BANK_IBAN", "de89370400440532013000"}});
    Add("SKUND", {{"KONTO", "1000003"},
                  {"KURZ", "Ausland"},
                  {"BANKBLZ", "37040044"},
                  {"BANKKTO", "0532013000"},
                  {"BANK_IBAN", "FR0030006000011234567890189"}});
    Add("SKUND", {{"KONTO", "1000004"},
                  {"KURZ", "Gleicher BIC"},
                  {"BANKBLZ", "37040044"},
                  {"BANKKTO", "0532013000"},
                  {"BANK_SWIFT", "COBADEFFXXX"}});
    Add("SKUND", {{"KONTO", "1000005"},
                  {"KURZ", "Zu lang"},
                  {"BANKBLZ", "37040044"},
                  {"BANKKTO", "12345678901"}});
    Close("SKUND");
    ASSERT_TRUE(Use("RKUND"));
    Add("RKUND", {{"KONTO", "5000001"},
                  {"KURZ", "Beteiligter"},
                  {"BANKBLZ", "99999999"},
                  {"BANKKTO", "123"}});
    Add("RKUND", {{"KONTO", "5000002"},
                  {"KURZ", "Mehrdeutig"},
                  {"BANKBLZ", "37010050"},
                  {"BANKKTO", "4711"}});
    Add("RKUND", {{"KONTO", "5000003"}, {"KURZ", "Ohne Bank"}});
    Close("RKUND");
    ASSERT_TRUE(Use("SBLZ"));
    Add("SBLZ", {{"BLZ", "37040044"},
                 {"LFDNR", "  0"},
                 {"BANKBEZ", "COMMERZBANK"},
                 {"SWIFT_BIC", "COBADEFFXXX"}});
    Add("SBLZ", {{"BLZ", "37010050"},
                 {"LFDNR", "  0"},
                 {"BANKBEZ", "BEISPIELBANK KOELN"},
                 {"SWIFT_BIC", "BSPLDEK1XXX"}});
    Add("SBLZ", {{"BLZ", "37010050"}, {"LFDNR", "  1"}, {"BANKBEZ", "BEISPIELBANK BONN"}});
    Close("SBLZ");
  }

  std::vector<std::string> Accounts(const std::string& table) {
    EXPECT_TRUE(Use(table, "READONLY"));
    std::vector<std::string> rows = Rows(table, 1, {"KONTO", "BANK_IBAN", "BANK_SWIFT"});
    Close(table);
    return rows;
  }

  // The IBAN run with the service key, the end message acknowledged.
  JobOutcome RunIban() {
    Service();
    responder_.AnswerKey(13);
    return JUV_IBAN_Eintrag();
  }
};

TEST_F(BankJobsTest, IbanRunCompletesGermanAccountsAndReports) {
  MakeIbanTables();
  EXPECT_EQ(RunIban(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("C/Temp/JUV_IBAN_Eintrag.txt"),
            Replace(JUV_CONVERT_FROM_UTF8(Testdata("iban_eintrag.golden")), "\n", "\r\n"));
  EXPECT_EQ(Accounts("SKUND"),
            (std::vector<std::string>{"1000001|DE89370400440532013000            |COBADEFFXXX",
                                      "1000002|DE89370400440532013000            |           ",
                                      "1000003|FR0030006000011234567890189       |           ",
                                      "1000004|DE89370400440532013000            |COBADEFFXXX",
                                      "1000005|                                  |COBADEFFXXX"}));
  EXPECT_EQ(Accounts("RKUND"),
            (std::vector<std::string>{"5000001|DE97999999990000000123            |           ",
                                      "5000002|DE79370100500000004711            |           ",
                                      "5000003|                                  |           "}));
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       8",
                                      "IBAN eingetragen:       5", "SWIFT eingetragen:       2"}));

  // A second run changes nothing.
  const std::string skund = Get("F/ALLGEM/DATEN/SKUND.DBF");
  const std::string rkund = Get("F/ALLGEM/DATEN/RKUND.DBF");
  Service();
  responder_.AnswerKey(13);  // replace the report
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_IBAN_Eintrag(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("F/ALLGEM/DATEN/SKUND.DBF"), skund);
  EXPECT_EQ(Get("F/ALLGEM/DATEN/RKUND.DBF"), rkund);
  EXPECT_EQ(LastMeldung()[2], "IBAN eingetragen:       0");
}

TEST_F(BankJobsTest, IbanRunWorksVkundInPlaceOfSkund) {
  MakeIbanTables();
  MakeAccounts("VKUND");
  ASSERT_TRUE(Use("VKUND"));
  Add("VKUND", {{"KONTO", "2000001"},
                {"KURZ", "Vertrieb"},
                {"BANKBLZ", "37040044"},
                {"BANKKTO", "532013000"}});
  Close("VKUND");
  const std::string skund = Get("F/ALLGEM/DATEN/SKUND.DBF");
  EXPECT_EQ(RunIban(), JobOutcome::kDoneReal);
  EXPECT_EQ(Get("F/ALLGEM/DATEN/SKUND.DBF"), skund);
  EXPECT_EQ(Accounts("VKUND"),
            (std::vector<std::string>{"2000001|DE89370400440532013000            |COBADEFFXXX"}));
}

TEST_F(BankJobsTest, IbanRunSkipsAnAccountLockedElsewhereWhenTheUserGivesUp) {
  MakeIbanTables();
  // Another workstation holds the first account.
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
  options.alias = "ANDERER";
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE((*other)->LockRecord(1).ok());
  Service();
  responder_.AnswerKey(13);  // ~OK: try again, still held
  responder_.AnswerKey(27);  // ~Abbruch
  responder_.AnswerKey(13);  // end message
  EXPECT_EQ(JUV_IBAN_Eintrag(), JobOutcome::kDoneReal);
  (void)(*other)->Unlock();
  (void)(*other)->Close();
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Konto: 1000001"), 2);
  const std::string report = Get("C/Temp/JUV_IBAN_Eintrag.txt");
  EXPECT_NE(report.find("1000001 Müller Noten        370 400 44 532013000    Satz gesperrt - "
                        "nicht geändert!\r\n"),
            std::string::npos)
      << report;
  const std::vector<std::string> rows = Accounts("SKUND");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "1000001|                                  |           ");
  EXPECT_EQ(rows[1], "1000002|DE89370400440532013000            |           ");
}

// A responder that looks at the tables while a box is up.
class PeekingResponder : public TestResponder {
 public:
  std::function<void(const MeldungArgs&)> peek;
  int Meldung(const MeldungArgs& args) override {
    if (peek) peek(args);
    return TestResponder::Meldung(args);
  }
};

TEST_F(BankJobsTest, ChangedAccountIsFreeForOthersWhileTheRunGoesOn) {
  MakeIbanTables();
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
  options.alias = "ANDERER";
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  plat::table::WorkArea& area = **other;
  ASSERT_TRUE(area.LockRecord(4).ok());  // the run waits at the fourth account
  PeekingResponder peeking;
  ResponderScope scope(peeking);
  oMainWindow().lSuperUser = true;
  std::string seen;
  bool free = false;
  peeking.peek = [&](const MeldungArgs& args) {
    if (args.lines.empty() || args.lines[0] != "Konflikt SatzSperre(SKUND)!") return;
    // The first account, changed before, is written and no longer locked.
    (void)area.Goto(1);
    plat::Result<plat::Value> iban = area.Get("BANK_IBAN");
    seen = iban.ok() ? iban->AsString() : "";
    plat::Result<bool> locked = area.LockRecord(1);
    free = locked.ok() && *locked;
    (void)area.Unlock();  // gives the fourth account free as well
  };
  peeking.AnswerKey(kKeySpecialFunctions);
  peeking.AnswerKey(13);  // ~OK: try again
  peeking.AnswerKey(13);  // end message
  EXPECT_EQ(JUV_IBAN_Eintrag(), JobOutcome::kDoneReal);
  EXPECT_EQ(seen, "DE89370400440532013000            ");
  EXPECT_TRUE(free);
  EXPECT_TRUE(peeking.failures().empty());
  (void)area.Close();
}

// The run waits for an account another user is editing; what that user
// saves is what the run works on, never the bank data read before the wait.
TEST_F(BankJobsTest, IbanRunWorksOnTheAccountAsSavedByTheUserItWaitedFor) {
  MakeIbanTables();
  plat::table::OpenOptions options;
  options.path = root_ / "F" / "ALLGEM" / "DATEN" / "SKUND.DBF";
  options.alias = "ANDERER";
  auto other = plat::table::WorkArea::Open(options);
  ASSERT_TRUE(other.ok());
  plat::table::WorkArea& area = **other;
  ASSERT_TRUE(area.Goto(1).ok());
  ASSERT_TRUE(area.LockRecord(1).ok());
  PeekingResponder peeking;
  ResponderScope scope(peeking);
  oMainWindow().lSuperUser = true;
  bool saved = false;
  peeking.peek = [&](const MeldungArgs& args) {
    if (saved || args.lines.empty() || args.lines[0] != "Konflikt SatzSperre(SKUND)!") return;
    // The other user gives the account a new bank and its IBAN, and saves.
    saved = area.Put("BANKBLZ", plat::Value("37010050")).ok() &&
            area.Put("BANKKTO", plat::Value("4711")).ok() &&
            area.Put("BANK_IBAN", plat::Value("DE79370100500000004711")).ok() &&
            area.Commit().ok() && area.Unlock().ok();
  };
  peeking.AnswerKey(kKeySpecialFunctions);
  peeking.AnswerKey(13);  // ~OK: try again
  peeking.AnswerKey(13);  // end message
  EXPECT_EQ(JUV_IBAN_Eintrag(), JobOutcome::kDoneReal);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(peeking.failures().empty());
  (void)area.Close();
  EXPECT_EQ(Accounts("SKUND")[0], "1000001|DE79370100500000004711            |           ");
  const std::string report = Get("C/Temp/JUV_IBAN_Eintrag.txt");
  EXPECT_EQ(report.find("1000001 Müller Noten"), std::string::npos) << report;
}

// A table that takes no more writes ends the run with its message, not
// with "Ende der Verarbeitung" over accounts that were never written.
TEST_F(BankJobsTest, IbanRunThatCannotWriteSaysSoAndEndsFailing) {
  MakeIbanTables();
  const std::string skund = Get("F/ALLGEM/DATEN/SKUND.DBF");
  Service();
  responder_.AnswerKey(13);  // the write failure
  plat::table::TableFile::FailNthWrite(1);
  const int code = Ending([] { (void)JUV_IBAN_Eintrag(); });
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Fehler beim Schreiben in SKUND!", "Konto: 1000001",
                                      "Funktion wird abgebrochen!"}));
  const std::string report = Get("C/Temp/JUV_IBAN_Eintrag.txt");
  EXPECT_NE(report.find("1000001 Müller Noten        370 400 44 532013000    FEHLER beim "
                        "Schreiben!"),
            std::string::npos)
      << report;
  EXPECT_EQ(Get("F/ALLGEM/DATEN/SKUND.DBF"), skund);
}

TEST_F(BankJobsTest, IbanRunWithoutServiceKeyOpensNothing) {
  MakeIbanTables();
  responder_.AnswerKey(10);  // "~Ja" is not the service key
  EXPECT_EQ(JUV_IBAN_Eintrag(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists("C/Temp/JUV_IBAN_Eintrag.txt"));
}

TEST_F(BankJobsTest, CardRunEnciphersOnceAndDeciphersBack) {
  MakeTable("SKUND");
  ASSERT_TRUE(Use("SKUND"));
  Add("SKUND", {{"KONTO", "1000001"}, {"KK_NR", "4111 1111 1111 1111"}});
  Add("SKUND", {{"KONTO", "1000002"}});
  Close("SKUND");
  // "~OK" at the first prompt opens nothing.
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_KK_Verschluesseln("SKUND"), JobOutcome::kDeclined);
  // Another table is a wrong call, not a declined start.
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_KK_Verschluesseln("SMAT01"), JobOutcome::kBadArgument);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SKUND"), nullptr);

  for (int run = 0; run < 2; ++run) {
    Service();
    Service();
    responder_.AnswerKey(13);
    EXPECT_EQ(JUV_KK_Verschluesseln("SKUND"), JobOutcome::kDoneReal);
    EXPECT_EQ(plat::table::CurrentTableContext().Find("SKUND"), nullptr);
    EXPECT_EQ(LastMeldung().back(), run == 0 ? "verschlüsselt: 1" : "verschlüsselt: 0");
  }
  ASSERT_TRUE(Use("SKUND", "READONLY"));
  const std::vector<std::string> rows = Rows("SKUND", 1, {"KK_NR", "KK_CRYPTNR"});
  Close("SKUND");
  ASSERT_EQ(rows.size(), 2u);
  const std::string marker = "[Verschlüsselt]";
  EXPECT_EQ(rows[0].substr(0, marker.size()), marker);
  const std::string hex = plat::xbase::AllTrim(rows[0].substr(rows[0].find('|') + 1));
  EXPECT_EQ(hex.size(), 2 * 20u);
  plat::Result<std::string> clear = JUV_Hex_DeCrypt(hex);
  ASSERT_TRUE(clear.ok());
  EXPECT_EQ(plat::xbase::Trim(*clear), "4111 1111 1111 1111");
  EXPECT_TRUE(plat::xbase::Empty(rows[1].substr(0, 20)));
}

// Confirmed twice, then refused by its checks: the run the user asked for
// did not happen, a failure; the table is as it was.
TEST_F(BankJobsTest, CardRunRefusedAfterTheYesIsAFailure) {
  MakeTable("SKUND");
  ASSERT_TRUE(Use("SKUND"));
  Add("SKUND", {{"KONTO", "1000001"}, {"KK_NR", "4111 1111 1111 1111"}});
  Close("SKUND");
  const std::string before = Get("F/ALLGEM/DATEN/SKUND.DBF");
  oMainWindow().cCryptKey = plat::Secret("");
  Service();
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(JUV_KK_Verschluesseln("SKUND"), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Kein Schlüssel für die Kartenverschlüsselung eingerichtet!",
                                      "nicht ausgeführt!"}));
  EXPECT_EQ(Get("F/ALLGEM/DATEN/SKUND.DBF"), before);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SKUND"), nullptr);
}

TEST_F(BankJobsTest, CardRunThatTheTableStopsIsNoSuccess) {
  MakeTable("SKUND");
  ASSERT_TRUE(Use("SKUND"));
  Add("SKUND", {{"KONTO", "1000001"}, {"KK_NR", "4111 1111 1111 1111"}});
  Close("SKUND");
  Service();
  Service();
  responder_.AnswerKey(13);
  plat::table::TableFile::FailNthWrite(1);
  const JobOutcome outcome = JUV_KK_Verschluesseln("SKUND");
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SKUND"), nullptr);
}

TEST_F(BankJobsTest, CardRunWithoutTheTableEndsTheProgram) {
  Service();
  responder_.AnswerKey(13);  // the open's own report
  responder_.AnswerKey(13);  // Öffnen VKUND gescheitert - Abbruch!
  EXPECT_EQ(Ending([] { (void)JUV_KK_Verschluesseln("VKUND"); }), 1);
  EXPECT_EQ(FirstLines().back(), "Öffnen VKUND gescheitert - Abbruch!");
}

TEST_F(BankJobsTest, WipeReplacesFilledFieldsOnceAndSkipsMissingTables) {
  MakeTable("SKUND");
  MakeTable("RKUND");
  ASSERT_TRUE(Use("SKUND"));
  Add("SKUND", {{"KONTO", "1000001"},
                {"BANKKTO", "987654"},
                {"KK_NR", "4111 1111 1111 1111"},
                {"KK_JJMM", "2712"},
                {"KK_PZ", "123"},
                {"KK_INH", "Hans Müller"},
                {"BANK_IBAN", "DE89370400440532013000"},
                {"KK_CRYPTNR", "A1B2C3"},
                {"BANK_SWIFT", "COBADEFFXXX"}});
  Add("SKUND", {{"KONTO", "1000002"}});
  Close("SKUND");
  ASSERT_TRUE(Use("RKUND"));
  Add("RKUND", {{"KONTO", "5000001"},
                {"KTO_INH", "Erika"},
                {"AB_KFZ", "F"},
                {"AB_IBAN", "FR7630006000011234567890189"}});
  Close("RKUND");

  // "~Ja" without the service key opens nothing.
  responder_.AnswerKey(10);
  EXPECT_EQ(JUV_BANKDATENLOESCHEN(), JobOutcome::kDeclined);

  for (int run = 0; run < 2; ++run) {
    Service();
    responder_.AnswerKey(13);
    EXPECT_EQ(JUV_BANKDATENLOESCHEN(), JobOutcome::kDoneReal);
    EXPECT_EQ(LastMeldung(),
              (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       3",
                                        run == 0 ? "korrigiert:       2" : "korrigiert:       0"}));
  }
  ASSERT_TRUE(Use("SKUND", "READONLY"));
  EXPECT_EQ(
      Rows("SKUND", 1,
           {"BANKBLZ", "BANKNAME", "BANKKTO", "KK_NR", "KK_JJMM", "KK_PZ", "KK_INH", "KK_FIRMA",
            "BANK_IBAN", "BANK_SWIFT", "KK_CRYPTNR"}),
      (std::vector<std::string>{
          "12345678|" + plat::xbase::PadR("Dummy-Bank", 40) + "|1234567890  |" +
              "1234 4565 1231 2132 |2801|554 |" + plat::xbase::PadR("Karteninhaber", 40) + "|" +
              std::string(20, ' ') + "|" + plat::xbase::PadR("DE87123456781234567890", 34) +
              "|DUMMDEFFXXX|" + std::string(64, ' '),
          std::string(8, ' ') + "|" + std::string(40, ' ') + "|" + std::string(12, ' ') + "|" +
              std::string(20, ' ') + "|    |    |" + std::string(40, ' ') + "|" +
              std::string(20, ' ') + "|" + std::string(34, ' ') + "|" + std::string(11, ' ') + "|" +
              std::string(64, ' ')}));
  Close("SKUND");
  ASSERT_TRUE(Use("RKUND", "READONLY"));
  EXPECT_EQ(Rows("RKUND", 1, {"KTO_INH", "AB_KFZ", "AB_IBAN", "AB_KTO"}),
            (std::vector<std::string>{plat::xbase::PadR("Kontoinhaber", 40) + "|KFZ|" +
                                      plat::xbase::PadR("IBAN", 34) + "|" + std::string(34, ' ')}));
  Close("RKUND");
}

// A wipe whose writes fail must not end with "Ende der Verarbeitung" while
// the card number is still in the table.
TEST_F(BankJobsTest, WipeThatCannotWriteSaysSoAndEndsFailing) {
  MakeTable("SKUND");
  ASSERT_TRUE(Use("SKUND"));
  Add("SKUND", {{"KONTO", "1000001"}, {"KK_NR", "4111 1111 1111 1111"}});
  Add("SKUND", {{"KONTO", "1000002"}, {"BANKKTO", "987654"}});
  Close("SKUND");
  const std::string before = Get("F/ALLGEM/DATEN/SKUND.DBF");
  Service();
  responder_.AnswerKey(13);
  plat::table::TableFile::FailNthWrite(1);
  const int code = Ending([] { (void)JUV_BANKDATENLOESCHEN(); });
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
  const std::vector<std::string> lines = responder_.MessageLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fehler beim Schreiben in SKUND!"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Die Bankdaten sind nicht vollständig gelöscht!"),
            lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Ende der Verarbeitung"), lines.end());
  EXPECT_EQ(Get("F/ALLGEM/DATEN/SKUND.DBF"), before);
}

}  // namespace
}  // namespace juv
