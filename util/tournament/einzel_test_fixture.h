#pragma once
// The individual ranking's tables in a sandbox root (\Kicker2\Daten\), open
// as the main window opens them, with deleted records hidden as on the UI
// thread; players and games written straight into the tables; a scripted
// random source.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/number_format.h"
#include "util/batch/testing/job_table_test.h"
#include "util/tournament/einzel_plan.h"
#include "util/tournament/einzel_tables.h"

namespace juv::einzel {

// Draws given in advance (1 once the script is used up); remembers the
// bounds asked for. `on_draw` runs before each draw.
struct ScriptedDraws {
  std::deque<int> script;
  std::vector<int> bounds;
  std::function<void()> on_draw;

  RandomSource Source() {
    return [this](int bound) {
      if (on_draw) on_draw();
      bounds.push_back(bound);
      if (script.empty()) return 1;
      const int i = script.front();
      script.pop_front();
      return i;
    };
  }
};

class EinzelTest : public JobTableTest {
 protected:
  EinzelTest() : JobTableTest("einzel") {}

  std::string TableFolder(const std::string& name) const override { return "KICKER2/DATEN"; }

  void SetUp() override {
    JobTableTest::SetUp();
    plat::CurrentSettings().deleted_hidden = true;
    for (const char* table : {"ETGAME", "ETRANK", "EJETZT"}) MakeTable(table);
  }

  void OpenTables() {
    ASSERT_TRUE(Use("ETGAME", "SHARED", "ETGAME_S"));
    ASSERT_TRUE(Use("ETRANK", "SHARED", "ETRANK_S"));
    ASSERT_TRUE(Use("EJETZT", "SHARED", "EJETZT_S"));
    ASSERT_TRUE(Use("ETGAME", "READONLY"));
    ASSERT_TRUE(Use("ETRANK", "READONLY"));
  }

  struct PlayerData {
    std::string id;
    std::string name;
    std::string aktiv = "J";
    double ttl_proz = 0;
    int akt_runde = 0;
    int akt_spiel = 0;
    int akt_win = 0;
  };

  void Player(const PlayerData& p) {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("ETRANK_S");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("PLAY_ID", p.id).ok());
    ASSERT_TRUE(area->Put("NAME", p.name.empty() ? "Spieler " + p.id : p.name).ok());
    ASSERT_TRUE(area->Put("AKTIV_JN", p.aktiv).ok());
    ASSERT_TRUE(area->Put("TTL_PROZ", p.ttl_proz).ok());
    ASSERT_TRUE(area->Put("AKT_RUNDE", p.akt_runde).ok());
    ASSERT_TRUE(area->Put("AKT_SPIEL", p.akt_spiel).ok());
    ASSERT_TRUE(area->Put("AKT_WIN", p.akt_win).ok());
    ASSERT_TRUE(area->Commit().ok());
    ASSERT_TRUE(area->Unlock().ok());
  }

  // Players 001 to 00n, active, all-time percentages falling with the id.
  void Players(int n) {
    for (int i = 1; i <= n; ++i) Player({.id = ThreeDigits(i), .ttl_proz = 100.0 - i});
  }

  // A game; goals 0:0 and blank flags leave it open.
  void Game(const std::string& id, const PlanRow& ids, int tore_1 = 0, int tore_2 = 0,
            const std::string& win_1 = " ", const std::string& win_2 = " ") {
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find("ETGAME_S");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->AppendBlank().ok());
    ASSERT_TRUE(area->Put("SPIEL_ID", id).ok());
    const char* positions[] = {"T1_S1_ID", "T1_S2_ID", "T2_S1_ID", "T2_S2_ID"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(area->Put(positions[i], ids[i]).ok());
    ASSERT_TRUE(area->Put("T1_TORE", tore_1).ok());
    ASSERT_TRUE(area->Put("T2_TORE", tore_2).ok());
    ASSERT_TRUE(area->Put("T1_WIN_JN", win_1).ok());
    ASSERT_TRUE(area->Put("T2_WIN_JN", win_2).ok());
    ASSERT_TRUE(area->Commit().ok());
    ASSERT_TRUE(area->Unlock().ok());
  }

  // Rows of `alias` in `order`, numbers as whole numbers unless `decimals`.
  std::vector<std::string> Records(const std::string& alias, int order,
                                   const std::vector<std::string>& fields) {
    std::vector<std::string> rows;
    plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
    if (area == nullptr || !area->SetOrder(order).ok()) return {"<not open>"};
    for (plat::Status s = area->GoTop(); s.ok() && !area->eof(); s = area->Skip()) {
      std::string row;
      for (const std::string& f : fields) {
        plat::Result<plat::Value> v = area->Get(f);
        if (!row.empty()) row += "|";
        if (!v.ok())
          row += "<" + f + ">";
        else if (v->IsNumeric())
          row += plat::xbase::AllTrim(
              plat::xbase::Str(v->AsNumber(), 12, f.ends_with("PROZ") ? 4 : 0));
        else
          row += v->AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }

  // "SPIEL_ID|T1_S1_ID|T1_S2_ID|T2_S1_ID|T2_S2_ID|T1_TORE|T2_TORE|T1_WIN_JN|T2_WIN_JN"
  std::vector<std::string> Games() {
    return Records("ETGAME", 1,
                   {"SPIEL_ID", "T1_S1_ID", "T1_S2_ID", "T2_S1_ID", "T2_S2_ID", "T1_TORE",
                    "T2_TORE", "T1_WIN_JN", "T2_WIN_JN"});
  }

  // A table opened a second time, as another workstation has it.
  std::unique_ptr<plat::table::WorkArea> Elsewhere(const std::string& table) {
    plat::table::OpenOptions options;
    options.path = root_ / "F" / "KICKER2" / "DATEN" / (table + ".DBF");
    options.mode = plat::table::ShareMode::kShared;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok());
    return area.ok() ? std::move(*area) : nullptr;
  }

  void Oks(int n) {
    for (int i = 0; i < n; ++i) responder_.AnswerKey(kKeyReturn);
  }

  ScriptedDraws draws_;
};

}  // namespace juv::einzel
