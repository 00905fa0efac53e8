#include "util/texts/code_list_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/base/program_end.h"
#include "platform/table/table_context.h"
#include "platform/table/table_file.h"
#include "util/texts/code_list_lookups.h"
#include "util/texts/code_list_test_fixture.h"

namespace juv {
namespace {

using plat::Value;

class EditorTest : public CodeListTest {
 protected:
  void OpenTexts(const std::vector<std::vector<Value>>& rows = StexteRows()) {
    MakeStexte(rows);
    OpenStexte();
    editor_ = std::make_unique<CodeListEditor>(StexteProfile());
    (void)editor_->Fill_Cargo("CLEAR");
  }

  // SMEMO: "000"/"000", kinds MTT (codes "   ", B_D, T_D), PAR (GFT) and ZZZ.
  void OpenMemos(bool with_000 = true) {
    std::vector<std::vector<Value>> rows = {
        Row("000", "MTT", "Mailtexte"), Row("MTT", "B_D", "Betreff"), Row("MTT", "T_D", "Text"),
        Row("MTT", "   ", "Ohne Kennzeichen"), Row("000", "PAR", "Parameter"),
        Row("PAR", "GFT", "Feiertage"), Row("000", "ZZZ", "Zett-Art")};
    for (auto& r : rows) r[3] = Value(std::string("Memo ") + r[1].AsString());
    if (with_000) rows.insert(rows.begin(), Row("000", "000", "Arten"));
    MakeSmemo(rows);
    OpenSmemo();
    editor_ = std::make_unique<CodeListEditor>(SmemoProfile());
    (void)editor_->Fill_Cargo("CLEAR");
  }

  // Shows the kind as a user typing it and leaving the field.
  CodeListShow Enter(const std::string& kind) {
    editor_->row(1) = kind;
    return editor_->Check_Input(1);
  }

  // Runs the action and the Enter it posts, as the event loop would.
  CodeListShow Run(const CodeListShow& show) {
    if (show.post_enter_row == 0) return show;
    return editor_->Check_Input(show.post_enter_row);
  }

  std::string Kind() const { return editor_->row(1); }
  std::string Code() const { return editor_->row(3); }

  std::unique_ptr<CodeListEditor> editor_;
};

// ---- moves ----------------------------------------------------------------

struct MoveCase {
  const char* name;
  bool memo;
  const char* kind;  // shown before the move ("" : empty form)
  const char* code;
  const char* action;
  const char* what;
  const char* message;  // "" : none
  const char* kind_after;
  const char* code_after;
};

constexpr MoveCase kMoveCases[] = {
    {"first kind reaches $$$ below 000", false, "", "", "ANFANG", "ART", "", "$$$", "EUR"},
    {"last kind passes over the sentinel ZZZ", false, "MWS", "", "ENDE", "ART", "", "VL ", "A01"},
    {"next kind", false, "MWS", "", "VOR", "ART", "", "PAR", "VSA"},
    {"next kind still reaches ZZZ", false, "VL ", "", "VOR", "ART", "", "ZZZ", "   "},
    {"next kind beyond the last", false, "ZZZ", "", "VOR", "ART", "Dateiende erreicht!", "ZZZ",
     "   "},
    {"previous kind", false, "MWS", "", "ZURÜCK", "ART", "", "KDA", "   "},
    {"previous kind before the first", false, "$$$", "", "ZURÜCK", "ART", "Dateianfang erreicht!",
     "$$$", "EUR"},
    {"first code", false, "VL ", "C03", "ANFANG", "KZ", "", "VL ", "A01"},
    {"last code passes over ZZZ", false, "VL ", "A01", "ENDE", "KZ", "", "VL ", "C03"},
    {"next code with an empty code field", false, "VL ", "   ", "VOR", "KZ", "", "VL ", "B02"},
    {"next code still reaches ZZZ", false, "VL ", "C03", "VOR", "KZ", "", "VL ", "ZZZ"},
    {"next code beyond the last", false, "VL ", "ZZZ", "VOR", "KZ", "Dateiende erreicht!", "VL ",
     "ZZZ"},
    {"previous code before the first", false, "VL ", "A01", "ZURÜCK", "KZ",
     "Dateianfang erreicht!", "VL ", "A01"},
    {"previous code with an empty field", false, "VL ", "   ", "ZURÜCK", "KZ",
     "Dateianfang erreicht!", "VL ", "A01"},
    {"first code of a kind without codes", false, "KDA", "", "ANFANG", "KZ",
     "Keine Kennzeichen angelegt!", "KDA", "   "},
    {"last code of a kind without codes", false, "KDA", "", "ENDE", "KZ",
     "Keine Kennzeichen angelegt!", "KDA", "   "},
    {"next code of a kind without codes", false, "KDA", "", "VOR", "KZ", "Dateiende erreicht!",
     "KDA", "   "},
    // The memo editor: "000"/"000" is no kind, "zzz" is its sentinel.
    {"memo: first kind steps past 000", true, "", "", "ANFANG", "ART", "", "MTT", "   "},
    {"memo: previous kind stops before 000", true, "MTT", "", "ZURÜCK", "ART",
     "Dateianfang erreicht!", "MTT", "   "},
    {"memo: previous kind from the second", true, "PAR", "", "ZURÜCK", "ART", "", "MTT", "   "},
    {"memo: last kind reaches ZZZ below zzz", true, "MTT", "", "ENDE", "ART", "", "ZZZ", "   "},
    {"memo: last code", true, "MTT", "B_D", "ENDE", "KZ", "", "MTT", "T_D"},
    {"memo: next code", true, "MTT", "   ", "VOR", "KZ", "", "MTT", "B_D"},
};

TEST_F(EditorTest, MovesReachTheRecordAndSayWhyNot) {
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.name);
    if (c.memo) {
      OpenMemos();
    } else {
      OpenTexts();
    }
    editor_->lBerechtigung = true;  // locked kinds show without a question
    if (*c.kind != '\0') Enter(c.kind);
    if (*c.code != '\0') editor_->row(3) = c.code;
    const size_t boxes_before = Boxes().size();
    (void)Run(editor_->Move(Value(c.action), Value(c.what)));
    const std::vector<std::string> boxes = Boxes();
    if (*c.message == '\0') {
      EXPECT_EQ(boxes.size(), boxes_before);
    } else {
      ASSERT_EQ(boxes.size(), boxes_before + 1);
      EXPECT_EQ(boxes.back(), c.message);
    }
    EXPECT_EQ(Kind(), c.kind_after);
    EXPECT_EQ(Code(), c.code_after);
    editor_.reset();
    ASSERT_TRUE(Tables().CloseAll().ok());
    std::filesystem::remove_all(root_ / "F/ALLGEM/DATEN");
    std::filesystem::create_directories(root_ / "F/ALLGEM/DATEN");
  }
}

