#pragma once
// Test fixture for the table functions: a temporary folder that serves as
// drive F: (data root "F:") and drive C: (workstation home and temp folder),
// fresh PUBLIC variables, configuration, registries and engine set, a fresh
// set of work areas, and a test responder that fails on unscripted boxes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/engines.h"
#include "framework/access/server_connect.h"
#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/program_end.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "platform/os/path_map.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"

namespace juv {

class TableAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("fw_access_tables");
    root_ = sandbox_->root();
    for (const char* folder : {"F/ALLGEM/DATEN", "F/ABTRECHT/DATEN", "C/TEMP", "home", "xdg"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    SetHostEnv("JUV_DRIVE_F", (root_ / "F").string());
    SetHostEnv("JUV_DRIVE_C", (root_ / "C").string());
    SetHostEnv("HOME", (root_ / "home").string());
    SetHostEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    SetHostEnv("XDG_CONFIG_HOME", (root_ / "xdg").string());
    SetHostEnv("TONVERA", "F:");
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
  }

  void TearDown() override {
    SetMainSessionSet({});
    sandbox_.reset();
  }

  void SetHostEnv(const std::string& name, std::optional<std::string> value) {
    sandbox_->SetEnv(name, std::move(value));
  }

  // Creates a table (a system path ending in ".DBF") with the rows given as
  // field values in field order.
  void MakeTable(const std::string& path, std::vector<plat::table::FieldDescriptor> fields,
                 const std::vector<std::vector<plat::Value>>& rows = {},
                 plat::table::TableEngine engine = plat::table::TableEngine::kDbfNtx) {
    const std::filesystem::path host = plat::os::HostPath(path);
    ASSERT_TRUE(plat::table::WorkArea::Create(host, fields, engine).ok()) << path;
    plat::table::OpenOptions options;
    options.path = host;
    options.mode = plat::table::ShareMode::kExclusive;
    options.engine = engine;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    for (const auto& row : rows) {
      ASSERT_TRUE((*area)->AppendBlank().ok());
      for (size_t i = 0; i < row.size(); ++i) {
        ASSERT_TRUE((*area)->Put(static_cast<int>(i) + 1, row[i]).ok());
      }
    }
    ASSERT_TRUE((*area)->Close().ok());
  }

  // Creates the NTX file `ntx` (a system path) on `key` for the table.
  void MakeNtx(const std::string& table, const std::string& ntx, const std::string& key) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(table);
    options.mode = plat::table::ShareMode::kExclusive;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    ASSERT_TRUE(area.ok()) << area.status().message();
    plat::table::IndexCreateOptions index;
    index.file = plat::os::HostPath(ntx);
    index.key_expression = key;
    ASSERT_TRUE((*area)->CreateIndex(index).ok()) << ntx;
    ASSERT_TRUE((*area)->Close().ok());
  }

  // Names in a host folder below the root, sorted.
  std::vector<std::string> HostNames(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / relative)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  plat::table::TableContext& Tables() { return plat::table::CurrentTableContext(); }

  std::filesystem::path root_;
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  TableRegistryScope tables_;
  WindowRegistryScope windows_;
  EngineSetScope engines_;
  plat::table::ContextScope work_areas_;
  TestResponder responder_;
  ResponderScope responder_scope_{responder_};

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
};

}  // namespace juv
