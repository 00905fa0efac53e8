#include "util/jobs/standard/rbet01_ergaenzung.h"

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "util/jobs/standard/standard_golden.h"
#include "util/jobs/standard/standard_test_fixture.h"

namespace juv {
namespace {

class Rbet01ErgaenzungTest : public StandardJobsTest {
 protected:
  std::string TableFolder(const std::string& name) const override {
    return name == "RBET01" ? "ABTRECHT/DATEN" : "ALLGEM/DATEN";
  }

  void SetUp() override {
    StandardJobsTest::SetUp();
    JobTableTest::MakeTable("STEXTE");
    JobTableTest::MakeTable("RBET01");
  }

  void Code(const std::string& art, const std::string& kz) {
    ASSERT_TRUE(JobTableTest::Use("STEXTE"));
    Add("STEXTE", {{"ART", art}, {"KZ", kz}, {"BEZ", "Einnahme " + kz}});
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("STEXTE").ok());
  }

  // Share rows {work, kind, participant, payee, income type, share}.
  void Shares(const std::vector<std::vector<std::string>>& rows) {
    ASSERT_TRUE(JobTableTest::Use("RBET01"));
    for (const auto& r : rows) {
      Add("RBET01", {{"WERKNR", r[0]},
                     {"ART", r[1]},
                     {"BETNR", r[2]},
                     {"ZENR", r[3]},
                     {"EINART", r[4]},
                     {"SALDOVERR", "J"}});
      ASSERT_TRUE(Area("RBET01").Put("ANTEIL", plat::Value(std::stod(r[5]))).ok());
      ASSERT_TRUE(Area("RBET01").Put("NETMIND", plat::Value(100.0)).ok());
      ASSERT_TRUE(Area("RBET01").Commit().ok());
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Close("RBET01").ok());
  }

  std::vector<std::string> Table() {
    EXPECT_TRUE(JobTableTest::Use("RBET01", "READONLY"));
    std::vector<std::string> rows =
        StoredRows(Area("RBET01"), 1,
                   {"WERKNR", "ART", "BETNR", "ZENR", "EINART", "ANTEIL", "NETMIND", "SALDOVERR",
                    "ANL_DAT", "AEND_DAT"});
    (void)plat::table::CurrentTableContext().Close("RBET01");
    return rows;
  }

  int Run() {
    responder_.AnswerKey(10);  // ~Ja
    responder_.AnswerKey(13);  // end message
    return static_cast<int>(STD_RBET01_ERGAENZUNG());
  }
};

TEST_F(Rbet01ErgaenzungTest, AddsMissingTargetRowsOnceAndKeepsExistingOnes) {
  Code("EIN", "XT4");
  Shares({{"0000001", "T", "1000001", "1000001", "XT3", "30"},
          {"0000001", "T", "1000002", "1000009", "XT3", "20"},
          {"0000001", "T", "1000002", "1000009", "XT4", "25"},  // kept as it is
          {"0000002", "T", "1000003", "1000003", "xt3", "10"},  // not a source row
          {"0000003", "M", "1000004", "1000004", "GEM", "50"},
          {"0000000", "A", "1000005", "1000005", "XT3", "12.5"}});
  std::string protocol;
  EXPECT_EQ(DriveStandardJob(
                root_, "STD_RBET01_Ergaenzung", "10\n13\n", [] { (void)STD_RBET01_ERGAENZUNG(); },
                protocol),
            kJobTestDone);
  EXPECT_EQ(LastJobOutcome(), JobOutcome::kDoneReal);
  EXPECT_EQ(protocol, ProtocolGoldenOf(protocol, "rbet01_ergaenzung.protocol"));
  const std::vector<std::string> after = Table();
  EXPECT_EQ(after, (std::vector<std::string>{
                       "0000000|A|1000005|1000005|XT3| 12.50|100.00|J|        |        ",
                       "0000000|A|1000005|1000005|XT4| 12.50|100.00|J|20261216|20261216",
                       "0000001|T|1000001|1000001|XT3| 30.00|100.00|J|        |        ",
                       "0000001|T|1000001|1000001|XT4| 30.00|100.00|J|20261216|20261216",
                       "0000001|T|1000002|1000009|XT3| 20.00|100.00|J|        |        ",
                       "0000001|T|1000002|1000009|XT4| 25.00|100.00|J|        |        ",
                       "0000002|T|1000003|1000003|xt3| 10.00|100.00|J|        |        ",
                       "0000003|M|1000004|1000004|GEM| 50.00|100.00|J|        |        "}));

  // The second run writes nothing and ignores every source row.
  const std::string bytes = TableBytes("RBET01");
  EXPECT_EQ(Run(), static_cast<int>(JobOutcome::kDoneReal));
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:       8",
                                      "ignoriert:       3", "geschrieben:       0"}));
  EXPECT_EQ(TableBytes("RBET01"), bytes);
}

