#include "util/accounts/konto_docs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/access/window_registry.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "framework/input/qp_get.h"
#include "framework/util/file_faults.h"
#include "framework/windows/win_close.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/layout_check.h"
#include "platform/gui/runtime.h"
#include "platform/os/os_status.h"
#include "platform/os/process.h"
#include "platform/table/table_file.h"
#include "platform/xbase/text_functions.h"
#include "util/accounts/accounts_test_fixture.h"

namespace juv {
namespace {

using plat::Value;
namespace gui = plat::gui;

class DocumentWindowTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    gui::EnsureApplication();
    PublicVars().SizeFaktor = 1;
    PublicVars().StdFontPoints = 6;
    PublicVars().FixFontPoints = 7;
    oMainWindow().lCheckZugangsberechtigung = false;
    ASSERT_TRUE(RegisterWindow(kDocumentWindowRow, {}).ok());
    previous_opener_ = plat::os::SetDesktopOpener([this](const std::string& target) {
      opened_.push_back(target);
      return plat::os::OsStatus::Ok();
    });
    previous_picker_ = SetDocumentPicker([this](JuvDbInfoArgs& args) {
      picked_keys_.push_back(args.SKey.AsString());
      return pick_;
    });
    previous_memo_ = SetDocumentMemoShower([this](const MemoShowArgs& args) {
      memo_shown_.push_back(args.cMemo);
      return memo_answer_.empty() ? args.cMemo : memo_answer_;
    });
  }

  void TearDown() override {
    if (OpenDocumentWindow() != nullptr) (void)JUV_WIN_CLOSE(RowIndex(), kDocumentWindowRow, true);
    for (int i = 0; i < 50 && gui::NextAppEvent() != gui::kEventNone; ++i) {
      gui::Dispatch(gui::AppEvent(1));
    }
    SetDocumentMemoShower(previous_memo_);
    SetDocumentPicker(previous_picker_);
    plat::os::SetDesktopOpener(previous_opener_);
    AccountsTest::TearDown();
  }

  static int RowIndex() {
    const std::vector<WindowRow> rows = aJUVWindows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].name == kDocumentWindowRow) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  // Three documents of 1000001 (1, 3, 42) and one of 1000002 (2), with files.
  void ThreeDocuments() {
    MakeSkudok({Document("0000001", "1000001", "Vertrag", "pdf"),
                Document("0000002", "1000002", "Fremd", "pdf"),
                Document("0000003", "1000001", "Brief", "txt"),
                Document("0000042", "1000001", "Notiz", "txt")});
    for (const char* name : {"0000001.pdf", "0000002.pdf", "0000003.txt", "0000042.txt"}) {
      std::ofstream(StoredHost(name), std::ios::binary) << name;
    }
  }

  Konto_Dokumente_JUVGetDialog* Open(const std::string& konto = "1000001") {
    OpenCallerTables();
    KONTO_DOCS(&caller_, konto, "XKUND", "XKUDOK", std::string(" ") + R"(F:\ALLGEM\DOKS\SKUND)");
    return OpenDocumentWindow();
  }

  static std::string Shown(Konto_Dokumente_JUVGetDialog* form, int row) {
    Object* control = form->cargo.at(static_cast<size_t>(row - 1)).control;
    if (auto* field = dynamic_cast<QpGet*>(control)) {
      const Value v = field->GetData(false);
      return v.IsChar() ? plat::xbase::Trim(v.AsString()) : std::string();
    }
    const Value& v = form->cargo.at(static_cast<size_t>(row - 1)).value;
    return v.IsChar() ? v.AsString() : std::string();
  }

  static void Type(Konto_Dokumente_JUVGetDialog* form, int row, const std::string& text) {
    MaskRow& r = form->cargo.at(static_cast<size_t>(row - 1));
    r.value = Value(text);
    if (auto* field = dynamic_cast<QpGet*>(r.control)) field->SetData();
    (void)form->Check_Input(row);
  }

  using Object = plat::gui::Object;
  CallingTestForm caller_;
  std::vector<std::string> opened_;
  std::vector<std::string> picked_keys_;
  std::vector<std::string> memo_shown_;
  int pick_ = 0;
  std::string memo_answer_;
  plat::os::DesktopOpener previous_opener_;
  DocumentPicker previous_picker_;
  DocumentMemoShower previous_memo_;
};

