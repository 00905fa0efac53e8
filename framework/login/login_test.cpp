#include "framework/login/login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/login/login_test_fixture.h"
#include "platform/table/table_context.h"

namespace juv {
namespace {

using Strings = std::vector<std::string>;

TEST(PasswordHashTest, StoreFitsTheFieldAndVerifiesIgnoringCaseAndBlanks) {
  const std::string stored = Passwort_Verschluesseln(" Geheim7 ", kFastIterations);
  const std::string again = Passwort_Verschluesseln("Geheim7", kFastIterations);
  EXPECT_NE(stored, again);  // fresh salt
  EXPECT_LE(stored.size(), static_cast<size_t>(kStoredPasswordLength));
  EXPECT_LE(Passwort_Verschluesseln("x", kPasswordHashIterations).size(),
            static_cast<size_t>(kStoredPasswordLength));
  EXPECT_EQ(stored.find("GEHEIM"), std::string::npos);
  struct Case {
    std::string stored;
    const char* typed;
    PasswordCheck expected;
  };
  const Case cases[] = {
      {stored, "GEHEIM7", PasswordCheck::kRight},
      {again, "  geheim7  ", PasswordCheck::kRight},
      {stored, "GEHEIM", PasswordCheck::kWrong},    // a prefix is wrong
      {stored, "GEHEIM77", PasswordCheck::kWrong},  // and so is a longer text
      {stored, "", PasswordCheck::kWrong},
      {stored + std::string(5, ' '), "geheim7", PasswordCheck::kRight},  // field padding
      {"", "", PasswordCheck::kNoneSet},
      {std::string(70, ' '), "GEHEIM7", PasswordCheck::kNoneSet},
      {"GEHEIM7", "GEHEIM7", PasswordCheck::kWrong},                  // a clear text never passes
      {"p1$zz$abc", "GEHEIM7", PasswordCheck::kWrong},                // damaged
      {"p99999$00112233445566778899$x", "x", PasswordCheck::kWrong},  // absurd count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.typed);
    EXPECT_EQ(CheckPassword(c.stored, c.typed), c.expected);
  }
}

struct LoginCase {
  const char* name;
  LoginInput input;
  const char* user_id;
  const char* user_name;
  Strings boxes;
  bool password_changed;
};

TEST_F(LoginTest, OneAttemptSetsOrClearsTheIdentityAndRemembersTheCode) {
  const LoginCase cases[] = {
      {"right", {"MEI", "geheim"}, "MEI", "Hans Meier", {}, false},
      {"blanks around", {"MEI", "  GEHEIM "}, "MEI", "Hans Meier", {}, false},
      {"short code padded", {"AB", "BERG7"}, "AB ", "Anna Berg", {}, false},
      {"wrong", {"MEI", "GEHEI"}, "   ", "", {"Falsches Passwort eingegeben!"}, false},
      {"no password set",
       {"OHN", ""},
       "   ",
       "",
       {"Es ist (noch) kein Passwort eingetragen!|Bitte lassen Sie eins von der "
        "Geschäftsleitung eintragen.|Danach können Sie Ihr Passwort ändern."},
       false},
      {"unknown code", {"XYZ", "GEHEIM"}, "   ", "", {"Mitarbeiter-Kennzeichen ungültig!"}, false},
      {"other kind is no employee",
       {"", ""},
       "   ",
       "",
       {"Mitarbeiter-Kennzeichen ungültig!"},
       false},
      {"wrong password, change asked",
       {"MEI", "FALSCH", true, "NEU123", "NEU123"},
       "   ",
       "",
       {"Falsches Passwort eingegeben!"},
       false},
      {"new password too short",
       {"MEI", "GEHEIM", true, "AB", "AB"},
       "MEI",
       "Hans Meier",
       {"Das neue Passwort wurde NICHT gespeichert, da es |weniger als 3 Zeichen hat!"},
       false},
      {"repetition differs",
       {"MEI", "GEHEIM", true, "NEU", "NEX"},
       "MEI",
       "Hans Meier",
       {"Das neue Passwort wurde NICHT gespeichert, da es eine|Abweichung zwischen der 1. und "
        "2. Eingabe gab!"},
       false},
      {"repetition empty",
       {"MEI", "GEHEIM", true, "NEU", ""},
       "MEI",
       "Hans Meier",
       {"Das neue Passwort wurde NICHT gespeichert, da es eine|Abweichung zwischen der 1. und "
        "2. Eingabe gab!"},
       false},
      {"both empty",
       {"MEI", "GEHEIM", true, "", ""},
       "MEI",
       "Hans Meier",
       {"Das neue Passwort wurde NICHT gespeichert, da es |weniger als 3 Zeichen hat!"},
       false},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Boxes().size();
    const std::string old_hash = StoredPassword("MEI");
    oMainWindow().User_ID = "MEI";
    oMainWindow().User_Name = "vorher";
    form_script_ = {c.input};
    TONVERA_AUTHENTIFIZIERUNG();
    EXPECT_EQ(oMainWindow().User_ID, c.user_id);
    EXPECT_EQ(oMainWindow().User_Name, c.user_name);
    const Strings boxes = Boxes();
    EXPECT_EQ(Strings(boxes.begin() + static_cast<long>(before), boxes.end()), c.boxes);
    EXPECT_EQ(LocalIni(), std::string("User_ID(C)=") + c.user_id);
    EXPECT_EQ(StoredPassword("MEI") != old_hash, c.password_changed);
    EXPECT_FALSE(oMainWindow().lBusy);
  }
  // The form was offered the preset code, its label and the row to start in.
  ASSERT_FALSE(starts_.empty());
  EXPECT_EQ(starts_[0].code, "MEI");
  EXPECT_EQ(starts_[0].name_label, "Hans Meier");
  EXPECT_EQ(starts_[0].start_row, 2);
}

TEST_F(LoginTest, NewPasswordIsStoredHashedAndWorksNextTime) {
  oMainWindow().User_ID = "   ";
  form_script_ = {LoginInput{"MEI", "geheim", true, "NEU", "NEU"}};
  TONVERA_AUTHENTIFIZIERUNG();
  EXPECT_EQ(Boxes(), Strings{"Das neue Passwort wurde gespeichert!"});
  const std::string stored = StoredPassword("MEI");
  EXPECT_EQ(stored.find("NEU"), std::string::npos);
  EXPECT_EQ(CheckPassword(stored, "neu"), PasswordCheck::kRight);
  EXPECT_EQ(starts_[0].name_label, "Bitte gültiges Kennzeichen wählen!");
  EXPECT_EQ(starts_[0].start_row, 1);

  form_script_ = {LoginInput{"MEI", "GEHEIM"}};
  TONVERA_AUTHENTIFIZIERUNG();
  EXPECT_EQ(Boxes().back(), "Falsches Passwort eingegeben!");
  form_script_ = {LoginInput{"MEI", "NEU"}};
  TONVERA_AUTHENTIFIZIERUNG();
  EXPECT_EQ(oMainWindow().User_ID, "MEI");
}

// The super-user right by name belongs to the employee of that name: the
// next one to log in on the workstation does not inherit it.
TEST_F(LoginTest, SuperUserRightByNameEndsWithTheNextLogIn) {
  oMainWindow().cSuperUser_Name = "hans meier";
  oMainWindow().lSetPORT_ID_To_Benutzername = true;
  SetLoginDisplay([](std::string_view) {});
  struct Step {
    const char* name;
    LoginInput input;
    bool super_before;  // set by the service code beforehand
    bool super_after;
  };
  const Step steps[] = {
      {"the super user by name", {"MEI", "geheim"}, false, true},
      {"another employee after him", {"AB", "berg7"}, false, false},
      {"a service-code right stays", {"AB", "berg7"}, true, true},
      {"the super user again", {"MEI", "geheim"}, false, true},
      {"a wrong password after him", {"MEI", "falsch"}, false, false},
      {"nobody after him", {"XYZ", "x"}, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.super_before) oMainWindow().lSuperUser = true;
    form_script_ = {step.input};
    TONVERA_AUTHENTIFIZIERUNG();
    EXPECT_EQ(static_cast<bool>(oMainWindow().lSuperUser), step.super_after);
  }
  SetLoginDisplay(nullptr);
}

TEST_F(LoginTest, CloseBoxLeavesIdentityClearedAndFileUntouched) {
  oMainWindow().User_ID = "MEI";
  oMainWindow().User_Name = "Hans Meier";
  TONVERA_AUTHENTIFIZIERUNG();  // no scripted input: the form is closed
  EXPECT_EQ(oMainWindow().User_ID, "   ");
  EXPECT_EQ(oMainWindow().User_Name, "");
  EXPECT_FALSE(std::filesystem::exists(root_ / "C/Tonvera/LOCAX/JUV_UTIL.INI"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoginTest, LogInLeavesTheCallersTablesAndSelectionAlone) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  ASSERT_TRUE(SeekEmployee("AB"));
  const auto recno = tables.Find("STEXTE")->recno();
  ASSERT_TRUE(tables.Select("SRECHT").ok());
  const int selected = tables.current();
  form_script_ = {LoginInput{"MEI", "GEHEIM"}};
  TONVERA_AUTHENTIFIZIERUNG();
  EXPECT_EQ(oMainWindow().User_ID, "MEI");
  EXPECT_EQ(&tables, &plat::table::CurrentTableContext());
  EXPECT_EQ(tables.current(), selected);
  EXPECT_EQ(tables.Find("STEXTE")->recno(), recno);
}

struct IniCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* user_id;
  const char* after;
};

TEST_F(LoginTest, RememberedCodeReplacesEveryLineOrIsAppended) {
  const IniCase cases[] = {
      {"no file", nullptr, "MEI", "User_ID(C)=MEI"},
      {"appended", "[Parameter]\r\nFENSTERPLUS(N)=30", "MEI",
       "[Parameter]\r\nFENSTERPLUS(N)=30\r\nUser_ID(C)=MEI"},
      {"every line replaced", "User_ID(C)=ABC\r\nX=1\r\n  User_ID(C)=   ", "AB ",
       "User_ID(C)=AB \r\nX=1\r\nUser_ID(C)=AB "},
      // The same line already there: the file is not rewritten (its LF stays).
      {"unchanged", "[Parameter]\nUser_ID(C)=MEI\n", "MEI", "[Parameter]\nUser_ID(C)=MEI\n"},
      {"blank code", "User_ID(C)=MEI", "   ", "User_ID(C)=   "},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ / "C/Tonvera/LOCAX/JUV_UTIL.INI");
    if (c.before) WriteLocalIni(c.before);
    oMainWindow().User_ID = c.user_id;
    RememberUserId();
    EXPECT_EQ(LocalIni(), c.after);
  }
}

}  // namespace
}  // namespace juv
