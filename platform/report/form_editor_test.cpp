#include "platform/report/form_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/gui/events.h"
#include "platform/gui/screen_fit.h"
#include "platform/os/testing/file_size_limit.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/report/layout.h"
#include "platform/report/pdf_engine.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

namespace fs = std::filesystem;

std::string FormPdfText(const fs::path& pdf) {
  std::string out;
  FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

class FormEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::EnsureApplication();
    sandbox_.SetEnv("JUV_DRIVE_F", (sandbox_.root() / "F").string());
    sandbox_.MakeDirs("F/FRM");
    job_ = engine_.LlJobOpen(0);
    (void)engine_.LlDefineVariableExt(job_, "Kz_Art_Bez", "Verlage", kLlText, 0);
    (void)engine_.LlDefineFieldExt(job_, "Kennzeichen", "NRD", kLlText, 0);
    (void)engine_.LlDefineFieldExt(job_, "Bezeichnung", "Nord", kLlText, 0);
  }

  // Prints one row of the form to F:\FRM\out.pdf and returns its text.
  std::string PrintOnce(const std::string& form) {
    (void)engine_.LlXSetParameter(job_, 1, "PDF", "Export.File", R"(F:\FRM\out.pdf)");
    EXPECT_EQ(engine_.LlPrintWithBoxStart(job_, kProjectList, form, kModeExport, 1, nullptr, "x"),
              kOk);
    (void)engine_.LlPrintSetOptionString(job_, kPrnOptStrExport, "PDF");
    EXPECT_EQ(engine_.LlPrint(job_), kOk);
    EXPECT_EQ(engine_.LlPrintFields(job_), kOk);
    EXPECT_EQ(engine_.LlPrintEnd(job_, 0), kOk);
    return FormPdfText(sandbox_.root() / "F/FRM/out.pdf");
  }

  os::testing::HostSandbox sandbox_{"plat_report_editor"};
  ScriptedWindows windows_;
  PdfEngine engine_{windows_};
  int job_ = 0;
};

TEST_F(FormEditorTest, MakesAListFormFromABlankOneThatPrints) {
  // A new name opens as a blank list form of every defined field; the file
  // comes only with the editor's save.
  ASSERT_EQ(engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu.lst)"),
            kOk);
  const fs::path file = sandbox_.root() / "F/FRM/Neu.lst";
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(windows_.editor_values.size(), 1u);
  ASSERT_EQ(windows_.new_forms.size(), 1u);
  ASSERT_FALSE(windows_.new_forms[0].empty());

  FormEditor editor(nullptr, "Designer", file, windows_.editor_values[0],
                    QString::fromStdString(windows_.new_forms[0]));
  EXPECT_FALSE(editor.modified());
  EXPECT_EQ(editor.check_text(), "");
  EXPECT_EQ(editor.preview_pages(), 1);
  QString text = editor.text();
  text.replace(QStringLiteral("\"Liste\""), QStringLiteral("\"Verzeichnis der \""));
  editor.SetText(text);
  // Put the variable behind the title, as a double-click on its row does.
  QString changed = editor.text();
  const qsizetype at = changed.indexOf(QStringLiteral("Verzeichnis der ")) + 16;
  editor.SetText(changed.left(at) + QStringLiteral("{Kz_Art_Bez}") + changed.mid(at));
  EXPECT_EQ(editor.check_text(), "");
  ASSERT_TRUE(editor.Save().ok());

  const std::string printed = PrintOnce(R"(F:\FRM\Neu.lst)");
  EXPECT_NE(printed.find("Verzeichnis der Verlage"), std::string::npos) << printed;
  EXPECT_NE(printed.find("NRD"), std::string::npos) << printed;
}

TEST_F(FormEditorTest, SaveCutShortKeepsTheOldFormAndSaysSo) {
  const std::string old_form = "{\"version\": 1, \"kind\": \"card\"}\n";
  sandbox_.Put("F/FRM/Kennzeichen_Liste.lst", old_form);
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Kennzeichen_Liste.lst", {});
  editor.SetText(editor.text() + QString(2000, QLatin1Char(' ')));
  // 0: refused with the file's name; 1: answered success; 2: refused namelessly.
  const int result = os::testing::InChildWithFileSizeLimit(1000, [&] {
    const Status s = editor.Save();
    if (s.ok()) return 1;
    return s.message().find("Kennzeichen_Liste.lst") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sandbox_.Get("F/FRM/Kennzeichen_Liste.lst"), old_form);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sandbox_.root() / "F/FRM")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Kennzeichen_Liste.lst"});
}