TEST_F(DocumentWindowTest, OpensOnTheAccountsLastDocument) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->title(), " Hinterlegte Dokumente 1.03 - für Konto: 1000001 Meier Musik");
  EXPECT_EQ(form->cPfad_Dokumente, R"(F:\ALLGEM\DOKS\SKUND\)");
  EXPECT_EQ(form->JUV_PushButtons.size(), 15u);
  EXPECT_EQ(Shown(form, 1), "0000042");
  EXPECT_EQ(Shown(form, 2), "Notiz");
  EXPECT_TRUE(form->oButton_Bearbeiten->enabled());
  // A second call brings the open window to the front.
  KONTO_DOCS(&caller_, "1000001", "XKUND", "XKUDOK", R"(F:\ALLGEM\DOKS\SKUND\)");
  EXPECT_EQ(OpenDocumentWindow(), form);
}

// At the program's scalings: nothing covered, cut, outside or unreadable.
TEST_F(DocumentWindowTest, LayoutIsCleanAtEveryScaling) {
  ThreeDocuments();
  struct Case {
    double size_faktor;
    const char* font;
    const char* fixed_font;
    double fixed_points;
    double points;
  };
  constexpr Case kCases[] = {{1, "7.Arial", "7.Courier", 8, 7},
                             {1, "8.Arial", "8.Courier", 8, 7},
                             {1.2, "8.Arial", "8.Courier", 9, 7},
                             {1.7, "13.Arial", "15.Courier", 8, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.font) + " x" + std::to_string(c.size_faktor));
    PublicVars().SizeFaktor = c.size_faktor;
    PublicVars().JUVFont = c.font;
    PublicVars().JUV_Font_Fix = c.fixed_font;
    PublicVars().FixFontPoints = c.fixed_points;
    PublicVars().StdFontPoints = c.points;
    Konto_Dokumente_JUVGetDialog* form = nullptr;
    if (&c == kCases) {
      form = Open();
    } else {  // the caller's tables stay open
      KONTO_DOCS(&caller_, "1000001", "XKUND", "XKUDOK", R"(F:\ALLGEM\DOKS\SKUND)");
      form = OpenDocumentWindow();
    }
    ASSERT_NE(form, nullptr);
    const std::vector<std::string> problems = gui::LayoutProblems(*form);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    (void)JUV_WIN_CLOSE(RowIndex(), kDocumentWindowRow, true);
    for (int i = 0; i < 50 && gui::NextAppEvent() != gui::kEventNone; ++i) {
      gui::Dispatch(gui::AppEvent(1));
    }
  }
}

TEST_F(DocumentWindowTest, UnknownAccountAndUncreatableFolderKeepTheWindowShut) {
  OpenCallerTables();
  KONTO_DOCS(&caller_, "9999999", "XKUND", "XKUDOK", R"(F:\ALLGEM\DOKS\SKUND\)");
  EXPECT_EQ(OpenDocumentWindow(), nullptr);
  EXPECT_EQ(LastBox(), "Konto unbekannt: 9999999|Tabellen-Alias: XKUND|Bitte Service anfordern!");

  FileFaultScope faults;
  faults.Fail(FileOp::kMakeDir, R"(F:\ALLGEM\NEU)", plat::os::kAccessDenied);
  KONTO_DOCS(&caller_, "1000001", "XKUND", "XKUDOK", R"(F:\ALLGEM\NEU\DOKS)");
  EXPECT_EQ(OpenDocumentWindow(), nullptr);
  EXPECT_EQ(LastBox(), "Pfad konnte nicht angelegt werden:|F:\\ALLGEM\\NEU\\DOKS\\");
}

