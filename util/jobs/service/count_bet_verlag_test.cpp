// The participation count per publisher over a small fixture.
#include "util/jobs/service/count_bet_verlag.h"

#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

class CountBetVerlagTest : public ServiceJobTest {
 protected:
  void MakeFixture() {
    Fill("SMAT01", {{{"WERKNR", plat::Value("1000001")}, {"VERLAG", plat::Value("AAA")}},
                    {{"WERKNR", plat::Value("1000002")}, {"VERLAG", plat::Value("BBB")}},
                    {{"WERKNR", plat::Value("1000003")}, {"VERLAG", plat::Value("AAA")}}});
    const std::vector<std::pair<std::string, std::string>> participations = {
        {"5000002", "1000002"}, {"5000001", "1000001"}, {"5000002", "1000001"},
        {"5000003", "1000003"}, {"5000001", "1000003"}, {"5000002", "1000002"},
        {"5000009", "1000099"}};
    std::vector<std::vector<std::pair<std::string, plat::Value>>> rows;
    for (const auto& [zenr, werknr] : participations) {
      rows.push_back({{"ZENR", plat::Value(zenr)}, {"WERKNR", plat::Value(werknr)}});
    }
    Fill("RBET", rows);
    Fill("RKUND", {{{"KONTO", plat::Value("5000001")}, {"KURZ", plat::Value("Eins")}},
                   {{"KONTO", plat::Value("5000002")}, {"KURZ", plat::Value("Zwei")}},
                   {{"KONTO", plat::Value("5000003")}, {"KURZ", plat::Value("Drei")}}});
    Fill("ASBET", {{{"ZENR", plat::Value("5000001")}, {"VERLAG", plat::Value("AAA")}},
                   {{"ZENR", plat::Value("5000002")}, {"VERLAG", plat::Value("BBB")}}});
  }
};

TEST_F(CountBetVerlagTest, ReportsMixedAndUnsettledAccountsThroughTheDriver) {
  MakeFixture();
  const std::string before = TableBytes("RBET") + TableBytes("SMAT01") + TableBytes("ASBET");
  ASSERT_EQ(Drive("WIN_H_COUNTBETVERLAG", "10\n", [] { (void)WIN_H_COUNTBETVERLAG(); }),
            kJobTestDone)
      << protocol_;
  // 5000001: one publisher and a setting, not listed; 5000002: two
  // publishers in order of first appearance; 5000003: no setting; 5000009:
  // the last account, its work and its account missing.
  ExpectGolden("util_beteiligungen_zaehlen.txt", Get("C/Temp/Util_Beteiligungen_Zaehlen.txt"));
  ExpectGolden("count_bet_verlag_protocol.txt", protocol_);
  EXPECT_EQ(TableBytes("RBET") + TableBytes("SMAT01") + TableBytes("ASBET"), before);
}

TEST_F(CountBetVerlagTest, EmptyParticipationsStillCloseTheReport) {
  MakeTable("SMAT01");
  MakeTable("RBET");
  MakeTable("RKUND");
  MakeTable("ASBET");
  responder_.AnswerKey(10);
  EXPECT_EQ(WIN_H_COUNTBETVERLAG(), JobOutcome::kDoneReal);
  const std::string report = Get("C/Temp/Util_Beteiligungen_Zaehlen.txt");
  EXPECT_EQ(report.find("Konto: "), std::string::npos);
  EXPECT_TRUE(report.ends_with(" - "));
  EXPECT_EQ(responder_.MessageLines().back(), "Ende der Verarbeitung");
}

TEST_F(CountBetVerlagTest, NoOpensNothingAndAMissingTableEndsTheProgram) {
  responder_.AnswerKey(27);
  EXPECT_EQ(WIN_H_COUNTBETVERLAG(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists("C/Temp/Util_Beteiligungen_Zaehlen.txt"));
  EXPECT_TRUE(LightGreen());
  MakeTable("RBET");  // SMAT01 is missing
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);  // the table layer's own message
  responder_.AnswerKey(13);
  EXPECT_GT(Ending([] { (void)WIN_H_COUNTBETVERLAG(); }), 0);
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Öffnen SMAT01 gescheitert - Abbruch!"});
  EXPECT_FALSE(Exists("C/Temp/Util_Beteiligungen_Zaehlen.txt"));
}

}  // namespace
}  // namespace juv
