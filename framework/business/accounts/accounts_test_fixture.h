#pragma once
// The account tables SKUND and RKUND, the countries SLAND and the code list
// STEXTE, made and opened by the test.

#include <string>
#include <vector>

#include "framework/business/business_test_fixture.h"

namespace juv {

class AccountsTest : public BusinessTest {
 protected:
  using Row = std::vector<plat::Value>;

  // KONTO KURZ NAME1-4 STR PLZ ORT KFZ FRMNAME CAE_NR
  static std::vector<plat::table::FieldDescriptor> AccountFields() {
    return {{"KONTO", 'C', 7},  {"KURZ", 'C', 20},    {"NAME1", 'C', 30},   {"NAME2", 'C', 30},
            {"NAME3", 'C', 30}, {"NAME4", 'C', 30},   {"STR", 'C', 30},     {"PLZ", 'C', 8},
            {"ORT", 'C', 30},   {"KFZ", 'C', 3},      {"FRMNAME", 'C', 40}, {"CAE_NR", 'C', 11},
            {"USTID", 'C', 15}, {"UST_OK_JN", 'C', 1}};
  }

  void MakeSland(const std::vector<Row>& rows) {
    Make("SLAND",
         {{"KFZ", 'C', 3},
          {"LAND", 'C', 30},
          {"EUMITGL", 'C', 1},
          {"LDRUCK", 'C', 1},
          {"LPLZ", 'C', 2},
          {"POSPLZ", 'C', 1}},
         rows, {"KFZ"});
  }
};

}  // namespace juv
