#include "platform/report/preview_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/file_dialog_fit.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/screen_fit.h"
#include "platform/gui/unique_mnemonics.h"
#include "platform/os/atomic_file.h"
#include "platform/report/cups_print.h"
#include "platform/report/pdf_files.h"
#include "platform/report/pdf_view.h"

namespace plat::report {
namespace {

constexpr double kZoomStep = 1.25;
constexpr int kPreviewPreferredWidth = 900;
constexpr int kPreviewPreferredHeight = 1000;

// "~Drucken…" as Qt writes its mnemonic.
QString Caption(const QString& text) { return QString(text).replace('~', '&'); }

QPushButton* Button(QWidget* parent, const char* icon, const QString& text) {
  auto* button = new QPushButton(ReportIcon(icon), Caption(text), parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

QIcon ReportIcon(const char* name) {
  // Without a desktop (Xvfb, a plain X session) Qt knows no theme; breeze is installed.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor")) {
    QIcon::setThemeName(QStringLiteral("breeze"));
  }
  return QIcon::fromTheme(QString::fromLatin1(name));
}

QString PreviewSaveProposal(const QString& pdf, const QString& save_path) {
  const QString home = QDir::homePath();
  if (!save_path.isEmpty()) {
    if (QFileInfo(save_path).absoluteDir().exists()) return save_path;
    return QDir(home).filePath(QFileInfo(save_path).fileName());
  }
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = home;
  return QDir(folder).filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".pdf"));
}

QStringList PreviewSaveFilters() {
  return {QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("Vorschaudateien (*.LL)")};
}

QString PrintDialogTitle(const QString& name) { return QStringLiteral("Drucken: ") + name; }

std::vector<int> PrintedPages(const QPrinter& printer, int page_count) {
  int first = 1;
  int last = page_count;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(first, printer.fromPage());
    if (printer.toPage() > 0) last = std::min(last, printer.toPage());
  }
  std::vector<int> range;
  for (int page = first; page <= last; ++page) range.push_back(page);
  if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(range.begin(), range.end());
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  std::vector<int> pages;
  if (printer.collateCopies()) {
    for (int copy = 0; copy < copies; ++copy) pages.insert(pages.end(), range.begin(), range.end());
  } else {
    for (const int page : range) pages.insert(pages.end(), static_cast<size_t>(copies), page);
  }
  return pages;
}

PreviewWindow::PreviewWindow(QWidget* parent, const QString& title, const QString& pdf,
                             const QString& save_path)
    : QDialog(parent),
      document_(new QPdfDocument(this)),
      view_(new QPdfView(this)),
      pdf_(pdf),
      save_path_(save_path) {
  setWindowTitle(title);
  setModal(true);
  FitToScreen();
  gui::KeepOnScreen(this);
  document_->load(pdf);
  RenderInUiThread(view_);
  view_->setDocument(document_);
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);

  auto* bar = new QHBoxLayout;
  QPushButton* zoom_in = Button(this, "zoom-in", QStringLiteral("Ver~größern"));
  QPushButton* zoom_out = Button(this, "zoom-out", QStringLiteral("Ver~kleinern"));
  QPushButton* print = Button(this, "document-print", QStringLiteral("~Drucken…"));
  QPushButton* save = Button(this, "document-save-as", QStringLiteral("Speichern ~unter…"));
  QPushButton* close = Button(this, "window-close", QStringLiteral("~Schließen"));
  for (QPushButton* b : {zoom_in, zoom_out, print, save}) bar->addWidget(b);
  bar->addStretch();
  bar->addWidget(close);
  connect(zoom_in, &QPushButton::clicked, this, &PreviewWindow::ZoomIn);
  connect(zoom_out, &QPushButton::clicked, this, &PreviewWindow::ZoomOut);
  connect(print, &QPushButton::clicked, this, &PreviewWindow::Print);
  connect(save, &QPushButton::clicked, this, &PreviewWindow::AskSaveAs);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
}

