#include "util/texts/code_list_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/access/window_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/input/qp_get.h"
#include "framework/print/engine_binding.h"
#include "framework/windows/win_close.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "platform/report/recording_engine.h"
#include "util/texts/code_list_lookups.h"
#include "util/texts/code_list_test_fixture.h"

namespace juv {
namespace {

using plat::Value;
namespace gui = plat::gui;

class DialogTest : public CodeListTest {
 protected:
  void SetUp() override {
    CodeListTest::SetUp();
    gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    oMainWindow().lCheckZugangsberechtigung = false;
  }

  void TearDown() override {
    for (const char* name : {"Win_STEXTE", "Win_SMEMO"}) {
      const std::vector<WindowRow> rows = aJUVWindows();
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == name && rows[i].window != nullptr) {
          (void)JUV_WIN_CLOSE(static_cast<int>(i) + 1, name, /*skip_question=*/true);
        }
      }
    }
    Drain();
    ReleaseClosedCodeListEditors();
    CodeListTest::TearDown();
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

  // The keys posted to `target` and not read yet, taken from the queue.
  static std::vector<int> PostedKeys(gui::Object* target) {
    std::vector<int> keys;
    for (const gui::Event& e : gui::TakeAppEvents(
             [target](const gui::Event& e) {
               return e.code == gui::kEventKeyboard && e.target == target;
             },
             1)) {
      keys.push_back(static_cast<int>(e.mp1.AsNumber()));
    }
    return keys;
  }

  std::vector<bool> ButtonsEnabled(const CodeListDialog& form) {
    std::vector<bool> on;
    for (const JUVPushButton* b : form.JUV_PushButtons) on.push_back(b->enabled());
    return on;
  }

  // Puts a value into a field as if typed, and leaves the field.
  static void TypeAndLeave(CodeListDialog* form, int row, const std::string& text) {
    form->cargo.at(static_cast<size_t>(row - 1)).value = Value(text);
    if (auto* field = dynamic_cast<QpGet*>(form->cargo.at(static_cast<size_t>(row - 1)).control)) {
      field->SetData();
    }
    (void)form->Check_Input(row);
  }

  static JUVPushButton* SaveButton(const CodeListDialog& form) {
    for (JUVPushButton* b : form.JUV_PushButtons) {
      if (b->TipText.IsChar() && b->TipText.AsString() == "Speichern") return b;
    }
    return nullptr;
  }

  CodeListDialog* OpenTexts() {
    MakeStexte(StexteRows());
    CodeListDialog* form = OpenCodeListEditor(StexteProfile());
    Drain();
    return form;
  }
};

TEST_F(DialogTest, SecondCallBringsTheOpenWindowBack) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " Standardtexte (STEXTE) 2.02");
  EXPECT_EQ(OpenCodeListEditor(StexteProfile()), form);
  const std::optional<WindowRow> row = FindWindow("Win_STEXTE");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->window, static_cast<const void*>(static_cast<gui::Dialog*>(form)));
  EXPECT_EQ(form->JUV_PushButtons.size(), 23u);
  EXPECT_EQ(form->editor.service_text, "");
  EXPECT_EQ(AmpelHint(), "");
}

// A closed editor is deleted when the next one opens; one deleted already
// (with the main window it lived in) is only forgotten, never deleted twice.
TEST_F(DialogTest, ClosedEditorsAreDeletedOnceOnly) {
  CodeListDialog* closed = OpenTexts();
  ASSERT_NE(closed, nullptr);
  (void)JUV_WIN_CLOSE(DefinedWindowIndex("Win_STEXTE"), "Win_STEXTE", /*skip_question=*/true);
  Drain();
  ASSERT_TRUE(IsLiveWindow(static_cast<gui::Dialog*>(closed)));
  ReleaseClosedCodeListEditors();
  EXPECT_FALSE(IsLiveWindow(static_cast<gui::Dialog*>(closed)));

  CodeListDialog* gone = OpenCodeListEditor(StexteProfile());
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(SetWindowObject("Win_STEXTE", nullptr));
  delete gone;                     // as its parent window would
  ReleaseClosedCodeListEditors();  // a second delete would abort here
}

