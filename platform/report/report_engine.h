#pragma once
// The report engine: jobs, variables and fields, printing, preview and the
// preview storage, under the operation names and argument orders its callers
// use. Every operation returns an int: kOk (0), kCancelled (-99), kPageFull
// (-998), a handle where the operation opens something, or one of the
// negative codes of report_codes.h.
//
// Texts arrive and leave in code page 1252; paths are system paths
// ("C:\Tonvera\Temp\x.LL"), which the engine maps to host paths. Owner
// windows are an object of platform/gui, or null for the desktop.
//
// Implementations: RecordingEngine (recording_engine.h) for tests, PdfEngine
// (pdf_engine.h) that draws the layout format of docs/report-format.md.
//
// Thread safety: one engine serves the thread that runs print jobs.

#include <string>

namespace plat::gui {
class Object;
}

namespace plat::report {

class ReportEngine {
 public:
  ReportEngine() = default;
  ReportEngine(const ReportEngine&) = delete;
  ReportEngine& operator=(const ReportEngine&) = delete;
  virtual ~ReportEngine() = default;

  using Owner = const gui::Object*;

  // Jobs and options. LlJobOpen answers the new job's handle (above 0).
  virtual int LlJobOpen(int language) = 0;
  virtual int LlJobClose(int job) = 0;
  virtual int LlSetOption(int job, int option, long value) = 0;
  virtual int LlSetOptionString(int job, int option, const std::string& value) = 0;
  virtual int LlXSetParameter(int job, int extension_type, const std::string& extension,
                              const std::string& key, const std::string& value) = 0;

  // Variables and fields; `type` is kLlText, kLlNumeric or kLlRtf, `reserved`
  // is the engine's unused pointer argument (0).
  virtual int LlDefineVariableStart(int job) = 0;
  virtual int LlDefineVariableExt(int job, const std::string& name, const std::string& content,
                                  long type, long reserved) = 0;
  virtual int LlDefineFieldStart(int job) = 0;
  virtual int LlDefineFieldExt(int job, const std::string& name, const std::string& content,
                               long type, long reserved) = 0;

  // The form editor and the file choice. `buffer` holds the start name (a
  // mask is allowed) and receives the chosen file, at most `buffer_size`
  // characters, padded with code 0 as the engine's callers expect.
  virtual int LlDefineLayout(int job, Owner owner, const std::string& title, int project_type,
                             const std::string& file) = 0;
  virtual int LlSelectFileDlgTitleEx(int job, Owner owner, const std::string& title,
                                     int type, std::string& buffer, int buffer_size) = 0;
  virtual int LlSetPrinterDefaultsDir(int job, const std::string& folder) = 0;

  // Printing.
  virtual int LlPrintStart(int job, int project_type, const std::string& project, int mode) = 0;
  virtual int LlPrintWithBoxStart(int job, int project_type, const std::string& project,
                                  int mode, int box_type, Owner owner,
                                  const std::string& title) = 0;
  virtual int LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size,
                                    std::string& port, int port_size) = 0;
  virtual int LlPrintOptionsDialogTitle(int job, Owner owner, const std::string& title,
                                        const std::string& text) = 0;
  virtual int LlPrintSetOption(int job, int option, long value) = 0;
  virtual int LlPrintSetOptionString(int job, int option, const std::string& value) = 0;
  virtual int LlPrintSetBoxText(int job, const std::string& text, int percent) = 0;
  virtual int LlPrint(int job) = 0;
  virtual int LlPrintFields(int job) = 0;
  virtual int LlPrintFieldsEnd(int job) = 0;
  virtual int LlPrintEnd(int job, int pages) = 0;

  // Preview files.
  virtual int LlPreviewSetTempPath(int job, const std::string& folder) = 0;
  virtual int LlPreviewDisplay(int job, const std::string& name, const std::string& folder,
                               Owner owner) = 0;
  virtual int LlPreviewDeleteFiles(int job, const std::string& name,
                                   const std::string& folder) = 0;

  // The preview storage. LlStgsysStorageOpen answers a handle, 0 when the
  // file cannot be opened; LlStgsysAppend a value below 0 on failure.
  virtual int LlStgsysStorageOpen(const std::string& file, const std::string& temp_path,
                                  bool read_only, bool one_job) = 0;
  virtual int LlStgsysAppend(int target, int source) = 0;
  virtual int LlStgsysStorageClose(int handle) = 0;
};

}  // namespace plat::report