// Closing with unsaved edits asks first; each answer does what it says.
TEST_F(FormEditorTest, ClosingWithChangesAsksToSave) {
  struct Case {
    const char* name;
    bool edited;
    int answer;  // a key for the question
    bool closed;
    const char* file;
  };
  const Case cases[] = {
      {"no edit, no question", false, 0, true, "{}"},
      {"Ja saves", true, Qt::Key_J, true, "{ }"},
      {"Nein drops the edit", true, Qt::Key_N, true, "{}"},
      {"Esc stays open", true, Qt::Key_Escape, false, "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox_.Put("F/FRM/Alt.lst", "{}");
    FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", {});
    editor.show();
    if (c.edited) editor.SetText(QStringLiteral("{ }"));
    EXPECT_EQ(editor.modified(), c.edited);
    QString asked;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || box == &editor) return;
      for (QObject* child : box->findChildren<QObject*>()) {
        if (child->property("text").toString().contains(QStringLiteral("speichern"))) {
          asked = child->property("text").toString();
        }
      }
      QTest::keyClick(box, static_cast<Qt::Key>(c.answer));
    });
    // The question runs its own loop, which lasts until the answer's click.
    QTest::keyClick(&editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(asked.isEmpty(), !c.edited);
    EXPECT_EQ(editor.isVisible(), !c.closed);
    EXPECT_EQ(sandbox_.Get("F/FRM/Alt.lst"), c.file);
    editor.SetText(QStringLiteral("{}"));
    (void)editor.Save();
  }
}

// A new form closed unchanged leaves nothing behind, and asks nothing; one
// named by a mask is never written, whatever the editor shows.
TEST_F(FormEditorTest, NewFormIsWrittenByItsSaveAloneAndNeverUnderAMask) {
  const fs::path folder = sandbox_.root() / "F/FRM/Neu";
  {
    FormEditor editor(nullptr, "Designer", folder / "Plan_Neu.lst", {}, QStringLiteral("{}"));
    editor.show();
    EXPECT_EQ(editor.text(), QStringLiteral("{}"));
    EXPECT_FALSE(editor.modified());
    QTest::keyClick(&editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(fs::exists(folder));
    // Saved, it comes with its folder.
    ASSERT_TRUE(editor.Save().ok());
    EXPECT_EQ(sandbox_.Get("F/FRM/Neu/Plan_Neu.lst"), "{}");
  }
  for (const char* mask : {"Plan_*.lst", "Plan_?.lst", "*"}) {
    SCOPED_TRACE(mask);
    FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM" / mask, {},
                      QStringLiteral("{}"));
    editor.SetText(QStringLiteral("{ }"));
    const Status saved = editor.Save();
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.message().find(mask), std::string::npos) << saved.message();
    EXPECT_FALSE(fs::exists(sandbox_.root() / "F/FRM" / mask));
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sandbox_.root() / "F/FRM")) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Neu"});
}

// "Speichern unter" proposes the user's own document folder for a preview
// without a save path, never the shared folder the preview file lies in.
TEST_F(FormEditorTest, PreviewProposesTheUsersDocumentFolder) {
  sandbox_.SetEnv("HOME", (sandbox_.root() / "home").string());
  sandbox_.SetEnv("XDG_CONFIG_HOME", (sandbox_.root() / "home/.config").string());
  const QString pdf =
      QString::fromStdString((sandbox_.root() / "F/FRM/Kennzeichen_Liste.LL").string());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_FALSE(documents.isEmpty());
  fs::create_directories(documents.toStdString());
  const QString proposal = PreviewSaveProposal(pdf, QString());
  EXPECT_EQ(proposal, documents + QStringLiteral("/Kennzeichen_Liste.pdf"));
  EXPECT_FALSE(proposal.startsWith(QString::fromStdString((sandbox_.root() / "F").string())));
  sandbox_.MakeDirs("ablage");
  const QString given = QString::fromStdString((sandbox_.root() / "ablage/Liste").string());
  EXPECT_EQ(PreviewSaveProposal(pdf, given), given);
}

