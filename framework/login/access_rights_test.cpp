#include "framework/login/access_rights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/login/login_test_fixture.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kRight = "Stammdaten Standardtexte";

class AccessRightsTest : public LoginTest {
 protected:
  // A rights list of filler with the user keys of `codes` in slots 1, 2, ...
  std::string ListOf(const Strings& codes, int first_slot = 1) {
    std::string list = FillerText(kRightsListLength);
    int slot = first_slot;
    for (const std::string& code : codes) {
      list.replace(static_cast<size_t>(4 * slot - 1), 3, Zugang_GetUserKey(code));
      ++slot;
    }
    return list;
  }

  void AddRight(const std::string& name, double zugriff, const std::string& list,
                const char* duty = "N") {
    plat::table::WorkArea* srecht = plat::table::CurrentTableContext().Find("SRECHT");
    ASSERT_TRUE(srecht->AppendBlank().ok());
    ASSERT_TRUE(srecht->Put("PROG_ID", plat::Value(name)).ok());
    ASSERT_TRUE(srecht->Put("RECHTE", plat::Value(list)).ok());
    ASSERT_TRUE(srecht->Put("ZUGRIFF", plat::Value(zugriff)).ok());
    ASSERT_TRUE(srecht->Put("PW_PFLICHT", plat::Value(duty)).ok());
    ASSERT_TRUE(srecht->Commit().ok());
    ASSERT_TRUE(srecht->Unlock().ok());
  }

  double Listed(const std::string& name) { return Zugang_NumCode(name, "XXX"); }
  double Open(const std::string& name) { return Zugang_NumCode(name, "ALLE"); }

  uint32_t RightRows() {
    return plat::table::CurrentTableContext().Find("SRECHT")->RecordCount().value();
  }
};

TEST_F(AccessRightsTest, SwitchedOffGrantsEverythingAndWritesNothing) {
  oMainWindow().lCheckZugangsberechtigung = false;
  oMainWindow().User_ID = "   ";
  EXPECT_TRUE(Zugangsberechtigung("Gibt es nicht"));
  EXPECT_EQ(RightRows(), 0u);
  EXPECT_TRUE(starts_.empty());
}

TEST_F(AccessRightsTest, FirstCheckCreatesAnOpenRowAndGrants) {
  oMainWindow().User_ID = "MEI";
  EXPECT_TRUE(Zugangsberechtigung(kRight));
  ASSERT_EQ(RightRows(), 1u);
  ASSERT_TRUE(LESEN("SRECHT", 1, plat::xbase::PadR(kRight, 50)));
  plat::table::WorkArea* srecht = plat::table::CurrentTableContext().Find("SRECHT");
  EXPECT_EQ(srecht->Get("ZUGRIFF").value().AsNumber(), Open(kRight));
  EXPECT_EQ(srecht->Get("PW_PFLICHT").value().AsString(), "N");
  EXPECT_FALSE(Zugang_ID_Pruefung(srecht->Get("RECHTE").value().AsString()));
  EXPECT_EQ(oMainWindow().User_Name, "Hans Meier");
  EXPECT_TRUE(starts_.empty());  // known employee, no password duty: no log-in
  EXPECT_TRUE(Zugangsberechtigung(kRight));
  EXPECT_EQ(RightRows(), 1u);
  // The write alias is closed again and the selection is back.
  EXPECT_EQ(plat::table::CurrentTableContext().Find("SRECHT_S"), nullptr);
}

struct RightCase {
  const char* name;
  const char* user_id;                            // before the check
  const char* kind;                               // "open", "listed", "damaged"
  const char* duty;                               // PW_PFLICHT
  Strings listed;                                 // codes in the rights list
  plat::Value show;                               // the show-refusal flag
  std::vector<std::optional<LoginInput>> logins;  // the log-in form's answers
  std::vector<int> keys;                          // answers to the refusal
  bool super_user;
  bool granted;
  size_t logins_shown;
  const char* user_name;  // after the check
  Strings first_lines;    // first line of each box shown
};

