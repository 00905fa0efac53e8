#include "platform/report/pdf_engine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/qt_text.h"
#include "platform/net/smtp_mail.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/report/form_name.h"
#include "platform/report/layout.h"
#include "platform/report/page_painter.h"
#include "platform/report/paper.h"
#include "platform/report/pdf_a3.h"
#include "platform/report/pdf_files.h"
#include "platform/report/qt_file_output.h"
#include "platform/report/report_codes.h"

namespace plat::report {

namespace fs = std::filesystem;

struct PdfEngine::Job {
  std::map<int, long> options;                    // recorded; the engine needs none of them
  std::map<int, std::string> option_strings;      // 24, 27, 28, 46, 47 ...
  std::map<std::string, std::string> parameters;  // export parameters by key, but:
  Secret mail_password;                           // "Export.Mail.SMTP.ServerPassword"
  std::map<std::string, DefinedValue> variables, fields;
  std::vector<std::string> field_order;  // for a blank form's columns
  std::string printer_dir;               // system path
  std::string preview_dir;               // system path
  std::map<int, long> print_options;
  std::unique_ptr<Run> run;
};

struct PdfEngine::Run {
  Layout layout;
  std::string project;  // system path
  int mode = kModePreview;
  bool box = false;
  bool box_shown = false;
  Owner box_owner = nullptr;
  std::string box_title;
  bool export_pdf = false;
  bool zugferd = false;  // the export becomes a PDF/A-3 e-invoice
  std::optional<PrintChoice> choice;
  fs::path target;                          // file output; empty for the printer
  std::optional<plat::os::AtomicFile> out;  // the file's new content until it is complete
  std::unique_ptr<QtFileOutput> device;     // Qt's way into `out`
  std::unique_ptr<QPdfWriter> pdf;
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<PagePainter> pages;
  bool output_open = false;
  bool page_open = false;
  int page = 0;
  double y = 0;          // list: top of the next row, mm
  int rows_on_page = 0;  // list: rows printed on this page
  int labels_on_page = 0;
  bool end_printed = false;
  bool cancelled = false;
  int failure = 0;  // the first failure; the print then stops
};

namespace {

constexpr int kPdfResolution = 600;  // dots per inch of PDF output
constexpr std::string_view kPdfExport = "PDF";
constexpr const char* kZugferdXmlKey = "PDF.ZUGFeRDXmlPath";
constexpr const char* kZugferdVersionKey = "PDF.ZUGFeRDVersion";
constexpr const char* kZugferdLevelKey = "PDF.ZUGFeRDConformanceLevel";
constexpr std::string_view kMailPasswordKey = "Export.Mail.SMTP.ServerPassword";
constexpr int kDefaultSmtpPort = 25;

std::string Trimmed(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == ' ')) --end;
  size_t begin = 0;
  while (begin < end && text[begin] == ' ') ++begin;
  return std::string(text.substr(begin, end - begin));
}

std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
  return folder;
}

std::string FolderOf(const std::string& system_path) {
  const size_t slash = system_path.rfind('\\');
  return slash == std::string::npos ? std::string() : system_path.substr(0, slash + 1);
}

std::string NameOf(const std::string& system_path) {
  const size_t slash = system_path.rfind('\\');
  return slash == std::string::npos ? system_path : system_path.substr(slash + 1);
}

// The last part of a preview name. System paths separate folders by "/" as
// well as by "\", so a name with either must not lead out of the preview folder.
std::string PreviewNameOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The preview file name of a form or preview name: its extension becomes ".LL".
std::string PreviewFileName(std::string_view name) {
  std::string file = PreviewNameOf(Trimmed(name));
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.resize(dot);
  return file + ".LL";
}

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// What the engine writes into a caller's fixed-size buffer.
void FillBuffer(std::string& buffer, const std::string& text, int size) {
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  buffer = text.substr(0, n);
  buffer.resize(n, '\0');
}

// The printer and page setup kept for a form in the printer folder.
fs::path PrinterFile(const std::string& printer_dir, const std::string& project) {
  if (printer_dir.empty()) return {};
  std::string name = NameOf(Trimmed(project));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return plat::os::HostPath(WithBackslash(printer_dir) + name + ".PRN");
}