TEST_F(DialogTest, MissingRowAndMissingTablesAreReported) {
  InitWindowRegistry(kUtilitiesWindowRegistry);
  EXPECT_EQ(OpenCodeListEditor(StexteProfile()), nullptr);
  EXPECT_EQ(LastBox(), "Fenster Win_STEXTE ist noch nicht definiert!");
  ASSERT_TRUE(RegisterWindow("Win_SMEMO",
                             {{"SMEMO ALIAS SMEMO_S", "SHARED"}, {"SMEMO ALIAS SMEMO", "READONLY"}})
                  .ok());
  EXPECT_EQ(OpenCodeListEditor(SmemoProfile()), nullptr);  // no SMEMO.DBF
  EXPECT_EQ(LastBox(),
            "Das Öffnen der Dateien für das Fenster 'WIN_SMEMO'|ist gescheitert!|Bitte versuchen "
            "Sie es später noch einmal!");
}

TEST_F(DialogTest, ButtonsFollowTheirMasksInEachMode) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  std::vector<bool> browse(23, true);
  for (int i : {6, 7, 9, 18, 19, 20}) browse[static_cast<size_t>(i)] = false;
  EXPECT_EQ(ButtonsEnabled(*form), browse);

  form->editor.lBerechtigung = true;
  TypeAndLeave(form, 1, "VL ");
  form->Aendern("KZ");
  ASSERT_EQ(form->editor.EditMode, "WRITE");
  std::vector<bool> code_edit(23, false);
  for (int i : {18, 19, 20}) code_edit[static_cast<size_t>(i)] = true;
  EXPECT_EQ(ButtonsEnabled(*form), code_edit);
  EXPECT_TRUE(form->designer_button->enabled());
  EXPECT_FALSE(form->cargo.at(0).control->enabled());
  EXPECT_TRUE(form->cargo.at(3).control->enabled());
  form->Undo();

  form->Aendern("ART");
  std::vector<bool> kind_edit(23, false);
  for (int i : {6, 7, 9}) kind_edit[static_cast<size_t>(i)] = true;
  EXPECT_EQ(ButtonsEnabled(*form), kind_edit);
  EXPECT_TRUE(form->cargo.at(1).control->enabled());
}

TEST_F(DialogTest, F3ChoosesAndMovesOnWithATab) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(LESEN("STEXTE", 1, Value("000VL ")));
  int answer = static_cast<int>(Tables().Find("STEXTE")->recno());
  const CodeListPicker before = SetStexteAuskunft(
      [&answer](std::string_view, std::string_view, gui::Object*) { return answer; });
  gui::Object* kind = form->cargo.at(0).control;
  (void)gui::SetAppFocus(kind);
  form->Keyboard(gui::FunctionKey(3));
  EXPECT_EQ(form->editor.row(1), "VL ");
  EXPECT_EQ(form->editor.row(3), "A01");
  EXPECT_EQ(PostedKeys(kind), std::vector<int>{gui::kKeyTab});

  answer = 0;
  (void)gui::SetAppFocus(kind);
  form->Keyboard(gui::FunctionKey(3));
  EXPECT_TRUE(PostedKeys(kind).empty()) << "no choice, no Tab";
  (void)SetStexteAuskunft(before);
}

