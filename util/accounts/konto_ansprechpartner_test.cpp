#include "util/accounts/konto_ansprechpartner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/input/qp_get.h"
#include "framework/windows/win_close.h"
#include "platform/gui/edits.h"
#include "platform/gui/events.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/xbase/text_functions.h"
#include "util/accounts/accounts_test_fixture.h"

namespace juv {
namespace {

using plat::Value;
namespace gui = plat::gui;

constexpr const char* kMemo =
    "<NAME01> Meier </NAME01><NAME03> Kurz </NAME03><EMAIL03> k@x.de </EMAIL03>";

class ContactWindowTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    ASSERT_TRUE(RegisterWindow(kContactWindowRow, {}).ok());
    MakeSkund({Account("1000001", "Meier Musik", kMemo), Account("1000002", "Nordlicht", "")});
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
  }

  void TearDown() override {
    Close(/*skip_question=*/true);
    Drain();
    plat::os::SetDesktopOpener(previous_opener_);
    AccountsTest::TearDown();
  }

  static void Drain() {
    for (int i = 0; i < 100; ++i) {
      if (gui::NextAppEvent() == gui::kEventNone) {
        gui::Dispatch(gui::AppEvent(1));
        if (gui::NextAppEvent() == gui::kEventNone) break;
      }
      gui::Dispatch(gui::AppEvent(1));
    }
  }

  static int RowIndex() {
    const std::vector<WindowRow> rows = aJUVWindows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].name == kContactWindowRow) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  static bool Close(bool skip_question = false) {
    if (OpenContactWindow() == nullptr) return true;
    return JUV_WIN_CLOSE(RowIndex(), kContactWindowRow, skip_question);
  }

  KUNDE_Ansprechpartner_JUVGetDialog* Open(const std::string& caller_mode,
                                           const std::string& konto = "1000001") {
    OpenCallerTables();
    EXPECT_TRUE(Seek("XKUND", 1, konto));
    caller_.EditMode = caller_mode;
    // A caller editing the account holds its record's lock.
    if (caller_mode.rfind("WRITE", 0) == 0) {
      EXPECT_TRUE(SATZSPERRE("XKUND"));
    }
    KONTO_ANSPRECHPARTNER(&caller_, "XKUND", [this] { ++refreshed_; });
    return OpenContactWindow();
  }

  static std::string Shown(KUNDE_Ansprechpartner_JUVGetDialog* form, int row) {
    auto* field = dynamic_cast<QpGet*>(form->cargo.at(static_cast<size_t>(row - 1)).control);
    const Value v = field != nullptr ? field->GetData(false) : Value();
    return v.IsChar() ? plat::xbase::Trim(v.AsString()) : std::string();
  }

  static void Type(KUNDE_Ansprechpartner_JUVGetDialog* form, int row, const std::string& text) {
    MaskRow& r = form->cargo.at(static_cast<size_t>(row - 1));
    r.value = Value(plat::xbase::PadR(text, static_cast<int>(r.value.AsString().size())));
    if (auto* field = dynamic_cast<QpGet*>(r.control)) field->SetData();
    (void)form->Check_Input(row);
  }

  static std::vector<bool> Enabled(KUNDE_Ansprechpartner_JUVGetDialog* form) {
    // "~Bearbeiten", "~Speichern", "~Abbruch", the first mail button, name field 1.
    return {form->JUV_PushButtons[0]->enabled(), form->JUV_PushButtons[1]->enabled(),
            form->JUV_PushButtons[2]->enabled(), form->JUV_PushButtons[3]->enabled(),
            form->cargo.at(0).control->enabled()};
  }

  // Another workstation saves the account's contacts.
  void SaveElsewhere(const std::string& memo) {
    plat::table::OpenOptions other;
    other.path = plat::os::HostPath(kSkund);
    other.mode = plat::table::ShareMode::kShared;
    other.alias = "ANDERER";
    auto area = plat::table::WorkArea::Open(other);
    ASSERT_TRUE(area.ok());
    ASSERT_TRUE((*area)->Goto(Tables().Find("XKUND")->recno()).ok());
    ASSERT_TRUE(*(*area)->LockRecord());
    ASSERT_TRUE((*area)->Put("APARTNER", Value(memo)).ok());
    ASSERT_TRUE((*area)->Commit().ok());
    ASSERT_TRUE((*area)->Close().ok());
  }

  std::string StoredMemo() {
    EXPECT_TRUE(Seek("XKUND", 1, "1000001"));
    return Text("XKUND", "APARTNER");
  }

  CallingTestForm caller_;
  int refreshed_ = 0;
  std::vector<std::string> opened_;
  plat::os::DesktopOpener previous_opener_;
};