PrintChoice LoadPrinter(const fs::path& file) {
  PrintChoice choice;
  if (file.empty()) return choice;
  QFile in(Q(file));
  if (!in.open(QIODevice::ReadOnly)) return choice;
  const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
  choice.printer = gui::FromQt(o.value("printer").toString());
  choice.page_setup = gui::FromQt(o.value("page_setup").toString());
  return choice;
}

void SavePrinter(const fs::path& file, const PrintChoice& choice) {
  if (file.empty()) return;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const QJsonObject o{{"printer", gui::ToQt(choice.printer)},
                      {"page_setup", gui::ToQt(choice.page_setup)}};
  const QByteArray json = QJsonDocument(o).toJson();
  // The setting is a convenience: a failure keeps the old one.
  (void)plat::os::WriteHostFileAtomic(file, std::string_view(json.constData(), json.size()));
}

// The attachment paths of "PDF.FileAttachments": separated by tab, ";" or "|".
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (char c : list + "\t") {
    if (c == '\t' || c == ';' || c == '|') {
      if (!Trimmed(item).empty()) items.push_back(Trimmed(item));
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  return items;
}

// The items of a list separated by ";" (and ",").
std::vector<std::string> Addresses(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (char c : list + ";") {
    if (c == ';' || c == ',') {
      if (!Trimmed(item).empty()) items.push_back(Trimmed(item));
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  return items;
}

// Doubled backslashes, as callers escape them for the engine, undone. A path
// with a single backslash anywhere was given as it is: its "\\SERVER\..."
// must stay a server path, not become one on the current drive.
std::string UndoubleBackslashes(std::string text) {
  for (size_t at = text.find('\\'); at != std::string::npos;) {
    const size_t end = text.find_first_not_of('\\', at);
    const size_t run = (end == std::string::npos ? text.size() : end) - at;
    if (run % 2 != 0) return text;
    at = end == std::string::npos ? end : text.find('\\', end);
  }
  for (size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at + 1)) {
    text.erase(at, 1);
  }
  return text;
}

}  // namespace

PdfEngine::PdfEngine(EngineWindows& windows) : windows_(windows) {
  gui::EnsureApplication();  // fonts and painting need the application object
}
PdfEngine::~PdfEngine() = default;

PdfEngine::Job* PdfEngine::Find(int job) {
  auto it = jobs_.find(job);
  return it == jobs_.end() ? nullptr : it->second.get();
}

PdfEngine::Run* PdfEngine::Running(int job, int& error) {
  Job* j = Find(job);
  if (j == nullptr) {
    error = kErrBadJob;
    return nullptr;
  }
  if (!j->run) {
    error = kErrNotStarted;
    return nullptr;
  }
  Run* run = j->run.get();
  if (run->cancelled) {
    error = kCancelled;
    return nullptr;
  }
  if (run->failure != 0) {
    error = run->failure;
    return nullptr;
  }
  return run;
}

int PdfEngine::Fail(Run& run, int code, const std::string& message) {
  if (run.failure == 0) {
    run.failure = code;
    windows_.ShowMessage("Druck", message);
  }
  return code;
}

int PdfEngine::LlJobOpen(int) {
  const int handle = next_job_++;
  jobs_[handle] = std::make_unique<Job>();
  return handle;
}

int PdfEngine::LlJobClose(int job) {
  auto it = jobs_.find(job);
  if (it == jobs_.end()) return kErrBadJob;
  // A print never ended is cut short, not finished: its file would look whole.
  if (it->second->run) {
    it->second->run->cancelled = true;
    (void)LlPrintEnd(job, 0);
  }
  jobs_.erase(it);
  return kOk;
}

int PdfEngine::LlSetOption(int job, int option, long value) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->options[option] = value;
  return kOk;
}

int PdfEngine::LlSetOptionString(int job, int option, const std::string& value) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->option_strings[option] = value;
  return kOk;
}

