#pragma once
// The engine's preview window: a PDF file shown on QPdfView, page after page,
// with zoom, "~Drucken…", "Speichern ~unter…" and "~Schließen", each by an
// Alt letter of its own. Modal.
//
// Thread safety: UI thread only.

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/base/status.h"

class QPdfDocument;
class QPdfView;
class QPrintDialog;
class QPrinter;

namespace plat::report {

// The icon `name` of the desktop's theme, else of Debian's breeze theme.
QIcon ReportIcon(const char* name);

// What "Speichern unter" proposes for the preview file `pdf`: `save_path`
// when given, else the file's name as a PDF in the user's own document
// folder (the preview file itself lies in the shared forms folder, which
// holds forms). The documents folder is the one the desktop names; where
// it, or the folder of `save_path`, does not exist, the home folder takes
// its place: a dialog on a missing folder opens wherever the program started.
QString PreviewSaveProposal(const QString& pdf, const QString& save_path);

// The file types "Speichern unter" offers: the preview as a PDF file, and
// as a preview file ("*.LL", which holds the same PDF).
QStringList PreviewSaveFilters();

// The preview's pages (from 1) that a print on `printer` puts out, in
// order, from the page range, the page order and the copies the print
// dialog set; copies only where the printer does not make them itself.
std::vector<int> PrintedPages(const QPrinter& printer, int page_count);

// The print dialog's title for the document `name`.
QString PrintDialogTitle(const QString& name);

class PreviewWindow : public QDialog {
 public:
  // `pdf` and `save_path` are host paths; `save_path` is what "Speichern
  // unter" proposes (see PreviewSaveProposal).
  PreviewWindow(QWidget* parent, const QString& title, const QString& pdf,
                const QString& save_path);

  int page_count() const;
  // The actions of the buttons, callable by tests.
  void ZoomIn();
  void ZoomOut();
  [[nodiscard]] bool SaveAs(const QString& target);
  // What "Drucken…" does with the print dialog's answer. The preview's own
  // pages go as they are, text and vector graphics kept: into a PDF file,
  // or as a PDF file to the printer through CUPS (cups_print.h).
  [[nodiscard]] Status PrintTo(QPrinter& printer);
  // The name of the document shown (the preview file's), which the print
  // dialog's title and its print into a file take.
  QString document_name() const;
  // What "Drucken…" sets before its print dialog is made (the document's
  // name) and before it opens (title, pages, Alt letters of their own).
  void PreparePrinter(QPrinter& printer) const;
  void SetUpPrintDialog(QPrintDialog& dialog) const;
  // "Speichern unter…": the file dialog, then SaveAs.
  void AskSaveAs();

 private:
  // Sized and placed within the free part of its screen.
  void FitToScreen();
  void Print();

  QPdfDocument* document_;
  QPdfView* view_;
  QString pdf_;
  QString save_path_;
};

}  // namespace plat::report