TEST_F(ContactWindowTest, ShowsContactsWithoutGapsAndSavesThemRenumbered) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("WRITE");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " Ansprechpartner Konto 1000001 Meier Musik");
  EXPECT_EQ(form->JUV_PushButtons.size(), 23u);
  EXPECT_EQ(Shown(form, 1), "Meier");
  EXPECT_EQ(Shown(form, 5), "Kurz");
  EXPECT_EQ(Shown(form, 8), "k@x.de");
  EXPECT_EQ(Shown(form, 9), "");
  EXPECT_FALSE(caller_.enabled);

  EXPECT_TRUE(form->Datensatz_Speichern());
  Drain();  // the posted close event ends the window
  EXPECT_EQ(OpenContactWindow(), nullptr);
  EXPECT_EQ(StoredMemo(),
            "<NAME01> Meier </NAME01><NAME02> Kurz </NAME02><EMAIL02> k@x.de </EMAIL02>");
  EXPECT_EQ(Field("XKUND", "AENDDAT").AsDate(), plat::os::Today());
  EXPECT_EQ(Text("XKUND", "USER_ID"), "AB ");
  EXPECT_EQ(Text("XKUND", "PORT_ID"), "PC07      ");
  EXPECT_TRUE(caller_.enabled);
  EXPECT_EQ(caller_.calls, (std::vector<std::string>{"disable", "enable", "JUV_Enable"}));
  EXPECT_EQ(refreshed_, 1);
  // The caller's lock is the caller's: the window released nothing of it.
  EXPECT_TRUE(Tables().Find("XKUND")->record_locked(Tables().Find("XKUND")->recno()));
  EXPECT_TRUE(Boxes().empty());
}

// What the caller's mode makes of the window: enabled controls, the lock
// taken by "~Bearbeiten", and the question when closing with a change.
TEST_F(ContactWindowTest, CallersModeDecidesControlsLocksAndQuestions) {
  struct Case {
    const char* mode;
    std::vector<bool> enabled;  // Bearbeiten, Speichern, Abbruch, mail, name 1
    bool asks_on_close;
  };
  const Case kCases[] = {
      {"READ", {true, false, true, true, false}, false},
      {"READ_ONLY", {true, false, true, true, false}, false},
      {"WRITE", {false, true, true, true, true}, true},
      {"WRITE_NEU", {false, true, true, true, true}, true},
      {"ANSEHEN", {false, true, true, true, true}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    KUNDE_Ansprechpartner_JUVGetDialog* form = Open(c.mode);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Enabled(form), c.enabled);
    if (std::string(c.mode).rfind("READ", 0) == 0) {
      form->Datensatz_Bearbeiten();
      EXPECT_EQ(form->EditMode, "WRITE");
      EXPECT_TRUE(Tables().Find("XKUND")->record_locked(Tables().Find("XKUND")->recno()));
      EXPECT_EQ(Enabled(form), (std::vector<bool>{false, true, true, true, true}));
    }
    Type(form, 2, "Chef");
    const size_t before = Boxes().size();
    if (c.asks_on_close || std::string(c.mode).rfind("READ", 0) == 0) responder_.AnswerKey(27);
    EXPECT_TRUE(Close());
    EXPECT_EQ(Boxes().size() - before,
              c.asks_on_close || std::string(c.mode).rfind("READ", 0) == 0 ? 1u : 0u);
    // What the window locked is free again, the caller's lock stays; nothing
    // was written.
    EXPECT_EQ(Tables().Find("XKUND")->record_locked(Tables().Find("XKUND")->recno()),
              std::string(c.mode).rfind("WRITE", 0) == 0);
    EXPECT_EQ(StoredMemo(), kMemo);
    (void)Tables().CloseAll();
  }
}