int PdfEngine::LlXSetParameter(int job, int, const std::string&, const std::string& key,
                               const std::string& value) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  if (key == kMailPasswordKey) {
    j->mail_password = Secret(value);
  } else {
    j->parameters[key] = value;
  }
  return kOk;
}

int PdfEngine::LlDefineVariableStart(int job) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->variables.clear();
  return kOk;
}

int PdfEngine::LlDefineVariableExt(int job, const std::string& name, const std::string& content,
                                   long type, long) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  if (name.empty()) return kErrBadArgument;
  j->variables[name] = DefinedValue{name, content, type, false};
  return kOk;
}

int PdfEngine::LlDefineFieldStart(int job) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->fields.clear();
  j->field_order.clear();
  return kOk;
}

int PdfEngine::LlDefineFieldExt(int job, const std::string& name, const std::string& content,
                                long type, long) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  if (name.empty()) return kErrBadArgument;
  auto [it, added] = j->fields.insert_or_assign(name, DefinedValue{name, content, type, true});
  if (added) j->field_order.push_back(name);
  return kOk;
}

int PdfEngine::LlDefineLayout(int job, Owner owner, const std::string& title, int project_type,
                              const std::string& file) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  const fs::path host = plat::os::HostPath(Trimmed(file));
  std::error_code ec;
  std::string new_form;
  if (!fs::exists(host, ec)) {
    if (IsMaskName(Trimmed(file))) {
      windows_.ShowMessage(title, "Formular kann nicht angelegt werden: " + Trimmed(file));
      return kErrBadArgument;
    }
    // A new name: the editor starts from a blank form of the kind asked
    // for, and the file comes into being only when the editor saves it.
    const FormKind kind = project_type == kProjectLabel  ? FormKind::kLabel
                          : project_type == kProjectCard ? FormKind::kCard
                                                         : FormKind::kList;
    std::vector<std::string> names;
    for (const std::string& name : j->field_order) names.push_back(gui::ToQt(name).toStdString());
    new_form = LayoutToJson(BlankLayout(kind, names));
  }
  std::vector<DefinedValue> values;
  for (const auto& [name, v] : j->variables) values.push_back(v);
  for (const std::string& name : j->field_order) values.push_back(j->fields[name]);
  windows_.EditForm(owner, title, project_type, host.string(), new_form, values);
  return kOk;
}

int PdfEngine::LlSelectFileDlgTitleEx(int job, Owner owner, const std::string& title, int type,
                                      std::string& buffer, int buffer_size) {
  if (Find(job) == nullptr) return kErrBadJob;
  const std::string start = Trimmed(buffer);
  const std::string folder = FolderOf(start);
  const std::string mask = NameOf(start);
  const std::optional<std::string> chosen = windows_.ChooseFile(
      owner, title, plat::os::HostPath(folder).string(), mask, (type & kAllowNewFile) != 0);
  // A mask taken back as the answer names no form.
  if (!chosen || IsMaskName(*chosen)) return kCancelled;
  FillBuffer(buffer, plat::os::SystemPath(fs::path(*chosen)), buffer_size);
  return kOk;
}

int PdfEngine::LlSetPrinterDefaultsDir(int job, const std::string& folder) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->printer_dir = Trimmed(folder);
  return kOk;
}

int PdfEngine::LlPrintStart(int job, int, const std::string& project, int mode) {
  return StartPrint(job, project, mode, false, nullptr, "");
}

int PdfEngine::LlPrintWithBoxStart(int job, int, const std::string& project, int mode, int box_type,
                                   Owner owner, const std::string& title) {
  return StartPrint(job, project, mode, true, owner, title);
}