void PreviewWindow::FitToScreen() {
  QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(kPreviewPreferredWidth, kPreviewPreferredHeight);
    return;
  }
  // A page wants the height, but the buttons and the page's foot must stay
  // on the screen: the window and its frame are no taller than the screen
  // leaves free.
  const QRect free = screen->availableGeometry();
  const QSize size =
      gui::SizeForScreen(parentWidget(), QSize(kPreviewPreferredWidth, kPreviewPreferredHeight));
  const int width = size.width();
  const int height = size.height();
  resize(width, height);
  move(free.x() + (free.width() - width) / 2, free.y() + (free.height() - height) / 2);
}

int PreviewWindow::page_count() const { return document_->pageCount(); }

void PreviewWindow::ZoomIn() {
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(view_->zoomFactor() * kZoomStep);
}

void PreviewWindow::ZoomOut() {
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(view_->zoomFactor() / kZoomStep);
}

bool PreviewWindow::SaveAs(const QString& target) {
  // The proposed folder (the previews' save folder) may not exist yet.
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
  QFile in(pdf_);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return false;
  return os::WriteHostFileAtomic(std::filesystem::path(target.toStdString()),
                                 std::string_view(bytes.constData(), bytes.size()))
      .ok();
}

void PreviewWindow::AskSaveAs() {
  QFileDialog dialog(this, QStringLiteral("Speichern unter"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(PreviewSaveFilters());
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.LL")) ? QStringLiteral("LL")
                                                                    : QStringLiteral("pdf"));
  });
  dialog.selectFile(PreviewSaveProposal(pdf_, save_path_));
  gui::FitFileDialog(dialog, this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString target = dialog.selectedFiles().front();
  if (!SaveAs(target)) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Die Datei kann nicht gespeichert werden: ") + target);
  }
}

QString PreviewWindow::document_name() const { return QFileInfo(pdf_).completeBaseName(); }

void PreviewWindow::PreparePrinter(QPrinter& printer) const {
  // The document's own name: the print into a file proposes it, and the
  // printer's queue shows it. The dialog reads it when it is made.
  printer.setDocName(document_name());
}

void PreviewWindow::SetUpPrintDialog(QPrintDialog& dialog) const {
  dialog.setWindowTitle(PrintDialogTitle(document_name()));
  dialog.setMinMax(1, std::max(1, page_count()));
  gui::UniqueMnemonics(dialog);
}

void PreviewWindow::Print() {
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer);
  QPrintDialog dialog(&printer, this);
  SetUpPrintDialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return;
  const Status printed = PrintTo(printer);
  if (!printed.ok()) {
    QMessageBox::warning(
        this, windowTitle(),
        QStringLiteral("Der Druck ist gescheitert: ") + gui::ToQt(printed.message()));
  }
}

Status PreviewWindow::PrintTo(QPrinter& printer) {
  const std::vector<int> pages = PrintedPages(printer, page_count());
  if (pages.empty()) return Status::InvalidArgument("keine Seite im gewählten Bereich");
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    // Redrawing a page as a picture would lose its text; the pages are PDF already.
    return CopyPdfPages(std::filesystem::path(pdf_.toStdString()),
                        std::filesystem::path(printer.outputFileName().toStdString()), pages);
  }
  // A printer gets the chosen pages as they are, through CUPS: drawn as
  // pictures they would lose their text and print soft.
  const QTemporaryDir folder;
  if (!folder.isValid()) return Status::IoError("Kein Platz für die Druckdatei.");
  const std::filesystem::path pdf =
      std::filesystem::path(folder.path().toStdString()) / "druck.pdf";
  const Status copied = CopyPdfPages(std::filesystem::path(pdf_.toStdString()), pdf, pages);
  if (!copied.ok()) return copied;
  CupsJob job;
  job.printer = printer.printerName().toStdString();
  job.pdf = pdf;
  job.title = document_name().toStdString();
  // Copies the printer makes itself; PrintedPages repeated them otherwise.
  job.copies = printer.supportsMultipleCopies() ? std::max(1, printer.copyCount()) : 1;
  job.collate = printer.collateCopies();
  return SubmitToCups(job);
}

}  // namespace plat::report
