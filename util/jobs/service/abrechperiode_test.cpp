// The statement-period and mail-dispatch jobs over ASBET, GEMABT and VARTAS.
#include "util/jobs/service/abrechperiode.h"

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

class AbrechperiodeTest : public ServiceJobTest {
 protected:
  void MakeSettings(const std::string& table, int count) {
    MakeTable(table);
    ASSERT_TRUE(Use(table));
    const char* const mails[] = {"J", " ", "N"};
    for (int i = 0; i < count; ++i) {
      AddValues(table, {{"ZENR", plat::Value(std::to_string(5000001 + i))},
                        {"ANZMON", plat::Value(3)},
                        {"ABDATVON", D("01.10.2019")},
                        {"ABDATBIS", D("31.12.2019")},
                        {"EMAIL_JN", plat::Value(mails[i % 3])}});
    }
    Close(table);
  }
};

TEST_F(AbrechperiodeTest, PeriodOfThePreviousYearThroughTheDriver) {
  MakeSettings("ASBET", 3);
  ASSERT_EQ(
      Drive(
          "H_Abrechperiode", "10\n277\n", [] { (void)H_ABRECHPERIODE(); }, "2025-03-15 09:30:00"),
      kJobTestDone)
      << protocol_;
  EXPECT_EQ(Records("ASBET", {"ZENR", "ANZMON", "ABDATVON", "ABDATBIS", "EMAIL_JN"}),
            (std::vector<std::string>{"5000001|12.00|20240101|20241231|J",
                                      "5000002|12.00|20240101|20241231| ",
                                      "5000003|12.00|20240101|20241231|N"}));
  ExpectGolden("abrechperiode_protocol.txt", protocol_);
}

TEST_F(AbrechperiodeTest, MailBlockInEachTableCountsOnlyChangedRecords) {
  struct Case {
    std::string table;
    int key;
  };
  for (const Case& c : {Case{"ASBET", 10}, Case{"GEMABT", 11}, Case{"VARTAS", 12}}) {
    SCOPED_TRACE(c.table);
    MakeSettings(c.table, 4);
    responder_.AnswerKey(c.key);
    Service();
    EXPECT_EQ(H_MAILVERSAND_SPERREN(), JobOutcome::kDoneReal);
    EXPECT_EQ(Records(c.table, {"EMAIL_JN", "ANZMON"}),
              (std::vector<std::string>{"N|3.00", "N|3.00", "N|3.00", "N|3.00"}));
    EXPECT_EQ(responder_.MessageLines().back(), "Ende - verarbeitet: 4/3");
    // A second run finds every record blocked.
    responder_.AnswerKey(c.key);
    Service();
    EXPECT_EQ(H_MAILVERSAND_SPERREN(), JobOutcome::kDoneReal);
    EXPECT_EQ(responder_.MessageLines().back(), "Ende - verarbeitet: 4/0");
  }
}

TEST_F(AbrechperiodeTest, KeepsEveryIndexOfTheInstallationInStep) {
  TableRegistryScope registry;
  MakeSettings("ASBET", 3);
  // This installation keeps a second order on ASBET, by mail dispatch.
  const std::filesystem::path folder = root_ / "F" / Folder("ASBET");
  {
    plat::table::OpenOptions options;
    options.path = folder / "ASBET.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    plat::table::IndexCreateOptions index;
    index.file = folder / "ASBETK2.NTX";
    index.key_expression = "EMAIL_JN+ZENR";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  SetTableRegistry({{"ASBET", 2, TablePath("ASBET")}});
  responder_.AnswerKey(10);
  Service();
  ASSERT_EQ(H_MAILVERSAND_SPERREN(), JobOutcome::kDoneReal);
  ASSERT_TRUE(JUV_USE("ASBET", "ASBET", {"ASBETK1", "ASBETK2"}, "READONLY", TablePath("ASBET")));
  EXPECT_TRUE(LESEN("ASBET", 2, plat::Value(std::string("N5000001"))));
  EXPECT_FALSE(LESEN("ASBET", 2, plat::Value(std::string("J5000001"))));
  Close("ASBET");
}

TEST_F(AbrechperiodeTest, ProgressEveryHundredRecords) {
  MakeSettings("VARTAS", 250);
  responder_.AnswerKey(12);
  Service();
  EXPECT_EQ(H_ABRECHPERIODE(), JobOutcome::kDoneReal);
  EXPECT_EQ(Hints("action: "), (std::vector<std::string>{"action: 100/100", "action: 200/200"}));
  EXPECT_EQ(responder_.MessageLines().back(), "Ende - verarbeitet: 250/250");
}

TEST_F(AbrechperiodeTest, DeclinedChoiceOrConfirmationChangesNothing) {
  MakeSettings("GEMABT", 2);
  const std::string before = TableBytes("GEMABT");
  responder_.AnswerKey(0);  // Esc in the choice
  EXPECT_EQ(H_ABRECHPERIODE(), JobOutcome::kDeclined);
  responder_.AnswerKey(11);
  responder_.AnswerKey(13);  // the standard button in the confirmation
  EXPECT_EQ(H_MAILVERSAND_SPERREN(), JobOutcome::kDeclined);
  EXPECT_EQ(TableBytes("GEMABT"), before);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Abrechnungszeitraum ersetzen in:", "Mailversand sperren in:",
                                      "Mailversand sperren in Tabelle: GEMABT"}));
  // Closed again: the job can start at once.
  ASSERT_TRUE(Use("GEMABT"));
  Close("GEMABT");
  EXPECT_TRUE(LightGreen());
}

TEST_F(AbrechperiodeTest, TableWithoutTheFieldIsNotWalked) {
  MakeTable("GEMABT", {"EMAIL_JN"});
  ASSERT_TRUE(Use("GEMABT"));
  AddValues("GEMABT", {{"ZENR", plat::Value("5000001")}});
  Close("GEMABT");
  const std::string before = TableBytes("GEMABT");
  responder_.AnswerKey(11);
  Service();
  responder_.AnswerKey(13);
  EXPECT_EQ(H_MAILVERSAND_SPERREN(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Feld EMAIL_JN fehlt in Tabelle GEMABT!",
                                                     "Keine Änderung - Service anfordern!"}));
  EXPECT_EQ(TableBytes("GEMABT"), before);
  EXPECT_TRUE(LightGreen());
}

TEST_F(AbrechperiodeTest, TableOpenElsewhereEndsTheProgram) {
  MakeSettings("ASBET", 1);
  ASSERT_TRUE(Use("ASBET", "SHARED"));
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the table layer's own message
  responder_.AnswerKey(13);
  EXPECT_GT(Ending([] { (void)H_ABRECHPERIODE(); }), 0);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Öffnen ASBET gescheitert - Abbruch!"});
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kFailed);
}

}  // namespace
}  // namespace juv