int PdfEngine::StartPrint(int job, const std::string& project, int mode, bool box, Owner owner,
                          const std::string& title) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  if (mode != kModePrinter && mode != kModePreview && mode != kModeExport) return kErrBadArgument;
  if (j->run) {
    j->run->cancelled = true;  // as in LlJobClose
    (void)LlPrintEnd(job, 0);
  }
  const std::string file = Trimmed(project);
  plat::os::OsResult<std::string> text = plat::os::ReadWholeFile(file);
  if (!text.ok()) {
    windows_.ShowMessage(title, "Formular nicht gefunden: " + file);
    return kErrNoForm;
  }
  Result<Layout> layout = ParseLayout(*text, file);
  if (!layout.ok()) {
    windows_.ShowMessage(title, "Formular fehlerhaft: " + layout.status().message());
    return kErrBadForm;
  }
  auto run = std::make_unique<Run>();
  run->layout = std::move(*layout);
  run->project = file;
  run->mode = mode;
  run->box = box;
  run->box_owner = owner;
  run->box_title = title;
  j->run = std::move(run);
  return kOk;
}

// The progress box comes up only once nothing is left to ask: over an open
// print dialog it would take the user's clicks and, closed, cancel the
// print before it began.
void PdfEngine::ShowBox(Run& run) {
  if (!run.box || run.box_shown || run.cancelled) return;
  if (run.mode == kModeExport && !run.export_pdf && !run.choice) return;
  windows_.ProgressOpen(run.box_owner, run.box_title);
  run.box_shown = true;
}

int PdfEngine::LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size,
                                     std::string& port, int port_size) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  const std::string project = j->run ? j->run->project : std::string();
  std::string name = LoadPrinter(PrinterFile(j->printer_dir, project)).printer;
  if (name.empty()) name = gui::FromQt(QPrinterInfo::defaultPrinterName());
  const QPrinterInfo info = QPrinterInfo::printerInfo(gui::ToQt(name));
  FillBuffer(printer, name, printer_size);
  FillBuffer(port, gui::FromQt(info.location()), port_size);
  return kOk;
}

int PdfEngine::LlPrintOptionsDialogTitle(int job, Owner owner, const std::string& title,
                                         const std::string& text) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  Job& j = *Find(job);
  const bool copies_hidden = j.print_options.count(kPrnOptCopies) != 0 &&
                             j.print_options[kPrnOptCopies] == kPrnOptCopiesHidden;
  PrintChoice proposal = LoadPrinter(PrinterFile(j.printer_dir, run->project));
  if (run->export_pdf) proposal.to_file = true;
  // A form below a data root given as a host path: "/srv/tonvera\ALLGEM\FRM\...".
  PrintChoice choice = windows_.PrintOptions(owner, plat::os::OneKindOfSeparator(title),
                                             plat::os::OneKindOfSeparator(text), proposal,
                                             !copies_hidden);
  if (choice.cancelled) {
    // The whole print is off: a later call must not ask again or put out a page.
    run->cancelled = true;
    return kCancelled;
  }
  if (copies_hidden) choice.copies = 1;
  run->choice = choice;
  if (!choice.to_file) SavePrinter(PrinterFile(j.printer_dir, run->project), choice);
  return kOk;
}

int PdfEngine::LlPrintSetOption(int job, int option, long value) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->print_options[option] = value;
  return kOk;
}

int PdfEngine::LlPrintSetOptionString(int job, int option, const std::string& value) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  if (option == kPrnOptStrExport) {
    if (value != kPdfExport) return kErrNotSupported;
    run->export_pdf = true;
  }
  return kOk;
}

int PdfEngine::LlPrintSetBoxText(int job, const std::string& text, int percent) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  ShowBox(*run);
  if (run->box_shown && !windows_.Progress(text, percent)) {
    run->cancelled = true;
    return kCancelled;
  }
  return kOk;
}