TEST_F(Rbet01ErgaenzungTest, KeepsEveryIndexOfTheInstallationInStep) {
  TableRegistryScope registry;
  Code("EIN", "XT4");
  Shares({{"0000001", "T", "1000001", "1000007", "XT3", "30"},
          {"0000002", "T", "1000002", "1000006", "XT3", "20"}});
  // This installation keeps a second order on RBET01 (payee, income type).
  const std::filesystem::path folder = root_ / "F" / "ABTRECHT" / "DATEN";
  {
    plat::table::OpenOptions options;
    options.path = folder / "RBET01.DBF";
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    plat::table::IndexCreateOptions index;
    index.file = folder / "RBET01K2.NTX";
    index.key_expression = "ZENR+EINART";
    ASSERT_TRUE((*area)->CreateIndex(index).ok());
    ASSERT_TRUE((*area)->Close().ok());
  }
  SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}, {"RBET01", 2, R"(F:\ABTRECHT\DATEN\)"}});
  EXPECT_EQ(Run(), static_cast<int>(JobOutcome::kDoneReal));

  ASSERT_TRUE(
      JUV_USE("RBET01", "RBET01", {"RBET01K1", "RBET01K2"}, "READONLY", TablePath("RBET01")));
  plat::table::WorkArea& rbet01 = Area("RBET01");
  ASSERT_TRUE(rbet01.SetOrder(2).ok());
  std::vector<std::string> seen;
  for (plat::Status s = rbet01.GoTop(); s.ok() && !rbet01.eof(); s = rbet01.Skip()) {
    seen.push_back(rbet01.Get("ZENR")->AsString() + rbet01.Get("EINART")->AsString());
  }
  (void)plat::table::CurrentTableContext().Close("RBET01");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1000006XT3", "1000006XT4", "1000007XT3", "1000007XT4"}));
}

TEST_F(Rbet01ErgaenzungTest, MissingTargetTypeWritesNothing) {
  Code("EIN", "XT3");
  Shares({{"0000001", "T", "1000001", "1000001", "XT3", "30"}});
  const std::string bytes = TableBytes("RBET01");
  responder_.AnswerKey(10);  // ~Ja
  responder_.AnswerKey(13);  // the error
  EXPECT_EQ(STD_RBET01_ERGAENZUNG(), JobOutcome::kFailed);
  EXPECT_EQ(LastMeldung(),
            (std::vector<std::string>{"Zieleinname-Art nicht angelegt: XT4", "Abbruch!"}));
  EXPECT_EQ(TableBytes("RBET01"), bytes);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("RBET01"), nullptr);
}

TEST_F(Rbet01ErgaenzungTest, NoAtThePromptOpensNothing) {
  responder_.AnswerKey(27);
  EXPECT_EQ(STD_RBET01_ERGAENZUNG(), JobOutcome::kDeclined);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("STEXTE"), nullptr);
}

}  // namespace
}  // namespace juv
