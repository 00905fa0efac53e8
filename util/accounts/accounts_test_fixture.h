#pragma once
// Test fixture of the account windows: an account table SKUND, its document
// table SKUDOK (order 1 DOK_NR, order 2 KONTO+DOK_NR) and the code list
// STEXTE with two employees, opened as a calling program would open them,
// under aliases of its own (XKUND, XKUDOK) and STEXTE; a document folder
// F:\ALLGEM\DOKS\SKUND\ and a folder of files to import, C:\TEMP\IN\.
// Soft seek on and deleted records hidden, as on the user-interface thread.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "platform/base/thread_settings.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/accounts/konto_call_window.h"

namespace juv {

// The calling test form: an account window of another program, with its
// own edit mode and account aliases, recording what the account windows do
// to it.
class CallingTestForm : public KontoCallWindow {
 public:
  std::string CallerEditMode() const override { return EditMode; }
  void enable() override {
    enabled = true;
    calls.push_back("enable");
  }
  void disable() override {
    enabled = false;
    calls.push_back("disable");
  }
  void JUV_Enable() override { calls.push_back("JUV_Enable"); }

  std::string EditMode = "READ";
  bool enabled = true;
  std::vector<std::string> calls;
  std::string cKund_Alias = "XKUND";
  std::string cKudok_Alias = "XKUDOK";
};

class AccountsTest : public TableAccessTest {
 protected:
  static constexpr const char* kSkund = R"(F:\ALLGEM\DATEN\SKUND.DBF)";
  static constexpr const char* kSkudok = R"(F:\ALLGEM\DATEN\SKUDOK.DBF)";
  static constexpr const char* kStexte = R"(F:\ALLGEM\DATEN\STEXTE.DBF)";
  static constexpr const char* kFolder = R"(F:\ALLGEM\DOKS\SKUND\)";
  static constexpr const char* kCallerRow = "WinTest_Konten";

  void SetUp() override {
    TableAccessTest::SetUp();
    saved_settings_ = plat::CurrentSettings();
    plat::CurrentSettings().soft_seek = true;
    plat::CurrentSettings().deleted_hidden = true;
    std::filesystem::create_directories(root_ / "C/TEMP/IN");
    std::filesystem::create_directories(root_ / "F/ALLGEM/DOKS/SKUND");
    oMainWindow().User_ID = "AB ";
    oMainWindow().User_Name = "Anna Berger";
    oMainWindow().PORT_ID = "PC07";
    SetTableRegistry({{"SKUND", 1, R"(F:\ALLGEM\DATEN\)"},
                      {"SKUDOK", 2, R"(F:\ALLGEM\DATEN\)"},
                      {"STEXTE", 1, R"(F:\ALLGEM\DATEN\)"}});
    ASSERT_TRUE(RegisterWindow(kCallerRow, {{"SKUND ALIAS XKUND", "SHARED"},
                                            {"SKUDOK ALIAS XKUDOK", "SHARED"},
                                            {"STEXTE ALIAS STEXTE", "SHARED"}})
                    .ok());
    MakeSkund({Account("1000001", "Meier Musik", ""), Account("1000002", "Nordlicht", "")});
    MakeSkudok({});
    MakeTable(kStexte, {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
              {{plat::Value("PMT"), plat::Value("AB "), plat::Value("Anna Berger"), plat::Value("")},
               {plat::Value("PMT"), plat::Value("CD "), plat::Value("Carl Daum"), plat::Value("")}});
    MakeNtx(kStexte, R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
  }

  void TearDown() override {
    (void)Tables().CloseAll();
    plat::CurrentSettings() = saved_settings_;
    TableAccessTest::TearDown();
  }

  static std::vector<plat::Value> Account(const char* konto, const char* kurz, const char* memo) {
    return {plat::Value(konto), plat::Value(kurz), plat::Value(memo), plat::Value(plat::Date()),
            plat::Value(""), plat::Value("")};
  }

  void MakeSkund(const std::vector<std::vector<plat::Value>>& rows) {
    MakeTable(kSkund,
              {{"KONTO", 'C', 7}, {"KURZ", 'C', 30}, {"APARTNER", 'M', 10}, {"AENDDAT", 'D', 8},
               {"PORT_ID", 'C', 10}, {"USER_ID", 'C', 3}},
              rows);
    MakeNtx(kSkund, R"(F:\ALLGEM\DATEN\SKUNDK1.NTX)", "KONTO");
  }

  // Rows: DOK_NR, KONTO, INFO_KURZ, EXTENSION (the rest blank).
  static std::vector<plat::Value> Document(const char* nr, const char* konto, const char* kurz,
                                           const char* ext) {
    return {plat::Value(nr), plat::Value(konto), plat::Value(kurz), plat::Value(""),
            plat::Value(ext), plat::Value(plat::Date()), plat::Value("")};
  }

  void MakeSkudok(const std::vector<std::vector<plat::Value>>& rows) {
    MakeTable(kSkudok,
              {{"DOK_NR", 'C', 7}, {"KONTO", 'C', 7}, {"INFO_KURZ", 'C', 40},
               {"INFO_MEMO", 'M', 10}, {"EXTENSION", 'C', 4}, {"DATUM", 'D', 8},
               {"USER_ID", 'C', 3}},
              rows);
    MakeNtx(kSkudok, R"(F:\ALLGEM\DATEN\SKUDOKK1.NTX)", "DOK_NR");
    MakeNtx(kSkudok, R"(F:\ALLGEM\DATEN\SKUDOKK2.NTX)", "KONTO+DOK_NR");
  }

  void OpenCallerTables() { ASSERT_TRUE(OEFFNEN(kCallerRow)); }

  // A file to import, in C:\TEMP\IN\; returns its system path.
  std::string SourceFile(const std::string& name, const std::string& bytes = "Inhalt") {
    std::ofstream(root_ / "C/TEMP/IN" / name, std::ios::binary) << bytes;
    return std::string(R"(C:\TEMP\IN\)") + name;
  }

  std::filesystem::path StoredHost(const std::string& name) const {
    return root_ / "F/ALLGEM/DOKS/SKUND" / name;
  }

  std::string ReadHost(const std::filesystem::path& host) const {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static bool Executable(const std::filesystem::path& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
  }

  plat::Value Field(const char* alias, const char* field) {
    plat::Result<plat::Value> v = Tables().Find(alias)->Get(field);
    return v.ok() ? *v : plat::Value();
  }

  std::string Text(const char* alias, const char* field) {
    const plat::Value v = Field(alias, field);
    return v.IsChar() ? v.AsString() : std::string();
  }

  // Positions `alias` on the record with `key` in `order`; false when missing.
  bool Seek(const char* alias, int order, const std::string& key) {
    return LESEN(alias, order, plat::Value(key));
  }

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

  // Informational boxes take their button; questions are scripted.
  TestResponder responder_{TestResponder::Policy::kTakeDefault};
  ResponderScope accounts_responder_scope_{responder_};

 private:
  plat::ThreadSettings saved_settings_;
};

}  // namespace juv
