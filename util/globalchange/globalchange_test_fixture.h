#pragma once
// Test fixture of the global changes: a data root with RKUND, STEXTE, SMAT01
// and RBET (orders 1 to 3) made by the test, opened as the windows open
// them, and a fixed clock.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/os/clock.h"
#include "platform/os/path_map.h"
#include "platform/table/table_file.h"
#include "platform/table/work_area.h"

namespace juv {

class GlobalChangeTest : public TableAccessTest {
 protected:
  static constexpr const char* kDaten = R"(F:\ABTRECHT\DATEN\)";
  static constexpr const char* kAllgem = R"(F:\ALLGEM\DATEN\)";
  static constexpr const char* kRbet = R"(F:\ABTRECHT\DATEN\RBET.DBF)";

  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    oMainWindow().lSuperUser = true;  // the service key comes without its prompt
    oMainWindow().PORT_ID = "WS07";
    plat::os::SetTestClock({.date = Today(), .hour = 10});
    std::filesystem::create_directories(root_ / "F/ALLGEM/PROT");
    MakeTable(R"(F:\ABTRECHT\DATEN\RKUND.DBF)", {{"KONTO", 'C', 7}, {"KURZ", 'C', 30}},
              {{"5000018", "Meier, Anna"}, {"5000019", "Schulz, Bert"}, {"5000020", "Verlag ABC"}});
    MakeNtx(R"(F:\ABTRECHT\DATEN\RKUND.DBF)", R"(F:\ABTRECHT\DATEN\RKUNDK1.NTX)", "KONTO");
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
              {{"VL ", "ABC", "Verlag ABC"}, {"VL ", "XYZ", "Verlag XYZ"}});
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
  }

  void TearDown() override {
    (void)Tables().CloseAll();
    plat::os::ClearTestClock();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  static plat::Date Today() { return plat::Date::FromYmd(2026, 12, 17); }

  // Works: WERKNR, TITEL1, TITEL2, VERLAG, SPERRKZ, INET_JN.
  void MakeSmat01(const std::vector<std::vector<plat::Value>>& rows) {
    MakeTable(R"(F:\ALLGEM\DATEN\SMAT01.DBF)",
              {{"WERKNR", 'C', 7},
               {"TITEL1", 'C', 50},
               {"TITEL2", 'C', 50},
               {"VERLAG", 'C', 3},
               {"SPERRKZ", 'C', 1},
               {"INET_JN", 'C', 1},
               {"AEND_DAT", 'D', 8},
               {"PORT_ID", 'C', 10}},
              rows);
    MakeNtx(R"(F:\ALLGEM\DATEN\SMAT01.DBF)", R"(F:\ALLGEM\DATEN\SMAT01K1.NTX)", "WERKNR");
  }

  // Participations: WERKNR, ART, BETNR, ZENR, ABRECHJN, ANTAUF.
  void MakeRbet(const std::vector<std::vector<plat::Value>>& rows) {
    MakeTable(kRbet,
              {{"WERKNR", 'C', 7},
               {"ART", 'C', 1},
               {"BETNR", 'C', 7},
               {"ZENR", 'C', 7},
               {"ABRECHJN", 'C', 1},
               {"ANTAUF", 'N', 6, 2},
               {"ANTVERV", 'N', 6, 2},
               {"HK_PROZ", 'N', 6, 2},
               {"AK_PROZ", 'N', 6, 2},
               {"VERTRDAT", 'D', 8},
               {"VERTRBIS", 'D', 8},
               {"VTDATUM", 'D', 8},
               {"VTABLAUF", 'D', 8},
               {"AEND_DAT", 'D', 8}},
              rows);
    MakeNtx(kRbet, R"(F:\ABTRECHT\DATEN\RBETK1.NTX)", "WERKNR+ART+BETNR+ZENR");
    MakeNtx(kRbet, R"(F:\ABTRECHT\DATEN\RBETK2.NTX)", "BETNR+WERKNR+ART+ZENR");
    MakeNtx(kRbet, R"(F:\ABTRECHT\DATEN\RBETK3.NTX)", "ZENR+WERKNR+ART+BETNR");
  }

  void OpenParticipationTables() {
    ASSERT_TRUE(JUV_USE("RBET", "RBET_S", {"RBETK1", "RBETK2", "RBETK3"}, "SHARED", kDaten));
    OpenReadTables();
  }

  void OpenReadTables() {
    ASSERT_TRUE(JUV_USE("SMAT01", "SMAT01", {"SMAT01K1"}, "READONLY", kAllgem));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", kAllgem));
    ASSERT_TRUE(JUV_USE("RKUND", "RKUND", {"RKUNDK1"}, "READONLY", kDaten));
  }

  // A field of every record of `table` in record order, read from a fresh open.
  std::vector<std::string> Column(const char* table, const char* field) {
    plat::table::OpenOptions options;
    options.path = plat::os::HostPath(table);
    options.mode = plat::table::ShareMode::kShared;
    options.alias = "CHECK_READ";
    std::vector<std::string> values;
    plat::Result<std::unique_ptr<plat::table::WorkArea>> area =
        plat::table::WorkArea::Open(options);
    if (!area.ok()) return values;
    for (plat::table::RecNo r = 1;; ++r) {
      if (!(*area)->Goto(r).ok() || (*area)->eof()) break;
      plat::Result<plat::Value> v = (*area)->Get(field);
      if (!v.ok()) break;
      values.push_back(v->IsDate()      ? v->AsDate().empty() ? std::string("-") : std::string("D")
                            : v->IsNumeric() ? std::to_string(v->AsNumber())
                                        : TrimmedRight(v->AsString()));
    }
    (void)(*area)->Close();
    return values;
  }

  static std::string TrimmedRight(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The change protocol without its head lines (each entry's first line).
  std::vector<std::string> ProtocolBody() {
    std::ifstream in(root_ / "F/ALLGEM/PROT/SMAT01.TXT", std::ios::binary);
    std::vector<std::string> lines;
    if (!in) return lines;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    size_t pos = 0;
    bool head = true;
    while (pos < text.size()) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      if (!head) lines.push_back(line);
      head = false;
      pos = end + 2;
    }
    return lines;
  }

  bool ProtocolExists() const {
    return std::filesystem::exists(root_ / "F/ALLGEM/PROT/SMAT01.TXT");
  }

  // A second shared open of RBET holding the lock of record `recno`.
  plat::table::WorkArea* HoldRbetRecord(plat::table::RecNo recno) {
    plat::table::OpenOptions other;
    other.path = plat::os::HostPath(kRbet);
    other.mode = plat::table::ShareMode::kShared;
    other.alias = "OTHER_WS";
    const int selected = Tables().current();
    if (!Tables().Use(other).ok()) return nullptr;
    (void)Tables().Select(selected);
    plat::table::WorkArea* holder = Tables().Find("OTHER_WS");
    if (!holder->Goto(recno).ok()) return nullptr;
    plat::Result<bool> locked = holder->LockRecord();
    return locked.ok() && *locked ? holder : nullptr;
  }

  // Table writes fail from the nth on (1 = the next) while it lives.
  struct FailingWrites {
    explicit FailingWrites(int n) { plat::table::TableFile::FailNthWrite(n); }
    ~FailingWrites() { plat::table::TableFile::FailNthWrite(0); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
  };

  plat::ThreadSettings saved_settings_;
};

}  // namespace juv