// After a kind chosen with F3 the focus moves on to the code field, and after
// a code chosen with F3 into the code row's buttons, in both editors: never
// to a button of the kind's row, which comes after the code's in Tab order.
TEST_F(DialogTest, F3MovesOnToTheCodeAndThenWithinTheCodeRow) {
  MakeStexte(StexteRows());
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "A_D", "Anrede", "Zeile 0"), Row("MTT", "B_D", "Betreff", "Zeile 1")});
  int answer = 0;
  const auto pick = [&answer](std::string_view, std::string_view, gui::Object*) { return answer; };
  const CodeListPicker stexte = SetStexteAuskunft(pick);
  const CodeListPicker smemo = SetSmemoAuskunft(pick);
  struct Case {
    const char* name;
    const CodeListProfile* profile;
    const char* alias;
    const char* kind;
    const char* code;
  };
  const Case cases[] = {{"STEXTE", &StexteProfile(), "STEXTE", "000VL ", "VL B02"},
                        {"SMEMO", &SmemoProfile(), "SMEMO", "000MTT", "MTTB_D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeListDialog* form = OpenCodeListEditor(*c.profile);
    Drain();
    ASSERT_NE(form, nullptr);
    const auto choose = [&](const char* key, int field) {
      ASSERT_TRUE(LESEN(c.alias, 1, Value(std::string(key))));
      answer = static_cast<int>(Tables().Find(c.alias)->recno());
      (void)gui::SetAppFocus(form->cargo.at(static_cast<size_t>(field)).control);
      Drain();
      form->Keyboard(gui::FunctionKey(3));
      Drain();
    };
    choose(c.kind, 0);
    ASSERT_EQ(gui::AppFocus(), form->cargo.at(2).control)
        << (dynamic_cast<JUVPushButton*>(gui::AppFocus()) != nullptr ? "a button" : "elsewhere");
    choose(c.code, 2);
    EXPECT_EQ(form->editor.row(3), std::string(c.code).substr(3));
    gui::Object* focus = gui::AppFocus();
    ASSERT_NE(dynamic_cast<JUVPushButton*>(focus), nullptr) << "not a button";
    EXPECT_EQ(focus->position().y, form->cargo.at(2).control->position().y)
        << "a button of another row";
    EXPECT_TRUE(focus->enabled());
  }
  (void)SetStexteAuskunft(stexte);
  (void)SetSmemoAuskunft(smemo);
}

// A locked kind chosen with F3 and declined in its box leaves the form empty
// with the focus in the kind field, where the next kind is typed: no Tab
// carries it on to the code row's buttons.
TEST_F(DialogTest, F3OnALockedKindDeclinedKeepsTheKindField) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(LESEN("STEXTE", 1, Value("000PAR")));
  const int answer = static_cast<int>(Tables().Find("STEXTE")->recno());
  const CodeListPicker before = SetStexteAuskunft(
      [answer](std::string_view, std::string_view, gui::Object*) { return answer; });
  gui::Object* kind = form->cargo.at(0).control;
  (void)gui::SetAppFocus(kind);
  Drain();
  form->Keyboard(gui::FunctionKey(3));  // the box takes its default answer
  Drain();
  EXPECT_EQ(Asked().back().title, "Kennzeichen gesperrt!");
  EXPECT_EQ(form->editor.row(1), "   ");
  EXPECT_EQ(gui::AppFocus(), kind)
      << (dynamic_cast<JUVPushButton*>(gui::AppFocus()) != nullptr ? "a button" : "elsewhere");
  (void)SetStexteAuskunft(before);
}