// "Speichern unter" puts the form as the editor shows it under the new name
// and goes on with that file; the old one stays as it was. A mask is no name.
TEST_F(FormEditorTest, SaveAsPutsTheOpenFormUnderANewName) {
  const std::string old_form = "{\"version\": 1, \"kind\": \"card\"}\n";
  sandbox_.Put("F/FRM/Kennzeichen_Liste.lst", old_form);
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Kennzeichen_Liste.lst", {});
  const QString edited = editor.text() + QStringLiteral(" ");
  editor.SetText(edited);

  const Status mask = editor.SaveAs(sandbox_.root() / "F/FRM/Kennzeichen_*.lst");
  EXPECT_FALSE(mask.ok());
  EXPECT_EQ(editor.file(), sandbox_.root() / "F/FRM/Kennzeichen_Liste.lst");

  QString folder;
  QStringList filters;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    folder = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Kennzeichen_Kopie"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  editor.AskSaveAs();
  EXPECT_EQ(folder, QString::fromStdString((sandbox_.root() / "F/FRM").string()));
  EXPECT_EQ(filters, QStringList{QStringLiteral("Formulare (*.lst)")});
  EXPECT_EQ(sandbox_.Get("F/FRM/Kennzeichen_Kopie.lst"), edited.toStdString());
  EXPECT_EQ(sandbox_.Get("F/FRM/Kennzeichen_Liste.lst"), old_form);
  EXPECT_EQ(editor.file(), sandbox_.root() / "F/FRM/Kennzeichen_Kopie.lst");
  EXPECT_FALSE(editor.modified());
  EXPECT_TRUE(editor.windowTitle().endsWith(QStringLiteral("Kennzeichen_Kopie.lst")));
  // Saving again writes the new file, not the old one.
  editor.SetText(edited + QStringLiteral(" "));
  ASSERT_TRUE(editor.Save().ok());
  EXPECT_EQ(sandbox_.Get("F/FRM/Kennzeichen_Liste.lst"), old_form);
  EXPECT_EQ(sandbox_.Get("F/FRM/Kennzeichen_Kopie.lst"),
            (edited + QStringLiteral(" ")).toStdString());
}

// The defined names and their types read whole at every size of the editor;
// the values take the room that is left.
TEST_F(FormEditorTest, VariableNamesReadWholeAtEverySize) {
  const std::vector<DefinedValue> values = {
      {"Kz_Art_Bez", "Verlage", kLlText, false},
      {"StandardAbsenderZeile_Aufkleber", "Musikverlag Nord, Postfach 1, 20001 Hamburg", kLlText,
       false},
      {"StdDruck_Kopie_Nr", "0", kLlNumeric, false},
      {"Bezeichnung", "Nord", kLlText, true},
  };
  sandbox_.Put("F/FRM/Alt.lst", "{}");
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", values);
  auto* table = editor.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  const int margin =
      2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
  for (const QSize size : {QSize(640, 480), QSize(1024, 700), QSize(1300, 900)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    editor.resize(size);
    editor.show();
    QCoreApplication::processEvents();
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int column : {0, 1}) {
        const QString text = table->item(row, column)->text();
        EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(text) + margin)
            << text.toStdString();
      }
    }
    editor.hide();
  }
}

