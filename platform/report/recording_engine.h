#pragma once
// A report engine for tests: records every call (operation, arguments as
// text, result), answers from a script and keeps the defined variables and
// fields. It draws nothing.
//
//   RecordingEngine engine;
//   engine.Answer("LlPrintFields", kPageFull);   // the first row does not fit
//   ... run the print ...
//   EXPECT_EQ(engine.calls()[0].operation, "LlJobOpen");
//
// Each operation answers the next result queued for its name, 0 when none is
// queued; LlJobOpen answers 1, 2, ... when none is queued. The value of the
// mail password ("Export.Mail.SMTP.ServerPassword") is recorded as "***".
// Define...Start forgets the values defined before, as the engine does.
//
// Thread safety: one thread.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/report/engine_windows.h"
#include "platform/report/report_engine.h"

namespace plat::report {

class RecordingEngine : public ReportEngine {
 public:
  struct Call {
    std::string operation{};
    std::vector<std::string> args{};
    int result = 0;
  };

  // Queues the result of the next call of `operation`.
  void Answer(const std::string& operation, int result);
  // What LlSelectFileDlgTitleEx writes into the buffer (when it answers 0).
  void SetChosenFile(std::string file) { chosen_file_ = std::move(file); }
  void SetPrinterInfo(std::string printer, std::string port) {
    printer_ = std::move(printer);
    port_ = std::move(port);
  }

  const std::vector<Call>& calls() const { return calls_; }
  // The operation names of all calls, in order.
  std::vector<std::string> Operations() const;
  // The calls of one operation.
  std::vector<Call> CallsOf(const std::string& operation) const;
  // The variables and fields defined since the last Define...Start, in the
  // order of their first definition, each with its last content.
  const std::vector<DefinedValue>& variables() const { return variables_; }
  const std::vector<DefinedValue>& fields() const { return fields_; }
  const DefinedValue* Variable(const std::string& name) const;
  const DefinedValue* Field(const std::string& name) const;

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

 private:
  int Record(const std::string& operation, std::vector<std::string> args);
  static void Define(std::vector<DefinedValue>& values, DefinedValue value);

  std::map<std::string, std::deque<int>> script_;
  std::vector<Call> calls_;
  std::vector<DefinedValue> variables_;
  std::vector<DefinedValue> fields_;
  std::string chosen_file_;
  std::string printer_;
  std::string port_;
  int next_job_ = 1;
};

}  // namespace plat::report