int PdfEngine::OpenOutput(Job& job, Run& run) {
  // The e-invoice belongs to a PDF export; previews and printers ignore it.
  if (run.mode == kModeExport && run.export_pdf) {
    int given = 0;
    for (const char* key : {kZugferdXmlKey, kZugferdVersionKey, kZugferdLevelKey}) {
      if (!Trimmed(job.parameters[key]).empty()) ++given;
    }
    if (given != 0 && given != 3) {
      return Fail(run, kErrBadArgument,
                  "Die E-Rechnung (ZUGFeRD) braucht XML-Datei, Version und Profil.");
    }
    run.zugferd = given == 3;
  }
  bool to_printer = false;
  if (run.mode == kModePreview) {
    std::string name = PreviewFileName(run.project);
    for (int option : {kOptStrPreviewName, kOptStrPreviewName2}) {
      auto it = job.option_strings.find(option);
      if (it != job.option_strings.end() && !Trimmed(it->second).empty()) {
        name = PreviewNameOf(Trimmed(it->second));
      }
    }
    const std::string folder =
        job.preview_dir.empty() ? FolderOf(run.project) : WithBackslash(job.preview_dir);
    run.target = plat::os::HostPath(folder + name);
  } else if (run.mode == kModeExport && run.export_pdf) {
    const std::string file = Trimmed(job.parameters["Export.File"]);
    if (file.empty()) return Fail(run, kErrBadArgument, "Keine Exportdatei angegeben.");
    const std::string folder = UndoubleBackslashes(Trimmed(job.parameters["Export.Path"]));
    run.target = plat::os::HostPath(FolderOf(file).empty() ? WithBackslash(folder) + file : file);
  } else if (run.mode == kModeExport) {
    if (!run.choice) {
      PrintChoice proposal = LoadPrinter(PrinterFile(job.printer_dir, run.project));
      run.choice = windows_.PrintOptions(nullptr, "Druckerauswahl", "", proposal, true);
    }
    if (run.choice->cancelled) {
      run.cancelled = true;
      return kCancelled;
    }
    if (run.choice->to_file) {
      run.target = fs::path(run.choice->file);
    } else {
      to_printer = true;
    }
  } else {
    to_printer = true;
  }

  const Layout& l = run.layout;
  const QPageSize page_size(QSizeF(l.PageWidth(), l.PageHeight()), QPageSize::Millimeter, QString(),
                            QPageSize::ExactMatch);
  if (to_printer) {
    const PrintChoice setting =
        run.choice ? *run.choice : LoadPrinter(PrinterFile(job.printer_dir, run.project));
    run.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!setting.printer.empty()) run.printer->setPrinterName(gui::ToQt(setting.printer));
    run.printer->setFullPage(true);
    // The paper kept for the project (mode 256) or just chosen in the dialog.
    run.printer->setPageSize(PaperFromSetup(setting.page_setup, page_size));
    run.printer->setPageOrientation(QPageLayout::Portrait);
    run.printer->setCopyCount(std::max(1, setting.copies));
    run.painter = std::make_unique<QPainter>();
    if (!run.printer->isValid() || !run.painter->begin(run.printer.get())) {
      return Fail(run, kErrPrinter,
                  "Der Drucker " + setting.printer + " kann nicht geöffnet werden.");
    }
  } else {
    std::error_code ec;
    fs::create_directories(run.target.parent_path(), ec);
    const std::string cannot_write =
        "Die Datei " + plat::os::SystemPath(run.target) + " kann nicht geschrieben werden.";
    plat::os::OsResult<plat::os::AtomicFile> out = plat::os::AtomicFile::Create(run.target);
    if (!out.ok()) return Fail(run, kErrWrite, cannot_write);
    run.out.emplace(std::move(*out));
    run.device = std::make_unique<QtFileOutput>(*run.out);
    run.pdf = std::make_unique<QPdfWriter>(run.device->device());
    run.pdf->setResolution(kPdfResolution);
    run.pdf->setPageSize(page_size);
    run.pdf->setPageOrientation(QPageLayout::Portrait);
    run.pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    run.pdf->setCreator("Tonvera");
    // PDF/A-1b gives embedded fonts, the sRGB output intent and the XMP
    // that the e-invoice step turns into PDF/A-3b.
    if (run.zugferd) run.pdf->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    run.painter = std::make_unique<QPainter>();
    if (!run.painter->begin(run.pdf.get())) {
      run.pdf.reset();
      run.device.reset();
      run.out.reset();  // removes the temporary file
      return Fail(run, kErrWrite, cannot_write);
    }
  }
  run.pages = std::make_unique<PagePainter>(*run.painter, run.layout);
  run.output_open = true;
  ShowBox(run);
  return kOk;
}

