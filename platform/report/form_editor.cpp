#include "platform/report/form_editor.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/file_dialog_fit.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/screen_fit.h"
#include "platform/report/form_name.h"
#include "platform/report/form_sample.h"
#include "platform/report/pdf_files.h"
#include "platform/report/pdf_view.h"
#include "platform/report/preview_window.h"
#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

constexpr int kPreviewDelayMs = 400;  // after the last key, so typing stays smooth
constexpr int kFormEditorPreferredWidth = 1300;
constexpr int kFormEditorPreferredHeight = 900;

QString TypeName(long type) {
  if (type == kLlNumeric) return QStringLiteral("Zahl");
  if (type == kLlRtf) return QStringLiteral("RTF");
  return QStringLiteral("Text");
}

}  // namespace

FormEditor::FormEditor(QWidget* parent, const QString& title, const std::filesystem::path& file,
                       std::vector<DefinedValue> values, const QString& new_form)
    : QDialog(parent),
      title_(title),
      file_(file),
      values_(std::move(values)),
      edit_(new QPlainTextEdit(this)),
      status_(new QLabel(this)),
      table_(new QTableWidget(this)),
      preview_(new QPdfDocument(this)),
      timer_(new QTimer(this)) {
  ShowTitle();
  setModal(true);
  resize(gui::SizeForScreen(parent, QSize(kFormEditorPreferredWidth, kFormEditorPreferredHeight)));
  gui::KeepOnScreen(this);

  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFile in(QString::fromStdString(file.string()));
  if (in.open(QIODevice::ReadOnly)) {
    edit_->setPlainText(QString::fromUtf8(in.readAll()));
  } else {
    edit_->setPlainText(new_form);
  }
  saved_text_ = edit_->toPlainText();

  table_->setColumnCount(3);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("Wert")});
  table_->setRowCount(static_cast<int>(values_.size()));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int row = 0; row < static_cast<int>(values_.size()); ++row) {
    const DefinedValue& v = values_[static_cast<size_t>(row)];
    table_->setItem(row, 0, new QTableWidgetItem(gui::ToQt(v.name)));
    table_->setItem(
        row, 1,
        new QTableWidgetItem(TypeName(v.type) + (v.field ? QStringLiteral(" (Feld)") : QString())));
    table_->setItem(row, 2, new QTableWidgetItem(gui::ToQt(v.content)));
  }
  // Names and types whole at every width: the values take what is left,
  // and the table scrolls sideways when that is not enough.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(table_, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { InsertName(row); });

  auto* view = new QPdfView(this);
  RenderInUiThread(view);
  view->setDocument(preview_);
  view->setPageMode(QPdfView::PageMode::MultiPage);
  view->setZoomMode(QPdfView::ZoomMode::FitInView);

  timer_->setSingleShot(true);
  timer_->setInterval(kPreviewDelayMs);
  connect(timer_, &QTimer::timeout, this, &FormEditor::Refresh);
  connect(edit_, &QPlainTextEdit::textChanged, timer_, qOverload<>(&QTimer::start));

  auto* save = new QPushButton(ReportIcon("document-save"), QStringLiteral("&Speichern"), this);
  auto* save_as =
      new QPushButton(ReportIcon("document-save-as"), QStringLiteral("Speichern &unter…"), this);
  auto* close = new QPushButton(ReportIcon("window-close"), QStringLiteral("S&chließen"), this);
  connect(save, &QPushButton::clicked, this, [this] {
    const Status saved = Save();
    if (!saved.ok()) QMessageBox::warning(this, windowTitle(), gui::ToQt(saved.message()));
  });
  connect(save_as, &QPushButton::clicked, this, &FormEditor::AskSaveAs);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* left = new QWidget(this);
  auto* left_layout = new QVBoxLayout(left);
  left_layout->addWidget(edit_, 1);
  // A long list of names breaks into lines instead of widening the window.
  status_->setWordWrap(true);
  left_layout->addWidget(status_);
  right_ = new QSplitter(Qt::Vertical, this);
  right_->addWidget(table_);
  right_->addWidget(view);
  right_->setStretchFactor(0, 1);
  right_->setStretchFactor(1, 3);
  right_->setChildrenCollapsible(false);
  // A drag ends on a whole row too.
  connect(right_, &QSplitter::splitterMoved, this, [this] { FitVariableRows(false); });
  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(right_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(save_as);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  Refresh();
}

QString FormEditor::text() const { return edit_->toPlainText(); }

void FormEditor::SetText(const QString& text) {
  edit_->setPlainText(text);
  Refresh();
}

void FormEditor::InsertName(int row) {
  if (row < 0 || row >= static_cast<int>(values_.size())) return;
  edit_->insertPlainText(QStringLiteral("{") + gui::ToQt(values_[static_cast<size_t>(row)].name) +
                         QStringLiteral("}"));
}

