#pragma once
// Test fixture for the ready-made look-ups: the table fixture with the code
// list STEXTE, the countries SLAND, the postal codes SPLZ, the accounts RKUND
// with their pseudonyms RPSEUD, all registered and open in the test's own
// thread, the picker's screen settings, scripted pre-search answers and a
// driver that acts on the real picker once it is open.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/lookup/lookup_sequence.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/runtime.h"

namespace juv {

class LookupTest : public TableAccessTest {
 protected:
  static constexpr const char* kData = R"(F:\ALLGEM\DATEN\)";

  void SetUp() override {
    TableAccessTest::SetUp();
    plat::gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().FixFontPoints = 8;
    PublicVars().StdFontPoints = 7;
    Make("STEXTE", {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 40}},
         {{"KDA", "K01", "Kunde A", "Inland"},
          {"KDA", "K02", "Kunde B", "Ausland"},
          {"KDA", "K03", "Kunde C", ""},
          {"VL ", "001", "Verlag 1", ""},
          {"VL ", "002", "Verlag 2", ""},
          {"VLA", "001", "Andere Art", ""}},
         {"ART+KZ"});
    Make("SLAND", {{"KFZ", 'C', 3}, {"LAND", 'C', 35}},
         {{"A", "Österreich"}, {"CH", "Schweiz"}, {"D", "Deutschland"}, {"F", "Frankreich"}},
         {"KFZ", "UPPER(LAND)"});
    Make("SPLZ", {{"PLZ", 'C', 5}, {"ORT", 'C', 40}},
         {{"76530", "Baden-Baden"}, {"76532", "Baden-Baden Oos"}, {"79098", "Freiburg"}},
         {"PLZ", "UPPER(ORT)"});
    Make("RKUND",
         {{"KONTO", 'C', 7}, {"KURZ", 'C', 20}, {"KFZ", 'C', 3}, {"PLZ", 'C', 10},
          {"ORT", 'C', 30}, {"KART", 'C', 3}},
         {{"1000123", "Meier", "D", "76530", "Baden-Baden", "K01"},
          {"1000200", "Schulze", "A", "1010", "Wien", "K02"},
          {"1000300", "Lange", "D", "79098", "Freiburg im Breisgau", "K01"}},
         {"KONTO", "UPPER(KURZ)", "KFZ+PLZ", "KFZ+UPPER(LEFT(ORT,10))",
          "KART+UPPER(LEFT(KURZ,10))"});
    Make("RPSEUD", {{"KOMPNR", 'C', 7}, {"PSEUDO", 'C', 30}},
         {{"1000200", "Schwarzer Peter"}, {"1000999", "Niemand"}, {"1000123", "Maier Max"}},
         {"KOMPNR", "UPPER(LEFT(PSEUDO,10))"});
    ASSERT_TRUE(RegisterWindow("Konten", {{"STEXTE ALIAS STEXTE", "READONLY"},
                                          {"SLAND  ALIAS SLAND", "READONLY"},
                                          {"SPLZ   ALIAS SPLZ", "READONLY"},
                                          {"RKUND  ALIAS RKUND", "READONLY"},
                                          {"RPSEUD ALIAS RPSEUD", "READONLY"}})
                    .ok());
  }

  void TearDown() override {
    timer_.Stop();
    TableAccessTest::TearDown();
  }

  // Creates, registers and indexes a table of the data folder.
  void Make(const std::string& name, std::vector<plat::table::FieldDescriptor> fields,
            const std::vector<std::vector<plat::Value>>& rows,
            const std::vector<std::string>& keys) {
    const std::string table = std::string(kData) + name + ".DBF";
    MakeTable(table, std::move(fields), rows);
    for (size_t k = 0; k < keys.size(); ++k) {
      MakeNtx(table, kData + name + "K" + std::to_string(k + 1) + ".NTX", keys[k]);
    }
    registry_.push_back({name, static_cast<int>(keys.size()), kData});
    SetTableRegistry(registry_);
  }

  // Opens registered tables in the test's own thread, the last one selected.
  void Open(const std::vector<std::string>& tables) {
    for (const std::string& table : tables) {
      ASSERT_TRUE(JUV_DBF_USE(table, table, "READONLY")) << table;
    }
  }

  // Answers every pre-search with `answer` (recording the dialog's rows) and
  // hands every picker call to `picker` (recording its arguments); an empty
  // picker runs the real window.
  void Script(std::optional<DbPreResult> answer, std::function<int(JuvDbInfoArgs&)> picker = {}) {
    LookupWindows windows;
    if (answer) {
      windows.pre_search = [this, answer = *answer](const JuvDbPreArgs& args) {
        pre_searches_.push_back(args);
        return answer;
      };
    }
    windows.picker = [this, picker = std::move(picker)](JuvDbInfoArgs& args) {
      pickers_.push_back(args);
      return picker ? picker(args) : JUV_DBINFO(args);
    };
    scope_.reset();
    scope_.emplace(std::move(windows));
  }

  // Runs `act` once on the real picker, as soon as it has the focus.
  void WhenPickerOpen(std::function<void(JUV_DBINFO_Dialog*)> act) {
    acted_ = false;
    timer_.Start(1, [this, act = std::move(act)] {
      plat::gui::Object* focus = plat::gui::AppFocus();
      auto* window =
          focus != nullptr ? dynamic_cast<JUV_DBINFO_Dialog*>(focus->window()) : nullptr;
      if (window == nullptr || acted_) return;
      acted_ = true;
      act(window);
    });
  }
  static void Key(JUV_DBINFO_Dialog* window, int key) {
    plat::gui::PostAppEvent(plat::gui::kEventKeyboard, key, {}, window->oPb_Focus);
  }

  long Recno(const std::string& alias) { return static_cast<long>(Tables().Find(alias)->recno()); }
  std::string CurrentAlias() {
    return Tables().Current() != nullptr ? Tables().Current()->alias() : std::string();
  }

  std::vector<TableRegistryRow> registry_;
  std::vector<JuvDbPreArgs> pre_searches_;
  std::vector<JuvDbInfoArgs> pickers_;
  std::optional<LookupWindowsScope> scope_;
  plat::gui::PeriodicTimer timer_;
  bool acted_ = false;
};

}  // namespace juv
