#pragma once
// The form editor that stands in for a report designer: the form's text with
// a syntax check naming the line, the variables and fields defined before the
// call (double-click inserts {NAME}), a PDF preview drawn with those values
// shortly after each edit, "~Speichern" and "Speichern ~unter…", which puts
// the form as it stands under a new name and goes on editing that one.
//
// Thread safety: UI thread only.

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <vector>

#include "platform/base/status.h"
#include "platform/report/engine_windows.h"

class QLabel;
class QPdfDocument;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QTimer;

namespace plat::report {

class FormEditor : public QDialog {
 public:
  // `file` is the host path of the form; it is read now and written by Save.
  // A form not on disk yet shows `new_form` and is written by Save alone.
  FormEditor(QWidget* parent, const QString& title, const std::filesystem::path& file,
             std::vector<DefinedValue> values, const QString& new_form = QString());

  QString text() const;
  void SetText(const QString& text);
  // Inserts "{NAME}" of the value in `row` at the cursor (what a double-click does).
  void InsertName(int row);
  // Checks the text and draws the preview now.
  void Refresh();
  // "" when the text is a valid form, else "Zeile n: ..." of the check, or
  // "Unbekannte Variable: NAME (druckt leer)" for names nobody defines.
  QString check_text() const { return check_text_; }
  int preview_pages() const;
  // The variable list's rows that show whole (none cut at the foot).
  int variable_rows_shown() const;
  // Writes the text to the file (temporary file, then rename); a new
  // form's folder is made first. A mask ("Liste_*.lst") is refused.
  Status Save();
  // Writes the text to `file` (host path) as Save does; from then on the
  // editor works on that file. The old file stays as it was on disk.
  Status SaveAs(const std::filesystem::path& file);
  // "Speichern unter…": asks for the new name in the form's folder, then SaveAs.
  void AskSaveAs();
  const std::filesystem::path& file() const { return file_; }
  // Whether the text differs from the file as read or last saved.
  bool modified() const;
  // Every way out (Esc, the close buttons) asks first whether changes are to
  // be saved: "Ja" saves (and stays open when that fails), "Abbrechen" stays.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTitle();
  // Gives the variable list whole rows: a quarter of the right side's
  // height (`to_share`), else as near the splitter's place as whole rows go.
  void FitVariableRows(bool to_share);

  QString title_;
  std::filesystem::path file_;
  std::vector<DefinedValue> values_;
  QPlainTextEdit* edit_;
  QLabel* status_;
  QTableWidget* table_;
  QSplitter* right_ = nullptr;
  QPdfDocument* preview_;
  QTimer* timer_;
  QTemporaryDir temp_dir_;
  QString check_text_;
  QString saved_text_;
};

}  // namespace plat::report
