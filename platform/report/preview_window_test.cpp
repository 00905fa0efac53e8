#include "platform/report/preview_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/unique_mnemonics.h"
#include "platform/os/testing/host_sandbox.h"
#include "platform/report/cups_print.h"

namespace plat::report {
namespace {

namespace fs = std::filesystem;

std::string PreviewTestOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The text of each page of `pdf`, as pdftotext reads it back.
std::vector<std::string> PreviewTestPageTexts(const fs::path& pdf) {
  const std::string text = PreviewTestOutput("pdftotext -layout '" + pdf.string() + "' -");
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', from)) {
    std::string page = text.substr(from, feed - from);
    while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
    while (!page.empty() && (page.front() == '\n' || page.front() == ' ')) page.erase(0, 1);
    pages.push_back(page);
    from = feed + 1;
  }
  return pages;
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::EnsureApplication();
    // Three pages, each with its number as text and a frame of lines.
    QPdfWriter writer(Host("Vorschau.LL"));
    writer.setResolution(300);
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
      if (page > 1) writer.newPage();
      painter.drawRect(100, 100, 1800, 600);
      painter.drawText(200, 400, QStringLiteral("Seite %1 der Liste").arg(page));
    }
    painter.end();
  }

  QString Host(const std::string& relative) const {
    return QString::fromStdString((sandbox_.root() / relative).string());
  }

  os::testing::HostSandbox sandbox_{"plat_report_preview"};
};

// "Drucken…" into a PDF file writes the preview's pages as they are: their
// text reads back, no page became a picture, and the dialog's page range,
// page order and copies decide which pages come in which order.
TEST_F(PreviewWindowTest, PrintIntoAPdfFileKeepsTextAndTakesRangeOrderAndCopies) {
  struct Case {
    const char* name;
    int from, to;  // 0, 0: all pages
    int copies;
    bool collate;
    bool last_first;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"all pages", 0, 0, 1, false, false, {1, 2, 3}},
      {"pages 2 to 3", 2, 3, 1, false, false, {2, 3}},
      {"page 2 alone", 2, 2, 1, false, false, {2}},
      {"two copies collated", 0, 0, 2, true, false, {1, 2, 3, 1, 2, 3}},
      {"two copies page by page", 1, 2, 2, false, false, {1, 1, 2, 2}},
      {"last page first", 0, 0, 1, false, true, {3, 2, 1}},
  };
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), Host("Vorschau.LL"), QString());
  ASSERT_EQ(window.page_count(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = Host("gedruckt.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    if (c.from != 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(c.from, c.to);
    }
    printer.setCopyCount(c.copies);
    printer.setCollateCopies(c.collate);
    printer.setPageOrder(c.last_first ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    const Status printed = window.PrintTo(printer);
    ASSERT_TRUE(printed.ok()) << printed.message();
    std::vector<std::string> expected;
    for (int page : c.pages) expected.push_back("Seite " + std::to_string(page) + " der Liste");
    EXPECT_EQ(PreviewTestPageTexts(target.toStdString()), expected);
    // pdfimages lists two heading lines and one line per picture.
    const std::string images = PreviewTestOutput("pdfimages -list '" + target.toStdString() + "'");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
  }
  // A range past the last page prints nothing and says so.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Host("leer.pdf"));
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(4, 5);
  EXPECT_FALSE(window.PrintTo(printer).ok());
  EXPECT_FALSE(fs::exists(sandbox_.root() / "leer.pdf"));
}

// A printer gets the chosen pages as a PDF through CUPS, text kept and no
// page a picture, with the copies the printer makes itself; a refusal of
// CUPS comes back as the print's failure.
TEST_F(PreviewWindowTest, PrintOnAPrinterHandsThePdfToCups) {
  fs::copy_file(sandbox_.root() / "Vorschau.LL", sandbox_.root() / "Kickerspielplan_Std.LL",
                fs::copy_options::overwrite_existing);
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), Host("Kickerspielplan_Std.LL"),
                       QString());
  struct Sent {
    CupsJob job;
    std::vector<std::string> pages;
    std::string images;
  };
  std::vector<Sent> sent;
  Status answer = Status::Ok();
  const CupsSubmit before = SetCupsSubmit([&](const CupsJob& job) {
    sent.push_back({job, PreviewTestPageTexts(job.pdf),
                    PreviewTestOutput("pdfimages -list '" + job.pdf.string() + "'")});
    return answer;
  });
  struct Case {
    const char* name;
    int from, to;
    int copies;
    bool collate;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"all pages", 0, 0, 1, true, {1, 2, 3}},
      {"pages 2 to 3, two copies", 2, 3, 2, false, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QStringLiteral("Buero"));
    if (c.from != 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(c.from, c.to);
    }
    printer.setCopyCount(c.copies);
    printer.setCollateCopies(c.collate);
    sent.clear();
    const Status printed = window.PrintTo(printer);
    ASSERT_TRUE(printed.ok()) << printed.message();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> expected;
    const int repeat = printer.supportsMultipleCopies() ? 1 : c.copies;
    for (int copy = 0; copy < repeat; ++copy) {
      for (int page : c.pages) expected.push_back("Seite " + std::to_string(page) + " der Liste");
    }
    if (!c.collate && repeat > 1) std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent[0].pages, expected);
    EXPECT_EQ(std::count(sent[0].images.begin(), sent[0].images.end(), '\n'), 2) << sent[0].images;
    EXPECT_EQ(sent[0].job.printer, printer.printerName().toStdString());
    EXPECT_EQ(sent[0].job.title, "Kickerspielplan_Std");
    EXPECT_EQ(sent[0].job.copies, printer.supportsMultipleCopies() ? c.copies : 1);
    EXPECT_EQ(sent[0].job.collate, c.collate);
    // The file was the print's own, gone once CUPS has it.
    EXPECT_FALSE(fs::exists(sent[0].job.pdf));
  }
  answer = Status::IoError("Drucker Buero: Drucker ist nicht bereit");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::NativeFormat);
  const Status refused = window.PrintTo(printer);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), "Drucker Buero: Drucker ist nicht bereit");
  (void)SetCupsSubmit(before);
}