TEST_F(DocumentWindowTest, ImportsAFileAsNumberOneAndEditsIt) {
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->oButton_Bearbeiten->enabled());
  responder_.AnswerText(SourceFile("bericht.pdf", "PDF"));
  responder_.AnswerKey(10);
  form->Datensatz_Neu();
  EXPECT_EQ(form->EditMode, "WRITE");
  EXPECT_EQ(Shown(form, 1), "0000001");
  EXPECT_EQ(Shown(form, 3), "Originaldatei:\r\nC:\\TEMP\\IN\\bericht.pdf");
  EXPECT_EQ(form->JUV_Statics[1]->caption().AsString(), "Anna Berger [AB]");
  EXPECT_FALSE(Executable(StoredHost("0000001.pdf")));
  Type(form, 2, "Jahresbericht");
  EXPECT_TRUE(form->Datensatz_Speichern());
  EXPECT_EQ(form->EditMode, "READ");
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000001"));
  EXPECT_EQ(plat::xbase::Trim(Text("XKUDOK", "INFO_KURZ")), "Jahresbericht");
  EXPECT_EQ(Text("XKUDOK", "EXTENSION"), "pdf ");
  EXPECT_FALSE(Tables().Find("XKUDOK")->record_locked(Tables().Find("XKUDOK")->recno()));
  EXPECT_TRUE(form->oButton_Bearbeiten->enabled());
}

// A save the table refuses is said, and the edit stays open to try again.
TEST_F(DocumentWindowTest, FailedSaveIsReportedAndKeepsTheEdit) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->Datensatz_Aendern();
  ASSERT_EQ(form->EditMode, "WRITE");
  Type(form, 2, "Neue Notiz");
  plat::table::TableFile::FailNthWrite(1);
  const bool saved = form->Datensatz_Speichern();
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(LastBox(),
            "Fehler beim Speichern des Dokuments!|Dokument Nr.: 0000042|Bitte Service "
            "informieren!");
  EXPECT_EQ(form->EditMode, "WRITE");
  EXPECT_EQ(Shown(form, 2), "Neue Notiz");
  EXPECT_TRUE(form->Datensatz_Speichern());
  EXPECT_EQ(form->EditMode, "READ");
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000042"));
  EXPECT_EQ(plat::xbase::Trim(Text("XKUDOK", "INFO_KURZ")), "Neue Notiz");
}

// The file goes first; a record the table will not mark deleted is said.
TEST_F(DocumentWindowTest, DeleteTheTableRefusesIsReported) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->Datensatz_Aendern();
  ASSERT_EQ(form->EditMode, "WRITE");
  responder_.AnswerKey(10);
  plat::table::TableFile::FailNthWrite(1);
  form->Datensatz_Loeschen();
  plat::table::TableFile::FailNthWrite(0);
  EXPECT_EQ(LastBox(),
            "Achtung: Dokument gelöscht, Datensatz nicht!|Dokument Nr.: 0000042|Bitte "
            "Service informieren!");
  EXPECT_EQ(form->EditMode, "WRITE");
}

TEST_F(DocumentWindowTest, RefusedTypeAndDeclinedQuestionWriteNothing) {
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  responder_.AnswerText(SourceFile("Setup.Exe"));
  form->Datensatz_Neu();
  EXPECT_EQ(LastBox(),
            "Das Speichern von ausführbaren Dateien ist nicht|zulässig - Datei wird abgewiesen!");
  responder_.AnswerText(SourceFile("notes.html5x"));
  responder_.AnswerKey(27);
  form->Datensatz_Neu();
  EXPECT_NE(LastBox().find("mit der Ergänzung .TXT gespeichert!"), std::string::npos);
  EXPECT_EQ(*Tables().Find("XKUDOK")->RecordCount(), 0u);
  EXPECT_EQ(form->EditMode, "READ");
}