TEST_F(EditorTest, KindMoveSetsTheFieldAndLeavesTheLoadToTheEnter) {
  OpenTexts();
  editor_->lBerechtigung = true;
  Enter("MWS");
  const CodeListShow show = editor_->Move(Value("VOR"), Value("ART"));
  EXPECT_EQ(show.post_enter_row, 1);
  EXPECT_EQ(show.focus_row, 1);
  EXPECT_EQ(Kind(), "PAR");
  EXPECT_EQ(Code(), "E07") << "the code rows load only when the Enter arrives";
  (void)Run(show);
  EXPECT_EQ(Code(), "VSA");
}

TEST_F(EditorTest, WrongMoveArgumentsAreNamed) {
  OpenTexts();
  (void)editor_->Move(Value("VOR"), Value("XX"));
  EXPECT_EQ(LastBox(), "cArt nicht definiert:XX");
  (void)editor_->Move(Value("HIN"), Value("KZ"));
  EXPECT_EQ(LastBox(), "Action nicht definiert:HIN");
}

TEST_F(EditorTest, MemoFirstKindWithoutTheHeadOfKindsShowsTheSecondKind) {
  OpenMemos(/*with_000=*/false);
  editor_->lBerechtigung = true;
  const CodeListShow show = editor_->Move(Value("ANFANG"), Value("ART"));
  EXPECT_EQ(Kind(), "PAR");
  (void)Run(show);
  EXPECT_EQ(Kind(), "PAR");
}

TEST_F(EditorTest, EmptyTableFirstKindClearsTheForm) {
  OpenTexts({});
  (void)Run(editor_->Move(Value("ANFANG"), Value("ART")));
  EXPECT_EQ(Kind(), "   ");
  EXPECT_TRUE(Boxes().empty());
}

// ---- field checks ---------------------------------------------------------

