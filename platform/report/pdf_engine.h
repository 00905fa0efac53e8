#pragma once
// The report engine that draws forms of the layout format
// (docs/report-format.md) with QPainter: on QPdfWriter for preview files and
// PDF exports, on QPrinter for the printer. Its windows are those of the
// EngineWindows given.
//
// Modes of LlPrintWithBoxStart: 512 writes the job's preview file, 256
// prints on the project's printer, 2048 asks the user for printer or PDF
// file, or after LlPrintSetOptionString(job, 2, "PDF") quietly writes the
// file named by "Export.Path" and "Export.File". Every file is written to a
// temporary name in its folder and renamed when complete; a failed or
// cancelled print leaves nothing under the target name and shows why.
//
// Mail: with "Export.SendAsMail" set to "1", an export is mailed after it
// is written, through the SMTP server of the "Export.Mail..." parameters,
// with the exported file and "Export.Mail.AttachmentList" attached. The
// server password is kept as a secret and never shown; logging on to a POP
// server first ("Export.Mail.SMTP.POPBeforeSMTP") is not offered.
//
// Preview files are PDF files: in the preview folder (LlPreviewSetTempPath,
// else the form's folder) under the form's name with the extension ".LL",
// or under the name of option string 46 or 27. The storage operations append
// their pages with libqpdf.
//
// Thread safety: the thread that runs print jobs (the UI thread when real
// windows are shown).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/report/engine_windows.h"
#include "platform/report/report_engine.h"

namespace plat::report {

class PdfEngine : public ReportEngine {
 public:
  // `windows` must outlive the engine.
  explicit PdfEngine(EngineWindows& windows);
  ~PdfEngine() override;

  // Lets mail exports go out without TLS to a server that is not on the
  // loopback interface (an installation setting; off by default).
  void AllowPlainMail(bool allow) { allow_plain_mail_ = allow; }

  int LlJobOpen(int language) override;
  int LlJobClose(int job) override;
  int LlSetOption(int job, int option, long value) override;
  int LlSetOptionString(int job, int option, const std::string& value) override;
  int LlXSetParameter(int job, int extension_type, const std::string& extension,
                      const std::string& key, const std::string& value) override;
  int LlDefineVariableStart(int job) override;
  int LlDefineVariableExt(int job, const std::string& name, const std::string& content,
                          long type, long reserved) override;
  int LlDefineFieldStart(int job) override;
  int LlDefineFieldExt(int job, const std::string& name, const std::string& content, long type,
                       long reserved) override;
  int LlDefineLayout(int job, Owner owner, const std::string& title, int project_type,
                     const std::string& file) override;
  int LlSelectFileDlgTitleEx(int job, Owner owner, const std::string& title, int type,
                             std::string& buffer, int buffer_size) override;
  int LlSetPrinterDefaultsDir(int job, const std::string& folder) override;
  int LlPrintStart(int job, int project_type, const std::string& project, int mode) override;
  int LlPrintWithBoxStart(int job, int project_type, const std::string& project, int mode,
                          int box_type, Owner owner, const std::string& title) override;
  int LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size, std::string& port,
                            int port_size) override;
  int LlPrintOptionsDialogTitle(int job, Owner owner, const std::string& title,
                                const std::string& text) override;
  int LlPrintSetOption(int job, int option, long value) override;
  int LlPrintSetOptionString(int job, int option, const std::string& value) override;
  int LlPrintSetBoxText(int job, const std::string& text, int percent) override;
  int LlPrint(int job) override;
  int LlPrintFields(int job) override;
  int LlPrintFieldsEnd(int job) override;
  int LlPrintEnd(int job, int pages) override;
  int LlPreviewSetTempPath(int job, const std::string& folder) override;
  int LlPreviewDisplay(int job, const std::string& name, const std::string& folder,
                       Owner owner) override;
  int LlPreviewDeleteFiles(int job, const std::string& name, const std::string& folder) override;
  int LlStgsysStorageOpen(const std::string& file, const std::string& temp_path, bool read_only,
                          bool one_job) override;
  int LlStgsysAppend(int target, int source) override;
  int LlStgsysStorageClose(int handle) override;

  struct Job;  // one open job; defined in the implementation
  struct Run;  // one started print

 private:
  Job* Find(int job);
  Run* Running(int job, int& error);
  int StartPrint(int job, const std::string& project, int mode, bool box, Owner owner,
                 const std::string& title);
  int OpenOutput(Job& job, Run& run);
  void ShowBox(Run& run);
  int NewPage(Job& job, Run& run);
  void FinishPage(Job& job, Run& run);
  int Fail(Run& run, int code, const std::string& message);
  int SendExport(Job& job, Run& run);

  EngineWindows& windows_;
  std::map<int, std::unique_ptr<Job>> jobs_;
  std::map<int, std::filesystem::path> storages_;
  int next_job_ = 1;
  int next_storage_ = 1;
  bool allow_plain_mail_ = false;
};

}  // namespace plat::report
