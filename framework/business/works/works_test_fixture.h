#pragma once
// Test fixture of the works look-ups: a data root with the works tables made
// by the test and opened under their plain aliases, soft seek and hidden
// deleted records as the main thread runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"

namespace juv {

class WorksTest : public TableAccessTest {
 protected:
  static constexpr const char* kDaten = R"(F:\ALLGEM\DATEN\)";

  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
  }
  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  // Makes F:\ALLGEM\DATEN\<name>.DBF with one NTX per key (<name>K1, K2 ...)
  // and opens it under its name.
  void Table(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
             const std::vector<std::vector<plat::Value>>& rows,
             const std::vector<std::string>& keys) {
    const std::string dbf = kDaten + name + ".DBF";
    MakeTable(dbf, std::move(fields), rows);
    std::vector<std::string> ntx;
    for (size_t i = 0; i < keys.size(); ++i) {
      ntx.push_back(name + "K" + std::to_string(i + 1));
      MakeNtx(dbf, kDaten + ntx.back() + ".NTX", keys[i]);
    }
    ASSERT_TRUE(JUV_USE(name, name, ntx, "SHARED", kDaten));
  }

  void Stexte(const std::vector<std::vector<plat::Value>>& rows) {
    Table("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}}, rows,
          {"ART+KZ"});
  }

  plat::table::RecNo RecNo(const char* alias) { return Tables().Find(alias)->recno(); }
  std::string Selected() { return Tables().Current()->alias(); }

  plat::ThreadSettings saved_settings_;
};

}  // namespace juv
