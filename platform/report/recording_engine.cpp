#include "platform/report/recording_engine.h"

#include <algorithm>

#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

constexpr std::string_view kPasswordKey = "Export.Mail.SMTP.ServerPassword";

std::string Num(long value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "true" : "false"; }

// What the engine writes into a caller's fixed-size buffer: the text, cut to
// the buffer, padded with code 0.
void FillRecordedBuffer(std::string& buffer, const std::string& text, int size) {
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  buffer = text.substr(0, n);
  buffer.resize(n, '\0');
}

}  // namespace

void RecordingEngine::Answer(const std::string& operation, int result) {
  script_[operation].push_back(result);
}

std::vector<std::string> RecordingEngine::Operations() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) names.push_back(call.operation);
  return names;
}

std::vector<RecordingEngine::Call> RecordingEngine::CallsOf(const std::string& operation) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.operation == operation) found.push_back(call);
  }
  return found;
}

const DefinedValue* RecordingEngine::Variable(const std::string& name) const {
  for (const DefinedValue& v : variables_) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

const DefinedValue* RecordingEngine::Field(const std::string& name) const {
  for (const DefinedValue& v : fields_) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

int RecordingEngine::Record(const std::string& operation, std::vector<std::string> args) {
  int result = 0;
  auto it = script_.find(operation);
  if (it != script_.end() && !it->second.empty()) {
    result = it->second.front();
    it->second.pop_front();
  } else if (operation == "LlJobOpen") {
    result = next_job_++;
  }
  calls_.push_back({operation, std::move(args), result});
  return result;
}

void RecordingEngine::Define(std::vector<DefinedValue>& values, DefinedValue value) {
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const DefinedValue& v) { return v.name == value.name; });
  if (it != values.end()) {
    *it = std::move(value);
  } else {
    values.push_back(std::move(value));
  }
}

int RecordingEngine::LlJobOpen(int language) { return Record("LlJobOpen", {Num(language)}); }
int RecordingEngine::LlJobClose(int job) { return Record("LlJobClose", {Num(job)}); }
int RecordingEngine::LlSetOption(int job, int option, long value) {
  return Record("LlSetOption", {Num(job), Num(option), Num(value)});
}
int RecordingEngine::LlSetOptionString(int job, int option, const std::string& value) {
  return Record("LlSetOptionString", {Num(job), Num(option), value});
}
int RecordingEngine::LlXSetParameter(int job, int extension_type, const std::string& extension,
                                     const std::string& key, const std::string& value) {
  const std::string shown = key == kPasswordKey ? "***" : value;
  return Record("LlXSetParameter", {Num(job), Num(extension_type), extension, key, shown});
}
int RecordingEngine::LlDefineVariableStart(int job) {
  variables_.clear();
  return Record("LlDefineVariableStart", {Num(job)});
}
int RecordingEngine::LlDefineVariableExt(int job, const std::string& name,
                                         const std::string& content, long type, long reserved) {
  Define(variables_, {name, content, type, false});
  return Record("LlDefineVariableExt", {Num(job), name, content, Num(type), Num(reserved)});
}
int RecordingEngine::LlDefineFieldStart(int job) {
  fields_.clear();
  return Record("LlDefineFieldStart", {Num(job)});
}
int RecordingEngine::LlDefineFieldExt(int job, const std::string& name,
                                      const std::string& content, long type, long reserved) {
  Define(fields_, {name, content, type, true});
  return Record("LlDefineFieldExt", {Num(job), name, content, Num(type), Num(reserved)});
}
int RecordingEngine::LlDefineLayout(int job, Owner, const std::string& title, int project_type,
                                    const std::string& file) {
  return Record("LlDefineLayout", {Num(job), title, Num(project_type), file});
}
int RecordingEngine::LlSelectFileDlgTitleEx(int job, Owner, const std::string& title, int type,
                                            std::string& buffer, int buffer_size) {
  const int result = Record("LlSelectFileDlgTitleEx",
                            {Num(job), title, Num(type), buffer, Num(buffer_size)});
  if (result == kOk && !chosen_file_.empty()) FillRecordedBuffer(buffer, chosen_file_, buffer_size);
  return result;
}
int RecordingEngine::LlSetPrinterDefaultsDir(int job, const std::string& folder) {
  return Record("LlSetPrinterDefaultsDir", {Num(job), folder});
}
int RecordingEngine::LlPrintStart(int job, int project_type, const std::string& project,
                                  int mode) {
  return Record("LlPrintStart", {Num(job), Num(project_type), project, Num(mode)});
}
int RecordingEngine::LlPrintWithBoxStart(int job, int project_type, const std::string& project,
                                         int mode, int box_type, Owner,
                                         const std::string& title) {
  return Record("LlPrintWithBoxStart",
                {Num(job), Num(project_type), project, Num(mode), Num(box_type), title});
}
int RecordingEngine::LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size,
                                           std::string& port, int port_size) {
  const int result = Record("LlPrintGetPrinterInfo", {Num(job), Num(printer_size), Num(port_size)});
  if (result == kOk) {
    FillRecordedBuffer(printer, printer_, printer_size);
    FillRecordedBuffer(port, port_, port_size);
  }
  return result;
}
int RecordingEngine::LlPrintOptionsDialogTitle(int job, Owner, const std::string& title,
                                               const std::string& text) {
  return Record("LlPrintOptionsDialogTitle", {Num(job), title, text});
}
int RecordingEngine::LlPrintSetOption(int job, int option, long value) {
  return Record("LlPrintSetOption", {Num(job), Num(option), Num(value)});
}
int RecordingEngine::LlPrintSetOptionString(int job, int option, const std::string& value) {
  return Record("LlPrintSetOptionString", {Num(job), Num(option), value});
}
int RecordingEngine::LlPrintSetBoxText(int job, const std::string& text, int percent) {
  return Record("LlPrintSetBoxText", {Num(job), text, Num(percent)});
}
int RecordingEngine::LlPrint(int job) { return Record("LlPrint", {Num(job)}); }
int RecordingEngine::LlPrintFields(int job) { return Record("LlPrintFields", {Num(job)}); }
int RecordingEngine::LlPrintFieldsEnd(int job) { return Record("LlPrintFieldsEnd", {Num(job)}); }
int RecordingEngine::LlPrintEnd(int job, int pages) {
  return Record("LlPrintEnd", {Num(job), Num(pages)});
}
int RecordingEngine::LlPreviewSetTempPath(int job, const std::string& folder) {
  return Record("LlPreviewSetTempPath", {Num(job), folder});
}
int RecordingEngine::LlPreviewDisplay(int job, const std::string& name, const std::string& folder,
                                      Owner) {
  return Record("LlPreviewDisplay", {Num(job), name, folder});
}
int RecordingEngine::LlPreviewDeleteFiles(int job, const std::string& name,
                                          const std::string& folder) {
  return Record("LlPreviewDeleteFiles", {Num(job), name, folder});
}
int RecordingEngine::LlStgsysStorageOpen(const std::string& file, const std::string& temp_path,
                                         bool read_only, bool one_job) {
  return Record("LlStgsysStorageOpen", {file, temp_path, Flag(read_only), Flag(one_job)});
}
int RecordingEngine::LlStgsysAppend(int target, int source) {
  return Record("LlStgsysAppend", {Num(target), Num(source)});
}
int RecordingEngine::LlStgsysStorageClose(int handle) {
  return Record("LlStgsysStorageClose", {Num(handle)});
}

}  // namespace plat::report