// A kind typed into the empty form and left with Enter or Tab goes on to
// its code field, in both editors, with codes or without; a locked kind
// declined brings the focus back to the emptied kind field.
TEST_F(DialogTest, KindTypedAndLeftGoesOnToTheCode) {
  MakeStexte(StexteRows());
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "A_D", "Anrede", "Zeile 0"), Row("000", "LEE", "Leer")});
  struct Case {
    const char* name;
    const CodeListProfile* profile;
    const char* kind;
    int leave_key;
    int focus_row;  // cargo row that has the focus afterwards
    const char* kind_after;
  };
  const Case cases[] = {
      {"SMEMO with codes", &SmemoProfile(), "MTT", gui::kKeyReturn, 3, "MTT"},
      {"SMEMO without codes", &SmemoProfile(), "LEE", gui::kKeyTab, 3, "LEE"},
      {"STEXTE with codes", &StexteProfile(), "VL ", gui::kKeyReturn, 3, "VL "},
      {"STEXTE without codes", &StexteProfile(), "KDA", gui::kKeyReturn, 3, "KDA"},
      {"STEXTE locked, declined", &StexteProfile(), "MWS", gui::kKeyReturn, 1, "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeListDialog* form = OpenCodeListEditor(*c.profile);
    Drain();
    ASSERT_NE(form, nullptr);
    gui::Object* kind = form->cargo.at(0).control;
    (void)gui::SetAppFocus(kind);
    Drain();
    ASSERT_EQ(gui::AppFocus(), kind);
    // The locked kind's box takes its default answer.
    for (const char* k = c.kind; *k != '\0'; ++k) {
      gui::PostAppEvent(gui::kEventKeyboard, Value(static_cast<int>(*k)), {}, kind);
    }
    gui::PostAppEvent(gui::kEventKeyboard, Value(c.leave_key), {}, kind);
    Drain();
    EXPECT_EQ(form->editor.row(1), c.kind_after);
    EXPECT_EQ(gui::AppFocus(), form->cargo.at(static_cast<size_t>(c.focus_row - 1)).control);
    (void)JUV_WIN_CLOSE(DefinedWindowIndex(c.profile->memo ? "Win_SMEMO" : "Win_STEXTE"),
                        c.profile->memo ? "Win_SMEMO" : "Win_STEXTE", /*skip_question=*/true);
    Drain();
    ReleaseClosedCodeListEditors();
  }
}

TEST_F(DialogTest, F2InTheKindFieldStartsANewKind) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  TypeAndLeave(form, 1, "ABC");
  (void)gui::SetAppFocus(form->cargo.at(0).control);
  responder_.AnswerKey(kKeyEsc);
  form->Keyboard(gui::FunctionKey(2));
  EXPECT_EQ(LastBox(), "Neue Kennzeichen-Art: ABC anlegen?|Achtung: Service-Funktion!");
}

TEST_F(DialogTest, CtrlKeysMoveThroughTheCodesOnlyWhileBrowsing) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  TypeAndLeave(form, 1, "VL ");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyPageDown);
  EXPECT_EQ(form->editor.row(1), "VL ");
  EXPECT_EQ(form->editor.EditMode, "READ");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(form->editor.row(3), "C03");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyLeft);
  EXPECT_EQ(form->editor.row(3), "B02");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyPageUp);
  EXPECT_EQ(form->editor.row(3), "A01");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyRight);
  EXPECT_EQ(form->editor.row(3), "B02");

  form->Aendern("KZ");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyPageUp);
  EXPECT_EQ(form->editor.row(3), "B02") << "no move while a code is edited";
}

// After a save the form shows the saved code, whichever way it was saved.
TEST_F(DialogTest, SavedCodeStaysShown) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  form->editor.lBerechtigung = true;
  for (const bool by_keys : {false, true}) {
    SCOPED_TRACE(by_keys ? "Ctrl+Return" : "button");
    TypeAndLeave(form, 1, "VL ");
    form->Keyboard(gui::kKeyCtrl + gui::kKeyRight);
    ASSERT_EQ(form->editor.row(3), "B02");
    form->Aendern("KZ");
    ASSERT_EQ(form->editor.EditMode, "WRITE");
    gui::Object* text = form->cargo.at(3).control;
    (void)gui::SetAppFocus(text);
    Drain();
    form->cargo.at(3).value = Value(by_keys ? std::string("Verlag Bee") : std::string("Verlag B2"));
    if (auto* field = dynamic_cast<QpGet*>(text)) field->SetData();
    if (by_keys) {
      responder_.AnswerKey(kKeyReturn);
      gui::PostAppEvent(gui::kEventKeyboard, Value(gui::kKeyCtrlReturn), Value(), text);
    } else {
      gui::PostAppEvent(gui::kEventActivate, Value(), Value(), SaveButton(*form));
    }
    Drain();
    EXPECT_EQ(form->editor.EditMode, "READ");
    EXPECT_EQ(form->editor.row(1), "VL ");
    EXPECT_EQ(form->editor.row(3), "B02");
    EXPECT_EQ(form->editor.row(4).substr(0, 9), by_keys ? "Verlag Be" : "Verlag B2");
  }
}

