#include "util/sales/order_archive.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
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
    SetArchivTestSeam(0);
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
    for (plat::Status s = area.GoTop(); s.ok() && !area.eof(); s = area.Skip(1)) {
      n += Field(alias, "AUFTRAG") == auftrag;
    }
    return n;
  }
  long Physical(const std::string& alias) { return static_cast<long>(*Area(alias).RecordCount()); }

  bool Run(const std::string& bis, bool vormerker_loeschen) {
    responder_.AnswerKey(10);  // "~Ja"
    responder_.AnswerKey(13);  // the closing message
    return Start_Archivierung(bis, vormerker_loeschen, stand_);
  }

  // Nine booked orders, every one archivable, each with two lines and one or
  // two statistics rows; 0000003 and 0000007 with a back order.
  void MakeNine() {
    std::vector<std::vector<plat::Value>> koepfe, zeilen, stat, vormer;
    for (int i = 1; i <= 9; ++i) {
      const std::string a = Nummer(i);
      koepfe.push_back(
          {a, D(2026, 1, i), D(2026, 2, i), "00000" + std::to_string(10 + i), "", "J"});
      zeilen.push_back({a, "001", 1.0 * i});
      zeilen.push_back({a, "002", 2.0 * i});
      stat.push_back({a, "001", 1.0 * i});
      if (i % 2 == 1) stat.push_back({a, "002", 2.0 * i});
      if (i == 3 || i == 7) vormer.push_back({a, "002", 2.0 * i});
    }
    Make("VAUFT0", kKopf, koepfe, {"AUFTRAG"});
    Make("VAUFT1", kZeile, zeilen, {"AUFTRAG+POSITION"});
    Make("VSTATE", kZeile, stat, {"AUFTRAG+POSITION"});
    Make("VORMER", kZeile, vormer, {"AUFTRAG+POSITION"});
    Make("VAUFTF", {{"AUFTRAG", 'C', 7}}, {}, {"AUFTRAG"});
    Make("XAUFT0", kKopf, {}, {"AUFTRAG"});
    Make("XAUFT1", kZeile, {}, {"AUFTRAG+POSITION"});
    Make("XSTATE", kZeile, {}, {"AUFTRAG+POSITION"});
    Make("XORMER", kZeile, {}, {"AUFTRAG+POSITION"});
    MakeCodes({{"PAR", "VSA", "alt", "DATUM=01.01.2025 BIS=01.01.2024"}});
    Reopen();
  }
  static std::string Nummer(int i) { return "000000" + std::to_string(i); }
  // Records of order i of MakeNine per table (VAUFT0, VAUFT1, VSTATE, VORMER).
  static std::array<int, 4> Saetze(int i) {
    return {1, 2, i % 2 == 1 ? 2 : 1, i == 3 || i == 7 ? 1 : 0};
  }

  // As after a crash: tables opened anew, index files rebuilt, the repair run.
  void Repair() {
    Reopen();
    for (const char* name :
         {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0", "XAUFT1", "XSTATE", "XORMER"}) {
      ASSERT_TRUE(Area(name).Reindex().ok()) << name;
    }
    Archiv_Bereinigen();
  }

  // Every order of MakeNine wholly live or wholly archived; answers the
  // archived ones, which must be the first ones.
  int WholeOrders(const std::string& trace) {
    int archived = 0;
    for (int i = 1; i <= 9; ++i) {
      const std::string a = Nummer(i);
      const bool moved = Count("XAUFT0", a) == 1;
      if (moved) {
        EXPECT_EQ(archived, i - 1) << trace << " " << a << ": not the first ones";
        ++archived;
      }
      for (int t = 0; t < 4; ++t) {
        const int expected = Saetze(i)[t];
        EXPECT_EQ(Count(kTwin[t], a), moved ? expected : 0) << trace << " " << kTwin[t] << " " << a;
        EXPECT_EQ(Count(kLive[t], a), moved ? 0 : expected) << trace << " " << kLive[t] << " " << a;
      }
    }
    return archived;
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
      if (expected > 0) {
        EXPECT_TRUE(LESEN(moved ? kTwin[t] : kLive[t], 1, auftrag)) << auftrag;
      }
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

// The archive record held by another workstation and the wait given up:
// the orders are archived, the record is not, and the user is told what to
// note down instead of the success message.
TEST_F(OrderArchiveTest, ArchiveRecordNotWrittenIsReported) {
  MakeOrders();
  ASSERT_TRUE(JUV_USE("STEXTE", "ANDERER", {"STEXTEK1"}, "SHARED", kData));
  ASSERT_TRUE(LESEN("ANDERER", 1, "PARVSA"));
  ASSERT_TRUE(*Area("ANDERER").LockRecord());
  responder_.AnswerKey(10);  // "~Ja"
  responder_.AnswerKey(27);  // "~Abbruch" in the lock conflict
  responder_.AnswerKey(13);
  ASSERT_TRUE(Start_Archivierung("0000004", false, stand_));
  EXPECT_EQ(Count("XAUFT0", "0000001"), 1);
  EXPECT_EQ(Boxes().back(),
            "Archivsatz STEXTE/PAR/VSA nicht geschrieben!|BIS=01.03.2026|Bitte unbedingt notieren "
            "und Service informieren!");
  ASSERT_TRUE(LESEN("STEXTE_S", 1, "PARVSA"));
  EXPECT_EQ(plat::xbase::AllTrim(Field("STEXTE_S", "BEZ2")), "DATUM=01.01.2025 BIS=01.01.2024");
}

// Every order archived leaves no order date for the archive record: the
// notice wants Alt+Q, and a run that never gives it (unattended, OK for
// ever) still ends.
TEST_F(OrderArchiveTest, NoticeWithoutAltQEndsAfterItsRepeats) {
  Make("VAUFT0", kKopf, {{"0000001", D(2026, 1, 5), D(2026, 1, 9), "0000011", "0", "J"}},
       {"AUFTRAG"});
  Make("VAUFT1", kZeile, {{"0000001", "001", 1.0}}, {"AUFTRAG+POSITION"});
  Make("VSTATE", kZeile, {{"0000001", "001", 1.0}}, {"AUFTRAG+POSITION"});
  Make("VORMER", kZeile, {}, {"AUFTRAG+POSITION"});
  Make("VAUFTF", {{"AUFTRAG", 'C', 7}}, {}, {"AUFTRAG"});
  Make("XAUFT0", kKopf, {}, {"AUFTRAG"});
  Make("XAUFT1", kZeile, {}, {"AUFTRAG+POSITION"});
  Make("XSTATE", kZeile, {}, {"AUFTRAG+POSITION"});
  Make("XORMER", kZeile, {}, {"AUFTRAG+POSITION"});
  MakeCodes({{"PAR", "VSA", "alt", "DATUM=01.01.2025 BIS=01.01.2024"}});
  Reopen();
  responder_.AnswerKey(10);  // "~Ja"
  // OK to every notice, then to the closing message.
  for (int i = 0; i <= kMaxConfirmRepeats; ++i) responder_.AnswerKey(13);
  ASSERT_TRUE(Start_Archivierung("0000001", false, stand_));
  EXPECT_EQ(Count("XAUFT0", "0000001"), 1);
  int notices = 0;
  for (const std::string& box : Boxes()) {
    notices += box.rfind("Kein Auftragsdatum", 0) == 0;
  }
  EXPECT_EQ(notices, kMaxConfirmRepeats);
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

// A write failing once at any point of a run over eight of nine orders in
// batches of four (1-4, 5-8): the batches before are archived; within the batch, a
// failed append of an order's lines (step 1) or of its header (step 2)
// finishes the orders before it and keeps it and the later ones wholly live,
// a failed flush of the lines or headers keeps the whole batch live. Every
// order is then whole, before the repair and after it. The failures met
// must include the first, a middle and the last order of a batch in both
// steps.
TEST_F(OrderArchiveTest, FailedWriteInABatchFinishesTheOrdersBeforeIt) {
  constexpr int kStapel = 4;
  std::set<std::pair<int, std::string>> met;  // step, place in the batch
  for (int n = 1; n < 300; ++n) {
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    MakeNine();
    stand_ = ArchivStand();
    // The last step reached and the batches finished.
    int schritt = 0;
    size_t index = 0;
    int fertig = 0;
    SetArchivTestSeam(kStapel, [&](int s, size_t i) {
      schritt = s;
      index = i;
      if (s == 6) ++fertig;
    });
    responder_.AnswerKey(10);  // "~Ja"
    responder_.AnswerKey(13);  // the failure's message, or the closing one
    plat::table::TableFile::FailNthWriteOnce(n);
    const int end = EndsWithCode([&] { (void)Start_Archivierung("0000008", true, stand_); });
    plat::table::TableFile::FailNthWrite(0);
    SetArchivTestSeam(0);
    // Not a write of the copies: the live deletes, the pack, the archive record.
    if (end == -1 || Boxes().back().rfind("Fehler SatzNeu", 0) != 0) continue;
    const int start = fertig * kStapel;
    const int groesse = std::min(kStapel, 8 - start);
    // The order whose write failed, within its batch; the whole batch when
    // a flush failed.
    const int bei = schritt == 1 || schritt == 3 ? static_cast<int>(index) + 1 : 0;
    const int gesichert = bei == groesse ? 0 : bei;  // a flush failed: none
    const std::string trace = "n=" + std::to_string(n) + " step " + std::to_string(schritt);
    EXPECT_EQ(end, 1) << trace;
    EXPECT_EQ(stand_.ARC_Counter[0], start + gesichert) << trace;
    if (bei < groesse) {
      // (After a failed flush an index may wait for its rebuild.)
      EXPECT_EQ(WholeOrders(trace + " before the repair"), start + gesichert) << trace;
      const int step = schritt <= 1 || schritt == 6 ? 1 : 2;
      met.insert({step, bei == 0 ? "first" : bei == groesse - 1 ? "last" : "middle"});
    }
    Repair();
    EXPECT_EQ(WholeOrders(trace + " after the repair"), start + gesichert) << trace;
  }
  const std::set<std::pair<int, std::string>> wanted = {{1, "first"}, {1, "middle"}, {1, "last"},
                                                        {2, "first"}, {2, "middle"}, {2, "last"}};
  for (const auto& w : wanted) EXPECT_TRUE(met.count(w)) << w.first << " " << w.second;
}

// Order numbers come back after the last orders were archived: a run over
// new orders with old numbers, killed once their lines were copied, leaves
// copies that the repair must take back, or the next run copies them again.
TEST_F(OrderArchiveTest, RepairTakesBackCopiesOfOrdersWithReusedNumbers) {
  MakeNine();
  responder_.AnswerKey(10);           // "~Ja"
  responder_.AnswerKey(kKeyConfirm);  // no order date left
  responder_.AnswerKey(13);           // the closing message
  ASSERT_TRUE(Start_Archivierung("0000009", true, stand_));
  ASSERT_EQ(Physical("XAUFT0"), 9);

  // New orders 1 to 3, three lines and statistics rows each, a back order;
  // 7, beyond the run, with a back order as the old 7 had it.
  std::vector<std::vector<plat::Value>> koepfe, zeilen;
  for (int i : {1, 2, 3, 7}) {
    koepfe.push_back(
        {Nummer(i), D(2027, 1, i), D(2027, 2, i), "00000" + std::to_string(20 + i), "", "J"});
    for (const char* p : {"001", "002", "003"}) zeilen.push_back({Nummer(i), p, 10.0 * i});
  }
  (void)Tables().CloseAll();
  Make("VAUFT0", kKopf, koepfe, {"AUFTRAG"});
  Make("VAUFT1", kZeile, zeilen, {"AUFTRAG+POSITION"});
  Make("VSTATE", kZeile, zeilen, {"AUFTRAG+POSITION"});
  Make("VORMER", kZeile, {{Nummer(2), "003", 20.0}, {Nummer(7), "002", 14.0}},
       {"AUFTRAG+POSITION"});
  Reopen();

  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetArchivTestSeam(0, [](int s, size_t) {
      if (s == 2) _exit(0);  // the lines are out, the headers not yet
    });
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    try {
      (void)Start_Archivierung("0000003", true, stand_);
    } catch (...) {
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Repair();
  for (int i = 1; i <= 3; ++i) {
    const std::string a = Nummer(i);
    EXPECT_EQ(Count("XAUFT1", a), Saetze(i)[1]) << a << ": only the old order's lines";
    EXPECT_EQ(Count("XSTATE", a), Saetze(i)[2]) << a;
    EXPECT_EQ(Count("XORMER", a), Saetze(i)[3]) << a;
    EXPECT_EQ(Count("VAUFT1", a), 3) << a;
  }
  EXPECT_EQ(Count("VORMER", Nummer(2)), 1);
  EXPECT_EQ(Count("XAUFT0", Nummer(1)), 1);
  EXPECT_EQ(Count("XORMER", Nummer(7)), 1) << "the old order's back order stays";

  // The next run moves the new orders once.
  responder_.AnswerKey(10);
  responder_.AnswerKey(13);
  ASSERT_TRUE(Start_Archivierung("0000003", true, stand_));
  EXPECT_EQ(Count("XAUFT1", Nummer(1)), 2 + 3);
  EXPECT_EQ(Count("XSTATE", Nummer(2)), 1 + 3);
  EXPECT_EQ(Count("XORMER", Nummer(2)), 1);
  EXPECT_EQ(Count("XAUFT0", Nummer(3)), 2);
  EXPECT_EQ(Count("VAUFT1", Nummer(3)), 0);
}

// A run killed while it deleted the live records of archived orders leaves
// them live and archived until the next run's repair. A line changed in the
// meantime is not in the archive: that order stays as it is, with a message,
// the others are finished.
TEST_F(OrderArchiveTest, RepairKeepsAnArchivedOrderChangedSince) {
  MakeNine();
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int batch = 0;
    SetArchivTestSeam(4, [&](int s, size_t i) {
      if (batch == 1 && s == 5 && i == 0) _exit(0);
      if (s == 6) ++batch;
    });
    responder_.AnswerKey(10);
    responder_.AnswerKey(13);
    try {
      (void)Start_Archivierung("0000009", true, stand_);
    } catch (...) {
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Reopen();
  ASSERT_EQ(Count("VAUFT1", Nummer(7)), 2);
  ASSERT_EQ(Count("XAUFT1", Nummer(7)), 2);
  ASSERT_TRUE(LESEN("VAUFT1", 1, Nummer(7) + "002"));
  ASSERT_TRUE(Area("VAUFT1").Put("SUMNET", 99.0).ok());
  ASSERT_TRUE(Area("VAUFT1").Commit().ok());

  responder_.AnswerKey(13);
  Repair();
  EXPECT_EQ(Count("VAUFT0", Nummer(7)), 1);
  EXPECT_EQ(Count("VAUFT1", Nummer(7)), 2);
  EXPECT_EQ(Count("VSTATE", Nummer(7)), 2);
  ASSERT_TRUE(LESEN("VAUFT1", 1, Nummer(7) + "002"));
  EXPECT_EQ(Area("VAUFT1").Get("SUMNET")->AsNumber(), 99.0);
  for (int i : {6, 8}) {
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Count(kLive[t], Nummer(i)), 0) << kLive[t] << " " << i;
  }
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "Auftrag 0000007 ist archiviert, aber seither geändert worden:|Die Änderung "
            "fehlt im Archiv: der Auftrag wird nicht gelöscht.|Bitte Service informieren!");
}

// The run killed between and within the steps of its second batch (orders
// 5-8 of nine, batches of four): after the next run's repair every order is
// wholly live or wholly archived, the first batch archived, and once the
// second batch's headers are out the whole batch is archived.
TEST_F(OrderArchiveTest, KilledRunLeavesEveryOrderWholeAfterTheRepair) {
  struct Halt {
    int schritt;
    size_t i;
    int archiviert;  // orders archived after the repair
  };
  const Halt halts[] = {{1, 0, 4}, {1, 2, 4}, {1, 3, 4}, {2, 0, 4}, {3, 0, 5},
                        {3, 2, 7}, {4, 0, 8}, {5, 0, 8}, {5, 2, 8}, {6, 0, 8}};
  for (const Halt& h : halts) {
    const std::string trace = std::to_string(h.schritt) + "/" + std::to_string(h.i);
    (void)Tables().CloseAll();
    TearDown();
    SetUp();
    MakeNine();
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Killed at the point: nothing kept in memory reaches the files.
      int batch = 0;
      SetArchivTestSeam(4, [&](int s, size_t i) {
        if (batch == 1 && s == h.schritt && i == h.i) _exit(0);
        if (s == 6) ++batch;
      });
      responder_.AnswerKey(10);
      responder_.AnswerKey(13);
      try {
        (void)Start_Archivierung("0000009", true, stand_);
      } catch (...) {
      }
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << trace;
    Repair();
    EXPECT_EQ(WholeOrders(trace), h.archiviert) << trace;
  }
}

}  // namespace
}  // namespace juv
