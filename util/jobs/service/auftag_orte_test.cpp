// The place-name extract from AUFTAG into C:\Temp\ORTE.
#include "util/jobs/service/auftag_orte.h"

#include "framework/access/table_open.h"
#include "util/jobs/service/service_test_fixture.h"

namespace juv {
namespace {

class AuftagOrteTest : public ServiceJobTest {
 protected:
  void MakeFixture(const std::vector<std::pair<std::string, std::string>>& places) {
    std::vector<std::vector<std::pair<std::string, plat::Value>>> rows;
    int n = 0;
    for (const auto& [kfz, ort] : places) {
      rows.push_back({{"QAUFTRAG", plat::Value("L" + std::to_string(10000000 + ++n))},
                      {"KFZ", plat::Value(kfz)},
                      {"ORT", plat::Value(ort)}});
    }
    Fill("AUFTAG", rows);
    Fill("SLAND", {{{"KFZ", plat::Value("D")}, {"LAND", plat::Value("Deutschland")}},
                   {{"KFZ", plat::Value("A")}, {"LAND", plat::Value("Österreich")}}});
  }

  // The rows of ORTE, trimmed, in record order.
  std::vector<std::string> Orte() {
    std::vector<std::string> rows;
    if (!JUV_USE("ORTE", "ORTE", {}, "READONLY", R"(C:\Temp\)")) return {"<not open>"};
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find("ORTE");
    for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip()) {
      std::string row;
      for (const char* f : {"KFZ", "LAND", "ORT"}) {
        row += (std::string(f) == "KFZ" ? "" : "|") + plat::xbase::AllTrim(area.Get(f)->AsString());
      }
      rows.push_back(row);
    }
    Close("ORTE");
    return rows;
  }
};

TEST_F(AuftagOrteTest, DistinctPlacesWithTheirCountriesThroughTheDriver) {
  MakeFixture({{"D", "Berlin"},
               {"D", "München"},
               {"A", "Berlin"},
               {"D", "Berlin"},
               {"", "Nirgendwo"},
               {"XX", "Atlantis"},
               {"D", "BERLIN"},
               {"D", "Ein sehr langer Ortsname über 30 Z"}});
  const std::string before = TableBytes("AUFTAG") + TableBytes("SLAND");
  ASSERT_EQ(Drive("H_AUFTAG_ORTE_DBF", "13\n13\n", [] { (void)H_AUFTAG_ORTE_DBF(); }), kJobTestDone)
      << protocol_;
  // Same place twice: one row; same name under two codes: two rows; the
  // capitals form sorts first and stands for both; long names are cut.
  EXPECT_EQ(Orte(), (std::vector<std::string>{
                        "|KFZ ungültig!!|Nirgendwo", "A|Österreich|Berlin", "D|Deutschland|BERLIN",
                        "D|Deutschland|Ein sehr langer Ortsname über", "D|Deutschland|München",
                        "XX|KFZ ungültig!!|Atlantis"}));
  ExpectGolden("auftag_orte_protocol.txt", protocol_);
  EXPECT_EQ(TableBytes("AUFTAG") + TableBytes("SLAND"), before);
}

TEST_F(AuftagOrteTest, EmptyPerformancesGiveAnEmptyTable) {
  MakeFixture({});
  responder_.AnswerKey(13);
  responder_.AnswerKey(13);
  EXPECT_EQ(H_AUFTAG_ORTE_DBF(), JobOutcome::kDoneReal);
  EXPECT_TRUE(Orte().empty());
  EXPECT_EQ(LastMeldung(), (std::vector<std::string>{"Ende der Verarbeitung", "gelesen:      0",
                                                     "gefunden:      0"}));
  EXPECT_TRUE(LightGreen());
}

TEST_F(AuftagOrteTest, AbbruchOpensNothingAndMakesNoFile) {
  MakeFixture({{"D", "Berlin"}});
  responder_.AnswerKey(27);
  EXPECT_EQ(H_AUFTAG_ORTE_DBF(), JobOutcome::kDeclined);
  EXPECT_FALSE(Exists("C/Temp/ORTE.DBF"));
  for (const auto& shown : responder_.shown()) EXPECT_NE(shown.kind, BoxKind::kBusyLight);
}

}  // namespace
}  // namespace juv