// As a click or Space on the code's save button: the button has the focus
// when the save disables it, so the focus leaves it before it is sent back
// to the code; on that way it must not pass the kind's field, whose check
// would load the kind's first code.
TEST_F(DialogTest, SavedCodeStaysShownWhenItsButtonHadTheFocus) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  form->editor.lBerechtigung = true;
  TypeAndLeave(form, 1, "VL ");
  form->Keyboard(gui::kKeyCtrl + gui::kKeyRight);
  ASSERT_EQ(form->editor.row(3), "B02");
  form->Aendern("KZ");
  ASSERT_EQ(form->editor.EditMode, "WRITE");
  gui::Object* text = form->cargo.at(3).control;
  (void)gui::SetAppFocus(text);
  Drain();
  form->cargo.at(3).value = Value(std::string("Verlag B2"));
  if (auto* field = dynamic_cast<QpGet*>(text)) field->SetData();
  JUVPushButton* save = nullptr;  // the code row's, made after the kind row's
  for (JUVPushButton* b : form->JUV_PushButtons) {
    if (b->TipText.IsChar() && b->TipText.AsString() == "Speichern") save = b;
  }
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(save->enabled());
  (void)gui::SetAppFocus(save);
  Drain();
  gui::PostAppEvent(gui::kEventActivate, Value(), Value(), save);
  Drain();
  EXPECT_EQ(form->editor.EditMode, "READ");
  EXPECT_EQ(form->editor.row(1), "VL ");
  EXPECT_EQ(form->editor.row(3), "B02");
  EXPECT_EQ(form->editor.row(4).substr(0, 9), "Verlag B2");
  EXPECT_EQ(gui::AppFocus(), form->cargo.at(2).control);
}

TEST_F(DialogTest, KindMoveLoadsTheKindThroughThePostedEnter) {
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  form->editor.lBerechtigung = true;
  TypeAndLeave(form, 1, "MWS");
  form->Move("VOR", "ART");
  EXPECT_EQ(form->editor.row(1), "PAR");
  Drain();
  EXPECT_EQ(form->editor.row(3), "VSA");
}

// A code or kind picked through a search button, which took the focus when
// it was clicked, hands the focus back to the field picked for, with that
// field's hint in the hint line, in both editors.
TEST_F(DialogTest, SearchButtonHandsTheFocusBackToItsFieldWithItsHint) {
  MakeStexte(StexteRows());
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "A_D", "Anrede", "Zeile 0"), Row("MTT", "B_D", "Betreff", "Zeile 1")});
  int answer = 0;
  const auto pick = [&answer](std::string_view, std::string_view, gui::Object*) { return answer; };
  const CodeListPicker stexte = SetStexteAuskunft(pick);
  const CodeListPicker smemo = SetSmemoAuskunft(pick);
  struct Case {
    const char* name;
    const CodeListProfile* profile;
    const char* alias;
    const char* kind;
    const char* code;
  };
  const Case cases[] = {{"STEXTE", &StexteProfile(), "STEXTE", "VL ", "VL B02"},
                        {"SMEMO", &SmemoProfile(), "SMEMO", "MTT", "MTTB_D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodeListDialog* form = OpenCodeListEditor(*c.profile);
    Drain();
    ASSERT_NE(form, nullptr);
    TypeAndLeave(form, 1, c.kind);
    Drain();
    gui::Object* code = form->cargo.at(2).control;
    (void)gui::SetAppFocus(code);
    Drain();
    const std::string hint = form->MeldeZeile->caption().AsString();
    ASSERT_EQ(hint, "Eingabe Kennzeichen  ( F2: Neuanlage; F3: Suchen )");
    JUVPushButton* search = nullptr;
    for (JUVPushButton* b : form->JUV_PushButtons) {
      if (b->TipText.IsChar() && b->TipText.AsString() == "Suche nach Kennzeichen") search = b;
    }
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(LESEN(c.alias, 1, Value(std::string(c.code))));
    answer = static_cast<int>(Tables().Find(c.alias)->recno());
    (void)gui::SetAppFocus(search);  // as the click does
    Drain();
    search->HandleEvent(gui::kEventActivate, {}, {});
    Drain();
    EXPECT_EQ(form->editor.row(3), std::string(c.code).substr(3));
    EXPECT_EQ(gui::AppFocus(), code)
        << (dynamic_cast<JUVPushButton*>(gui::AppFocus()) != nullptr ? "a button" : "elsewhere");
    EXPECT_EQ(form->MeldeZeile->caption().AsString(), hint);
  }
  (void)SetStexteAuskunft(stexte);
  (void)SetSmemoAuskunft(smemo);
}

