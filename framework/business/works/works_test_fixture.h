#pragma once
// Test fixture of the works look-ups: the business rules' fixture, with the
// works tables made by the test and opened under their plain aliases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/business/business_test_fixture.h"

namespace juv {

class WorksTest : public BusinessTest {
 protected:
  static constexpr const char* kDaten = kData;

  // Makes F:\ALLGEM\DATEN\<name>.DBF with one NTX per key (<name>K1, K2 ...)
  // and opens it under its name.
  void Table(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
             const std::vector<std::vector<plat::Value>>& rows,
             const std::vector<std::string>& keys) {
    Make(name, std::move(fields), rows, keys);
  }

  void Stexte(const std::vector<std::vector<plat::Value>>& rows) {
    Table("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}}, rows,
          {"ART+KZ"});
  }

  plat::table::RecNo RecNo(const char* alias) { return Tables().Find(alias)->recno(); }
};

}  // namespace juv
