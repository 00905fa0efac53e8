#pragma once
// Test fixture of the code-list editors: STEXTE (BEZ 40, BEZ2 70) and SMEMO
// (BEZ 30, memo) in F:\ALLGEM\DATEN\ with their index on ART + KZ, both
// opened as the editors' window rows open them (write alias SHARED, read
// alias READONLY), soft seek on and deleted records hidden, as on the
// user-interface thread.

#include <filesystem>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {

class CodeListTest : public TableAccessTest {
 protected:
  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";
  static constexpr const char* kSmemo = R"(F:\ALLGEM\DATEN\SMEMO.DBF)";

  // Kinds "$$$", KDA (no codes), MWS, PAR, "VL " and ZZZ; "VL " has a code ZZZ.
  static std::vector<std::vector<plat::Value>> StexteRows() {
    return {
        Row("000", "$$$", "Währungen"),        Row("$$$", "EUR", "1,00000"),
        Row("000", "KDA", "Kundenarten"),      Row("000", "MWS", "Mehrwertsteuer"),
        Row("MWS", "V19", "19,00", "voll"),    Row("MWS", "E07", "7,00", "ermäßigt"),
        Row("000", "PAR", "Parameter"),        Row("PAR", "VSA", "Archiv", "DATUM=01.01.2020"),
        Row("000", "VL ", "Verlage"),          Row("VL ", "A01", "Verlag A", "1000001"),
        Row("VL ", "B02", "Verlag B", "1000002 Köln"), Row("VL ", "C03", "Verlag C"),
        Row("VL ", "ZZZ", "Letzter Verlag"),   Row("000", "ZZZ", "Zett-Art"),
    };
  }

  static std::string PadTo(const std::string& s, int n) { return plat::xbase::PadR(s, n); }

  // A second shared work area on `table` under `alias`, standing on the
  // record with `key` and holding its lock, as another workstation would.
  plat::table::WorkArea* HoldRecord(const char* table, const char* alias, const std::string& key) {
    plat::table::OpenOptions other;
    other.path = plat::os::HostPath(table);
    other.mode = plat::table::ShareMode::kShared;
    other.alias = alias;
    const int selected = Tables().current();
    if (!Tables().Use(other).ok()) return nullptr;
    (void)Tables().Select(selected);
    const std::string read_alias = std::string(table).find("SMEMO") != std::string::npos ? "SMEMO" : "STEXTE";
    if (!LESEN(read_alias, 1, plat::Value(key))) return nullptr;
    plat::table::WorkArea* holder = Tables().Find(alias);
    if (!holder->Goto(Tables().Find(read_alias)->recno()).ok()) return nullptr;
    plat::Result<bool> locked = holder->LockRecord();
    return locked.ok() && *locked ? holder : nullptr;
  }

  static std::vector<plat::Value> Row(const char* art, const char* kz, const char* bez,
                                      const char* bez2 = "") {
    return {plat::Value(art), plat::Value(kz), plat::Value(bez), plat::Value(bez2)};
  }

  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
    // The special-functions key code comes without its password prompt.
    oMainWindow().lSuperUser = true;
    SetTableRegistry({{"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}, {"SMEMO", 1, R"(F:\ALLGEM\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow("Win_STEXTE", {{"STEXTE ALIAS STEXTE_S", "SHARED"},
                                              {"STEXTE ALIAS STEXTE", "READONLY"}})
                    .ok());
    ASSERT_TRUE(RegisterWindow("Win_SMEMO", {{"SMEMO ALIAS SMEMO_S", "SHARED"},
                                             {"SMEMO ALIAS SMEMO", "READONLY"}})
                    .ok());
  }

  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  void MakeStexte(const std::vector<std::vector<plat::Value>>& rows, int bez = 40,
                  int bez2 = 70) {
    MakeTable(kStexte, {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', bez}, {"BEZ2", 'C', bez2}},
              rows);
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
  }

  void MakeSmemo(const std::vector<std::vector<plat::Value>>& rows) {
    MakeTable(kSmemo, {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 30}, {"BEZMEMO", 'M', 10}},
              rows);
    MakeNtx(kSmemo, R"(F:\ALLGEM\DATEN\SMEMOK1.NTX)", "ART+KZ");
  }

  void OpenStexte() { ASSERT_TRUE(OEFFNEN("Win_STEXTE")); }
  void OpenSmemo() { ASSERT_TRUE(OEFFNEN("Win_SMEMO")); }

  // The lines of every MELDUNG and plain box, each box's lines joined by "|".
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

  std::string LastBox() const {
    const std::vector<std::string> boxes = Boxes();
    return boxes.empty() ? std::string() : boxes.back();
  }

  // Whether `alias` finds ART + KZ (deleted records hidden).
  bool Exists(const char* alias, const std::string& key) {
    return LESEN(alias, 1, plat::Value(key));
  }

  std::string FieldOf(const char* alias, const std::string& key, const char* field) {
    if (!LESEN(alias, 1, plat::Value(key))) return "<fehlt>";
    plat::Result<plat::Value> v = Tables().Find(alias)->Get(field);
    return v.ok() ? v->AsString() : "<fehler>";
  }

  // Informational boxes take their button; questions are scripted.
  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope texts_responder_scope_{responder_};

  // What the boxes (MELDUNG, plain box, input box) showed, in order.
  std::vector<TestResponder::Shown> Asked() const {
    std::vector<TestResponder::Shown> asked;
    for (const TestResponder::Shown& s : responder_.shown()) {
      if (s.kind == BoxKind::kMeldung || s.kind == BoxKind::kMsgBox ||
          s.kind == BoxKind::kCdInput) {
        asked.push_back(s);
      }
    }
    return asked;
  }

 private:
  plat::ThreadSettings saved_settings_;
};

}  // namespace juv
