#include "framework/lookup/stexte_auskunft.h"

#include <gtest/gtest.h>

#include "framework/lookup/lookup_registry.h"
#include "framework/lookup/lookup_test_fixture.h"
#include "framework/lookup/standard_lookups.h"

namespace juv {
namespace {

using plat::gui::kKeyDown;
using plat::gui::kKeyEsc;
using plat::gui::kKeyReturn;

class CodeListLookupTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    Open({"STEXTE", "SLAND"});  // SLAND selected: a choice must select STEXTE
    ASSERT_TRUE(Tables().Find("STEXTE")->Goto(4).ok());
  }
};

TEST_F(CodeListLookupTest, WahlTakesTheChosenCodeAndLeavesStexteOnIt) {
  Script(std::nullopt);
  struct Case {
    const char* kind;
    const char* start;
    std::vector<int> keys;
    int recno;
  };
  const Case cases[] = {
      {"KDA", "K01", {kKeyReturn}, 1},
      {"KDA", "K02", {kKeyDown, kKeyReturn}, 3},
      {"VL ", "001", {kKeyReturn}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::string code = c.start;
    WhenPickerOpen([&](JUV_DBINFO_Dialog* w) {
      for (int key : c.keys) Key(w, key);
    });
    EXPECT_EQ(STEXTE_WAHL(c.kind, code), c.recno);
    EXPECT_TRUE(acted_);
    EXPECT_EQ(code, FieldText("STEXTE", "KZ"));
    EXPECT_EQ(CurrentAlias(), "STEXTE");
    EXPECT_EQ(Recno("STEXTE"), c.recno);
  }
  // A kind ending in a blank keeps it: only its own codes are in range.
  EXPECT_EQ(pickers_.at(2).SKey.AsString(), "VL 001");
  EXPECT_EQ(pickers_.at(2).MinKey.AsString(), "VL    ");
  EXPECT_EQ(pickers_.at(2).MaxKey.AsString(), "VL \xFF\xFF");
}

TEST_F(CodeListLookupTest, CancelLeavesTheCodeAndTheWorkAreas) {
  Script(std::nullopt);
  std::string code = "K02";
  WhenPickerOpen([](JUV_DBINFO_Dialog* w) { Key(w, kKeyEsc); });
  EXPECT_EQ(STEXTE_WAHL("KDA", code), 0);
  EXPECT_EQ(code, "K02");
  EXPECT_EQ(CurrentAlias(), "SLAND");
  EXPECT_EQ(Recno("STEXTE"), 4);
}

TEST_F(CodeListLookupTest, StartCodeSetsTheCodeColumnAndTheKey) {
  Script(std::nullopt, [](JuvDbInfoArgs&) { return 0; });
  EXPECT_EQ(STEXTE_AUSKUNFT("KDA", false, "01"), 0);
  EXPECT_EQ(STEXTE_AUSKUNFT("VL ", false, "002", nullptr, true), 0);
  ASSERT_EQ(pickers_.size(), 2u);
  const JuvDbInfoArgs& two = pickers_[0];
  EXPECT_EQ(two.Datei, "STEXTE");
  EXPECT_EQ(two.SKey.AsString(), "KDA01");
  EXPECT_EQ(two.MinKey.AsString(), "KDA   ");
  EXPECT_EQ(two.MaxKey.AsString(), "KDA\xFF\xFF");
  ASSERT_EQ(two.aFelder.size(), 2u);
  EXPECT_EQ(two.aFelder[0].start, 2);
  EXPECT_EQ(two.aFelder[0].length, 2);
  EXPECT_EQ(two.aFelder[1].length, 40);
  EXPECT_EQ(two.aFelder[1].heading, "Bezeichnung (Kz. KDA)");

  const JuvDbInfoArgs& second = pickers_[1];
  EXPECT_EQ(second.SKey.AsString(), "VL 002");
  ASSERT_EQ(second.aFelder.size(), 3u);
  EXPECT_EQ(second.aFelder[0].start, 1);
  EXPECT_EQ(second.aFelder[1].length, 25);
  EXPECT_EQ(second.aFelder[2].heading, "Bezeichnung-2");
  EXPECT_EQ(second.aFelder[2].length, 40);
}

TEST_F(CodeListLookupTest, PreSearchAsksForTheCodeAtTheStartCodesLength) {
  Script(DbPreResult{1, std::string("K0"), std::string(), {}},
         [](JuvDbInfoArgs&) { return 2; });
  EXPECT_EQ(STEXTE_AUSKUNFT("KDA", true, "K01"), 2);
  ASSERT_EQ(pre_searches_.size(), 1u);
  EXPECT_EQ(pre_searches_[0].title, " Suche nach Textkennzeichen");
  ASSERT_EQ(pre_searches_[0].SortAr.size(), 1u);
  EXPECT_EQ(pre_searches_[0].SortAr[0].value1.AsString(), "K01");
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "KDAK0 ");
  // The caller's work areas are its own business.
  EXPECT_EQ(CurrentAlias(), "SLAND");

  Script(DbPreResult{0, std::string(), std::string(), {}});
  pickers_.clear();
  EXPECT_EQ(STEXTE_AUSKUNFT("KDA", true, "K01"), 0);
  EXPECT_TRUE(pickers_.empty());
}

TEST_F(CodeListLookupTest, RegisteredByNameForPreSearchInputs) {
  RegisterStandardLookups();
  std::optional<LookupBlock> block = CompileLookup(kCustomerKindLookupExpression);
  ASSERT_TRUE(block.has_value());
  Script(std::nullopt, [](JuvDbInfoArgs&) { return 2; });
  plat::Value value = std::string("K01");
  EXPECT_EQ((*block)(value), 2);
  EXPECT_EQ(value.AsString(), "K02");
  EXPECT_EQ(pickers_.at(0).SKey.AsString(), "KDAK01");

  ASSERT_TRUE(CompileLookup(kCountryLookupExpression).has_value());
}

}  // namespace
}  // namespace juv
