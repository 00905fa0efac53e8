#pragma once
// The engine's preview window: a PDF file shown on QPdfView, page after page,
// with zoom, "~Drucken…", "Speichern ~unter…" and "~Schließen", each by an
// Alt letter of its own. Modal.
//
// Thread safety: UI thread only.

#include <QDialog>
#include <QIcon>
#include <QString>

class QPdfDocument;
class QPdfView;

namespace plat::report {

// The icon `name` of the desktop's theme, else of Debian's breeze theme.
QIcon ReportIcon(const char* name);

// What "Speichern unter" proposes for the preview file `pdf`: `save_path`
// when given, else the file's name as a PDF in the user's own document
// folder (the preview file itself lies in the shared forms folder, which
// holds forms).
QString PreviewSaveProposal(const QString& pdf, const QString& save_path);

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

 private:
  // Sized and placed within the free part of its screen.
  void FitToScreen();
  void Print();
  void AskSaveAs();

  QPdfDocument* document_;
  QPdfView* view_;
  QString pdf_;
  QString save_path_;
};

}  // namespace plat::report
