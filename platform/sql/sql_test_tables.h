#pragma once
// Test tables for the SQL layer, written through the table engine into a
// temporary folder that is removed with everything in it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/value.h"
#include "platform/table/work_area.h"

namespace plat::sql {

class SqlTempDir {
 public:
  SqlTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sqltest.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~SqlTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SqlTempDir(const SqlTempDir&) = delete;
  SqlTempDir& operator=(const SqlTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestRow {
  std::vector<Value> values;  // in field order
  bool deleted = false;
};

// Creates `file` with `fields` and appends `rows`; a deleted row is
// appended and marked deleted.
inline void MakeTable(const std::filesystem::path& file, std::vector<table::FieldDescriptor> fields,
                      const std::vector<TestRow>& rows,
                      table::TableEngine engine = table::TableEngine::kDbfNtx) {
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(table::WorkArea::Create(file, fields, engine).ok());
  table::OpenOptions options;
  options.path = file;
  options.mode = table::ShareMode::kExclusive;
  options.engine = engine;
  Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  ASSERT_TRUE(area.ok()) << area.status().ToString();
  for (const TestRow& row : rows) {
    ASSERT_TRUE((*area)->AppendBlank().ok());
    for (size_t i = 0; i < row.values.size(); ++i) {
      if (row.values[i].IsNil()) continue;
      Status s = (*area)->Put(static_cast<int>(i) + 1, row.values[i]);
      ASSERT_TRUE(s.ok()) << s.ToString();
    }
    if (row.deleted) {
      ASSERT_TRUE((*area)->Delete().ok());
    }
  }
  ASSERT_TRUE((*area)->Close().ok());
}

// The customer table of the examples: PKUND in <root>/ALLGEM/DATEN.
inline std::vector<table::FieldDescriptor> CustomerFields() {
  return {{"KONTO", 'C', 7, 0},  {"KURZ", 'C', 10, 0},  {"NAME1", 'C', 20, 0},
          {"NAME2", 'C', 20, 0}, {"KART", 'C', 3, 0},   {"UMSATZ", 'N', 10, 2},
          {"ANZAHL", 'N', 5, 0}, {"GEBDAT", 'D', 8, 0}, {"AKTIV", 'L', 1, 0},
          {"INFO", 'M', 10, 0}};
}

}  // namespace plat::sql
