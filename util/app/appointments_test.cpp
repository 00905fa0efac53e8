#include "util/app/appointments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/table_access_fixture.h"
#include "framework/base/public_vars.h"
#include "platform/os/clock.h"
#include "platform/xbase/date_format.h"

namespace juv {
namespace {

using plat::Date;

class AppointmentTest : public TableAccessTest {
 protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    std::filesystem::create_directories(root_ / "C/Tonvera");
  }

  // TERMIN.DBF in `folder` with its date index, rows given unsorted.
  void MakeTermine(const std::string& folder,
                   const std::vector<std::pair<Date, std::string>>& rows) {
    std::vector<std::vector<plat::Value>> values;
    for (const auto& [day, text] : rows) values.push_back({day, text});
    MakeTable(folder + "TERMIN.DBF", {{"TERMDAT", 'D', 8}, {"KURZ", 'C', 30}}, values);
    MakeNtx(folder + "TERMIN.DBF", folder + "TERMINK1.NTX", "DTOS(TERMDAT)");
  }

  static std::string D(Date d) { return plat::xbase::Dtoc(d); }

  const Date today_ = Date::FromYmd(2026, 6, 15);
  const Date yesterday_ = Date::FromYmd(2026, 6, 14);
};

struct FillCase {
  const char* name;
  int past;   // appointments before today
  int today;  // appointments today
  int later;  // appointments after today
};

TEST_F(AppointmentTest, PastAppointmentsFoldIntoRowOneAndTodayIsRed) {
  const FillCase cases[] = {
      {"none", 0, 0, 0},         {"only past", 3, 0, 0}, {"one past", 1, 1, 2},
      {"two past", 2, 0, 1},     {"no past", 0, 2, 3},   {"more than ten", 4, 1, 12},
      {"ten current", 0, 0, 10},
  };
  int n = 0;
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = R"(C:\T)" + std::to_string(++n) + "\\";
    std::filesystem::create_directories(root_ / ("C/T" + std::to_string(n)));
    std::vector<std::pair<Date, std::string>> rows;
    for (int i = c.later; i > 0; --i) rows.push_back({today_ + i, "Später " + std::to_string(i)});
    for (int i = 0; i < c.today; ++i) rows.push_back({today_, "Heute " + std::to_string(i)});
    for (int i = 1; i <= c.past; ++i) rows.push_back({today_ - i * 30, "Alt"});
    MakeTermine(folder, rows);

    TerminRows expected;
    int row = 0;
    if (c.past > 0) {
      expected[0] = {"", c.past == 1 ? "1 alter Termin" : std::to_string(c.past) + " alte Termine",
                     kColourBlack, kColourDarkRed};
      row = 1;
    }
    for (int i = 0; i < c.today && row < kTerminRows; ++i) {
      expected[row++] = {D(today_), "Heute " + std::to_string(i), kColourDarkRed, kColourDarkRed};
    }
    for (int i = 1; i <= c.later && row < kTerminRows; ++i) {
      expected[row++] = {D(today_ + i), "Später " + std::to_string(i), kColourBlack, kColourBlack};
    }
    const std::optional<TerminRows> got = ReadTerminRows(folder + "TERMIN.DBF", today_);
    ASSERT_TRUE(got.has_value());
    for (int i = 0; i < kTerminRows; ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ((*got)[i], expected[i]);
    }
  }
  // The work area is gone again.
  EXPECT_EQ(Tables().Find("TDTEMP13"), nullptr);
}

TEST_F(AppointmentTest, FolderFromParameterThenEnvironmentThenHome) {
  struct Case {
    const char* name;
    const char* env;        // nullptr: unset
    const char* parameter;  // nullptr: none
    const char* folder;
  };
  const Case cases[] = {
      {"home", nullptr, nullptr, R"(C:\Tonvera\)"},
      {"blank environment", "   ", nullptr, R"(C:\Tonvera\)"},
      {"environment", R"( C:\Termine )", nullptr, R"(C:\Termine\)"},
      {"parameter wins", R"(C:\Termine)", R"(C:\Kalender\)", R"(C:\Kalender\)"},
      {"empty parameter", nullptr, "", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetHostEnv("HTERMIN", c.env ? std::optional<std::string>(c.env) : std::nullopt);
    PublicVars().aParameter.clear();
    if (c.parameter) PublicVars().aParameter.push_back({"HTERMIN", plat::Value(c.parameter)});
    EXPECT_EQ(TerminFolder(), c.folder);
  }
}

TEST_F(AppointmentTest, InitSwitchesOnOnlyWithATableAndFillFailsLoudly) {
  SetHostEnv("HTERMIN", std::nullopt);
  EXPECT_FALSE(Init_Terminkalender());
  EXPECT_FALSE(oMainWindow().lTerminkalender);
  EXPECT_TRUE(oMainWindow().aZusatzDateien.empty());

  MakeTermine(R"(C:\Tonvera\)", {{yesterday_, "Gestern"}, {today_ + 1, "Morgen"}});
  ASSERT_TRUE(Init_Terminkalender());
  EXPECT_TRUE(oMainWindow().lTerminkalender);
  EXPECT_EQ(oMainWindow().cTerminDatei, R"(C:\Tonvera\TERMIN.DBF)");
  ASSERT_EQ(oMainWindow().aZusatzDateien.size(), 2u);
  EXPECT_EQ(oMainWindow().aZusatzDateien[1].AsArray()[1].AsString(), "TERMIN_S");

  plat::os::SetTestClock({today_, 9, 0, 0, 0});
  TerminRows shown;
  Set_TerminStatics([&shown](const TerminRows& rows) { shown = rows; });
  plat::os::ClearTestClock();
  EXPECT_EQ(shown[0].text, "1 alter Termin");
  EXPECT_EQ(shown[1].text, "Morgen");

  std::filesystem::remove(root_ / "C/Tonvera/TERMIN.DBF");
  responder_.AnswerKey(13);
  EXPECT_THROW(Set_TerminStatics(nullptr), ProgramEnd);
  EXPECT_EQ(responder_.shown().front().lines,
            (std::vector<std::string>{"Fehler beim Öffnen der Terminkalender-Datei:",
                                      R"(C:\Tonvera\TERMIN.DBF)", "Programm wird abgebrochen!"}));
}

}  // namespace
}  // namespace juv
