#pragma once
// The data root of the SQL export tests: drive C: (the workstation) and F:
// (the data root, tables in F:\ALLGEM\DATEN\) in a temporary folder, a
// fixed clock, ANSI tables, the table registry and the window row, and the
// tables: customers with a null record, odd texts, a two-line contact memo
// and an enciphered card; the code list with a "VORZ-" order kind; orders
// of both signs; PKUND without map row; keys "A", "a", "B"; "Müller" and
// "MUELLER"; 201 rows; a table without index; and every table that the
// foreign-key, timestamp, dropped-column and supplement statements name,
// with the fields they use, and the 20 tables "~Teil" leaves out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"
#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/base/test_responder.h"
#include "framework/util/conversions.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/sqlexport/sql_catalogue.h"

namespace juv::sqlexport::testing {

struct FixtureTable {
  std::string name;
  std::vector<plat::table::FieldDescriptor> fields;
  std::vector<std::string> keys;  // NAMEK1.NTX, NAMEK2.NTX, ...
  std::vector<plat::ValueArray> rows{};
};

inline plat::Date D(int y, int m, int d) { return plat::Date::FromYmd(y, m, d); }

// The tables in registry order.
inline std::vector<FixtureTable> FixtureTables() {
  using F = plat::table::FieldDescriptor;
  const std::string memo1 =
      "<NAME01> Anna Ärger </NAME01><TELEFON01>089 1</TELEFON01>"
      "<NAME03>Bernd 'B'</NAME03><EMAIL03>b@x.de</EMAIL03>\r\nZweite Zeile";
  std::vector<FixtureTable> tables = {
      {"SKUND",
       {F{"KONTO", 'C', 7}, F{"NAME", 'C', 40}, F{"N1_ANR_JN", 'C', 1}, F{"KK_NR", 'C', 20},
        F{"KK_CRYPTNR", 'C', 64}, F{"APARTNER", 'M', 10}, F{"AENDDAT", 'D', 8},
        F{"BETRAG", 'N', 10, 2}, F{"KFZ", 'C', 3}},
       {"KONTO"},
       {{"1000001", "O'Brien \\ `Back` Müller € \\r\\n", "J", "[VERSCHLÜSSELT]", "3F2A9C01B7E4",
         plat::Value::MakeMemo(memo1), D(2024, 1, 5), 12.5, "D  "},
        {"1000002", plat::Value(std::string("Nul\0Ctrl\x1aZ", 10)), "N", "", "",
         plat::Value::MakeMemo("<name01>klein</name01>"), plat::Value(plat::Date()), 0.0, "   "},
        {"1000003", "Weiß", " ", "[Verschlüsselt]", "00FF", plat::Value::MakeMemo(""),
         D(2023, 12, 31), -3.0, "A  "}}},
      {"RKUND",
       {F{"KONTO", 'C', 7}, F{"NAME", 'C', 30}, F{"APARTNER", 'M', 10}, F{"AENDDAT", 'D', 8}},
       {"KONTO"},
       {{"5000001", "Komponist", plat::Value::MakeMemo("<NAME01>Clara</NAME01>"), D(2022, 2, 2)}}},
      {"QSKUND",
       {F{"KONTO", 'C', 7}, F{"LFDNR", 'C', 2}, F{"NAME", 'C', 60}, F{"FUNKTION", 'C', 40},
        F{"TELEFON", 'C', 40}, F{"EMAIL", 'C', 80}},
       {"KONTO+LFDNR", "UPPER(NAME)"}},
      {"QRKUND",
       {F{"KONTO", 'C', 7}, F{"LFDNR", 'C', 2}, F{"NAME", 'C', 60}, F{"FUNKTION", 'C', 40},
        F{"TELEFON", 'C', 40}, F{"EMAIL", 'C', 80}},
       {"KONTO+LFDNR", "UPPER(NAME)"}},
      {"STEXTE",
       {F{"ART", 'C', 3}, F{"KZ", 'C', 3}, F{"BEZ", 'C', 30}, F{"BEZ2", 'C', 40}},
       {"ART+KZ"},
       {{"VAA", "000", "Auftragsarten", ""},
        {"VAA", "ANG", "Angebot", ""},
        {"VAA", "GUT", "Gutschrift", "VORZ-Rechnung"},
        {"ZAZ", "BAR", "Bar", "ART=BEZAHLT"}}},
      {"VAUFT0",
       {F{"AUFTRAG", 'C', 8}, F{"AUFTRART", 'C', 3}, F{"MWSTBER", 'C', 1}, F{"DATUM", 'D', 8}},
       {"AUFTRAG"},
       {{"A0000001", "ANG", " ", D(2024, 3, 1)}, {"A0000002", "GUT", "N", D(2024, 3, 2)}}},
      {"PKUND", {F{"KONTO", 'C', 7}, F{"SPERRKZ", 'C', 1}}, {"KONTO"}, {{"1000001", "X"}}},
      {"KDUPL", {F{"NAME", 'C', 10}}, {"UPPER(NAME)"}, {{"A"}, {"a"}, {"B"}}},
      {"KUMLT", {F{"NAME", 'C', 20}}, {"NAME"}, {{"Müller"}, {"MUELLER"}, {"Meier"}, {"Zander"}}},
      {"KBIG", {F{"NR", 'N', 6}}, {"STR(NR,6)"}, {}},
      {"KNOIDX",
       {F{"NAME", 'C', 10}, F{"AKTIV", 'L', 1}, F{"NOTIZ", 'M', 10}},
       {},
       {{"x", true, plat::Value::MakeMemo("Zeile 1\r\nZeile 2")},
        {"x", false, plat::Value::MakeMemo("")}}},
      {"VARTIT",
       {F{"ARTIKELNR", 'C', 10}, F{"LFDNR", 'C', 2}, F{"DIV_TITEL", 'C', 40}},
       {"ARTIKELNR+LFDNR", "DIV_TITEL"},
       {{"ART1", "01", "Sonate"}}},
      {"SMAT01",
       {F{"WERKNR", 'C', 10}, F{"INET_JN", 'C', 1}, F{"PORT_ID", 'C', 10}, F{"ANL_DAT", 'D', 8},
        F{"GEMANR", 'C', 10}, F{"FASSUNG_NR", 'C', 3}, F{"AEND_DAT", 'D', 8}},
       {"WERKNR"},
       {{"W1", "J", "PC1", D(2020, 1, 1), "G1", "001", D(2023, 5, 6)}}},
      {"SMATGM",
       {F{"WERKNR", 'C', 10}, F{"GEMANR", 'C', 10}, F{"FASSUNG_NR", 'C', 3}},
       {},
       {{"W1", "G1", "001"}, {"W1", "G2", "001"}}},
      {"VARTIK",
       {F{"ARTIKELNR", 'C', 10}, F{"INET_JN", 'C', 1}, F{"H_TITEL", 'C', 30},
        F{"AEND_DAT", 'D', 8}},
       {"ARTIKELNR"},
       {{"ART1", "N", "Titel", D(2021, 7, 1)}}},
      {"RBET",
       {F{"WERKNR", 'C', 10}, F{"VTDATUM", 'D', 8}, F{"VTABLAUF", 'D', 8}, F{"VERTRDAT", 'D', 8},
        F{"VERTRBIS", 'D', 8}, F{"ABRECHJN", 'C', 1}, F{"AEND_DAT", 'D', 8}},
       {},
       {{"W1", D(2020, 1, 1), plat::Value(plat::Date()), D(2020, 1, 1), D(2030, 12, 31), "N",
         D(2024, 4, 4)}}},
      {"SMATUR", {F{"WERKNR", 'C', 10}, F{"UR_ERST_KZ", 'C', 1}}, {}, {{"W1", "0"}}},
      {"SLAND",
       {F{"LDRUCK", 'C', 1}, F{"EUMITGL", 'C', 1}, F{"PREIS", 'N', 8, 2}, F{"MENGE", 'N', 4}},
       {},
       {{" ", "J", 12.5, 0.0}, {"N", " ", -0.5, 7.0}}},
      {"NASTAM", {F{"AEND_DAT", 'D', 8}}, {}},
      {"RBET01", {F{"AEND_DAT", 'D', 8}}, {}},
      {"AUFSTA", {F{"SENDDAT", 'D', 8}, F{"PRODDAT", 'D', 8}}, {}},
  };
  for (int nr = 1; nr <= 201; ++nr) tables[9].rows.push_back({static_cast<double>(nr)});

  // Every further table a foreign key names, with the fields it uses.
  std::map<std::string, std::string> dbf_of;
  for (const TableSubstRow& row : TableSubstRows()) dbf_of[row.sql] = row.dbf;
  auto ensure = [&tables](const std::string& dbf, const std::string& field) {
    auto it = std::find_if(tables.begin(), tables.end(),
                           [&dbf](const FixtureTable& t) { return t.name == dbf; });
    if (it == tables.end()) {
      tables.push_back({dbf, {}, {}});
      it = tables.end() - 1;
    }
    std::string upper = field;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    for (const plat::table::FieldDescriptor& f : it->fields) {
      if (f.name == upper) return;
    }
    it->fields.push_back({upper, 'C', 10});
  };
  for (const ForeignKeyRow& row : ForeignKeyRows()) {
    ensure(dbf_of[row.child], row.child_field);
    ensure(dbf_of[row.parent], row.parent_field);
  }
  std::string skip = kTeilSkip;
  for (size_t start = 0; start < skip.size();) {
    size_t star = skip.find('*', start);
    if (star == std::string::npos) star = skip.size();
    const std::string name = skip.substr(start, star - start);
    ensure(name, "NAME");
    auto it = std::find_if(tables.begin(), tables.end(),
                           [&name](const FixtureTable& t) { return t.name == name; });
    if (it->rows.empty()) it->rows.push_back({std::string("alt ") + name});
    start = star + 1;
  }
  return tables;
}

// Writes the tables below `root` (drive F:) and returns the registry rows.
inline std::vector<TableRegistryRow> MakeFixtureTables(const std::filesystem::path& root,
                                                       const std::vector<FixtureTable>& tables) {
  const std::filesystem::path folder = root / "ALLGEM" / "DATEN";
  std::filesystem::create_directories(folder);
  std::vector<TableRegistryRow> registry;
  for (const FixtureTable& t : tables) {
    const std::filesystem::path file = folder / (t.name + ".DBF");
    EXPECT_TRUE(
        plat::table::WorkArea::Create(file, t.fields, plat::table::TableEngine::kDbfNtx).ok())
        << t.name;
    plat::table::OpenOptions options;
    options.path = file;
    options.alias = "FIX_" + t.name;
    options.mode = plat::table::ShareMode::kExclusive;
    auto area = plat::table::WorkArea::Open(options);
    EXPECT_TRUE(area.ok()) << t.name;
    if (!area.ok()) continue;
    for (const plat::ValueArray& row : t.rows) {
      EXPECT_TRUE((*area)->AppendBlank().ok());
      for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_TRUE((*area)->Put(static_cast<int>(i) + 1, row[i]).ok()) << t.name << " " << i;
      }
    }
    for (size_t k = 0; k < t.keys.size(); ++k) {
      plat::table::IndexCreateOptions index;
      index.file = folder / (t.name + "K" + std::to_string(k + 1) + ".NTX");
      index.key_expression = t.keys[k];
      EXPECT_TRUE((*area)->CreateIndex(index).ok()) << t.name;
    }
    (void)(*area)->Close();
    registry.push_back({t.name, static_cast<int>(t.keys.size()), R"(F:\ALLGEM\DATEN\)"});
  }
  return registry;
}

class SqlExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("util_sqlexport");
    root_ = sandbox_->root();
    std::filesystem::create_directories(root_ / "C" / "Temp");
    std::filesystem::create_directories(root_ / "F");
    sandbox_->SetEnv("JUV_DRIVE_C", (root_ / "C").string());
    sandbox_->SetEnv("JUV_DRIVE_F", (root_ / "F").string());
    sandbox_->SetEnv("XDG_DATA_HOME", (root_ / "xdg").string());
    sandbox_->SetEnv("HOME", (root_ / "home").string());
    PublicVars().Tonvera = "F:";
    PublicVars().PRN = "JUV_UTIL";
    oMainWindow().JUV_Local_Home = R"(C:\Tonvera\)";
    oMainWindow().JUV_Local_Temp = R"(C:\TEMP\)";
    oMainWindow().lCharset_ANSI = true;
    charset_ = GetCharsetSettings();
    SetCharsetSettings({.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'});
    settings_ = plat::CurrentSettings();
    plat::CurrentSettings().date_format = "dd.mm.yyyy";
    plat::CurrentSettings().century = true;
    plat::os::SetTestClock(
        {.date = plat::Date::FromYmd(2026, 12, 16), .hour = 14, .minute = 3, .second = 22});
    SetTableRegistry(MakeFixtureTables(root_ / "F", FixtureTables()));
    (void)RegisterWindow("Win_DBF_to_SQL", {});
  }

  void TearDown() override {
    (void)plat::table::CurrentTableContext().CloseAll();
    plat::os::ClearTestClock();
    plat::CurrentSettings() = settings_;
    SetCharsetSettings(charset_);
    sandbox_.reset();
  }

  std::string Get(const std::string& relative) const { return sandbox_->Get(relative); }
  void Put(const std::string& relative, const std::string& bytes) {
    (void)sandbox_->Put(relative, bytes);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  static constexpr const char* kDump = "C/Tonvera/_SQL_Export_/juvtest.SQL";
  static constexpr const char* kLog = "C/A-NEU/__SQL_Export.LOG";

  std::filesystem::path root_;
  PublicVarsScope publics_;
  MainWindowConfigScope config_;
  TableRegistryScope tables_;
  WindowRegistryScope windows_;

 private:
  std::optional<plat::os::testing::HostSandbox> sandbox_;
  plat::ThreadSettings settings_;
  CharsetSettings charset_;
};

}  // namespace juv::sqlexport::testing
