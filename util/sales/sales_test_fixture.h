#pragma once
// Test fixture for the sales rules: the business-rules fixture (soft seek on,
// deleted records hidden) with the code list, article and order tables the
// sales class works on, made small by each test.

#include <string>
#include <vector>

#include "framework/business/business_test_fixture.h"
#include "util/sales/sales_codes.h"

namespace juv {

class SalesTest : public BusinessTest {
 protected:
  // STEXTE with wide enough BEZ2 for the keyword texts; rows {ART, KZ, BEZ, BEZ2}.
  void MakeCodes(const std::vector<std::vector<plat::Value>>& rows) {
    Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 50}, {"BEZ2", 'C', 70}}, rows,
         {"ART+KZ"});
  }

  void MakeArticles(const std::vector<std::vector<plat::Value>>& rows) {
    Make("VARTIK",
         {{"ARTIKELNR", 'C', 15}, {"SPERRKZ", 'C', 1}, {"STATUS", 'C', 3}, {"RABATTGR", 'C', 3}},
         rows, {"ARTIKELNR"});
  }

  // The lines of every MELDUNG shown, each box's lines joined by "|".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind != BoxKind::kMeldung && s.kind != BoxKind::kMsgBox) continue;
      std::string joined;
      for (const std::string& line : s.lines) joined += (joined.empty() ? "" : "|") + line;
      boxes.push_back(joined);
    }
    return boxes;
  }

  bool ProgramEnded() const {
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kAppQuit) return true;
    }
    return false;
  }

  // Runs `body`, which must end the program; its exit code, -1 when it returned.
  template <typename F>
  int EndsWithCode(F body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.exit_code();
    }
    return -1;
  }
};

}  // namespace juv