TEST_F(DocumentWindowTest, TypedNumberIsWrittenWithSevenDigits) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  Type(form, 1, "1");
  EXPECT_EQ(Shown(form, 2), "Vertrag");
  Type(form, 1, "42");
  EXPECT_EQ(Shown(form, 1), "0000042");
  EXPECT_EQ(Shown(form, 2), "Notiz");
  Type(form, 1, "2");  // another account's document
  EXPECT_EQ(Shown(form, 1), "");
  EXPECT_FALSE(form->oButton_Bearbeiten->enabled());
  Type(form, 1, "abc");
  EXPECT_EQ(Shown(form, 1), "");
}

TEST_F(DocumentWindowTest, PagingStaysWithinTheAccountsDocuments) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->Satzzeiger_Move("VOR");
  EXPECT_EQ(LastBox(), "Dateiende erreicht!");
  EXPECT_EQ(Shown(form, 1), "0000042");
  form->Satzzeiger_Move("ANFANG");
  EXPECT_EQ(Shown(form, 1), "0000001");
  form->Satzzeiger_Move("ZURÜCK");
  EXPECT_EQ(LastBox(), "Dateianfang erreicht!");
  EXPECT_EQ(Shown(form, 1), "0000001");
  form->Satzzeiger_Move("VOR");
  EXPECT_EQ(Shown(form, 1), "0000003");
  form->Satzzeiger_Move("ENDE");
  EXPECT_EQ(Shown(form, 1), "0000042");
  form->Satzzeiger_Move("SEITWÄRTS");
  EXPECT_EQ(LastBox(), "Satzzeiger_Move/Action nicht definiert:SEITWÄRTS");
}

TEST_F(DocumentWindowTest, AccountWithoutDocumentsPagesIntoNothing) {
  MakeSkudok({Document("0000002", "1000002", "Fremd", "pdf")});
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Shown(form, 1), "");
  form->Satzzeiger_Move("VOR");
  EXPECT_EQ(LastBox(), "Dateiende erreicht!");
  form->Satzzeiger_Move("ZURÜCK");
  EXPECT_EQ(LastBox(), "Dateianfang erreicht!");
  form->Satzzeiger_Move("ANFANG");
  form->Satzzeiger_Move("ENDE");
  EXPECT_EQ(Shown(form, 1), "");
  EXPECT_FALSE(form->oButton_Bearbeiten->enabled());
}

TEST_F(DocumentWindowTest, DeleteNeedsTheFileAndShowsTheNeighbour) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  Type(form, 1, "3");
  form->Datensatz_Aendern();
  ASSERT_EQ(form->EditMode, "WRITE");
  std::filesystem::remove(StoredHost("0000003.txt"));
  responder_.AnswerKey(10);
  form->Datensatz_Loeschen();
  EXPECT_EQ(LastBox(),
            "Achtung: Dokument ist nicht vorhanden:|F:\\ALLGEM\\DOKS\\SKUND\\0000003.txt|Bitte "
            "Service informieren!");
  EXPECT_EQ(form->EditMode, "WRITE");
  EXPECT_TRUE(Seek("XKUDOK", 1, "0000003"));
  form->Datensatz_Undo();

  Type(form, 1, "1");
  form->Datensatz_Aendern();
  responder_.AnswerKey(10);
  form->Datensatz_Loeschen();
  EXPECT_EQ(form->EditMode, "READ");
  EXPECT_FALSE(std::filesystem::exists(StoredHost("0000001.pdf")));
  EXPECT_EQ(Shown(form, 1), "0000003");  // the account's next document
  EXPECT_FALSE(Seek("XKUDOK", 1, "0000001"));
}

TEST_F(DocumentWindowTest, ViewingCopyPassesOverACopyStillOpen) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  Type(form, 1, "1");
  std::ofstream(root_ / "C/TEMP/Kontendokument_000.pdf") << "offen";
  FileFaultScope faults;
  faults.Fail(FileOp::kDelete, R"(C:\TEMP\Kontendokument_000.pdf)", plat::os::kAccessDenied);
  form->Dokument_Oeffnen();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], (root_ / "C/TEMP/Kontendokument_001.pdf").string());
  EXPECT_EQ(ReadHost(root_ / "C/TEMP/Kontendokument_001.pdf"), "0000001.pdf");
  EXPECT_FALSE(Executable(root_ / "C/TEMP/Kontendokument_001.pdf"));
}

