#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/test_responder.h"
#include "util/sales/sales_rules.h"
#include "util/sales/sales_test_fixture.h"

namespace juv {
namespace {

const std::vector<plat::table::FieldDescriptor> kStat = {
    {"AUFTRAG", 'C', 7},     {"POSITION", 'C', 3},   {"RGEMPF", 'C', 7},
    {"RGNR", 'C', 7},        {"ARTIKELNR", 'C', 15}, {"RGDAT", 'D', 8},
    {"VKPREIS", 'N', 10, 2}, {"SUMNET", 'N', 12, 2}, {"RABATT", 'N', 6, 2},
    {"REISERAB", 'N', 6, 2}, {"ANZBEREC", 'N', 8},   {"ANZFREI", 'N', 8},
    {"SCHWUND_JN", 'C', 1},  {"WERBUNG_JN", 'C', 1}};

class SalesStatisticsTest : public SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    MakeCodes({{"VAA", "GS ", "Gutschrift", "FAKT! VORZ-"},
               {"VAB", "001", "Verkauf", "*L-*V+"},
               {"VAB", "002", "Werbung", "*L- *W+"}});
    sales_.JUV_Init();
    Make("VAUFT0",
         {{"AUFTRAG", 'C', 7},
          {"AUFTRART", 'C', 3},
          {"RGDAT", 'D', 8},
          {"LSDAT", 'D', 8},
          {"RGEMPF", 'C', 7},
          {"RGNR", 'C', 7},
          {"REISERAB", 'N', 6, 2}},
         {{"0000001", "GS ", plat::Date(), plat::Date::FromYmd(2026, 5, 4), "1000001", "", 0.0}},
         {"AUFTRAG"});
    Make("VAUFT1",
         {{"AUFTRAG", 'C', 7},
          {"POSITION", 'C', 3},
          {"POSART", 'C', 3},
          {"ARTIKELNR", 'C', 15},
          {"LAGERBEW", 'C', 1},
          {"LAGER_NR", 'C', 1},
          {"MENGEBEREC", 'N', 8},
          {"PARTIE", 'N', 8},
          {"VKPREIS", 'N', 10, 2},
          {"RABATT", 'N', 6, 2},
          {"SUMNET", 'N', 12, 2}},
         {{"0000001", "001", "001", "ART1", "J", "1", 3.0, 1.0, 10.0, 0.0, 30.0},
          {"0000001", "002", "002", "ART1", "J", "1", 2.0, 0.0, 0.0, 0.0, 0.0},
          {"0000001", "003", "001", "ART1", "N", "1", 1.0, 0.0, 10.0, 0.0, 10.0}},
         {"AUFTRAG+POSITION"});
    Make("VSTATE", kStat, {{"0000001", "003"}}, {"AUFTRAG+POSITION"});
    Make("VARTIK",
         {{"ARTIKELNR", 'C', 15},
          {"BESTAND_1", 'N', 8},
          {"GESVERKAUF", 'N', 8},
          {"GESFREIEX", 'N', 8},
          {"GESSCHWUND", 'N', 8},
          {"GESWERBUNG", 'N', 8}},
         {{"ART1", 10.0, 0.0, 0.0, 0.0, 0.0}}, {"ARTIKELNR"});
  }

  double Num(const std::string& alias, const std::string& field) {
    return Area(alias).Get(field)->AsNumber();
  }

  Vl_Vertrieb_Funktionen sales_;
};

TEST_F(SalesStatisticsTest, StatisticsFollowTheLines) {
  ASSERT_TRUE(Area("VAUFT0").GoTop().ok());
  responder_.AnswerKey(13);  // the warning on the row of line 003
  sales_.VSTATE_Schreiben("0000001", "VAUFT0", "VSTATE");
  EXPECT_EQ(
      Boxes().back(),
      "MANIPULATION! Position: 003 wird aus E-Statistik gelöscht!|Bitte Service informieren!");
  EXPECT_FALSE(LESEN("VSTATE", 1, "0000001003"));
  ASSERT_TRUE(LESEN("VSTATE", 1, "0000001001"));
  EXPECT_EQ(Num("VSTATE", "ANZBEREC"), -3);  // credit note: sign -1
  EXPECT_EQ(Num("VSTATE", "ANZFREI"), -1);
  EXPECT_EQ(Num("VSTATE", "SUMNET"), -30);
  EXPECT_EQ(Area("VSTATE").Get("RGDAT")->AsDate(), plat::Date::FromYmd(2026, 5, 4));
  EXPECT_EQ(Field("VSTATE", "WERBUNG_JN"), "N");
  ASSERT_TRUE(LESEN("VSTATE", 1, "0000001002"));
  EXPECT_EQ(Num("VSTATE", "ANZBEREC"), 0);  // no sale: charged counts as free
  EXPECT_EQ(Num("VSTATE", "ANZFREI"), -2);
  EXPECT_EQ(Field("VSTATE", "WERBUNG_JN"), "J");

  // Wrongly positioned header.
  responder_.AnswerKey(13);
  EXPECT_EQ(EndsWithCode([&] { sales_.VSTATE_Schreiben("0000002", "VAUFT0", "VSTATE"); }), 1);
}