TEST_F(AccessRightsTest, EveryBranchOfTheCheck) {
  const LoginInput meier{"MEI", "GEHEIM"};
  const LoginInput berg{"AB", "BERG7"};
  const RightCase cases[] = {
      {"open, known", "MEI", "open", "N", {}, {}, {}, {}, false, true, 0, "Hans Meier", {}},
      {"open, nobody logged in: log-in",
       "   ",
       "open",
       "N",
       {},
       {},
       {meier},
       {},
       false,
       true,
       1,
       "Hans Meier",
       {}},
      {"open, log-in cancelled",
       "   ",
       "open",
       "N",
       {},
       {},
       {std::nullopt},
       {},
       false,
       false,
       1,
       "",
       {}},
      {"open, log-in wrong",
       "   ",
       "open",
       "N",
       {},
       {},
       {LoginInput{"MEI", "X"}},
       {},
       false,
       false,
       1,
       "",
       {"Falsches Passwort eingegeben!"}},
      {"password duty: log-in every time",
       "MEI",
       "open",
       "J",
       {},
       {},
       {meier},
       {},
       false,
       true,
       1,
       "Hans Meier",
       {}},
      {"password duty, log-in failed",
       "MEI",
       "open",
       "J",
       {},
       {},
       {std::nullopt},
       {},
       false,
       false,
       1,
       "",
       {}},
      {"password duty, unknown at start: one log-in",
       "   ",
       "open",
       "J",
       {},
       {},
       {meier},
       {},
       false,
       true,
       1,
       "Hans Meier",
       {}},
      {"damaged row refuses",
       "MEI",
       "damaged",
       "N",
       {},
       {},
       {},
       {},
       false,
       false,
       0,
       "Hans Meier",
       {"Achtung Zugriffsrechte müssen korigiert werden!"}},
      {"damaged row, super user",
       "MEI",
       "damaged",
       "N",
       {},
       {},
       {},
       {},
       true,
       true,
       0,
       "Hans Meier",
       {"Achtung Zugriffsrechte müssen korigiert werden!"}},
      {"listed", "MEI", "listed", "N", {"AB", "MEI"}, {}, {}, {}, false, true, 0, "Hans Meier", {}},
      {"not listed, silent",
       "AB ",
       "listed",
       "N",
       {"MEI"},
       false,
       {},
       {},
       false,
       false,
       0,
       "Anna Berg",
       {}},
      {"not listed, Nein",
       "AB ",
       "listed",
       "N",
       {"MEI"},
       true,
       {},
       {27},
       false,
       false,
       0,
       "Anna Berg",
       {"Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses"}},
      {"not listed, any flag but false shows",
       "AB ",
       "listed",
       "N",
       {"MEI"},
       "J",
       {},
       {27},
       false,
       false,
       0,
       "Anna Berg",
       {"Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses"}},
      {"not listed, Ja and log-in as listed",
       "AB ",
       "listed",
       "N",
       {"MEI"},
       {},
       {meier},
       {13},
       false,
       true,
       1,
       "Hans Meier",
       {"Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses"}},
      {"not listed, Ja, same again, Nein",
       "AB ",
       "listed",
       "N",
       {"MEI"},
       {},
       {berg},
       {13, 27},
       false,
       false,
       1,
       "Anna Berg",
       {"Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses",
        "Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses"}},
  };
  int n = 0;
  for (const RightCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string right = "Recht " + std::to_string(++n);
    const std::string kind = c.kind;
    AddRight(right,
             kind == "open"     ? Open(right)
             : kind == "listed" ? Listed(right)
                                : 4711.0,
             ListOf(c.listed), c.duty);
    oMainWindow().User_ID = c.user_id;
    oMainWindow().User_Name.clear();
    oMainWindow().lSuperUser = c.super_user;
    form_script_.assign(c.logins.begin(), c.logins.end());
    for (int key : c.keys) answers_.AnswerKey(key);
    starts_.clear();
    const size_t before = Boxes().size();

    EXPECT_EQ(Zugangsberechtigung(right, c.show), c.granted);
    EXPECT_EQ(starts_.size(), c.logins_shown);
    EXPECT_EQ(oMainWindow().User_Name, c.user_name);
    Strings firsts;
    const Strings boxes = Boxes();
    for (size_t i = before; i < boxes.size(); ++i) {
      firsts.push_back(boxes[i].substr(0, boxes[i].find('|')));
    }
    EXPECT_EQ(firsts, c.first_lines);
    EXPECT_EQ(answers_.pending(), 0u);
  }
}

TEST_F(AccessRightsTest, RowThatCannotBeCreatedEndsTheProgram) {
  oMainWindow().User_ID = "MEI";
  // The write alias cannot open its index; the reading alias still has it open.
  std::filesystem::remove(root_ / "F/ALLGEM/DATEN/SRECHTK1.NTX");
  EXPECT_THROW((void)Zugangsberechtigung("Neues Modul"), ProgramEnd);
  const Strings boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2],
            "Fehler Neueintrag Fenster/Zugangsprüfung:|Neues Modul|Bitte Service informieren!");
  EXPECT_EQ(boxes.back(),
            "Fehler beim Neueintrag der Zugriffsrechte!|Fenstername:|Neues Modul|Bitte Service "
            "informieren - Abbruch!");
  EXPECT_EQ(RightRows(), 0u);
}