TEST_F(EditorTest, KindValuesThatAreNoKindClearTheForm) {
  OpenTexts();
  for (const char* kind : {"000", "   ", "V!L", "!  "}) {
    SCOPED_TRACE(kind);
    editor_->lBerechtigung = true;
    Enter("MWS");
    ASSERT_EQ(Code(), "E07");
    Enter(kind);
    EXPECT_EQ(Kind(), "   ");
    EXPECT_EQ(Code(), "   ");
    EXPECT_EQ(editor_->row(2), std::string(40, ' '));
    EXPECT_EQ(editor_->row(5), std::string(70, ' '));
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorTest, UnknownKindKeepsTheKindAndBlanksTheRest) {
  OpenTexts();
  Enter("VL ");
  Enter("XYZ");
  EXPECT_EQ(Kind(), "XYZ");
  EXPECT_EQ(editor_->row(2), std::string(40, ' '));
  EXPECT_EQ(Code(), "   ");
  EXPECT_FALSE(editor_->JUV_Enable().fields[2]) << "no code under a kind that does not exist";
  Enter("VL ");
  EXPECT_TRUE(editor_->JUV_Enable().fields[2]);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditorTest, LockedKindAsksOnceAndThe277OpensThemAllForTheWindow) {
  OpenTexts();
  responder_.AnswerKey(kKeyReturn);
  EXPECT_EQ(Enter("MWS").focus_row, 1) << "back to the kind field";
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].title, "Kennzeichen gesperrt!");
  EXPECT_EQ(LastBox(),
            "Diese Kennzeichen-Art darf nur durch den Service verändert werden:|MWS|...oder es gibt "
            "ein Programm zur Pflege der Kennzeichen-Art.");
  EXPECT_EQ(Kind(), "   ") << "the default button clears the form";

  responder_.AnswerKey(kKeySpecialFunctions);
  Enter("MWS");
  EXPECT_EQ(Kind(), "MWS");
  EXPECT_EQ(Code(), "E07");
  EXPECT_EQ(editor_->service_text, "[Service-Only-Kennzeichen]");
  Enter("PAR");
  EXPECT_EQ(Code(), "VSA");
  EXPECT_EQ(Boxes().size(), 2u) << "no further question in this window";
  Enter("VL ");
  EXPECT_EQ(editor_->service_text, "");
}

TEST_F(EditorTest, CodeFieldChecks) {
  OpenTexts();
  Enter("VL ");
  editor_->row(3) = "B02";
  (void)editor_->Check_Input(3);
  EXPECT_EQ(editor_->row(4), PadTo("Verlag B", 40));

  editor_->row(3) = "Q99";
  const CodeListShow missing = editor_->Check_Input(3);
  EXPECT_EQ(missing.status, "Kennzeichen nicht angelegt: Q99");
  EXPECT_EQ(editor_->row(4), PadTo("Verlag B", 40)) << "the texts shown before stay";

  editor_->row(3) = "   ";
  (void)editor_->Check_Input(3);
  EXPECT_EQ(Code(), "A01") << "a blank code returns to the kind and its first code";
}

TEST_F(EditorTest, MemoBlankCodeShowsTheMemoWithTheBlankCode) {
  OpenMemos();
  Enter("MTT");
  editor_->row(3) = "T_D";
  (void)editor_->Check_Input(3);
  editor_->row(3) = "   ";
  (void)editor_->Check_Input(3);
  EXPECT_EQ(editor_->row(4), PadTo("Ohne Kennzeichen", 30));
  EXPECT_EQ(editor_->row(5), "Memo    ");
}

TEST_F(EditorTest, ClosingRunsNoCheck) {
  OpenTexts();
  editor_->row(1) = "000";
  editor_->row(3) = "ABC";
  (void)editor_->Check_Input(1, /*closing=*/true);
  EXPECT_EQ(Kind(), "000");
}

TEST_F(EditorTest, FillCargoOfAForeignCodeClearsTextsAndEndsMemos) {
  OpenTexts();
  Enter("VL ");
  ASSERT_TRUE(LESEN("STEXTE", 1, Value("PARVSA")));
  const CodeListShow show = editor_->Fill_Cargo("KZ", Value(static_cast<double>(
                                                          Tables().Find("STEXTE")->recno())));
  EXPECT_EQ(Kind(), "   ");
  EXPECT_EQ(show.focus_row, 1);
  editor_.reset();
  ASSERT_TRUE(Tables().CloseAll().ok());

  OpenMemos();
  Enter("MTT");
  ASSERT_TRUE(LESEN("SMEMO", 1, Value("PARGFT")));
  const double recno = Tables().Find("SMEMO")->recno();
  EXPECT_THROW((void)editor_->Fill_Cargo("KZ", Value(recno)), ProgramEnd);
  EXPECT_EQ(LastBox(), "Programmfehler Fill_Cargo/KZ:          7 Abbruch!");
}

