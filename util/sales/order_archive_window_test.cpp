// The archiving window: offscreen (its defaults, the order field's check,
// the rest of the program disabled while it is open) and through the
// job-test driver (service code, order number, "Start", the question) over
// five orders with a fixed clock.
#include "util/sales/order_archive_window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/input/qp_get.h"
#include "platform/gui/buttons.h"
#include "platform/gui/runtime.h"
#include "platform/xbase/transform.h"
#include "util/sales/sales_job_test_fixture.h"

namespace juv {
namespace {

using Row = std::vector<std::pair<std::string, plat::Value>>;
plat::Date OrderArchiveWindowD(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

const char* const kOrderArchiveWindowLive[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER"};
const char* const kOrderArchiveWindowTwin[] = {"XAUFT0", "XAUFT1", "XSTATE", "XORMER"};

class OrderArchiveWindowTest : public SalesJobTest {
 protected:
  void SetUp() override {
    SalesJobTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    MakeTable("STEXTE");
    std::vector<TableRegistryRow> registry = {
        {"STEXTE", static_cast<int>(Keys("STEXTE").size()), R"(F:\ALLGEM\DATEN\)"}};
    for (const char* name : {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0", "XAUFT1", "XSTATE",
                             "XORMER", "VAUFTF"}) {
      registry.push_back({name, static_cast<int>(Keys(name).size()), kVertriebDaten});
    }
    SetTableRegistry(registry);
    InitWindowRegistry(kUtilitiesWindowRegistry);
    ASSERT_TRUE(RegisterWindow(kArchivRow, {{"VORMER ALIAS VORMER", "EXCLUSIVE"},
                                            {"VSTATE ALIAS VSTATE", "EXCLUSIVE"},
                                            {"VAUFT0 ALIAS VAUFT0", "EXCLUSIVE"},
                                            {"VAUFT1 ALIAS VAUFT1", "EXCLUSIVE"},
                                            {"XORMER ALIAS XORMER", "EXCLUSIVE"},
                                            {"XSTATE ALIAS XSTATE", "EXCLUSIVE"},
                                            {"XAUFT0 ALIAS XAUFT0", "EXCLUSIVE"},
                                            {"XAUFT1 ALIAS XAUFT1", "EXCLUSIVE"},
                                            {"VAUFTF ALIAS VAUFTF", "READONLY"},
                                            {"STEXTE ALIAS STEXTE_S", "SHARED"}})
                    .ok());
  }
  void TearDown() override {
    DropForm();
    SalesJobTest::TearDown();
  }

  void DropForm() {
    if (form_ == nullptr) return;
    (void)SetWindowObject(kArchivRow, nullptr);
    form_->Destroy();
    delete form_;
    form_ = nullptr;
    JUV_CLOSE(kArchivRow);
  }

  // The eight sales tables and VAUFTF; `left_out` fields are not made in VAUFT1.
  void MakeTables(const std::vector<std::string>& left_out = {}) {
    for (const char* name : {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "XAUFT0", "XAUFT1", "XSTATE",
                             "XORMER", "VAUFTF"}) {
      MakeSalesTable(name, std::string(name) == "VAUFT1" ? left_out : std::vector<std::string>{});
    }
  }

  void AddRow(const std::string& alias, const Row& values) {
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(alias);
    ASSERT_TRUE(area.AppendBlank().ok());
    for (const auto& [field, value] : values) ASSERT_TRUE(area.Put(field, value).ok()) << field;
    ASSERT_TRUE(area.Commit().ok());
    (void)area.Unlock();
  }

  // Five orders: 1 booked, with lines and statistics; 2 unbooked without
  // lines; 3 booked with a pending form print; 4 booked with a back order;
  // 5 above the last number.
  void MakeOrders() {
    MakeTables();
    for (const char* name : {"VAUFT0", "VAUFT1", "VSTATE", "VORMER", "VAUFTF"}) {
      ASSERT_TRUE(UseSales(name));
    }
    const struct {
      const char* auftrag;
      plat::Date datum;
      plat::Date buchdat;
      int zeilen;
    } orders[] = {{"0000001", OrderArchiveWindowD(2026, 1, 5), OrderArchiveWindowD(2026, 1, 9), 2},
                  {"0000002", plat::Date(), plat::Date(), 0},
                  {"0000003", OrderArchiveWindowD(2026, 2, 1), OrderArchiveWindowD(2026, 2, 2), 1},
                  {"0000004", OrderArchiveWindowD(2026, 3, 1), OrderArchiveWindowD(2026, 3, 3), 2},
                  {"0000005", OrderArchiveWindowD(2026, 4, 1), plat::Date(), 1}};
    for (const auto& o : orders) {
      AddRow("VAUFT0", {{"AUFTRAG", o.auftrag},
                        {"AUFTRDAT", o.datum},
                        {"BUCHDAT", o.buchdat},
                        {"RGNR", "0000011"},
                        {"LSGEDRUCKT", "J"}});
      for (int z = 1; z <= o.zeilen; ++z) {
        const std::string position = "00" + std::to_string(z);
        AddRow("VAUFT1", {{"AUFTRAG", o.auftrag}, {"POSITION", position}, {"SUMNET", 1.0 * z}});
        AddRow("VSTATE", {{"AUFTRAG", o.auftrag}, {"POSITION", position}, {"SUMNET", 1.0 * z}});
      }
    }
    AddRow("VORMER", {{"AUFTRAG", "0000004"}, {"POSITION", "002"}});
    AddRow("VAUFTF", {{"AUFTRAG", "0000003"}, {"FRM_TYP", "RG"}});
    ASSERT_TRUE(Use("STEXTE"));
    Add("STEXTE", {{"ART", "PAR"}, {"KZ", "VSA"}, {"BEZ", "alt"}, {"BEZ2", "DATUM=01.01.2025"}});
    (void)plat::table::CurrentTableContext().CloseAll();
  }

  // Many headers, for the field's default.
  void MakeHeaders(int n) {
    MakeTables();
    ASSERT_TRUE(UseSales("VAUFT0"));
    for (int i = 1; i <= n; ++i) {
      char nummer[16];
      std::snprintf(nummer, sizeof nummer, "%07d", i * 10);
      AddRow("VAUFT0", {{"AUFTRAG", nummer}, {"AUFTRDAT", OrderArchiveWindowD(2026, 1, 1) + i}});
    }
    (void)plat::table::CurrentTableContext().CloseAll();
  }

  // Plays the window function: the gate, the row's tables, the form, the
  // structure check.
  void OpenWindow() {
    if (!ArchivGate() || !OEFFNEN(kArchivRow)) return;
    form_ = MakeArchivForm();
    (void)SetWindowObject(kArchivRow, static_cast<plat::gui::Dialog*>(form_));
    FormatCheck();
  }

  int Archive(const std::string& answers) {
    return Drive(kArchivRow, answers, [this](JobTestSession& session) {
      const std::vector<const void*> before = OpenWindowObjects();
      OpenWindow();
      if (form_ != nullptr) session.DriveForms(before);
    });
  }

  // Records of an order in a table, by seek (deleted ones are invisible).
  int Count(const std::string& alias, const std::string& auftrag) {
    int n = 0;
    if (!LESEN(alias, 1, auftrag)) return 0;
    plat::table::WorkArea& area = *plat::table::CurrentTableContext().Find(alias);
    while (!area.eof() && area.Get("AUFTRAG")->AsString() == auftrag) {
      ++n;
      if (!area.Skip(1).ok()) break;
    }
    return n;
  }

  std::string Static(int n) { return form_->JUV_Statics.at(n)->caption().AsString(); }
  std::string Beside() { return form_->cargo.front().side_label->caption().AsString(); }

  Auftragsarchivierung_JUVGetDialog* form_ = nullptr;
  WindowRegistryScope windows_;
  TableRegistryScope tables_;
};

TEST_F(OrderArchiveWindowTest, ArchivesThroughTheDriver) {
  MakeOrders();
  ASSERT_EQ(Archive("277\nfield bis Auftrag:=0000004\nuntick löschen\npress Start\n10\n"
                    "expect \"Archivierung fehlerfrei abgeschlossen\"\n13\n"),
            kJobTestDone)
      << protocol_;
  DropForm();
  for (const char* name : kOrderArchiveWindowLive) ASSERT_TRUE(UseSales(name)) << name;
  for (const char* name : kOrderArchiveWindowTwin) ASSERT_TRUE(UseSales(name)) << name;
  // order -> records in VAUFT0/XAUFT0, VAUFT1/XAUFT1, VSTATE/XSTATE, VORMER/XORMER
  const std::map<std::string, std::pair<bool, std::array<int, 4>>> orders = {
      {"0000001", {true, {1, 2, 2, 0}}},    // booked
      {"0000002", {true, {1, 0, 0, 0}}},    // no lines
      {"0000003", {false, {1, 1, 1, 0}}},   // form print pending
      {"0000004", {false, {1, 2, 2, 1}}},   // back order, box cleared
      {"0000005", {false, {1, 1, 1, 0}}}};  // beyond the last number
  std::array<int, 4> live{};
  std::array<int, 4> twin{};
  for (const auto& [auftrag, expected] : orders) {
    const auto& [archived, records] = expected;
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(Count(kOrderArchiveWindowTwin[t], auftrag), archived ? records[t] : 0)
          << kOrderArchiveWindowTwin[t] << auftrag;
      EXPECT_EQ(Count(kOrderArchiveWindowLive[t], auftrag), archived ? 0 : records[t])
          << kOrderArchiveWindowLive[t] << auftrag;
      (archived ? twin : live)[t] += records[t];
    }
  }
  // Packed: no deleted record is left in the eight tables.
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(
        plat::table::CurrentTableContext().Find(kOrderArchiveWindowLive[t])->RecordCount().value(),
        static_cast<uint32_t>(live[t]))
        << kOrderArchiveWindowLive[t];
    EXPECT_EQ(
        plat::table::CurrentTableContext().Find(kOrderArchiveWindowTwin[t])->RecordCount().value(),
        static_cast<uint32_t>(twin[t]))
        << kOrderArchiveWindowTwin[t];
  }
  ASSERT_TRUE(Use("STEXTE", "READONLY"));
  EXPECT_EQ(Rows("STEXTE", 1, {"ART", "KZ", "BEZ2"}),
            (std::vector<std::string>{"PAR|VSA|" +
                                      plat::xbase::PadR("DATUM=16.12.2026 BIS=01.03.2026", 70)}));
  EXPECT_TRUE(ProtocolHas("LINE Archivierung starten?\n")) << protocol_;
}

TEST_F(OrderArchiveWindowTest, TwinWithAnExtraFieldStopsTheOpening) {
  MakeTables({"VORMERKER"});
  ASSERT_EQ(Archive("277\nexpect \"Ungleiche Datenstruktur Original/Archivdatei:\"\n13\n"),
            kJobTestFailed)
      << protocol_;
  EXPECT_TRUE(
      ProtocolHas("LINE VAUFT1/XAUFT1 (Feldanzahl)\n"
                  "LINE Programm bricht ab - Service anfordern!\n"))
      << protocol_;
  EXPECT_TRUE(ProtocolHas("END 1")) << protocol_;
}

TEST_F(OrderArchiveWindowTest, WrongServiceCodeOpensNothing) {
  MakeTables();
  ASSERT_EQ(Archive("13\n"), kJobTestDone) << protocol_;
  EXPECT_EQ(form_, nullptr);
  EXPECT_EQ(plat::table::CurrentTableContext().Find("VAUFT0"), nullptr);
  EXPECT_TRUE(ProtocolHas("LINE Archivierung alter Aufträge starten:\n")) << protocol_;
}

TEST_F(OrderArchiveWindowTest, OrderFieldDefaultsToTheMiddleRecordBeyondHundredHeaders) {
  for (const int n : {100, 101}) {
    SCOPED_TRACE(n);
    MakeHeaders(n);
    Service();
    OpenWindow();
    ASSERT_NE(form_, nullptr);
    // 100 headers or fewer: blank and unknown; 101: record 50 (order 500).
    EXPECT_EQ(form_->cargo.front().value.AsString(), n == 100 ? "       " : "0000500");
    EXPECT_EQ(Beside(), n == 100 ? "???" : "vom 20.02.2026");
    EXPECT_TRUE(form_->cargo[1].value.AsLogical());
    EXPECT_EQ(Static(0), plat::xbase::Transform(plat::Value(double(n)), "@E 99,999,999"));
    EXPECT_EQ(Static(3), "         0");
    EXPECT_EQ(form_->title(), " Archivierung Vertriebs-Aufträge");
    DropForm();
    (void)plat::table::CurrentTableContext().CloseAll();
  }
}

TEST_F(OrderArchiveWindowTest, OrderFieldTakesTheNumberOrTheNextOrder) {
  MakeHeaders(3);  // orders 0000010, 0000020, 0000030
  Service();
  OpenWindow();
  ASSERT_NE(form_, nullptr);
  auto* field = dynamic_cast<QpGet*>(form_->cargo.front().control);
  ASSERT_NE(field, nullptr);
  // A number beyond the last order, or no number at all, is refused with a
  // word and stays for the user to correct; one between orders goes on to
  // the next, and says so.
  const struct {
    const char* typed;
    const char* shown;
    const char* beside;
    bool accepted;
    const char* status;
  } cases[] = {
      {"20", "0000020", "vom 03.01.2026", true, ""},
      {"11", "0000020", "vom 03.01.2026", true,
       "Auftrag 0000011 nicht vorhanden, nächster: 0000020"},
      {"0000010", "0000010", "vom 02.01.2026", true, ""},
      // No number at all is refused as it stands, never read as the first order.
      {"abc", "abc    ", "vom 02.01.2026", false, ""},
      {"31", "0000031", "???", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    field->SetText(c.typed);
    if (!c.accepted) responder_.AnswerKey(13);
    EXPECT_EQ(form_->Check_Input(1), c.accepted);
    EXPECT_EQ(form_->cargo.front().value.AsString(), c.shown);
    EXPECT_EQ(Beside(), c.beside);
    EXPECT_EQ(form_->MeldeZeile->caption().AsString(), c.status);
    if (!c.accepted) {
      EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Auftragsnummer ungültig!"});
    }
  }
  // The run refuses a number that is no order.
  responder_.AnswerKey(13);
  EXPECT_FALSE(form_->Start_Archivierung());
  EXPECT_EQ(LastMeldung(), std::vector<std::string>{"Auftragsnummer ungültig!"});
}

TEST_F(OrderArchiveWindowTest, RestOfTheProgramIsDisabledWhileOpen) {
  MakeTables();
  plat::gui::DrawingArea item{nullptr, nullptr, {}, {}};
  aoMainMenu() = {&item};
  auto main = std::make_unique<JUVDialog>(nullptr, nullptr, plat::gui::Point{0, 0},
                                          plat::gui::Size{800, 600});
  main->Create({.size_block = true, .main = true});
  Service();
  OpenWindow();
  ASSERT_NE(form_, nullptr);
  EXPECT_FALSE(item.enabled());
  DropForm();
  EXPECT_TRUE(item.enabled());
  main->Destroy();
  aoMainMenu().clear();
}

}  // namespace
}  // namespace juv
