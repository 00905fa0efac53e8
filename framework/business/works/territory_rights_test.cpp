#include "framework/business/works/territory_rights.h"

#include "framework/base/main_window_config.h"
#include "framework/business/works/works_test_fixture.h"

namespace juv {
namespace {

class TerritoryRightsTest : public WorksTest {
 protected:
  void SetUp() override {
    WorksTest::SetUp();
    Stexte({{"VLN", "JUV", "", "5000020"}});
    Table("RBET", {{"WERKNR", 'C', 7}, {"ART", 'C', 1}, {"BETNR", 'C', 7}, {"VTABLAUF", 'D', 8}},
          {{"1000005", "K", "5000020", plat::Date::FromYmd(2020, 1, 1)},
           {"1000005", "v", "5000020", plat::Date()},
           {"1000005", "w", "5000020", plat::Date::FromYmd(2026, 6, 30)}},
          {"WERKNR+ART+BETNR", "BETNR+WERKNR"});
  }

  void WorksWithTerritories() {
    Table("SMAT01",
          {{"WERKNR", 'C', 7},
           {"VERLAG", 'C', 3},
           {"FREI_AB", 'N', 4},
           {"TR_WELT_JN", 'C', 1},
           {"TR_KFZ_INC", 'M', 10},
           {"TR_KFZ_EXC", 'M', 10}},
          {{"1000001", "JUV", 0, "N", "*D  *A  *", ""},
           {"1000002", "JUV", 0, "J", "*D  *", ""},
           {"1000003", "JUV", 0, "N", "", "*CH *"},
           {"1000004", "JUV", 2026, "N", "*D  *", "*D  *"},
           {"1000005", "JUV", 0, "N", "", ""},
           {"1000006", "XYZ", 0, "N", "", ""}},
          {"WERKNR"});
  }
};

TEST_F(TerritoryRightsTest, DecisionTable) {
  WorksWithTerritories();
  const plat::Date d2025 = plat::Date::FromYmd(2025, 5, 1);
  const plat::Date d2026 = plat::Date::FromYmd(2026, 6, 30);
  struct Case {
    const char* werknr;
    const char* kfz;
    std::optional<plat::Date> datum;
    bool answer;
  };
  const Case cases[] = {
      {"1000001", "A  ", {}, true},
      {"1000001", "CH ", {}, false},  // not in the inclusion list
      {"1000001", "A", {}, false},    // without its blanks the code is not listed
      {"1000002", "CH ", {}, true},   // worldwide
      {"1000003", "CH ", {}, false},  // excluded
      {"1000003", "F  ", {}, true},
      {"1000004", "D  ", {}, true},     // included and excluded: inclusion decides
      {"1000004", "D  ", d2025, true},  // free from 2026 on
      {"1000004", "D  ", d2026, false},
      {"1000004", "D  ", plat::Date(), true},  // the empty date is year 0
      {"1000005", "D  ", d2026, true},         // the sub-publisher contract ends on the date
      {"1000005", "D  ", plat::Date::FromYmd(2026, 7, 1), false},
      {"1000006", "D  ", plat::Date::FromYmd(2030, 1, 1), true},  // no VLN: "0000000"
      {"1000099", "D  ", {}, false},                              // unknown work
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.werknr) + "/" + c.kfz);
    ASSERT_TRUE(Tables().Find("SMAT01")->Goto(3).ok());
    EXPECT_EQ(Verlag_hat_Rechte_in_Territorium_opt_Datum(c.werknr, c.kfz, c.datum), c.answer);
    EXPECT_EQ(Selected(), "SMAT01");
    EXPECT_EQ(RecNo("SMAT01"), 3u);
  }
  EXPECT_EQ(oMainWindow().lCheckTerritorium, true);
}

TEST_F(TerritoryRightsTest, FixedWidthListOfBlanksIsNotEmpty) {
  Table("SMAT01",
        {{"WERKNR", 'C', 7},
         {"VERLAG", 'C', 3},
         {"FREI_AB", 'N', 4},
         {"TR_WELT_JN", 'C', 1},
         {"TR_KFZ_INC", 'C', 20},
         {"TR_KFZ_EXC", 'C', 20}},
        {{"1000001", "JUV", 0, "N", "", "*D  *"}}, {"WERKNR"});
  EXPECT_FALSE(Verlag_hat_Rechte_in_Territorium_opt_Datum("1000001", "A  "));
}

TEST_F(TerritoryRightsTest, WithoutTerritoryFieldsEveryWorkHasAllRights) {
  Table("SMAT01", {{"WERKNR", 'C', 7}, {"VERLAG", 'C', 3}, {"FREI_AB", 'N', 4}},
        {{"1000001", "JUV", 2000}}, {"WERKNR"});
  EXPECT_TRUE(Verlag_hat_Rechte_in_Territorium_opt_Datum("1000001", "D  ",
                                                         plat::Date::FromYmd(2026, 1, 1)));
  EXPECT_TRUE(Verlag_hat_Rechte_in_Territorium_opt_Datum("1999999", "XX "));
  EXPECT_EQ(oMainWindow().lCheckTerritorium, false);
  // Worked out once: a later look at another table does not change it.
  (void)Tables().CloseAll();
  WorksWithTerritories();
  EXPECT_TRUE(Verlag_hat_Rechte_in_Territorium_opt_Datum("1000099", "D  "));
}

}  // namespace
}  // namespace juv