TEST_F(EditorTest, EnableFollowsTheModeAndEndsOnAnUnknownOne) {
  OpenTexts();
  Enter("VL ");
  CodeListEnabling e = editor_->JUV_Enable();
  EXPECT_EQ(e.fields, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_EQ(e.mask_flag, 1);
  editor_->EditMode = "WRITE";
  editor_->WriteMode = "ART";
  e = editor_->JUV_Enable();
  EXPECT_EQ(e.fields, (std::array<bool, 5>{false, true, false, false, false}));
  EXPECT_EQ(e.mask_flag, 2);
  editor_->WriteMode = "KZ";
  e = editor_->JUV_Enable();
  EXPECT_EQ(e.fields, (std::array<bool, 5>{false, false, false, true, true}));
  EXPECT_EQ(e.mask_flag, 3);
  editor_->WriteMode = "XX";
  EXPECT_THROW((void)editor_->JUV_Enable(), ProgramEnd);
  EXPECT_EQ(LastBox(), "Programmfehler JUV_Enable/Edit/WriteMode= WRITE/XX Abbruch!");
}

// ---- choice ---------------------------------------------------------------

TEST_F(EditorTest, ChoiceLoadsTheChosenCodeAndZeroLeavesTheForm) {
  OpenTexts();
  Enter("VL ");
  std::string asked_kind;
  int answer = 0;
  const CodeListPicker before =
      SetStexteAuskunft([&](std::string_view kind, std::string_view, plat::gui::Object*) {
        asked_kind = std::string(kind);
        return answer;
      });
  CodeListShow show;
  EXPECT_EQ(editor_->Auswahl(Value(3), &show), 0);
  EXPECT_EQ(Code(), "A01");
  ASSERT_TRUE(LESEN("STEXTE", 1, Value("VL C03")));
  answer = static_cast<int>(Tables().Find("STEXTE")->recno());
  EXPECT_EQ(editor_->Auswahl(Value(3), &show), answer);
  EXPECT_EQ(asked_kind, "VL ");
  EXPECT_EQ(Code(), "C03");
  EXPECT_EQ(editor_->row(4), PadTo("Verlag C", 40));
  (void)SetStexteAuskunft(before);

  EXPECT_THROW((void)editor_->Auswahl(Value(2), &show), ProgramEnd);
  EXPECT_EQ(LastBox(), "Falscher Aufruf STEXTE_Auswahl!|nIndex =   2|Programm wird abgebrochen!");
}

// ---- new, change, delete --------------------------------------------------

TEST_F(EditorTest, NewKindNeedsTheServiceKey) {
  OpenTexts();
  editor_->row(1) = "ABC";
  responder_.AnswerKey(kKeyReturn);
  (void)editor_->Neu(Value("ART"));
  EXPECT_EQ(LastBox(), "Neue Kennzeichen-Art: ABC anlegen?|Achtung: Service-Funktion!");
  EXPECT_FALSE(Exists("STEXTE", "000ABC")) << "~Ja alone creates nothing";
  EXPECT_EQ(editor_->EditMode, "READ");

  responder_.AnswerKey(kKeySpecialFunctions);
  const CodeListShow show = editor_->Neu(Value("ART"));
  EXPECT_EQ(editor_->EditMode, "WRITE");
  EXPECT_EQ(editor_->WriteMode, "ART");
  EXPECT_EQ(show.focus_row, 2);
  EXPECT_TRUE(Exists("STEXTE", "000ABC"));
  editor_->row(2) = "Neue Art";
  CodeListShow saved;
  ASSERT_TRUE(editor_->Speichern(&saved));
  EXPECT_EQ(saved.focus_row, 3);
  EXPECT_EQ(editor_->EditMode, "READ");
  EXPECT_EQ(FieldOf("STEXTE", "000ABC", "BEZ"), PadTo("Neue Art", 40));
}

struct RefusalCase {
  const char* name;
  bool memo;
  const char* what;
  const char* kind;
  const char* code_answer;  // for a new code; nullptr: no prompt
  const char* box;
};

constexpr RefusalCase kRefusals[] = {
    {"M1 kind exists", false, "ART", "MWS", nullptr, "Das Kennzeichen: MWS ist bereits angelegt..."},
    {"M2 kind 000", false, "ART", "000", nullptr,
     "Das Kennzeichen: 000 ist ungültig!|Bitte geben Sie erst das neue Kennzeichen in das "
     "Eingabefeld|ein und klicken Sie dann auf 'Neu' bzw. drücken Sie danach|auf F2!"},
    {"M2 memo one line", true, "ART", "   ", nullptr, "Das Kennzeichen:     ist ungültig!"},
    {"M1 memo 000 exists", true, "ART", "000", nullptr,
     "Das Kennzeichen: 000 ist bereits angelegt..."},
    {"M5 code in unknown kind", false, "KZ", "XYZ", nullptr,
     "Die Kennzeichen-Art: XYZ ist ungültig!"},
    {"M6 code exists", false, "KZ", "VL ", "B02", "Das Kennzeichen: B02 ist bereits angelegt..."},
    {"M7 blank code", false, "KZ", "VL ", "", "Das Kennzeichen:     ist ungültig!|Bitte geben Sie "
     "erst das neue Kennzeichen in das Eingabefeld|ein und klicken Sie dann auf 'Neu' bzw. "
     "drücken Sie danach|auf F2!"},
    {"M9 wrong argument", false, "XX", "VL ", nullptr, "Programmfehler STEXTE_Neu - cArt"},
    {"M9 memo", true, "XX", "MTT", nullptr, "Programmfehler SMEMO_Neu - cArt"},
};

TEST_F(EditorTest, NewRefusesWithItsMessageAndWritesNothing) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    if (c.memo) {
      OpenMemos();
    } else {
      OpenTexts();
    }
    editor_->row(1) = c.kind;
    if (c.code_answer != nullptr) responder_.AnswerText(c.code_answer);
    const uint32_t count = *Tables().Find(c.memo ? "SMEMO_S" : "STEXTE_S")->RecordCount();
    (void)editor_->Neu(Value(c.what));
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(*Tables().Find(c.memo ? "SMEMO_S" : "STEXTE_S")->RecordCount(), count);
    EXPECT_EQ(editor_->EditMode, "READ");
    editor_.reset();
    ASSERT_TRUE(Tables().CloseAll().ok());
    std::filesystem::remove_all(root_ / "F/ALLGEM/DATEN");
    std::filesystem::create_directories(root_ / "F/ALLGEM/DATEN");
  }
}