// Documents another program stored: an execute bit stays off the viewing
// copy, and a type the import refuses is not handed to the desktop at all.
TEST_F(DocumentWindowTest, ViewingCopyIsNeverAProgram) {
  MakeSkudok({Document("0000001", "1000001", "Vertrag", "pdf"),
              Document("0000002", "1000001", "Werkzeug", "jar"),
              Document("0000003", "1000001", "Skript", "SH")});
  for (const char* name : {"0000001.pdf", "0000002.jar", "0000003.SH"}) {
    std::ofstream(StoredHost(name), std::ios::binary) << name;
    std::filesystem::permissions(StoredHost(name), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
  }
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  Type(form, 1, "1");
  form->Dokument_Oeffnen();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(ReadHost(opened_[0]), "0000001.pdf");
  EXPECT_FALSE(Executable(opened_[0]));
  for (const char* number : {"2", "3"}) {
    SCOPED_TRACE(number);
    Type(form, 1, number);
    form->Dokument_Oeffnen();
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(LastBox().substr(0, 45), "Das Öffnen von ausführbaren Dateien ist nicht");
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "C/TEMP/Kontendokument_000.jar"));

  // A temp folder not made yet is made for the copy.
  oMainWindow().JUV_Local_Temp = R"(C:\TEMP\KOPIEN\)";
  Type(form, 1, "1");
  form->Dokument_Oeffnen();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], (root_ / "C/TEMP/KOPIEN/Kontendokument_000.pdf").string());
}

// A type no program takes, or a program that fails, is said with the file's name.
TEST_F(DocumentWindowTest, DocumentNoProgramOpensIsReportedByName) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  Type(form, 1, "1");
  struct Case {
    int code;
    std::string box;
  };
  const std::string copy = R"(C:\TEMP\Kontendokument_000.pdf)";
  const Case cases[] = {
      {plat::os::kNoAssociation,
       "Kein Programm zum Öffnen des Dokuments gefunden:|0000001.pdf|"
       "Dateityp: .pdf|Kopie: " +
           copy},
      {plat::os::kAccessDenied, "Das Dokument konnte nicht geöffnet werden:|0000001.pdf|Kopie: " +
                                    copy + "|Rückgabewert: 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int code = c.code;
    (void)plat::os::SetDesktopOpener(
        [code](const std::string& target) { return plat::os::OsStatus::Error(code, target); });
    form->Dokument_Oeffnen();
    EXPECT_EQ(LastBox(), c.box);
  }
}

TEST_F(DocumentWindowTest, MemoChangedWhileEditingIsDroppedByUndo) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->Datensatz_Aendern();
  ASSERT_EQ(form->EditMode, "WRITE");
  memo_answer_ = "Neuer Hinweis";
  form->Div_Memo(3);
  EXPECT_EQ(Shown(form, 3), "Neuer Hinweis");
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000042"));
  EXPECT_EQ(Text("XKUDOK", "INFO_MEMO"), "");
  form->Datensatz_Undo();
  EXPECT_EQ(Shown(form, 3), "");
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000042"));
  EXPECT_EQ(Text("XKUDOK", "INFO_MEMO"), "");

  form->Div_Memo(2);
  EXPECT_EQ(LastBox(), "Falscher Aufruf Div_Memo( nIndex )!|Bitte Service informieren!");
}

TEST_F(DocumentWindowTest, SearchStartsAtTheTypedNumberAndClosingReleasesTheLock) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  int refreshed = 0;
  caller_.bRefresh = [&refreshed] { ++refreshed; };
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000003"));
  pick_ = static_cast<int>(Tables().Find("XKUDOK")->recno());
  Type(form, 1, "3");
  EXPECT_EQ(form->Dokument_Suche(), pick_);
  EXPECT_EQ(picked_keys_.back(), "10000010000003");
  EXPECT_EQ(Shown(form, 2), "Brief");

  form->Datensatz_Aendern();
  Type(form, 2, "Brief neu");
  responder_.AnswerKey(27);  // "Änderungen speichern? " - "~Nein"
  EXPECT_TRUE(JUV_WIN_CLOSE(RowIndex(), kDocumentWindowRow));
  EXPECT_EQ(OpenDocumentWindow(), nullptr);
  EXPECT_EQ(refreshed, 1);
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000003"));
  EXPECT_FALSE(Tables().Find("XKUDOK")->record_locked(Tables().Find("XKUDOK")->recno()));
  EXPECT_EQ(plat::xbase::Trim(Text("XKUDOK", "INFO_KURZ")), "Brief");
}