TEST_F(AccessRightsTest, RefusalNamesTheRightAndTheEmployee) {
  AddRight("Modul X", Listed("Modul X"), ListOf({"MEI"}));
  oMainWindow().User_ID = "AB ";
  answers_.AnswerKey(27);
  EXPECT_FALSE(Zugangsberechtigung("Modul X"));
  const TestResponder::Shown box = answers_.shown().back();
  EXPECT_EQ(box.title, " Zugriff verweigert!");
  EXPECT_EQ(box.picture, 2029);
  EXPECT_EQ(box.lines[2], "Modul X");
  EXPECT_EQ(box.lines[3], "Sie sind angemeldet als: AB  Anna Berg");
  EXPECT_EQ(box.buttons, (std::vector<MessageButton>{{27, "~Nein"}, {13, "~Ja"}}));
}

TEST_F(AccessRightsTest, OnlyTheHundredSlotsAreRead) {
  oMainWindow().User_ID = "MEI";
  const std::string key = Zugang_GetUserKey("MEI");
  struct SlotCase {
    int position;  // 1-based position of the key
    bool found;
  };
  const SlotCase cases[] = {{4, true},  {8, true},    {400, true}, {1, false},
                            {5, false}, {403, false}, {480, false}};
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.position);
    std::string list = std::string(kRightsListLength, '.');
    list.replace(static_cast<size_t>(c.position - 1), 3, key);
    EXPECT_EQ(Zugang_ID_Pruefung(list), c.found);
  }
  EXPECT_FALSE(Zugang_ID_Pruefung(std::string(401, '.') + key));  // too short for slot 100
  oMainWindow().User_ID = "XYZ";  // no row: even a list of "+" does not let him pass
  EXPECT_FALSE(Zugang_ID_Pruefung(std::string(500, '+')));
}

TEST_F(AccessRightsTest, UserKeysAndCheckValues) {
  EXPECT_EQ(Zugang_GetUserKey("XYZ"), "+++");
  const std::string mei = Zugang_GetUserKey("MEI");
  EXPECT_EQ(mei.size(), 3u);
  EXPECT_NE(mei, "MEI");
  EXPECT_EQ(Zugang_GetUserKey("AB"), Zugang_GetUserKey("AB "));  // padded before both
  // A code character near 255 wraps by 255: the sum 256 gives code 1.
  plat::table::WorkArea* stexte = plat::table::CurrentTableContext().Find("STEXTE");
  ASSERT_TRUE(stexte->AppendBlank().ok());
  ASSERT_TRUE(stexte->Put("ART", plat::Value("PMT")).ok());
  ASSERT_TRUE(stexte->Put("KZ", plat::Value("\xF5\xF5\xF5")).ok());
  ASSERT_TRUE(stexte->Commit().ok());
  ASSERT_TRUE(stexte->Unlock().ok());
  const std::string wrapped = Zugang_GetUserKey("\xF5\xF5\xF5");
  EXPECT_EQ(static_cast<unsigned char>(wrapped[0]), 1);  // 245 + 11 - 255
  for (const char* right : {"A", "Stammdaten Standardtexte", ""}) {
    SCOPED_TRACE(right);
    EXPECT_NE(Zugang_NumCode(right, "ALLE"), Zugang_NumCode(right, "XXX"));
  }
  // The padding blanks count: a name and its padded form give one value.
  EXPECT_EQ(Zugang_NumCode("A", "ALLE"), Zugang_NumCode("A   ", "ALLE"));
  EXPECT_EQ(Zugang_NumCode("A", "ALLE") * Zugang_NumCode("B", "XXX"),
            Zugang_NumCode("A", "XXX") * Zugang_NumCode("B", "ALLE"));  // one multiplier a mode
  EXPECT_NE(Zugang_NumCode("AB", "ALLE"), Zugang_NumCode("AC", "ALLE"));
}

TEST_F(AccessRightsTest, FillerNeverHoldsAUserKeyOfAnUnknownEmployee) {
  const std::string filler = FillerText(5000);
  for (char c : filler) {
    ASSERT_GE(static_cast<unsigned char>(c), 46);
    ASSERT_LE(static_cast<unsigned char>(c), 127);
  }
}

}  // namespace
}  // namespace juv
