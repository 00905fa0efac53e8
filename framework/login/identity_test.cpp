#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/base/secrets_file.h"
#include "framework/business/hex_cipher.h"
#include "framework/login/identity_tools.h"
#include "framework/login/login_test_fixture.h"
#include "framework/login/password_prompts.h"
#include "platform/os/clock.h"

namespace juv {
namespace {

using Strings = std::vector<std::string>;

struct RuleCase {
  const char* name;
  std::optional<std::string> kunde;
  bool port_is_name;
  const char* port_after;
};

TEST_F(LoginTest, IdentityRuleChoosesThePortId) {
  const RuleCase cases[] = {
      {"nothing configured: unchanged", std::nullopt, false, "ALT"},
      {"name", std::nullopt, true, "Hans Meier"},
      {"ZORQUIST wins over the name", "ZORQUIST WIEN", true, "MEI"},
      {"other customer", "QUISTAR", true, "Hans Meier"},
      {"ZORQUIST must lead", "X ZORQUIST", false, "ALT"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    oMainWindow().cJUV_Kunde = c.kunde;
    oMainWindow().lSetPORT_ID_To_Benutzername = c.port_is_name;
    oMainWindow().User_ID = "MEI";
    oMainWindow().User_Name = "Hans Meier";
    oMainWindow().PORT_ID = "ALT";
    ApplyIdentityRule();
    EXPECT_EQ(oMainWindow().PORT_ID, c.port_after);
  }
}

struct ShowCase {
  const char* name;
  const char* user_id;
  const char* user_name;  // before
  bool port_is_name;
  const char* super_user;  // cSuperUser_Name
  const char* name_after;
  const char* port_after;
  bool super_after;
};

TEST_F(LoginTest, AnzeigeBenutzerCompletesAndShowsTheIdentity) {
  SetHostEnv("PORT_ID", "PLATZ7");
  const ShowCase cases[] = {
      {"completes, PORT_ID from the code", "MEI", "", false, "", "Hans Meier", "MEI", false},
      {"completes, PORT_ID from the name", "MEI", "", true, "", "Hans Meier", "Hans Meier", false},
      {"name already there: kept", "MEI", "Anders", false, "", "Anders", "ALT", false},
      {"unknown code: unchanged", "XYZ", "", false, "", "", "ALT", false},
      {"super user by name, any case", "MEI", "", true, "  hans meier ", "Hans Meier", "Hans Meier",
       true},
      {"super user by PORT_ID", "MEI", "", false, "mei", "Hans Meier", "MEI", true},
      {"nobody is super user when none is configured", "XYZ", "", false, "", "", "ALT", false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    oMainWindow().User_ID = c.user_id;
    oMainWindow().User_Name = c.user_name;
    oMainWindow().lSetPORT_ID_To_Benutzername = c.port_is_name;
    oMainWindow().cSuperUser_Name = c.super_user;
    oMainWindow().PORT_ID = "ALT";
    oMainWindow().lSuperUser = false;
    std::vector<std::string> shown;
    SetLoginDisplay([&shown](std::string_view name) { shown.emplace_back(name); });
    AnzeigeBenutzer();
    SetLoginDisplay(nullptr);
    EXPECT_EQ(oMainWindow().User_Name, c.name_after);
    EXPECT_EQ(oMainWindow().PORT_ID, c.port_after);
    EXPECT_EQ(static_cast<bool>(oMainWindow().lSuperUser), c.super_after);
    EXPECT_EQ(shown, Strings{c.name_after});
  }
  // Without a display nothing changes.
  oMainWindow().User_ID = "MEI";
  oMainWindow().User_Name = "";
  AnzeigeBenutzer();
  EXPECT_EQ(oMainWindow().User_Name, "");
}

struct PortCase {
  const char* name;
  std::optional<std::string> typed;  // nullopt: cancelled
  const char* port_after;
  Strings boxes;
};

TEST_F(LoginTest, ChangePortIdTakesTheTrimmedInput) {
  const PortCase cases[] = {
      {"new", "  KASSE 2   ", "KASSE 2", {}},
      {"unchanged padded value", "PLATZ-ALT           ", "PLATZ-ALT", {}},
      {"blank refused",
       "    ",
       "PLATZ-ALT",
       {"Ungültige Eingabe; PORT_ID bleibt bestehen:|PLATZ-ALT"}},
      {"cancel", std::nullopt, "PLATZ-ALT", {}},
      {"at most 20 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST", {}},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.name);
    oMainWindow().PORT_ID = "PLATZ-ALT";
    const size_t before = Boxes().size();
    if (c.typed) {
      answers_.AnswerText(*c.typed);
    } else {
      answers_.AnswerCancel();
    }
    CHANGE_PORT_ID();
    EXPECT_EQ(oMainWindow().PORT_ID, c.port_after);
    const Strings boxes = Boxes();
    EXPECT_EQ(Strings(boxes.begin() + static_cast<long>(before), boxes.end()), c.boxes);
  }
  // The box offered the identity padded to 20 characters, cut when longer.
  oMainWindow().PORT_ID = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  answers_.AnswerCancel();
  CHANGE_PORT_ID();
  const TestResponder::Shown box = answers_.shown().back();
  EXPECT_EQ(box.kind, BoxKind::kCdInput);
  EXPECT_EQ(box.title, "Identität wechseln");
  EXPECT_EQ(box.lines[0], "Sie können die Identität für diese Sitzung ändern.");
}

TEST_F(LoginTest, EncryptTextShowsAndCopiesTheHexOfTheTrimmedText) {
  oMainWindow().cCryptKey = plat::Secret("Testschlüssel");
  const std::string expected = JUV_Hex_EnCrypt("Kennwort 1").value();
  struct Case {
    const char* name;
    std::optional<std::string> typed;
    Strings clipboard;
    Strings boxes;
  };
  const Case cases[] = {
      {"trimmed",
       "  Kennwort 1  ",
       {expected},
       {"Das verschlüsselte Passwort lautet:|" + expected +
        "|...und wurde in die Zwischenablage kopiert!"}},
      {"blank: nothing", std::string(50, ' '), {}, {}},
      {"cancel: nothing", std::nullopt, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Boxes().size();
    if (c.typed) {
      answers_.AnswerText(*c.typed);
    } else {
      answers_.AnswerCancel();
    }
    Strings clipboard;
    ENCRYPT_TEXT([&clipboard](std::string_view text) { clipboard.emplace_back(text); });
    EXPECT_EQ(clipboard, c.clipboard);
    const Strings boxes = Boxes();
    EXPECT_EQ(Strings(boxes.begin() + static_cast<long>(before), boxes.end()), c.boxes);
  }
  for (const TestResponder::Shown& shown : answers_.shown()) {
    if (shown.kind == BoxKind::kInputBox) {
      EXPECT_EQ(shown.title, "Passwort-Verschlüsselung");
    }
  }
  // 50 characters fill the field and are enciphered whole.
  Strings clipboard;
  EncryptTextAndShow(std::string(50, 'Z'),
                     [&clipboard](std::string_view text) { clipboard.emplace_back(text); });
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_EQ(clipboard[0].size(), 100u);
  // Without a key nothing reaches the clipboard and the user is told.
  oMainWindow().cCryptKey = plat::Secret();
  clipboard.clear();
  EncryptTextAndShow("Kennwort",
                     [&clipboard](std::string_view text) { clipboard.emplace_back(text); });
  EXPECT_TRUE(clipboard.empty());
  EXPECT_EQ(answers_.shown().back().picture, kPictureError);
}

TEST_F(LoginTest, NoChangeRightNotice) {
  JUV_INFO_KEINAENDERUNGSRECHT();
  const TestResponder::Shown box = answers_.shown().back();
  EXPECT_EQ(box.title, " Kein Zugriffsrecht!");
  EXPECT_EQ(box.picture, kPictureError);
  EXPECT_EQ(box.lines, (Strings{"Bitte wenden Sie sich an eine/n Administrator/in",
                                "um das Änderungsrecht für dieses Modul zu erhalten.",
                                "Aktuell haben Sie lediglich das Leserecht."}));
}

TEST_F(LoginTest, PasswordPromptTrimsAndLimitsTheEntry) {
  struct Case {
    std::optional<std::string> typed;
    const char* result;
  };
  const Case cases[] = {
      {"  Geheim  ", "Geheim"}, {"", ""}, {std::nullopt, ""}, {"ABCDEFGHIJKLMN", "ABCDEFGHIJ"}};
  for (const Case& c : cases) {
    if (c.typed) {
      answers_.AnswerText(*c.typed);
    } else {
      answers_.AnswerCancel();
    }
    EXPECT_EQ(PASSWORT_EINGABE({"Bitte geben Sie das Passwort ein!"}, "Berechtigungsprüfung"),
              c.result);
    const TestResponder::Shown box = answers_.shown().back();
    EXPECT_EQ(box.title, "Berechtigungsprüfung");
    EXPECT_EQ(box.text, std::nullopt);  // a masked answer is never recorded
  }
  answers_.AnswerText("x");
  EXPECT_EQ(PASSWORT_EINGABE({"Zeile"}, plat::Value(5)), "x");
  EXPECT_EQ(answers_.shown().back().title, " Passwortabfrage");
}

TEST_F(LoginTest, AccessCheckAcceptsOnlyTodaysCodeWithoutLeadingBlank) {
  plat::os::SetTestClock({plat::Date::FromYmd(2026, 3, 14), 10, 0, 0, 0});
  const plat::Secret key("Tagescode-Schlüssel");
  const std::string today = DayCode(key, plat::Date::FromYmd(2026, 3, 14)).value();
  const std::string tomorrow = DayCode(key, plat::Date::FromYmd(2026, 3, 15)).value();
  ASSERT_EQ(today.size(), 4u);
  ASSERT_EQ(today.find_first_not_of("0123456789"), std::string::npos);
  struct Case {
    std::optional<std::string> typed;
    bool right;
  };
  const Case cases[] = {{today, true},         {today + "   ", true}, {" " + today, false},
                        {std::nullopt, false}, {"", false},           {today + "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or("<cancel>"));
    if (c.typed) {
      answers_.AnswerText(*c.typed);
    } else {
      answers_.AnswerCancel();
    }
    EXPECT_EQ(ZUGANGSCHECK({"Code?"}, {}, key), c.right);
  }
  if (tomorrow != today) {
    answers_.AnswerText(tomorrow);
    EXPECT_FALSE(ZUGANGSCHECK({"Code?"}, {}, key));
  }
  answers_.AnswerText(today);
  EXPECT_FALSE(ZUGANGSCHECK({"Code?"}, {}, plat::Secret()));  // no key: no code at all
  EXPECT_EQ(answers_.shown().back().title, " Prüfung der Zugangsberechtigung");
  plat::os::ClearTestClock();
}

}  // namespace
}  // namespace juv
