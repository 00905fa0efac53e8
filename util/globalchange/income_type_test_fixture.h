#pragma once
// Test fixture of the income-type code change: STEXTE with the income types
// and the texts that quote them, and the eight tables holding the codes,
// registered in the table registry; nothing is open.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "util/globalchange/globalchange_test_fixture.h"
#include "util/globalchange/income_type_change.h"

namespace juv {

class IncomeTypeChangeTest : public GlobalChangeTest {
 protected:
  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";

  static std::string TablePath(std::string_view table) {
    return std::string(R"(F:\ALLGEM\DATEN\)") + std::string(table) + ".DBF";
  }

  void SetUp() override {
    GlobalChangeTest::SetUp();
    std::vector<TableRegistryRow> registry = {{"STEXTE", 1, kAllgem}};
    for (const KzTable& t : KzTables()) {
      registry.push_back({std::string(t.table), 1, kAllgem});
      const std::string path = TablePath(t.table);
      const std::string ntx = std::string(kAllgem) + std::string(t.table) + "K1.NTX";
      if (t.table == "RBET01") {
        MakeTable(path,
                  {{"WERKNR", 'C', 7},
                   {"ART", 'C', 1},
                   {"BETNR", 'C', 7},
                   {"ZENR", 'C', 7},
                   {"EINART", 'C', 3},
                   {"ANTEIL", 'N', 6, 2}},
                  {{"0000001", "K", "5000018", "5000018", "XT3", 50.0},
                   {"0000001", "K", "5000018", "5000018", "VGM", 50.0},
                   {"0000002", "K", "5000018", "5000018", "XT3", 25.0}});
        MakeNtx(path, ntx, "WERKNR+ART+BETNR+ZENR+EINART");
      } else {
        MakeTable(path, {{"ID", 'C', 4}, {"ABRART", 'C', 3}},
                  {{"0001", "XT3"}, {"0002", "LAD"}, {"0003", "XT3"}, {"0004", "XT4"}});
        MakeNtx(path, ntx, "ABRART");
      }
    }
    SetTableRegistry(registry);
    MakeTable(kStexte, {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
              {{"000", "EIN", "Einnahmearten"},
               {"EIN", "XT3", "Sonderausschüttung"},
               {"EIN", "VGM", "Vervielfältigung"},
               {"EID", "XT3", "Detail"},
               {"EIT", "001", "EIN=XT3;EIN=VGM;EIN=XT3"},
               {"EIT", "002", "EIN=XT3 gelöscht"},
               {"EIT", "003", "XT3 ohne Schlüsselwort"},
               {"GMA", "S01", "", "ABRART=XT3"},
               {"GMA", "X01", "", "ABRART=XT3"},
               {"PAR", "CR1", "", "INL=XT3 AUS=XT3"},
               {"PAR", "NR1", "", "ABRART=XT3,ABRART=LAD"},
               {"PAR", "VSA", "", "ABRART=XT3"}});
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    DeleteRecord(kStexte, 6);
    DeleteRecord(TablePath("RBET01"), 3);
    DeleteRecord(TablePath("AUFSPL"), 1);
  }

  void DeleteRecord(const std::string& table, plat::table::RecNo recno) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(table);
    options.mode = plat::table::ShareMode::kExclusive;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(recno).ok());
    ASSERT_TRUE((*area)->Delete().ok());
    ASSERT_TRUE((*area)->Close().ok());
  }

  std::vector<TestResponder::Shown> Boxes() {
    std::vector<TestResponder::Shown> boxes;
    for (const auto& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) boxes.push_back(s);
    }
    return boxes;
  }

  std::vector<std::string> MeldungLines() {
    std::vector<std::string> lines;
    for (const auto& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung) lines.insert(lines.end(), s.lines.begin(), s.lines.end());
    }
    return lines;
  }
};

}  // namespace juv
