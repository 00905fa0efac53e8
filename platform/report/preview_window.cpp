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
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/screen_fit.h"
#include "platform/os/atomic_file.h"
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
  if (!save_path.isEmpty()) return save_path;
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return QDir(folder).filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".pdf"));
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
  const QString proposal = PreviewSaveProposal(pdf_, save_path_);
  QString target = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), proposal,
                                                QStringLiteral("PDF-Dateien (*.pdf *.LL)"));
  if (target.isEmpty()) return;
  if (!SaveAs(target)) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Die Datei kann nicht gespeichert werden: ") + target);
  }
}

void PreviewWindow::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(windowTitle());
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Der Drucker kann nicht geöffnet werden."));
    return;
  }
  const QRect area = painter.viewport();
  for (int page = 0; page < document_->pageCount(); ++page) {
    if (page > 0) printer.newPage();
    const QSizeF points = document_->pagePointSize(page);
    const QSize size = points.scaled(area.size(), Qt::KeepAspectRatio).toSize();
    painter.drawImage(QRect(area.topLeft(), size), document_->render(page, size));
  }
  painter.end();
}

}  // namespace plat::report