TEST_F(EditorTest, NewCodeAsksForTheCodeAndUndoLeavesNoEmptyRecord) {
  OpenTexts();
  Enter("VL ");
  responder_.AnswerText("d04");
  responder_.AnswerKey(kKeyReturn);
  const CodeListShow show = editor_->Neu(Value("KZ"));
  const TestResponder::Shown prompt = Asked().at(0);
  EXPECT_EQ(prompt.kind, BoxKind::kCdInput);
  EXPECT_EQ(prompt.title, " Kennzeichen Neuanlage");
  EXPECT_EQ(LastBox(), "Neues Kennzeichen: D04 anlegen?");
  EXPECT_EQ(show.focus_row, 4);
  EXPECT_EQ(Code(), "D04");
  EXPECT_TRUE(Exists("STEXTE", "VL D04"));
  (void)editor_->Undo();
  EXPECT_EQ(editor_->EditMode, "READ");
  EXPECT_FALSE(Exists("STEXTE", "VL D04"));
  EXPECT_EQ(Code(), "ZZZ") << "the code after the one that went";

  responder_.AnswerCancel();
  (void)editor_->Neu(Value("KZ"));
  EXPECT_EQ(editor_->EditMode, "READ");
}

// Answers like the test responder and lets a test act while a question is
// shown, as another workstation would meanwhile.
class ActingResponder : public TestResponder {
 public:
  ActingResponder() : TestResponder(Policy::kTakeDefault) {}
  int Meldung(const MeldungArgs& args) override {
    if (!args.lines.empty() && args.lines.front() == question && act) std::exchange(act, {})();
    return TestResponder::Meldung(args);
  }
  std::string question;
  std::function<void()> act;
};

