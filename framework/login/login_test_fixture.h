#pragma once
// Fixture for the log-in and the rights check: the table fixture's data root
// with STEXTE (three employees) and SRECHT and their indexes, both open under
// their own aliases, a scripted log-in form and a responder that takes each
// box's default unless a key is queued.

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/access/table_open.h"
#include "framework/login/employees.h"
#include "framework/login/login.h"

namespace juv {

inline constexpr int kFastIterations = 1000;  // fixture hashes; the cost is not under test

class LoginTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::filesystem::create_directories(root_ / "C/Tonvera/LOCAX");
    MakeTable(R"(F:\ALLGEM\DATEN\STEXTE.DBF)",
              {{"ART", 'C', 3}, {"KZ", 'C', 3}, {"BEZ", 'C', 40}, {"BEZ2", 'C', 70}},
              {{"PMT", "MEI", "  Hans Meier ", Passwort_Verschluesseln("Geheim", kFastIterations)},
               {"PMT", "OHN", "Otto Ohnepass", ""},
               {"PMT", "AB", "Anna Berg", Passwort_Verschluesseln("berg7", kFastIterations)},
               {"LND", "MEI", "Kein Mitarbeiter", ""}});
    MakeNtx(R"(F:\ALLGEM\DATEN\STEXTE.DBF)", R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)", "ART+KZ");
    MakeTable(
        R"(F:\ALLGEM\DATEN\SRECHT.DBF)",
        {{"PROG_ID", 'C', 50}, {"RECHTE", 'C', 500}, {"ZUGRIFF", 'N', 10}, {"PW_PFLICHT", 'C', 1}});
    MakeNtx(R"(F:\ALLGEM\DATEN\SRECHT.DBF)", R"(F:\ALLGEM\DATEN\SRECHTK1.NTX)", "PROG_ID");
    ASSERT_TRUE(JUV_USE("SRECHT", "SRECHT", {"SRECHTK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
    ASSERT_TRUE(JUV_USE("STEXTE", "STEXTE", {"STEXTEK1"}, "SHARED", R"(F:\ALLGEM\DATEN\)"));
    SetLoginForm([this](const LoginFormStart& start) -> std::optional<LoginInput> {
      starts_.push_back(start);
      if (form_script_.empty()) return std::nullopt;  // closed with the close box
      std::optional<LoginInput> next = form_script_.front();
      form_script_.pop_front();
      return next;
    });
  }

  void TearDown() override {
    SetLoginForm(nullptr);
    TableAccessTest::TearDown();
  }

  // Each box's lines joined by "|".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const TestResponder::Shown& s : answers_.shown()) {
      if (s.kind != BoxKind::kMeldung) continue;
      std::string joined;
      for (const std::string& line : s.lines) joined += (joined.empty() ? "" : "|") + line;
      boxes.push_back(joined);
    }
    return boxes;
  }

  std::string LocalIni() const {
    std::ifstream in(root_ / "C/Tonvera/LOCAX/JUV_UTIL.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void WriteLocalIni(const std::string& bytes) {
    std::ofstream(root_ / "C/Tonvera/LOCAX/JUV_UTIL.INI", std::ios::binary) << bytes;
  }

  // The stored BEZ2 of an employee, read through the fixture's STEXTE area.
  std::string StoredPassword(const std::string& code) {
    return SeekEmployee(code) ? CurrentStoredPassword() : "<none>";
  }

  std::deque<std::optional<LoginInput>> form_script_;  // nullopt: the close box
  std::vector<LoginFormStart> starts_;
  TestResponder answers_{TestResponder::Policy::kTakeDefault};
  ResponderScope answers_scope_{answers_};
};

}  // namespace juv