TEST_F(ContactWindowTest, RefusedLockLeavesTheModeAndSaveTakesItsOwnLock) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("READ");
  ASSERT_NE(form, nullptr);
  plat::table::OpenOptions other;
  other.path = plat::os::HostPath(kSkund);
  other.mode = plat::table::ShareMode::kShared;
  other.alias = "ANDERER";
  const int selected = Tables().current();
  ASSERT_TRUE(Tables().Use(other).ok());
  plat::table::WorkArea* holder = Tables().Find("ANDERER");
  ASSERT_TRUE(holder->Goto(Tables().Find("XKUND")->recno()).ok());
  ASSERT_TRUE(*holder->LockRecord());
  (void)Tables().Select(selected);

  form->Datensatz_Bearbeiten();
  EXPECT_EQ(form->EditMode, "READ");
  EXPECT_EQ(LastBox(),
            "Konflikt SatzSperre(XKUND)!|Der Datensatz wird gerade bearbeitet, bitte versuchen|Sie "
            "es später noch einmal...");
  // A save without any lock writes nothing.
  EXPECT_FALSE(form->Datensatz_Speichern());
  EXPECT_EQ(StoredMemo(), kMemo);
  ASSERT_TRUE(holder->Unlock().ok());
}

// Contacts another workstation saved while the form only showed them are
// what "~Bearbeiten" edits, so the save does not put the old ones back.
TEST_F(ContactWindowTest, EditingStartsFromTheContactsAsSavedMeanwhile) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("READ");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(Shown(form, 1), "Meier");
  SaveElsewhere("<NAME01> Schulze </NAME01>");
  form->Datensatz_Bearbeiten();
  ASSERT_EQ(form->EditMode, "WRITE");
  EXPECT_EQ(Shown(form, 1), "Schulze");
  EXPECT_EQ(Shown(form, 5), "");
  Type(form, 2, "Chef");
  EXPECT_TRUE(form->Datensatz_Speichern());
  Drain();
  EXPECT_EQ(StoredMemo(), "<NAME01> Schulze </NAME01><FUNKTION01> Chef </FUNKTION01>");
}

// A value saved meanwhile that the form's fields cannot hold whole: nothing
// is edited, and the form asks to be opened again.
TEST_F(ContactWindowTest, ContactsSavedMeanwhileTooLongForTheFormAreNotEdited) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("READ");
  ASSERT_NE(form, nullptr);
  const std::string memo = "<NAME01> " + std::string(60, 'L') + " </NAME01>";
  SaveElsewhere(memo);
  form->Datensatz_Bearbeiten();
  EXPECT_EQ(form->EditMode, "READ");
  EXPECT_EQ(LastBox(),
            "Die Ansprechpartner wurden inzwischen an einem anderen|Arbeitsplatz geändert. Bitte "
            "öffnen Sie das Fenster neu!");
  EXPECT_FALSE(Tables().Find("XKUND")->record_locked(Tables().Find("XKUND")->recno()));
  EXPECT_EQ(StoredMemo(), memo);
}