// After a print, given up in the print choice or printed, the field that
// had the focus before the print button was clicked has it again, with its
// hint in the hint line.
TEST_F(DialogTest, PrintHandsTheFocusBackToTheFieldWithItsHint) {
  plat::report::RecordingEngine engine;
  ReportEngineScope engine_scope(&engine);
  CodeListDialog* form = OpenTexts();
  ASSERT_NE(form, nullptr);
  auto* texts = dynamic_cast<STEXTE_JUVGetDialog*>(form);
  ASSERT_NE(texts, nullptr);
  TypeAndLeave(form, 1, "VL ");
  Drain();
  JUVPushButton* print = nullptr;
  for (JUVPushButton* b : form->JUV_PushButtons) {
    if (b->TipText.IsChar() &&
        b->TipText.AsString() == "Druck Kennzeichen der aktuellen Kennzeichen-Art") {
      print = b;
    }
  }
  ASSERT_NE(print, nullptr);
  // Given up in the print choice, and printed into the preview.
  for (const bool printed : {false, true}) {
    SCOPED_TRACE(printed);
    gui::Object* field = form->cargo.at(2).control;
    (void)gui::SetAppFocus(field);
    Drain();
    const std::string hint = form->MeldeZeile->caption().AsString();
    ASSERT_EQ(hint, "Eingabe Kennzeichen  ( F2: Neuanlage; F3: Suchen )");
    texts->bPreDruck = [printed](const PreDruckArgs&) {
      PreDruckErgebnis chosen;
      if (printed) {
        chosen.cFormular = "Kennzeichen_Liste.lst";
        chosen.nAnzahl = 1;
        chosen.lPreview = true;
      }
      return chosen;
    };
    (void)gui::SetAppFocus(print);  // as the click does
    Drain();
    print->HandleEvent(gui::kEventActivate, {}, {});
    Drain();
    EXPECT_EQ(gui::AppFocus(), field)
        << (dynamic_cast<JUVPushButton*>(gui::AppFocus()) != nullptr ? "a button" : "elsewhere");
    EXPECT_EQ(form->MeldeZeile->caption().AsString(), hint);
  }
}

TEST_F(DialogTest, MemoEditorHasItsOwnButtonsAndMemoField) {
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "B_D", "Betreff", "Zeile 1")});
  CodeListDialog* form = OpenCodeListEditor(SmemoProfile());
  Drain();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->JUV_PushButtons.size(), 21u);
  EXPECT_EQ(form->title(), " Standard-MEMOs (SMEMO) 2.01");
  TypeAndLeave(form, 1, "MTT");
  EXPECT_EQ(form->editor.row(5), "Zeile 1");
  EXPECT_TRUE(form->JUV_PushButtons.back()->enabled()) << "the memo button in every mode";
  auto* memo = dynamic_cast<gui::MultiLineEdit*>(form->cargo.at(4).control);
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->editable());
  form->Aendern("KZ");
  EXPECT_TRUE(memo->editable());
  EXPECT_TRUE(form->JUV_PushButtons.back()->enabled());
}