// A name nobody defined prints empty: the check names it wherever it
// stands (a text of a band, a column, a condition), and "Formular in
// Ordnung" only when every name is defined.
TEST_F(FormEditorTest, CheckNamesEveryUnknownVariable) {
  const std::vector<DefinedValue> values = {{"Kz_Art_Bez", "Verlage", kLlText, false},
                                            {"Kennzeichen", "NRD", kLlText, true}};
  Layout blank = BlankLayout(FormKind::kList, {"Kennzeichen"});
  sandbox_.Put("F/FRM/Alt.lst", LayoutToJson(blank));
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", values);
  struct Case {
    const char* name;
    std::function<void(Layout&)> change;
    QString check;
  };
  const auto text = [](const char* t) {
    LayoutObject o;
    o.text = t;
    o.width = 50;
    o.height = 5;
    return o;
  };
  const Case cases[] = {
      {"all defined",
       [&](Layout& l) { l.header.objects.push_back(text("Liste {Kz_Art_Bez} {PAGE} {{x}")); },
       QString()},
      {"unknown in the header",
       [&](Layout& l) { l.header.objects.push_back(text("Liste {Kz_Art_Bezz|upper}")); },
       QStringLiteral("Unbekannte Variable: Kz_Art_Bezz (druckt leer)")},
      {"unknown column and footer, each once",
       [&](Layout& l) {
         l.table.columns.front().field = "{Kennzeichn} {Kennzeichn}";
         l.footer.objects.push_back(text("Seite {Seite}"));
       },
       QStringLiteral("Unbekannte Variablen: Kennzeichn, Seite (druckt leer)")},
      {"unknown in a condition",
       [&](Layout& l) {
         LayoutObject o = text("nur wenn");
         o.condition = Condition{"Art", "K"};
         l.end.objects.push_back(o);
       },
       QStringLiteral("Unbekannte Variable: Art (druckt leer)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l = blank;
    c.change(l);
    editor.SetText(QString::fromStdString(LayoutToJson(l)));
    EXPECT_EQ(editor.check_text(), c.check);
    EXPECT_EQ(editor.preview_pages(), 1);
  }
}

// The variable list shows whole rows, never a row cut at its foot, and more
// of them in a taller window.
TEST_F(FormEditorTest, VariableListShowsWholeRowsAndGrowsWithTheWindow) {
  std::vector<DefinedValue> values;
  for (int i = 1; i <= 60; ++i) {
    values.push_back({"Variable_" + std::to_string(i), "Wert", kLlText, i % 2 == 0});
  }
  sandbox_.Put("F/FRM/Alt.lst", "{}");
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", values);
  auto* table = editor.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  const int row = table->verticalHeader()->defaultSectionSize();
  std::map<int, int> shown;  // by window height
  for (const QSize size : {QSize(640, 480), QSize(1024, 700), QSize(1280, 800), QSize(1366, 768)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    editor.resize(size);
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(table->viewport()->height() % row, 0) << table->viewport()->height();
    EXPECT_GE(editor.variable_rows_shown(), 3);
    shown[editor.height()] = editor.variable_rows_shown();
  }
  ASSERT_GE(shown.size(), 2u);
  EXPECT_GT(shown.rbegin()->second, shown.begin()->second);
  editor.hide();
}

TEST_F(FormEditorTest, SyntaxCheckNamesTheLine) {
  sandbox_.Put("F/FRM/Alt.lst", "{}");
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", {});
  editor.SetText(QStringLiteral("{\n  \"version\": 1,\n  \"kind\": \"list\",\n  \"tabel\": {}\n}"));
  EXPECT_EQ(editor.check_text().left(9), QStringLiteral("Zeile 4: "));
  editor.InsertName(0);  // no values: nothing happens
}

TEST_F(FormEditorTest, PreviewWindowShowsAndSavesThePages) {
  windows_.save_unchanged = true;
  (void)engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu.lst)");
  (void)PrintOnce(R"(F:\FRM\Neu.lst)");
  const QString pdf = QString::fromStdString((sandbox_.root() / "F/FRM/out.pdf").string());
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), pdf, QString());
  EXPECT_EQ(window.page_count(), 1);
  window.ZoomIn();
  window.ZoomOut();
  const QString copy = QString::fromStdString((sandbox_.root() / "F/FRM/kopie.pdf").string());
  EXPECT_TRUE(window.SaveAs(copy));
  EXPECT_TRUE(QFile::exists(copy));
  // Into the proposed save folder that is not there yet.
  const QString fresh =
      QString::fromStdString((sandbox_.root() / "C/Tonvera/Temp/Neu/kopie.pdf").string());
  EXPECT_TRUE(window.SaveAs(fresh));
  EXPECT_TRUE(QFile::exists(fresh));
}