// A kind or code another workstation made while the question waited is not
// made a second time.
TEST_F(EditorTest, NewMadeElsewhereWhileTheQuestionWaitsIsNotMadeTwice) {
  struct Case {
    const char* what;
    const char* question;
    const char* art;
    const char* kz;
    const char* message;
  };
  const Case cases[] = {
      {"KZ", "Neues Kennzeichen: D04 anlegen?", "VL ", "D04",
       "Das Kennzeichen: D04 ist bereits angelegt..."},
      {"ART", "Neue Kennzeichen-Art: NEU anlegen?", "000", "NEU",
       "Das Kennzeichen: NEU ist bereits angelegt..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTexts();
    ActingResponder responder;
    ResponderScope scope(responder);
    Enter(std::string(c.what) == "KZ" ? "VL " : "NEU");
    responder.question = c.question;
    responder.act = [&] {
      plat::table::OpenOptions other;
      other.path = plat::os::HostPath(kStexte);
      other.mode = plat::table::ShareMode::kShared;
      other.indexes = {plat::os::HostPath(R"(F:\ALLGEM\DATEN\STEXTEK1.NTX)")};
      auto area = plat::table::WorkArea::Open(other);
      ASSERT_TRUE(area.ok());
      ASSERT_TRUE((*area)->AppendBlank().ok());
      ASSERT_TRUE((*area)->Put("ART", Value(c.art)).ok());
      ASSERT_TRUE((*area)->Put("KZ", Value(c.kz)).ok());
      ASSERT_TRUE((*area)->Close().ok());
    };
    if (std::string(c.what) == "KZ") {
      responder.AnswerText("D04");
      responder.AnswerKey(kKeyReturn);
    } else {
      responder.AnswerKey(kKeySpecialFunctions);
    }
    (void)editor_->Neu(Value(c.what));
    ASSERT_FALSE(responder.MessageLines().empty());
    EXPECT_EQ(responder.MessageLines().back(), c.message);
    EXPECT_EQ(editor_->EditMode, "READ");
    plat::table::WorkArea* read = Tables().Find("STEXTE");
    int found = 0;
    for (bool more = LESEN("STEXTE", 1, Value(std::string(c.art) + c.kz)); more && !read->eof();
         more = read->Skip(1).ok()) {
      const plat::Result<plat::Value> art = read->Get("ART");
      const plat::Result<plat::Value> kz = read->Get("KZ");
      if (art->AsString() != c.art || kz->AsString() != c.kz) break;
      ++found;
    }
    EXPECT_EQ(found, 1);
    (void)Tables().CloseAll();
  }
}

TEST_F(EditorTest, ChangeLocksTheRecordAndRefusesWhileAnotherHoldsIt) {
  OpenTexts();
  Enter("VL ");
  editor_->row(3) = "B02";
  (void)editor_->Check_Input(3);

  plat::table::WorkArea* holder = HoldRecord(kStexte, "ANDERER", "VL B02");
  ASSERT_NE(holder, nullptr);

  (void)editor_->Aendern(Value("KZ"));
  EXPECT_EQ(LastBox(), "Datensatz wird z.Zt. bearbeitet,|bitte versuchen Sie es später noch einmal...");
  EXPECT_EQ(editor_->EditMode, "READ");
  ASSERT_TRUE(holder->Unlock().ok());

  const CodeListShow show = editor_->Aendern(Value("KZ"));
  EXPECT_EQ(editor_->EditMode, "WRITE");
  EXPECT_EQ(show.focus_row, 4);
  EXPECT_FALSE(editor_->Geaendert());
  editor_->row(5) = PadTo("2000002", 70);
  EXPECT_TRUE(editor_->Geaendert());
  EXPECT_FALSE(*holder->LockRecord()) << "the editor holds the record while it is edited";
  CodeListShow saved;
  ASSERT_TRUE(editor_->Speichern_Save(Value("NOINPUT!"), &saved));
  EXPECT_EQ(FieldOf("STEXTE", "VL B02", "BEZ2"), PadTo("2000002", 70));
  EXPECT_TRUE(*holder->LockRecord()) << "saving gave the lock back";
}

TEST_F(EditorTest, ChangeOfALockedKindAsksInTheTextEditorOnly) {
  OpenTexts();
  editor_->lBerechtigung = true;
  Enter("PAR");
  editor_->lBerechtigung = false;
  responder_.AnswerKey(kKeyReturn);
  (void)editor_->Aendern(Value("KZ"));
  EXPECT_EQ(Asked().back().title, "Kennzeichen gesperrt!");
  EXPECT_EQ(editor_->EditMode, "READ");
  responder_.AnswerKey(kKeySpecialFunctions);
  (void)editor_->Aendern(Value("ART"));
  EXPECT_EQ(editor_->EditMode, "WRITE");
  EXPECT_TRUE(editor_->lBerechtigung);
  editor_.reset();
  ASSERT_TRUE(Tables().CloseAll().ok());

  OpenMemos();
  editor_->lBerechtigung = true;
  Enter("PAR");
  editor_->lBerechtigung = false;
  const size_t before = Boxes().size();
  (void)editor_->Aendern(Value("KZ"));
  EXPECT_EQ(Boxes().size(), before);
  EXPECT_EQ(editor_->EditMode, "WRITE");
}

TEST_F(EditorTest, ChangeOfWhatIsNotThereIsRefused) {
  struct Case {
    const char* kind;
    const char* code;
    const char* what;
    const char* box;
  };
  const Case cases[] = {
      {"XYZ", "   ", "ART", "Das Kennzeichen: XYZ existiert nicht..."},
      {"VL ", "Q99", "KZ", "Das Kennzeichen: Q99 existiert nicht..."},
      {"VL ", "A01", "XX", "Programmfehler STEXTE_Aendern - cArt"},
  };
  OpenTexts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    editor_->row(1) = c.kind;
    editor_->row(3) = c.code;
    (void)editor_->Aendern(Value(c.what));
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(editor_->EditMode, "READ");
  }
}