// Both editors at the scalings the program chooses for the screen's width:
// every control inside the window and readable, and the window no wider
// than the screen where the profile's own width is not.
TEST_F(DialogTest, EditorsFitTheirWindowsAtEveryScaling) {
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "B_D", "Betreff", "Zeile 1")});
  struct Case {
    int desktop;
    double size_faktor;
    const char* font;
    const char* fixed_font;
    double fixed_points;
    double points;
  };
  constexpr Case kCases[] = {{640, 1, "7.Arial", "7.Courier", 8, 7},
                             {800, 1.2, "8.Arial", "8.Courier", 9, 7},
                             {1024, 1.7, "13.Arial", "15.Courier", 8, 7},
                             {1280, 2.2, "13.Arial", "15.Courier", 8, 7}};
  for (const Case& c : kCases) {
    for (const CodeListProfile* profile : {&SmemoProfile(), &StexteProfile()}) {
      SCOPED_TRACE(std::to_string(c.desktop) + " " + std::string(profile->table));
      PublicVars().DeskTopSize = {c.desktop, c.desktop * 3 / 4};
      PublicVars().SizeFaktor = c.size_faktor;
      PublicVars().JUVFont = c.font;
      PublicVars().JUV_Font_Fix = c.fixed_font;
      PublicVars().FixFontPoints = c.fixed_points;
      PublicVars().StdFontPoints = c.points;
      if (profile == &StexteProfile()) MakeStexte(StexteRows());
      CodeListDialog* form = OpenCodeListEditor(*profile);
      ASSERT_NE(form, nullptr);
      Drain();
      const std::vector<std::string> problems = gui::LayoutProblems(*form);
      EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
      EXPECT_LE(form->size().width, std::max(c.desktop, SizeBlock(profile->width)));
      const std::vector<WindowRow> rows = aJUVWindows();
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == profile->registry_row && rows[i].window != nullptr) {
          (void)JUV_WIN_CLOSE(static_cast<int>(i) + 1, rows[i].name, /*skip_question=*/true);
        }
      }
      Drain();
      ReleaseClosedCodeListEditors();
    }
  }
}

TEST_F(DialogTest, MemoWindowChangesTheMemoOnlyWhileACodeIsEdited) {
  MakeSmemo({Row("000", "000", "Arten"), Row("000", "MTT", "Mailtexte"),
             Row("MTT", "B_D", "Betreff", "Zeile 1")});
  auto* form = dynamic_cast<SMEMO_JUVGetDialog*>(OpenCodeListEditor(SmemoProfile()));
  ASSERT_NE(form, nullptr);
  TypeAndLeave(form, 1, "MTT");
  std::vector<CodeListMemoArgs> shown;
  const MemoShower before = SetMemoShower([&shown](const CodeListMemoArgs& args) {
    shown.push_back(args);
    return std::optional<std::string>(args.text + "\r\nZeile 2");
  });
  form->Memo_Window();
  form->Aendern("KZ");
  form->Memo_Window();
  (void)SetMemoShower(before);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Standard-MEMO");
  EXPECT_FALSE(shown[0].editable);
  EXPECT_EQ(shown[1].title, "Standard-MEMO ändern");
  EXPECT_TRUE(shown[1].editable);
  EXPECT_EQ(shown[1].text, "Zeile 1") << "the first call changed nothing";
  EXPECT_EQ(form->editor.row(5), "Zeile 1\r\nZeile 2");
  EXPECT_TRUE(form->Geaendert());
}

}  // namespace
}  // namespace juv