// The preview opens whole on its screen, whatever the screen's height: its
// buttons and the page's foot stay in reach.
TEST_F(FormEditorTest, PreviewWindowFitsItsScreen) {
  windows_.save_unchanged = true;
  (void)engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu.lst)");
  (void)PrintOnce(R"(F:\FRM\Neu.lst)");
  const QString pdf = QString::fromStdString((sandbox_.root() / "F/FRM/out.pdf").string());
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), pdf, QString());
  window.show();
  ASSERT_NE(window.screen(), nullptr);
  const QRect free = window.screen()->availableGeometry();
  EXPECT_TRUE(free.contains(window.frameGeometry()))
      << "screen " << free.width() << "x" << free.height() << ", window at " << window.x() << ","
      << window.y() << " " << window.frameGeometry().width() << "x"
      << window.frameGeometry().height();
  window.close();
  // Placed across the screen's foot and taller than the screen, as a
  // window manager's placement may leave it: it comes back whole.
  PreviewWindow low(nullptr, QStringLiteral("Vorschau"), pdf, QString());
  low.resize(low.width(), free.height() + 200);
  low.move(free.x() + 40, free.bottom() - 100);
  low.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(free.contains(low.frameGeometry()))
      << "window at " << low.x() << "," << low.y() << " " << low.frameGeometry().width() << "x"
      << low.frameGeometry().height();
  low.close();
}

// The preview and the form editor leave room on their screen for the
// desktop's frame, and one the window manager places across the screen's
// foot after it showed (once it drew its first page) comes back whole.
TEST_F(FormEditorTest, PreviewAndEditorLeaveRoomForTheirFrame) {
  windows_.save_unchanged = true;
  (void)engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu.lst)");
  (void)PrintOnce(R"(F:\FRM\Neu.lst)");
  const QString pdf = QString::fromStdString((sandbox_.root() / "F/FRM/out.pdf").string());
  PreviewWindow preview(nullptr, QStringLiteral("Vorschau"), pdf, QString());
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Neu.lst", {});
  for (QWidget* window : {static_cast<QWidget*>(&preview), static_cast<QWidget*>(&editor)}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    window->show();
    QCoreApplication::processEvents();
    ASSERT_NE(window->screen(), nullptr);
    const QRect free = window->screen()->availableGeometry();
    EXPECT_LE(window->height() + gui::kFrameAllowance, free.height());
    EXPECT_LE(window->width() + gui::kFrameAllowance, free.width());
    window->move(window->x(), free.bottom() - window->height() / 2);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(free.contains(window->frameGeometry()))
        << "window at " << window->x() << "," << window->y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    window->hide();
  }
}

// Each button of the preview and of the form editor has an Alt letter, and
// no two in one window share one: Qt only moves between buttons that share a
// letter, and presses none.
void ExpectAltLettersOfTheirOwn(const QWidget& window, qsizetype at_least) {
  std::map<int, QStringList> by_key;
  const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
  ASSERT_GE(buttons.size(), at_least);
  for (const QPushButton* button : buttons) {
    const QKeySequence key = QKeySequence::mnemonic(button->text());
    EXPECT_FALSE(key.isEmpty()) << button->text().toStdString();
    if (!key.isEmpty()) by_key[key[0].toCombined()].push_back(button->text());
  }
  for (const auto& [key, texts] : by_key) {
    EXPECT_EQ(texts.size(), 1) << texts.join(QStringLiteral(", ")).toStdString();
  }
}

TEST_F(FormEditorTest, PreviewButtonsHaveAltLettersOfTheirOwn) {
  windows_.save_unchanged = true;
  (void)engine_.LlDefineLayout(job_, nullptr, "Designer", kProjectList, R"(F:\FRM\Neu.lst)");
  (void)PrintOnce(R"(F:\FRM\Neu.lst)");
  const QString pdf = QString::fromStdString((sandbox_.root() / "F/FRM/out.pdf").string());
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), pdf, QString());
  ExpectAltLettersOfTheirOwn(window, 5);
}

TEST_F(FormEditorTest, EditorButtonsHaveAltLettersOfTheirOwn) {
  FormEditor editor(nullptr, "Designer", sandbox_.root() / "F/FRM/Alt.lst", {});
  ExpectAltLettersOfTheirOwn(editor, 2);
}

}  // namespace
}  // namespace plat::report