TEST_F(EditorTest, ReadOnlyRefusesNewAndChange) {
  OpenTexts();
  Enter("VL ");
  editor_->lJUV_ReadOnly = true;
  (void)editor_->Neu(Value("KZ"));
  (void)editor_->Aendern(Value("KZ"));
  ASSERT_EQ(Asked().size(), 2u);
  EXPECT_EQ(Asked()[0].title, " Kein Zugriffsrecht!");
  EXPECT_EQ(editor_->EditMode, "READ");
}

TEST_F(EditorTest, SaveQuestionNeinKeepsEditing) {
  OpenTexts();
  Enter("VL ");
  (void)editor_->Aendern(Value("KZ"));
  editor_->row(4) = PadTo("Anders", 40);
  responder_.AnswerKey(kKeyEsc);
  CodeListShow show;
  EXPECT_TRUE(editor_->Speichern_Save(Value(1), &show));
  EXPECT_EQ(LastBox(), "Änderungen Speichern?");
  EXPECT_EQ(editor_->EditMode, "WRITE");
  (void)editor_->Undo();
  EXPECT_EQ(editor_->row(4), PadTo("Verlag A", 40)) << "undo restores the stored values";
}

TEST_F(EditorTest, DeleteCodeShowsTheNextCode) {
  OpenTexts();
  Enter("VL ");
  (void)editor_->Aendern(Value("KZ"));
  responder_.AnswerKey(kKeySpecialFunctions);
  const CodeListShow show = editor_->Delete();
  EXPECT_EQ(LastBox(), "Das Löschen von Kennzeichen ist dem Service vorbehalten...");
  EXPECT_FALSE(Exists("STEXTE", "VL A01"));
  EXPECT_EQ(Code(), "B02");
  EXPECT_EQ(show.focus_row, 3);
  EXPECT_EQ(editor_->EditMode, "READ");
}

// A deletion that does not reach the table says so: the code or kind is
// still there, and the user is not left to believe it gone.
TEST_F(EditorTest, DeleteThatFailsSaysSo) {
  struct Case {
    const char* what;
    const char* message;
  };
  const Case cases[] = {
      {"KZ", "Das Kennzeichen: A01 konnte nicht gelöscht werden!"},
      {"ART", "Die Kennzeichen-Art: VL  konnte nicht gelöscht werden!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTexts();
    Enter("VL ");
    (void)editor_->Aendern(Value(c.what));
    ASSERT_EQ(editor_->EditMode, "WRITE");
    responder_.AnswerKey(kKeySpecialFunctions);                          // service only
    if (std::string(c.what) == "ART") responder_.AnswerKey(kKeyReturn);  // ~Ja
    plat::table::TableFile::FailNthWrite(1);
    (void)editor_->Delete();
    plat::table::TableFile::FailNthWrite(0);
    const std::vector<std::string> lines = responder_.MessageLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.message);
    EXPECT_EQ(editor_->EditMode, "READ");
    EXPECT_TRUE(Exists("STEXTE", "000VL "));
    EXPECT_TRUE(Exists("STEXTE", "VL A01"));
    // Nor is the deletion written later, behind the message.
    (void)Tables().CloseAll();
    OpenStexte();
    EXPECT_TRUE(Exists("STEXTE", "000VL "));
    EXPECT_TRUE(Exists("STEXTE", "VL A01"));
    (void)Tables().CloseAll();
  }
}

TEST_F(EditorTest, DeleteWhileBrowsingIsAPositionError) {
  OpenTexts();
  Enter("VL ");
  responder_.AnswerKey(kKeySpecialFunctions);
  (void)editor_->Delete();
  EXPECT_EQ(LastBox(), "Programmfehler STEXTE_Delete - WriteMode-Positionierungsfehler!");
  EXPECT_TRUE(Exists("STEXTE", "VL A01"));
}