// Answers as the test responder does; before the first lock-conflict box
// it lets `hook` play the other workstation.
class ConflictResponder : public TestResponder {
 public:
  std::function<void()> hook;
  int Meldung(const MeldungArgs& args) override {
    if (hook && !args.lines.empty() && args.lines[0].rfind("Konflikt", 0) == 0) {
      std::function<void()> h = std::move(hook);
      hook = nullptr;
      h();
    }
    return TestResponder::Meldung(args);
  }
};

// Another workstation holds a row of the order and deletes it itself while
// the conflict box is up: the seek for it again misses and stands on the
// next row, another order's, which must stay as it is. The row of a line
// is written anew; the row without a line is gone as it should.
TEST_F(SalesStatisticsTest, RowGoneDuringTheLockConflictTouchesNoOther) {
  const struct {
    const char* gehalten;  // the row the other one holds and deletes
    int boxes;             // the conflict box, and the warning on a row without a line
  } cases[] = {{"003", 2}, {"002", 1}};
  for (const auto& c : cases) {
    const std::string gehalten = c.gehalten;
    (void)Tables().CloseAll();
    Make("VSTATE", kStat, {{"0000001", gehalten}, {"0000002", "001", "1000009"}},
         {"AUFTRAG+POSITION"});
    Make("VAUFT0",
         {{"AUFTRAG", 'C', 7},
          {"AUFTRART", 'C', 3},
          {"RGDAT", 'D', 8},
          {"LSDAT", 'D', 8},
          {"RGEMPF", 'C', 7},
          {"RGNR", 'C', 7},
          {"REISERAB", 'N', 6, 2}},
         {{"0000001", "GS ", plat::Date(), plat::Date::FromYmd(2026, 5, 4), "1000001", "", 0.0}},
         {"AUFTRAG"});
    ASSERT_TRUE(JUV_USE("VAUFT1", "VAUFT1", {"VAUFT1K1"}, "SHARED", kData));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "SHARED", kData));
    ASSERT_TRUE(JUV_USE("VSTATE", "ANDERER", {"VSTATEK1"}, "SHARED", kData));
    ASSERT_TRUE(LESEN("ANDERER", 1, "0000001" + gehalten));
    ASSERT_TRUE(*Area("ANDERER").LockRecord());

    ConflictResponder conflict;
    ResponderScope scope(conflict);
    conflict.hook = [&] {
      ASSERT_TRUE(Area("ANDERER").Delete().ok());
      ASSERT_TRUE(Area("ANDERER").Commit().ok());
      ASSERT_TRUE(Area("ANDERER").Unlock().ok());
    };
    for (int i = 0; i < c.boxes; ++i) conflict.AnswerKey(13);
    ASSERT_TRUE(Area("VAUFT0").GoTop().ok());
    sales_.VSTATE_Schreiben("0000001", "VAUFT0", "VSTATE");

    EXPECT_FALSE(conflict.hook) << gehalten;
    EXPECT_FALSE(LESEN("VSTATE", 1, "0000001003")) << gehalten;
    ASSERT_TRUE(LESEN("VSTATE", 1, "0000002001")) << gehalten << ": another order's row gone";
    EXPECT_EQ(Field("VSTATE", "POSITION"), "001") << gehalten;
    EXPECT_EQ(Field("VSTATE", "RGEMPF"), "1000009") << gehalten;
    ASSERT_TRUE(LESEN("VSTATE", 1, "0000001001")) << gehalten;
    EXPECT_EQ(Num("VSTATE", "ANZBEREC"), -3) << gehalten;
    EXPECT_TRUE(LESEN("VSTATE", 1, "0000001002")) << gehalten;
  }
}

TEST_F(SalesStatisticsTest, StockFollowsTheQuantityChange) {
  ASSERT_TRUE(LESEN("VAUFT1", 1, "0000001001"));
  ASSERT_TRUE(LESEN("VARTIK", 1, "ART1"));
  ASSERT_TRUE(*Area("VARTIK").LockRecord());
  sales_.Update_ArtikelBestand(5, 1, "VAUFT1", "VARTIK");
  EXPECT_EQ(Num("VARTIK", "BESTAND_1"), 8);
  EXPECT_EQ(Num("VARTIK", "GESVERKAUF"), 2);
  EXPECT_EQ(Num("VARTIK", "GESFREIEX"), 0);

  // Taking the stock below zero books and warns.
  responder_.AnswerKey(13);
  sales_.Update_ArtikelBestand(13, 1, "VAUFT1", "VARTIK");
  EXPECT_EQ(Num("VARTIK", "BESTAND_1"), -2);
  EXPECT_EQ(Boxes().back().substr(0, 50), "ACHTUNG: Der Lagerbestand Artikel: ART1           ");
}

}  // namespace
}  // namespace juv