// The print dialog names the document, not "Vorschau", its print into a
// file proposes the document's name, and no two of its texts share an Alt
// letter ("Eigenschaften" and "Einstellungen" both had Alt+E).
TEST_F(PreviewWindowTest, PrintDialogNamesTheDocumentWithAltLettersOfItsOwn) {
  fs::copy_file(sandbox_.root() / "Vorschau.LL", sandbox_.root() / "Kickerspielplan_Std.LL");
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), Host("Kickerspielplan_Std.LL"),
                       QString());
  QPrinter printer(QPrinter::HighResolution);
  window.PreparePrinter(printer);
  QPrintDialog dialog(&printer, &window);
  window.SetUpPrintDialog(dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drucken: Kickerspielplan_Std"));
  // Set before the dialog is made, which builds its proposed file from it
  // ("Kickerspielplan_Std.pdf" on a desktop).
  EXPECT_EQ(printer.docName(), QStringLiteral("Kickerspielplan_Std"));
  const auto letters = [&dialog] {
    std::map<QChar, QStringList> by_letter;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
      if (const QChar c = gui::MnemonicOf(b->text()); !c.isNull()) by_letter[c] << b->text();
    }
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
      if (l->buddy() == nullptr) continue;
      if (const QChar c = gui::MnemonicOf(l->text()); !c.isNull()) by_letter[c] << l->text();
    }
    return by_letter;
  };
  for (const auto& [letter, texts] : letters()) {
    EXPECT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
  }
  // The options button names its state anew when pressed: still its own.
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text().contains(QStringLiteral(">>"))) b->click();
  }
  QCoreApplication::processEvents();
  for (const auto& [letter, texts] : letters()) {
    EXPECT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
  }
}

// "Speichern unter" proposes a folder that exists: the documents folder the
// desktop names, else the home folder, also in place of a save folder that
// is not there; a dialog on a missing folder opened where the program started.
TEST_F(PreviewWindowTest, SaveProposalLiesInAFolderThatExists) {
  const fs::path home = sandbox_.root() / "home";
  sandbox_.MakeDirs("home/.config");
  sandbox_.SetEnv("HOME", home.string());
  sandbox_.SetEnv("XDG_CONFIG_HOME", (home / ".config").string());
  const QString pdf = Host("Vorschau.LL");
  const QString in_home = QString::fromStdString((home / "Vorschau.pdf").string());
  EXPECT_EQ(PreviewSaveProposal(pdf, QString()), in_home);  // a new user has no documents folder

  sandbox_.Put("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(PreviewSaveProposal(pdf, QString()), in_home);  // named, not made yet
  sandbox_.MakeDirs("home/Dokumente");
  EXPECT_EQ(PreviewSaveProposal(pdf, QString()),
            QString::fromStdString((home / "Dokumente" / "Vorschau.pdf").string()));

  sandbox_.MakeDirs("ablage");
  const QString given = Host("ablage/Liste.pdf");
  EXPECT_EQ(PreviewSaveProposal(pdf, given), given);
  EXPECT_EQ(PreviewSaveProposal(pdf, Host("fehlt/Liste.pdf")),
            QString::fromStdString((home / "Liste.pdf").string()));
}

// The save dialog offers each file type under a name of its own, opens in
// the proposed folder, and shows its type column whole.
TEST_F(PreviewWindowTest, SaveDialogNamesItsFileTypesAndShowsItsColumns) {
  sandbox_.MakeDirs("ablage/Unterordner");
  PreviewWindow window(nullptr, QStringLiteral("Vorschau"), Host("Vorschau.LL"),
                       Host("ablage/Liste.pdf"));
  window.show();
  QStringList filters;
  QString folder;
  int type_width = 0;
  int type_needs = 0;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    folder = dialog->directory().absolutePath();
    if (auto* files = dialog->findChild<QTreeView*>(); files != nullptr) {
      type_width = files->header()->sectionSize(2);
      type_needs = files->fontMetrics().horizontalAdvance(QStringLiteral("Verzeichnis")) +
                   2 * files->style()->pixelMetric(QStyle::PM_HeaderMargin);
    }
    dialog->reject();
  });
  window.AskSaveAs();
  EXPECT_EQ(filters, (QStringList{QStringLiteral("PDF-Dateien (*.pdf)"),
                                  QStringLiteral("Vorschaudateien (*.LL)")}));
  EXPECT_EQ(folder, Host("ablage"));
  EXPECT_GT(type_needs, 0);
  EXPECT_GE(type_width, type_needs);
}

}  // namespace
}  // namespace plat::report
