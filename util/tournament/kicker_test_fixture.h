#pragma once
// The team league's tables in a sandbox root, open as the tournament
// window opens them (write aliases shared, read aliases read-only), with
// deleted records hidden as on the UI thread.

#include <string>
#include <vector>

#include "util/batch/testing/job_table_test.h"
#include "util/tournament/kicker_tables.h"

namespace juv::kicker {

class KickerTest : public JobTableTest {
 protected:
  KickerTest() : JobTableTest("kicker") {}

  void SetUp() override {
    JobTableTest::SetUp();
    plat::CurrentSettings().deleted_hidden = true;
    for (const char* table : {"KTEAMS", "KSPIEL", "KJETZT"}) MakeTable(table);
  }

  void OpenTables() {
    ASSERT_TRUE(Use("KTEAMS", "SHARED", "KTEAMS_S"));
    ASSERT_TRUE(Use("KSPIEL", "SHARED", "KSPIEL_S"));
    ASSERT_TRUE(Use("KJETZT", "SHARED", "KJETZT_S"));
    ASSERT_TRUE(Use("KTEAMS", "READONLY"));
    ASSERT_TRUE(Use("KSPIEL", "READONLY"));
  }

  void Teams(int n) {
    for (int i = 1; i <= n; ++i) {
      Add("KTEAMS_S", {{"TEAM_ID", TwoDigits(i)}, {"TEAM_NAME", "Team " + std::to_string(i)}});
    }
    ASSERT_TRUE(plat::table::CurrentTableContext().Find("KTEAMS_S")->Unlock().ok());
  }

  // Rows of `alias` in `order`, numbers as whole numbers.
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
          row += std::to_string(static_cast<long>(v->AsNumber()));
        else
          row += v->AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }

  // A game as "SPIEL_ID|SPIEL_NR|TEAM_ID_1|TEAM_ID_2|TORE_ID_1|TORE_ID_2".
  std::vector<std::string> Games(int order = 1) {
    return Records("KSPIEL", order,
                   {"SPIEL_ID", "SPIEL_NR", "TEAM_ID_1", "TEAM_ID_2", "TORE_ID_1", "TORE_ID_2"});
  }

  std::vector<std::string> Totals() {
    return Records("KTEAMS", 1,
                   {"TEAM_ID", "PUNKTE", "TOR_PUTS", "TOR_GETS", "TOR_DIFF", "ANZ_SPIELE"});
  }

  // Sets the goals of the game of `spiel_id`, as the result entry would.
  void Result(const std::string& spiel_id, int goals_1, int goals_2) {
    plat::table::WorkArea* game = plat::table::CurrentTableContext().Find("KSPIEL_S");
    ASSERT_TRUE(game->SetOrder(1).ok());
    ASSERT_TRUE(*game->Seek(plat::Value(spiel_id)));
    ASSERT_TRUE(*game->LockRecord());
    ASSERT_TRUE(game->Put("TORE_ID_1", goals_1).ok());
    ASSERT_TRUE(game->Put("TORE_ID_2", goals_2).ok());
    ASSERT_TRUE(game->Put("SAVETIME", "10:12:00").ok());
    ASSERT_TRUE(game->Commit().ok());
    ASSERT_TRUE(game->Unlock().ok());
  }
};

}  // namespace juv::kicker
