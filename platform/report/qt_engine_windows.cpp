#include "platform/report/qt_engine_windows.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "platform/gui/object.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/unique_mnemonics.h"
#include "platform/report/form_editor.h"
#include "platform/report/paper.h"
#include "platform/report/preview_window.h"

namespace plat::report {
namespace {

QWidget* Parent(const gui::Object* owner) {
  if (owner != nullptr && owner->widget() != nullptr) return owner->widget();
  return QApplication::activeWindow();
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QtEngineWindows::QtEngineWindows() = default;
QtEngineWindows::~QtEngineWindows() = default;

std::optional<std::string> QtEngineWindows::ChooseFile(const gui::Object* owner,
                                                       const std::string& title,
                                                       const std::string& folder,
                                                       const std::string& mask, bool allow_new) {
  QFileDialog dialog(Parent(owner), gui::ToQt(title), FromUtf8(folder));
  dialog.setNameFilter(gui::ToQt(mask));
  dialog.setFileMode(allow_new ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

PrintChoice QtEngineWindows::PrintOptions(const gui::Object* owner, const std::string& title,
                                          const std::string& text, const PrintChoice& proposal,
                                          bool show_copies) {
  QPrinter printer(QPrinter::HighResolution);
  if (!proposal.printer.empty()) printer.setPrinterName(gui::ToQt(proposal.printer));
  printer.setPageSize(PaperFromSetup(proposal.page_setup, printer.pageLayout().pageSize()));
  if (proposal.to_file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(FromUtf8(proposal.file));
  }
  QPrintDialog dialog(&printer, Parent(owner));
  dialog.setWindowTitle(gui::ToQt(title) + QStringLiteral(" ") + gui::ToQt(text));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, show_copies);
  gui::UniqueMnemonics(dialog);
  if (dialog.exec() != QDialog::Accepted) return PrintChoice{.cancelled = true};
  PrintChoice choice;
  choice.to_file = printer.outputFormat() == QPrinter::PdfFormat &&
                   !printer.outputFileName().isEmpty();
  choice.file = printer.outputFileName().toStdString();
  choice.printer = gui::FromQt(printer.printerName());
  choice.copies = show_copies ? printer.copyCount() : 1;
  choice.page_setup = gui::FromQt(printer.pageLayout().pageSize().key());
  return choice;
}

void QtEngineWindows::ProgressOpen(const gui::Object* owner, const std::string& title) {
  progress_ = std::make_unique<QProgressDialog>(gui::ToQt(title), QStringLiteral("Abbruch"), 0, 100,
                                                Parent(owner));
  progress_->setWindowTitle(gui::ToQt(title));
  progress_->setWindowModality(Qt::ApplicationModal);
  progress_->setMinimumDuration(500);
}

bool QtEngineWindows::Progress(const std::string& text, int percent) {
  if (!progress_) return true;
  progress_->setLabelText(gui::ToQt(text));
  progress_->setValue(std::clamp(percent, 0, 100));
  QApplication::processEvents();
  return !progress_->wasCanceled();
}

void QtEngineWindows::ProgressClose() { progress_.reset(); }

bool QtEngineWindows::Preview(const gui::Object* owner, const std::string& title,
                              const std::string& pdf, const std::string& save_path) {
  PreviewWindow window(Parent(owner), gui::ToQt(title), FromUtf8(pdf), FromUtf8(save_path));
  window.exec();
  return true;
}

void QtEngineWindows::EditForm(const gui::Object* owner, const std::string& title, int,
                               const std::string& file, const std::string& new_form,
                               const std::vector<DefinedValue>& values) {
  FormEditor editor(Parent(owner), gui::ToQt(title), std::filesystem::path(file), values,
                    QString::fromStdString(new_form));
  editor.exec();
}

void QtEngineWindows::ShowMessage(const std::string& title, const std::string& text) {
  QMessageBox::warning(QApplication::activeWindow(), gui::ToQt(title), gui::ToQt(text));
}

}  // namespace plat::report