void FormEditor::Refresh() {
  timer_->stop();
  const std::string utf8 = text().toStdString();
  const std::filesystem::path pdf =
      std::filesystem::path(temp_dir_.path().toStdString()) / "vorschau.pdf";
  preview_->close();
  const Status drawn = RenderFormSample(utf8, file_.filename().string(), values_, pdf);
  if (drawn.ok()) {
    // A name nobody defines prints empty: the form is not in order.
    const std::vector<std::string> unknown = UnknownNames(utf8, values_);
    check_text_.clear();
    for (const std::string& name : unknown) {
      check_text_ += (check_text_.isEmpty() ? QString() : QStringLiteral(", ")) + gui::ToQt(name);
    }
    if (!unknown.empty()) {
      check_text_ = (unknown.size() == 1 ? QStringLiteral("Unbekannte Variable: ")
                                         : QStringLiteral("Unbekannte Variablen: ")) +
                    check_text_ + QStringLiteral(" (druckt leer)");
    }
    status_->setText(check_text_.isEmpty() ? QStringLiteral("Formular in Ordnung") : check_text_);
    preview_->load(QString::fromStdString(pdf.string()));
  } else {
    const QString message = gui::ToQt(drawn.message());
    const qsizetype line = message.indexOf(QStringLiteral("Zeile "));
    check_text_ = line < 0 ? message : message.mid(line);
    status_->setText(check_text_);
  }
}

int FormEditor::preview_pages() const { return preview_->pageCount(); }

int FormEditor::variable_rows_shown() const {
  const int row = table_->verticalHeader()->defaultSectionSize();
  return row > 0 ? table_->viewport()->height() / row : 0;
}

void FormEditor::FitVariableRows(bool to_share) {
  if (right_ == nullptr) return;
  const QList<int> sizes = right_->sizes();
  if (sizes.size() != 2) return;
  const int total = sizes[0] + sizes[1];
  const int row = table_->verticalHeader()->defaultSectionSize();
  if (total <= 0 || row <= 0) return;
  // Header, frame and a scroll bar: what the table needs beside its rows.
  const int chrome = table_->height() - table_->viewport()->height();
  const int count = table_->rowCount();
  // A quarter of the room, or where the user put the handle; whole rows,
  // no more than there are, and the preview keeps the rest.
  const int wanted = to_share ? total / 4 : sizes[0];
  int rows = (wanted - chrome) / row;
  rows = std::clamp(rows, std::min(count, 3), std::max(count, 1));
  int height = chrome + rows * row;
  while (rows > 1 && height > total - row) height = chrome + --rows * row;
  right_->setSizes({height, total - height});
}

void FormEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitVariableRows(true);
}

void FormEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitVariableRows(true);
}

Status FormEditor::Save() {
  const std::string name = file_.filename().string();
  if (IsMaskName(name)) {
    return Status::InvalidArgument("Formular nicht gespeichert: " + name + " ist eine Maske");
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const QByteArray bytes = text().toUtf8();
  const os::OsStatus saved =
      os::WriteHostFileAtomic(file_, std::string_view(bytes.constData(), bytes.size()));
  if (!saved.ok()) return Status::IoError("Formular nicht gespeichert: " + saved.message());
  saved_text_ = text();
  return Status::Ok();
}

Status FormEditor::SaveAs(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  if (name.empty()) return Status::InvalidArgument("Formular nicht gespeichert: kein Dateiname");
  const std::filesystem::path old = file_;
  file_ = file;
  const Status saved = Save();
  if (!saved.ok()) {
    file_ = old;
    return saved;
  }
  ShowTitle();
  return Status::Ok();
}

void FormEditor::AskSaveAs() {
  const QString folder = QString::fromStdString(file_.parent_path().string());
  const QString suffix = QString::fromStdString(file_.extension().string()).mid(1);
  QFileDialog dialog(this, QStringLiteral("Formular speichern unter"), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!suffix.isEmpty()) {
    dialog.setNameFilter(QStringLiteral("Formulare (*.") + suffix + QStringLiteral(")"));
    dialog.setDefaultSuffix(suffix);
  }
  gui::FitFileDialog(dialog, this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const Status saved = SaveAs(std::filesystem::path(dialog.selectedFiles().front().toStdString()));
  if (!saved.ok()) QMessageBox::warning(this, windowTitle(), gui::ToQt(saved.message()));
}

void FormEditor::ShowTitle() {
  setWindowTitle(title_ + QStringLiteral(" - ") +
                 QString::fromStdString(file_.filename().string()));
}

bool FormEditor::modified() const { return text() != saved_text_; }

void FormEditor::done(int result) {
  if (modified()) {
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Das Formular wurde geändert.\nÄnderungen speichern?"),
                    QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    (void)box.exec();
    if (box.clickedButton() == yes) {
      const Status saved = Save();
      if (!saved.ok()) {
        QMessageBox::warning(this, windowTitle(), gui::ToQt(saved.message()));
        return;
      }
    } else if (box.clickedButton() != no) {
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace plat::report