TEST_F(DocumentWindowTest, AltKeysPageOnlyWhileBrowsing) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  form->Keyboard(gui::kKeyAlt + gui::kKeyPageUp);
  EXPECT_EQ(Shown(form, 1), "0000001");
  form->Keyboard(gui::kKeyAlt + gui::kKeyRight);
  EXPECT_EQ(Shown(form, 1), "0000003");
  form->Datensatz_Aendern();
  ASSERT_EQ(form->EditMode, "WRITE");
  form->Keyboard(gui::kKeyAlt + gui::kKeyPageDown);
  EXPECT_EQ(Shown(form, 1), "0000003");
  form->Datensatz_Undo();
  form->Keyboard(gui::kKeyAlt + gui::kKeyPageDown);
  EXPECT_EQ(Shown(form, 1), "0000042");
}

TEST_F(DocumentWindowTest, ButtonsFollowTheirPairsInEachMode) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  const auto enabled = [form] {
    std::vector<bool> on;
    for (const JUVPushButton* b : form->JUV_PushButtons) on.push_back(b->enabled());
    on.push_back(form->oButton_Bearbeiten->enabled());
    on.push_back(form->cargo.at(0).control->enabled());
    on.push_back(form->cargo.at(1).control->enabled());
    return on;
  };
  // Pictures new, edit, undo, save, four moves; texts new, edit, undo, save,
  // delete; search; memo; then "Dokument öffnen", number field, short info.
  const std::vector<bool> reading = {true, true,  false, false, true, true, true, true, true,
                                     true, false, false, false, true, true, true, true, false};
  EXPECT_EQ(enabled(), reading);
  form->Datensatz_Aendern();
  std::vector<bool> editing(reading.size());
  for (size_t i = 0; i < reading.size(); ++i) editing[i] = !reading[i];
  editing[14] = true;   // the memo button works in both modes
  editing[15] = false;  // "Dokument öffnen" only while browsing
  EXPECT_EQ(enabled(), editing);
}

TEST_F(DocumentWindowTest, F3InTheNumberFieldSearchesAndMovesOn) {
  ThreeDocuments();
  Konto_Dokumente_JUVGetDialog* form = Open();
  ASSERT_NE(form, nullptr);
  auto* number = dynamic_cast<QpGet*>(form->cargo.at(0).control);
  ASSERT_NE(number, nullptr);
  number->JUV_ForceFokus(number);
  if (gui::AppFocus() != number) GTEST_SKIP() << "no input focus on this platform";
  ASSERT_TRUE(Seek("XKUDOK", 1, "0000001"));
  pick_ = static_cast<int>(Tables().Find("XKUDOK")->recno());
  form->Keyboard(gui::FunctionKey(3));
  EXPECT_EQ(picked_keys_.size(), 1u);
  EXPECT_EQ(Shown(form, 1), "0000001");
  const std::vector<gui::Event> posted = gui::TakeAppEvents(
      [number](const gui::Event& e) { return e.code == gui::kEventKeyboard && e.target == number; },
      1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].mp1.AsNumber(), gui::kKeyReturn);
  // In the short information F3 is the base form's.
  auto* kurz = dynamic_cast<QpGet*>(form->cargo.at(1).control);
  form->Datensatz_Aendern();
  kurz->JUV_ForceFokus(kurz);
  form->Keyboard(gui::FunctionKey(3));
  EXPECT_EQ(picked_keys_.size(), 1u);
}

}  // namespace
}  // namespace juv