int PdfEngine::NewPage(Job& job, Run& run) {
  if (!run.output_open) {
    const int opened = OpenOutput(job, run);
    if (opened != kOk) return opened;
  }
  if (run.page_open) FinishPage(job, run);
  if (run.page > 0) {
    QPagedPaintDevice* device =
        run.pdf ? static_cast<QPagedPaintDevice*>(run.pdf.get()) : run.printer.get();
    if (!device->newPage()) return Fail(run, kErrWrite, "Neue Seite gescheitert.");
  }
  ++run.page;
  run.page_open = true;
  run.rows_on_page = 0;
  run.labels_on_page = 0;
  const Layout& l = run.layout;
  const Values values{&job.variables, nullptr};
  run.pages->DrawObjects(l.header.objects, l.margin_left, l.margin_top, values, run.page);
  run.y = l.margin_top + l.header.height;
  if (l.kind == FormKind::kList && l.table.header) {
    const std::vector<QString> titles = run.pages->TitleTexts();
    const double h = run.pages->RowHeight(titles, true);
    run.pages->DrawRow(titles, run.y, h, true);
    run.y += h;
  }
  return kOk;
}

void PdfEngine::FinishPage(Job& job, Run& run) {
  const Layout& l = run.layout;
  const Values values{&job.variables, nullptr};
  run.pages->DrawObjects(l.footer.objects, l.margin_left,
                         l.PageHeight() - l.margin_bottom - l.footer.height, values, run.page);
  run.page_open = false;
}

int PdfEngine::LlPrint(int job) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  Job& j = *Find(job);
  const Layout& l = run->layout;
  switch (l.kind) {
    case FormKind::kList:
      return NewPage(j, *run);
    case FormKind::kCard: {
      const int started = NewPage(j, *run);
      if (started != kOk) return started;
      run->pages->DrawObjects(l.objects, l.margin_left, run->y, Values{&j.variables, nullptr},
                              run->page);
      return kOk;
    }
    case FormKind::kLabel: {
      const LabelGrid& g = l.grid;
      if (!run->page_open || run->labels_on_page >= static_cast<long long>(g.columns) * g.rows) {
        const int started = NewPage(j, *run);
        if (started != kOk) return started;
      }
      const int column = run->labels_on_page % g.columns;
      const int row = run->labels_on_page / g.columns;
      const double left = l.margin_left + g.origin_x + column * (g.width + g.gap_x);
      const double top = l.margin_top + g.origin_y + row * (g.height + g.gap_y);
      run->pages->DrawObjects(l.objects, left, top, Values{&j.variables, nullptr}, run->page);
      ++run->labels_on_page;
      return kOk;
    }
  }
  return kOk;
}

int PdfEngine::LlPrintFields(int job) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  Job& j = *Find(job);
  const Layout& l = run->layout;
  if (l.kind != FormKind::kList) return kErrBadArgument;
  if (!run->page_open) {
    const int started = NewPage(j, *run);
    if (started != kOk) return started;
  }
  const Values values{&j.variables, &j.fields};
  std::vector<QString> cells = run->pages->RowTexts(values, run->page);
  double height = run->pages->RowHeight(cells, false);
  const double bottom = l.PageHeight() - l.margin_bottom - l.footer.height;
  if (run->y + height > bottom && run->rows_on_page > 0) return kPageFull;
  // A row taller than a whole page goes on over the next pages, under the
  // column titles again, so that none of its text is lost.
  while (run->y + height > bottom) {
    PagePainter::RowSplit split = run->pages->SplitRow(cells, bottom - run->y);
    run->pages->DrawRow(split.first, run->y, split.height, false);
    run->y += split.height;
    ++run->rows_on_page;
    if (std::all_of(split.rest.begin(), split.rest.end(),
                    [](const QString& rest) { return rest.isEmpty(); })) {
      return kOk;
    }
    const int started = NewPage(j, *run);
    if (started != kOk) return started;
    cells = std::move(split.rest);
    height = run->pages->RowHeight(cells, false);
  }
  run->pages->DrawRow(cells, run->y, height, false);
  run->y += height;
  ++run->rows_on_page;
  return kOk;
}