// Edited without a lock (a caller's mode neither "READ" nor "WRITE"): the
// save's own lock finds contacts saved elsewhere meanwhile and asks before
// they are overwritten.
TEST_F(ContactWindowTest, SaveWithItsOwnLockAsksBeforeOverwritingContactsSavedMeanwhile) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("ANSEHEN");
  ASSERT_NE(form, nullptr);
  const std::string elsewhere = "<NAME01> Schulze </NAME01>";
  SaveElsewhere(elsewhere);
  Type(form, 2, "Chef");
  responder_.AnswerKey(27);
  EXPECT_FALSE(form->Datensatz_Speichern());
  EXPECT_EQ(LastBox(),
            "Die Ansprechpartner wurden inzwischen an einem anderen|Arbeitsplatz geändert. Diese "
            "Änderungen gehen beim Speichern verloren.|Trotzdem speichern?");
  EXPECT_EQ(StoredMemo(), elsewhere);
  EXPECT_FALSE(Tables().Find("XKUND")->record_locked(Tables().Find("XKUND")->recno()));
  responder_.AnswerKey(10);
  EXPECT_TRUE(form->Datensatz_Speichern());
  Drain();
  EXPECT_EQ(
      StoredMemo(),
      "<NAME01> Meier </NAME01><FUNKTION01> Chef </FUNKTION01><NAME02> Kurz </NAME02><EMAIL02> "
      "k@x.de </EMAIL02>");
}

TEST_F(ContactWindowTest, MemoHoldingMoreAsksBeforeItIsLost) {
  MakeSkund({Account("1000001", "Meier Musik", "Notiz <NAME01> Meier </NAME01>")});
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("WRITE");
  ASSERT_NE(form, nullptr);
  responder_.AnswerKey(27);
  EXPECT_FALSE(form->Datensatz_Speichern());
  EXPECT_EQ(LastBox(),
            "Das Memo enthält weitere Angaben, die beim Speichern verloren gehen.|Trotzdem "
            "speichern?");
  // The close question's save refused: the window stays open.
  responder_.AnswerKey(13);
  responder_.AnswerKey(27);
  EXPECT_FALSE(Close());
  EXPECT_NE(OpenContactWindow(), nullptr);
  EXPECT_EQ(StoredMemo(), "Notiz <NAME01> Meier </NAME01>");
  responder_.AnswerKey(10);
  EXPECT_TRUE(form->Datensatz_Speichern());
  EXPECT_EQ(StoredMemo(), "<NAME01> Meier </NAME01>");
}

TEST_F(ContactWindowTest, LongValuesAreNotCut) {
  const std::string mail = std::string(110, 'a') + "@x.de";
  MakeSkund({Account("1000001", "Meier", ("<EMAIL01> " + mail + " </EMAIL01>").c_str())});
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("WRITE");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Shown(form, 4), mail);
  EXPECT_FALSE(form->Geaendert());
}

// The window as a user reads it, at each screen scaling of the program:
// every stored value shows whole and from its start, on readable colours,
// and no control covers another or reaches past the window.
TEST_F(ContactWindowTest, ValuesShowWholeAndReadableAtEveryScaling) {
  MakeSkund({Account("1000001", "Nordlicht",
                     "<NAME01> Karin Meier </NAME01><FUNKTION01> Lizenzen </FUNKTION01>"
                     "<TELEFON01> +49 40 123456-10 </TELEFON01>"
                     "<EMAIL01> k.meier@nordlicht.de </EMAIL01>"
                     "<NAME02> Eva Roth </NAME02><FUNKTION02> Geschäftsführung </FUNKTION02>")});
  struct Case {
    double size_faktor;
    const char* font;
    double points;
  };
  constexpr Case kCases[] = {{1, "7.Arial", 8},
                             {1, "8.Arial", 7},
                             {1.2, "8.Arial", 7},
                             {1.7, "13.Arial", 8},
                             {2.2, "13.Arial", 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.font + std::string(" x") + std::to_string(c.size_faktor));
    PublicVars().SizeFaktor = c.size_faktor;
    PublicVars().JUVFont = c.font;
    PublicVars().StdFontPoints = c.points;
    KUNDE_Ansprechpartner_JUVGetDialog* form = nullptr;
    if (&c == kCases) {
      form = Open("READ");
    } else {  // the caller's tables stay open
      KONTO_ANSPRECHPARTNER(&caller_, "XKUND", {});
      form = OpenContactWindow();
    }
    ASSERT_NE(form, nullptr);
    Drain();
    EXPECT_EQ(Shown(form, 6), "Geschäftsführung");
    const std::vector<std::string> problems = gui::LayoutProblems(*form);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    for (int row : {1, 5, 6}) {
      auto* field =
          dynamic_cast<gui::LineEdit*>(form->cargo.at(static_cast<size_t>(row - 1)).control);
      ASSERT_NE(field, nullptr);
      if (field->HasInputFocus()) continue;
      EXPECT_EQ(field->QueryMarked(), (gui::Marked{1, 1})) << "row " << row;
    }
    EXPECT_TRUE(Close(/*skip_question=*/true));
    Drain();
  }
}