TEST_F(EditorTest, DeleteKindWithInhaltKeepsTheHeadAndJaRemovesAll) {
  OpenTexts();
  editor_->lBerechtigung = true;
  Enter("VL ");
  (void)editor_->Aendern(Value("ART"));
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(10);  // ~Inhalt
  (void)editor_->Delete();
  EXPECT_EQ(LastBox(), "Kennzeichen-Art löschen?");
  EXPECT_TRUE(Exists("STEXTE", "000VL "));
  EXPECT_FALSE(Exists("STEXTE", "VL A01"));
  EXPECT_FALSE(Exists("STEXTE", "VL ZZZ"));
  EXPECT_EQ(Kind(), "VL ");
  EXPECT_EQ(Code(), "   ");

  Enter("MWS");
  (void)editor_->Aendern(Value("ART"));
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  const CodeListShow show = editor_->Delete();
  EXPECT_FALSE(Exists("STEXTE", "000MWS"));
  EXPECT_FALSE(Exists("STEXTE", "MWSV19"));
  EXPECT_TRUE(Exists("STEXTE", "PARVSA"));
  EXPECT_EQ(Kind(), "PAR") << "the next kind in key order";
  EXPECT_EQ(show.focus_row, 1);
}

TEST_F(EditorTest, DeleteKindStopsAtAHeldCodeWhenTheUserGivesUp) {
  OpenTexts();
  Enter("VL ");
  ASSERT_NE(HoldRecord(kStexte, "ANDERER", "VL C03"), nullptr);

  (void)editor_->Aendern(Value("ART"));
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);  // ~Ja
  responder_.AnswerKey(kKeyReturn);  // ~OK: try again
  responder_.AnswerKey(kKeyEsc);     // ~Abbruch
  (void)editor_->Delete();
  EXPECT_EQ(LastBox(),
            "Konflikt SatzSperre( STEXTE_S )!|Bitte klicken Sie so oft 'OK' bis diese Meldung "
            "nicht mehr erscheint...");
  EXPECT_FALSE(Exists("STEXTE", "VL A01"));
  EXPECT_TRUE(Exists("STEXTE", "VL C03"));
  EXPECT_TRUE(Exists("STEXTE", "000VL ")) << "no codes left without their kind";
  EXPECT_EQ(editor_->EditMode, "READ");
}

TEST_F(EditorTest, MemoDeleteAsksItsOwnQuestions) {
  OpenMemos();
  Enter("MTT");
  editor_->row(3) = "B_D";
  (void)editor_->Check_Input(3);
  (void)editor_->Aendern(Value("KZ"));
  responder_.AnswerKey(kKeyEsc);
  (void)editor_->Delete();
  EXPECT_EQ(LastBox(), "Kennzeichen löschen?");
  EXPECT_EQ(Asked().back().buttons.at(0).caption, "~Nein");
  EXPECT_TRUE(Exists("SMEMO", "MTTB_D"));
  responder_.AnswerKey(kKeyReturn);
  (void)editor_->Delete();
  EXPECT_FALSE(Exists("SMEMO", "MTTB_D"));

  (void)editor_->Aendern(Value("ART"));
  responder_.AnswerKey(kKeyReturn);
  (void)editor_->Delete();
  EXPECT_EQ(LastBox(), "Das Löschen von Kennzeichen-Arten ist dem Service vorbehalten...");
  EXPECT_TRUE(Exists("SMEMO", "000MTT"));
  responder_.AnswerKey(kKeySpecialFunctions);
  responder_.AnswerKey(kKeyReturn);
  (void)editor_->Delete();
  EXPECT_EQ(Asked().back().buttons.size(), 2u) << "no ~Inhalt in the memo editor";
  EXPECT_FALSE(Exists("SMEMO", "000MTT"));
  EXPECT_FALSE(Exists("SMEMO", "MTTT_D"));
  EXPECT_EQ(Kind(), "PAR");
}

TEST_F(EditorTest, MemoSaveWritesTheMemoAndCountsTrailingChanges) {
  OpenMemos();
  Enter("MTT");
  editor_->row(3) = "T_D";
  (void)editor_->Check_Input(3);
  (void)editor_->Aendern(Value("KZ"));
  EXPECT_FALSE(editor_->Geaendert());
  editor_->row(5) += " ";
  EXPECT_TRUE(editor_->Geaendert());
  editor_->row(5) = "Zeile 1\r\nZeile 2";
  CodeListShow show;
  ASSERT_TRUE(editor_->Speichern(&show));
  EXPECT_EQ(FieldOf("SMEMO", "MTTT_D", "BEZMEMO"), "Zeile 1\r\nZeile 2");
}

TEST_F(EditorTest, ClosingANewRecordUnsavedRemovesIt) {
  OpenTexts();
  editor_->row(1) = "NEU";
  responder_.AnswerKey(kKeySpecialFunctions);
  (void)editor_->Neu(Value("ART"));
  ASSERT_TRUE(Exists("STEXTE", "000NEU"));
  editor_->DiscardAppended();
  EXPECT_FALSE(Exists("STEXTE", "000NEU"));
  EXPECT_EQ(editor_->EditMode, "READ");
}

}  // namespace
}  // namespace juv