int PdfEngine::LlPrintFieldsEnd(int job) {
  int error = 0;
  Run* run = Running(job, error);
  if (run == nullptr) return error;
  Job& j = *Find(job);
  const Layout& l = run->layout;
  if (l.kind != FormKind::kList || run->end_printed) return kOk;
  if (!run->page_open) {
    const int started = NewPage(j, *run);
    if (started != kOk) return started;
  }
  const double bottom = l.PageHeight() - l.margin_bottom - l.footer.height;
  if (run->y + l.end.height > bottom && run->rows_on_page > 0) {
    const int started = NewPage(j, *run);
    return started != kOk ? started : kPageFull;
  }
  run->pages->DrawObjects(l.end.objects, l.margin_left, run->y, Values{&j.variables, nullptr},
                          run->page);
  run->y += l.end.height;
  run->end_printed = true;
  return kOk;
}

int PdfEngine::LlPrintEnd(int job, int) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  if (!j->run) return kErrNotStarted;
  std::unique_ptr<Run> run = std::move(j->run);
  if (run->box_shown) windows_.ProgressClose();
  if (run->output_open) {
    if (run->page_open && run->failure == 0 && !run->cancelled) FinishPage(*j, *run);
    // A cancelled or failed print must not reach the spooler half done.
    if (run->printer && (run->cancelled || run->failure != 0)) (void)run->printer->abort();
    run->pages.reset();
    // QPainter::end writes the rest of the PDF: cross-reference and trailer.
    if (!run->painter->end() && run->out) run->out->Fail("QPainter::end");
    run->painter.reset();
    run->pdf.reset();
    if (run->device) run->device->Finish();
    run->printer.reset();  // hands the pages to the spooler
  }
  if (!run->out) return run->cancelled ? kCancelled : run->failure;
  if (run->cancelled || run->failure != 0 || run->page == 0) {
    run->out.reset();  // removes the temporary file
    return run->cancelled ? kCancelled : run->failure;
  }
  const std::string cannot_write =
      "Die Datei " + plat::os::SystemPath(run->target) + " kann nicht geschrieben werden: ";
  if (!run->out->status().ok()) {
    const std::string why = run->out->status().message();
    run->out.reset();
    return Fail(*run, kErrWrite, cannot_write + why);
  }
  const std::string attachments = j->parameters["PDF.FileAttachments"];
  std::vector<fs::path> files;
  for (const std::string& item : SplitList(attachments)) {
    files.push_back(plat::os::HostPath(UndoubleBackslashes(item)));
  }
  if (run->zugferd) {
    HybridInvoice invoice;
    invoice.xml = plat::os::HostPath(UndoubleBackslashes(Trimmed(j->parameters[kZugferdXmlKey])));
    invoice.zugferd_version = Trimmed(j->parameters[kZugferdVersionKey]);
    invoice.conformance_level = Trimmed(j->parameters[kZugferdLevelKey]);
    invoice.supplements = files;
    const Status made = MakeHybridInvoice(run->out->temp_path(), invoice);
    if (!made.ok()) {
      run->out.reset();
      return Fail(*run, kErrWrite,
                  "Die E-Rechnung kann nicht eingebettet werden: " + made.message());
    }
  } else if (!files.empty()) {
    // Both rewrite the temporary file through one of their own beside it.
    const Status attached = AttachFilesToPdf(run->out->temp_path(), files);
    if (!attached.ok()) {
      run->out.reset();
      return Fail(*run, kErrWrite, "Anhang kann nicht eingebettet werden: " + attached.message());
    }
  }
  const plat::os::OsStatus replaced = run->out->Commit();
  run->out.reset();
  if (!replaced.ok()) return Fail(*run, kErrWrite, cannot_write + replaced.message());
  if (j->parameters["Export.SendAsMail"] == "1" && run->mode == kModeExport) {
    return SendExport(*j, *run);
  }
  return kOk;
}