TEST_F(ContactWindowTest, MailAndDialHandOverEncodedAddressesEvenWhileReading) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("READ");
  ASSERT_NE(form, nullptr);
  form->SendMail(2);
  EXPECT_EQ(opened_, (std::vector<std::string>{"mailto:k@x.de"}));
  form->SendMail(1);
  EXPECT_EQ(LastBox(), "Keine Adresse eingetragen!");
  form->Dial(1);
  EXPECT_EQ(LastBox(), "Keine Telefonnummer eingetragen!");
  form->Datensatz_Bearbeiten();
  Type(form, 3, "+49 211 123");
  form->Dial(1);
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], "tel:+49%20211%20123");
}

TEST_F(ContactWindowTest, EmailCheckWarnsButKeepsTheValue) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("WRITE");
  ASSERT_NE(form, nullptr);
  for (const char* value : {"k@xde", "k.x.de", "x.de@k"}) {
    SCOPED_TRACE(value);
    const size_t before = Boxes().size();
    Type(form, 4, value);
    const bool both = std::string(value).find('@') != std::string::npos &&
                      std::string(value).find('.') != std::string::npos;
    EXPECT_EQ(Boxes().size() - before, both ? 0u : 1u);
    EXPECT_EQ(Shown(form, 4), value);
  }
}

TEST_F(ContactWindowTest, SecondCallOnlyBringsTheWindowBack) {
  KUNDE_Ansprechpartner_JUVGetDialog* form = Open("READ");
  ASSERT_NE(form, nullptr);
  KONTO_ANSPRECHPARTNER(&caller_, "XKUND", {});
  EXPECT_EQ(OpenContactWindow(), form);
  EXPECT_EQ(caller_.calls, (std::vector<std::string>{"disable"}));
}

TEST_F(ContactWindowTest, AccountAliasAtEndOfFileOffersNoEditing) {
  OpenCallerTables();
  plat::table::WorkArea* area = Tables().Find("XKUND");
  ASSERT_TRUE(area->GoBottom().ok());
  ASSERT_TRUE(area->Skip(1).ok());
  ASSERT_TRUE(area->eof());
  caller_.EditMode = "WRITE";
  KONTO_ANSPRECHPARTNER(&caller_, "XKUND", {});
  KUNDE_Ansprechpartner_JUVGetDialog* form = OpenContactWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Enabled(form), (std::vector<bool>{false, false, true, true, false}));
  EXPECT_FALSE(form->Datensatz_Speichern());
}

TEST_F(ContactWindowTest, MissingRegistryRowIsReported) {
  InitWindowRegistry(kUtilitiesWindowRegistry);
  ASSERT_TRUE(RegisterWindow(kCallerRow, {{"SKUND ALIAS XKUND", "SHARED"},
                                          {"SKUDOK ALIAS XKUDOK", "SHARED"},
                                          {"STEXTE ALIAS STEXTE", "SHARED"}})
                  .ok());
  OpenCallerTables();
  KONTO_ANSPRECHPARTNER(&caller_, "XKUND", {});
  EXPECT_EQ(LastBox(), "Fenster WinSKUND_Ansprechpartner ist noch nicht definiert!");
  EXPECT_TRUE(caller_.calls.empty());
}

}  // namespace
}  // namespace juv
