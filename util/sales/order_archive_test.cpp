#include "util/sales/order_archive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "platform/os/clock.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"
#include "util/sales/sales_test_fixture.h"

namespace juv {
namespace {

const std::vector<plat::table::FieldDescriptor> kKopf = {
    {"AUFTRAG", 'C', 7}, {"AUFTRDAT", 'D', 8}, {"BUCHDAT", 'D', 8},
    {"RGNR", 'C', 7},    {"PRNR", 'C', 7},     {"LSGEDRUCKT", 'C', 1}};
const std::vector<plat::table::FieldDescriptor> kZeile = {
    {"AUFTRAG", 'C', 7}, {"POSITION", 'C', 3}, {"SUMNET", 'N', 12, 2}};
const char* const kLive[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER"};
const char* const kTwin[] = {"XAUFT0", "XAUFT1", "XSTATE", "XORMER"};

plat::Date D(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

class OrderArchiveTest : public SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    plat::os::LocalTime now;
    now.date = D(2026, 12, 17);
    plat::os::SetTestClock(now);
  }
  void TearDown() override {
    plat::table::TableFile::FailNthWrite(0);
    plat::os::ClearTestClock();
    SalesTest::TearDown();
  }

  // Five orders: 1 booked; 2 unbooked without lines; 3 with a pending form
  // print; 4 booked with a back order; 5 above the last number.
  void MakeOrders(const std::vector<plat::table::FieldDescriptor>& xauft1 = kZeile) {
    Make("VAUFT0", kKopf,
         {{"0000001", D(2026, 1, 5), D(2026, 1, 9), "0000011", "0", "J"},
          {"0000002", plat::Date(), plat::Date(), "", "", "N"},
          {"0000003", D(2026, 2, 1), D(2026, 2, 2), "0000013", "", "J"},
          {"0000004", D(2026, 3, 1), D(2026, 3, 3), "0000014", "", "J"},
          {"0000005", D(2026, 4, 1), plat::Date(), "", "", "N"}},
         {"AUFTRAG"});
    Make("VAUFT1", kZeile,
         {{"0000001", "001", 1.0},
          {"0000001", "002", 2.0},
          {"0000003", "001", 3.0},
          {"0000004", "001", 4.0},
          {"0000004", "002", 4.5},
          {"0000005", "001", 5.0}},
         {"AUFTRAG+POSITION"});
    Make("VSTATE", kZeile,
         {{"0000001", "001", 1.0},
          {"0000001", "002", 2.0},
          {"0000003", "001", 3.0},
          {"0000004", "001", 4.0},
          {"0000005", "001", 5.0}},
         {"AUFTRAG+POSITION"});
    Make("VORMER", kZeile, {{"0000004", "002", 4.5}}, {"AUFTRAG+POSITION"});
    Make("VAUFTF", {{"AUFTRAG", 'C', 7}}, {{"0000003"}}, {"AUFTRAG"});
    Make("XAUFT0", kKopf, {}, {"AUFTRAG"});
    Make("XAUFT1", xauft1, {}, {"AUFTRAG+POSITION"});
    Make("XSTATE", kZeile, {}, {"AUFTRAG+POSITION"});
    Make("XORMER", kZeile, {}, {"AUFTRAG+POSITION"});
    MakeCodes({{"PAR", "VSA", "alt", "DATUM=01.01.2025 BIS=01.01.2024"}});
    Reopen();
  }

  void Reopen() {
    (void)Tables().CloseAll();
    for (const char* name :
         {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0", "XAUFT1", "XSTATE", "XORMER"}) {
      ASSERT_TRUE(JUV_USE(name, name, {std::string(name) + "K1"}, "EXCLUSIVE", kData)) << name;
    }
    ASSERT_TRUE(JUV_USE("VAUFTF", "VAUFTF", {"VAUFTFK1"}, "READONLY", kData));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE_S", {"STEXTEK1"}, "SHARED", kData));
  }

  // Visible records of an order in a table, and all records (deleted ones too).
  int Count(const std::string& alias, const std::string& auftrag) {
    int n = 0;
    plat::table::WorkArea& area = Area(alias);
    (void)area.SetOrder(1);
    for ((void)area.GoTop(); !area.eof(); (void)area.Skip(1))
      n += Field(alias, "AUFTRAG") == auftrag;
    return n;
  }
  long Physical(const std::string& alias) { return static_cast<long>(*Area(alias).RecordCount()); }

  bool Run(const std::string& bis, bool vormerker_loeschen) {
    responder_.AnswerKey(10);  // "~Ja"
    responder_.AnswerKey(13);  // the closing message
    return Start_Archivierung(bis, vormerker_loeschen, stand_);
  }

  ArchivStand stand_;
};

TEST_F(OrderArchiveTest, ArchivesFinishedOrdersUpToTheNumber) {
  MakeOrders();
  FormatCheck();
  ASSERT_TRUE(Run("0000004", false));
  // order -> whether archived; 3 has a form print, 4 a back order, 5 is beyond.
  const std::map<std::string, bool> archived = {{"0000001", true},
                                                {"0000002", true},
                                                {"0000003", false},
                                                {"0000004", false},
                                                {"0000005", false}};
  const std::map<std::string, std::array<int, 4>> records = {{"0000001", {1, 2, 2, 0}},
                                                             {"0000002", {1, 0, 0, 0}},
                                                             {"0000003", {1, 1, 1, 0}},
                                                             {"0000004", {1, 2, 1, 1}},
                                                             {"0000005", {1, 1, 1, 0}}};
  for (const auto& [auftrag, moved] : archived) {
    for (int t = 0; t < 4; ++t) {
      const int expected = records.at(auftrag)[t];
      EXPECT_EQ(Count(kTwin[t], auftrag), moved ? expected : 0) << kTwin[t] << " " << auftrag;
      EXPECT_EQ(Count(kLive[t], auftrag), moved ? 0 : expected) << kLive[t] << " " << auftrag;
      if (expected > 0) EXPECT_TRUE(LESEN(moved ? kTwin[t] : kLive[t], 1, auftrag)) << auftrag;
    }
  }
  // Packed: no deleted record is left.
  for (int t = 0; t < 4; ++t) {
    int live = 0;
    int twin = 0;
    for (const auto& [auftrag, moved] : archived) {
      live += Count(kLive[t], auftrag);
      twin += Count(kTwin[t], auftrag);
    }
    EXPECT_EQ(Physical(kLive[t]), live) << kLive[t];
    EXPECT_EQ(Physical(kTwin[t]), twin) << kTwin[t];
  }
  EXPECT_EQ(stand_.ARC_Counter, (std::array<long, 4>{2, 2, 2, 0}));
  EXPECT_EQ(stand_.dStatistik_Start, D(2026, 3, 1));
  ASSERT_TRUE(LESEN("STEXTE_S", 1, "PARVSA"));
  EXPECT_EQ(plat::xbase::AllTrim(Field("STEXTE_S", "BEZ2")), "DATUM=17.12.2026 BIS=01.03.2026");
  EXPECT_EQ(Boxes().back(), "Archivierung fehlerfrei abgeschlossen");
}

TEST_F(OrderArchiveTest, UnknownNumberAndNoStopBeforeAnything) {
  MakeOrders();
  responder_.AnswerKey(13);
  EXPECT_FALSE(Start_Archivierung("0000009", true, stand_));
  EXPECT_EQ(Boxes().back(), "Auftragsnummer ungültig!");
  responder_.AnswerKey(27);
  EXPECT_FALSE(Start_Archivierung("0000004", true, stand_));
  EXPECT_EQ(Count("VAUFT0", "0000001"), 1);
  EXPECT_EQ(Physical("XAUFT0"), 0);
}

TEST_F(OrderArchiveTest, TwinWithAnotherStructureStopsTheWindow) {
  std::vector<plat::table::FieldDescriptor> extra = kZeile;
  extra.push_back({"EXTRA", 'C', 1});
  MakeOrders(extra);
  responder_.AnswerKey(13);
  EXPECT_EQ(EndsWithCode([] { FormatCheck(); }), 1);
  EXPECT_EQ(Boxes().back(),
            "Ungleiche Datenstruktur Original/Archivdatei:|VAUFT1/XAUFT1 (Feldanzahl)|Programm "
            "bricht ab - "
            "Service anfordern!");
}

// A write failing at any point of the run: after the next run's repair every
// order is wholly live or wholly archived, nothing lost, nothing doubled.
TEST_F(OrderArchiveTest, FailedWriteAnywhereLosesAndDoublesNothing) {
  const std::map<std::string, std::array<int, 4>> records = {{"0000001", {1, 2, 2, 0}},
                                                             {"0000002", {1, 0, 0, 0}},
                                                             {"0000003", {1, 1, 1, 0}},
                                                             {"0000004", {1, 2, 1, 1}},
                                                             {"0000005", {1, 1, 1, 0}}};
  int failures = 0;
  for (int n = 1; n < 400; n += 3) {
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    MakeOrders();
    responder_.AnswerKey(10);  // "~Ja"
    responder_.AnswerKey(13);  // the failure's message, or the closing one
    plat::table::TableFile::FailNthWrite(n);
    const int end = EndsWithCode([&] { (void)Start_Archivierung("0000004", true, stand_); });
    plat::table::TableFile::FailNthWrite(0);
    if (end == -1) break;  // the run got through: later n change nothing
    // A failed pack is the table layer's to make safe; this test is about
    // moving the orders.
    if (AmpelHint().rfind("Packe", 0) == 0) continue;
    ++failures;
    Reopen();
    // As after a crash: the index files are rebuilt from the tables first.
    for (const char* name :
         {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0", "XAUFT1", "XSTATE", "XORMER"}) {
      ASSERT_TRUE(Area(name).Reindex().ok()) << name;
    }
    Archiv_Bereinigen();
    for (const auto& [auftrag, expected] : records) {
      const bool moved = Count("XAUFT0", auftrag) == 1;
      EXPECT_EQ(Count("VAUFT0", auftrag), moved ? 0 : 1) << n << " " << auftrag;
      for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(Count(kTwin[t], auftrag), moved ? expected[t] : 0)
            << n << " " << kTwin[t] << " " << auftrag;
        EXPECT_EQ(Count(kLive[t], auftrag), moved ? 0 : expected[t])
            << n << " " << kLive[t] << " " << auftrag;
      }
    }
  }
  EXPECT_GT(failures, 3);
}

// An append to XAUFT1 failing while the third order (0000004) moves: the
// two before it are archived, it stays wholly live and none of it is left
// in the twins. The write fails once: the two orders of its batch before it
// are finished with writes after it (a disk that fails every later write
// too is the test above).
TEST_F(OrderArchiveTest, FailedLineAppendKeepsTheOrderWhole) {
  bool met = false;
  for (int n = 1; n < 400 && !met; ++n) {
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    MakeOrders();
    responder_.AnswerKey(10);  // "~Ja"
    responder_.AnswerKey(13);  // the failure's message, or the closing one
    plat::table::TableFile::FailNthWriteOnce(n);
    const int end = EndsWithCode([&] { (void)Start_Archivierung("0000004", true, stand_); });
    plat::table::TableFile::FailNthWrite(0);
    if (end == -1) break;
    if (Boxes().back() != "Fehler SatzNeu( XAUFT1 )|Abbruch!" || Count("XAUFT0", "0000001") != 1 ||
        Count("XAUFT0", "0000002") != 1) {
      continue;
    }
    met = true;
    EXPECT_EQ(end, 1);
    const int live[] = {1, 2, 1, 1};
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(Count(kLive[t], "0000004"), live[t]) << n << " " << kLive[t];
      EXPECT_EQ(Count(kTwin[t], "0000004"), 0) << n << " " << kTwin[t];
    }
    EXPECT_EQ(Count("XAUFT1", "0000001"), 2);
  }
  EXPECT_TRUE(met);
}

}  // namespace
}  // namespace juv