int PdfEngine::SendExport(Job& job, Run& run) {
  auto param = [&job](const char* key) { return Trimmed(job.parameters[key]); };
  const std::string exported = plat::os::SystemPath(run.target);
  if (param("Export.Mail.SMTP.POPBeforeSMTP") == "1") {
    return Fail(run, kErrMail,
                "Anmeldung am POP-Server vor SMTP wird nicht unterstützt; die Datei " + exported +
                    " wurde nicht versandt.");
  }
  net::SmtpServer server;
  server.host = param("Export.Mail.SMTP.ServerAddress");
  const std::string port = param("Export.Mail.SMTP.ServerPort");
  server.port = port.empty() ? kDefaultSmtpPort : std::atoi(port.c_str());
  server.user = param("Export.Mail.SMTP.ServerUser");
  if (server.user.empty()) server.user = param("Export.Mail.SMTP.LogonName");
  server.password = job.mail_password;
  server.allow_plain = allow_plain_mail_;
  net::MailMessage message;
  message.from = param("Export.Mail.From");
  if (message.from.empty()) message.from = param("Export.Mail.SMTP.SenderAddress");
  message.sender_name = param("Export.Mail.SMTP.SenderName");
  message.to = Addresses(param("Export.Mail.To"));
  message.bcc = Addresses(param("Export.Mail.BCC"));
  message.subject = job.parameters["Export.Mail.Subject"];
  if (job.parameters.count("Export.Mail.Body:text/html") != 0) {
    message.body = job.parameters["Export.Mail.Body:text/html"];
    message.html = true;
  } else {
    message.body = job.parameters["Export.Mail.Body"];
  }
  message.attachments.push_back(exported);
  for (const std::string& item : SplitList(job.parameters["Export.Mail.AttachmentList"])) {
    message.attachments.push_back(UndoubleBackslashes(item));
  }
  const Status sent = net::SendMail(server, message);
  if (!sent.ok()) {
    return Fail(run, kErrMail,
                "Die Datei " + exported + " konnte nicht versandt werden: " + sent.message());
  }
  return kOk;
}

int PdfEngine::LlPreviewSetTempPath(int job, const std::string& folder) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  j->preview_dir = Trimmed(folder);
  return kOk;
}

int PdfEngine::LlPreviewDisplay(int job, const std::string& name, const std::string& folder,
                                Owner owner) {
  Job* j = Find(job);
  if (j == nullptr) return kErrBadJob;
  const std::string file = WithBackslash(Trimmed(folder)) + PreviewFileName(name);
  const fs::path host = plat::os::HostPath(file);
  if (!LooksLikePdf(host)) {
    windows_.ShowMessage("Vorschau", "Vorschaudatei nicht gefunden: " + file);
    return kErrStorage;
  }
  const std::string save =
      j->option_strings.count(kOptStrSavePath) != 0
          ? plat::os::HostPath(Trimmed(j->option_strings[kOptStrSavePath])).string()
          : std::string();
  return windows_.Preview(owner, "Vorschau", host.string(), save) ? kOk : kCancelled;
}

int PdfEngine::LlPreviewDeleteFiles(int job, const std::string& name, const std::string& folder) {
  if (Find(job) == nullptr) return kErrBadJob;
  std::error_code ec;
  fs::remove(plat::os::HostPath(WithBackslash(Trimmed(folder)) + PreviewFileName(name)), ec);
  return kOk;
}

int PdfEngine::LlStgsysStorageOpen(const std::string& file, const std::string&, bool, bool) {
  const fs::path host = plat::os::HostPath(Trimmed(file));
  if (!LooksLikePdf(host)) return 0;
  const int handle = next_storage_++;
  storages_[handle] = host;
  return handle;
}

int PdfEngine::LlStgsysAppend(int target, int source) {
  auto to = storages_.find(target);
  auto from = storages_.find(source);
  if (to == storages_.end() || from == storages_.end()) return kErrBadStorage;
  const Status appended = AppendPdfPages(to->second, from->second);
  if (!appended.ok()) {
    windows_.ShowMessage("Vorschau", "Vorschau kann nicht angefügt werden: " + appended.message());
    return kErrStorage;
  }
  return kOk;
}

int PdfEngine::LlStgsysStorageClose(int handle) {
  return storages_.erase(handle) != 0 ? kOk : kErrBadStorage;
}

}  // namespace plat::report
