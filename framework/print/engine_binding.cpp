#include "framework/print/engine_binding.h"

#include <string>

#include "framework/access/parameter_files.h"
#include "framework/base/main_window_config.h"
#include "framework/base/public_vars.h"
#include "platform/base/value.h"
#include "platform/report/report_codes.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr int kLanguageGerman = 0;
constexpr int kOptionMailDialog = 135;
constexpr int kOptionExtendedStorage = 372;
constexpr int kExtensionTypeExport = 1;
constexpr std::string_view kKnownMailProviders = "SMAPI*XMAPI*SMTP*MSMAPI";
constexpr std::string_view kDefaultPreviewFolder = R"(C:\Tonvera\Temp)";

// One library's state; see the header for the counting rule.
struct Library {
  int loads = 0;
  bool loaded() const { return loads > 0; }
};

// The binding's process-wide state (print runs share it, as the libraries
// are shared); print jobs run on one thread.
struct EngineBinding {
  ReportEngine* engine = nullptr;
  Library ll{};
  Library ls{};
};

EngineBinding& State() {
  static EngineBinding binding;
  return binding;
}

bool Load(Library& library) {
  if (State().engine == nullptr) return library.loaded();
  ++library.loads;
  return true;
}

void Release(Library& library) {
  if (library.loads > 0) --library.loads;
}

// The engine while the engine library is loaded, else null.
ReportEngine* Ll() { return State().ll.loaded() ? State().engine : nullptr; }
ReportEngine* Ls() { return State().ls.loaded() ? State().engine : nullptr; }

std::string S(std::string_view text) { return std::string(text); }

}  // namespace

ReportEngine* InstallReportEngine(ReportEngine* engine) {
  ReportEngine* previous = State().engine;
  State() = EngineBinding{.engine = engine};
  return previous;
}

bool LL30MODULEINIT() { return Load(State().ll); }
void LL30MODULEEXIT() { Release(State().ll); }
bool LS30MODULEINIT() { return Load(State().ls); }
void LS30MODULEEXIT() { Release(State().ls); }
bool LlLoaded() { return State().ll.loaded(); }
bool LsLoaded() { return State().ls.loaded(); }

void LL_JUV_ALLVER_MODULEINIT() { (void)LL30MODULEINIT(); }
void LL_JUV_ALLVER_MODULEEXIT() { LL30MODULEEXIT(); }
void LS_JUV_ALLVER_MODULEINIT() { (void)LS30MODULEINIT(); }
void LS_JUV_ALLVER_MODULEEXIT() { LS30MODULEEXIT(); }

EngineResult LL_JUV_ALLVER_JOBOPEN(int) {
  const EngineResult job = LlJobOpen(kLanguageGerman);
  if (!job) return std::nullopt;
  (void)LlSetOption(*job, kOptionMailDialog, 0);
  plat::Value provider;
  if (JUV_GETPARAMETER("cMailProviderLL", 'C', provider) && provider.IsChar()) {
    const std::string& value = provider.AsString();
    if (!value.empty() && kKnownMailProviders.find(value) != std::string_view::npos) {
      (void)LlXSetParameter(*job, kExtensionTypeExport, "", "Export.Mail.Provider", value);
    }
  }
  (void)LlSetOption(*job, kOptionExtendedStorage, 1);
  return job;
}

void LL_JUV_ALLVER_DEFINEVARIABLESTART(int job) {
  (void)LlDefineVariableStart(job);
  (void)LlDefineVariableExt(job, "_JUV_Tonvera_Root", AllTrim(PublicVars().Tonvera),
                            plat::report::kLlText, 0);
}

EngineResult LL_JUV_ALLVER_SETOPTIONSTRING(int job, int option, std::string_view value) {
  if (option == plat::report::kOptStrPreviewName) {
    std::string folder(kDefaultPreviewFolder);
    const std::string configured = AllTrim(oMainWindow().cPfadVorschauSpeichern);
    if (!configured.empty()) folder = configured;
    if (folder.back() != '\\') folder.push_back('\\');
    (void)LL_JUV_ALLVER_SETOPTIONSTRING(job, plat::report::kOptStrSavePath, folder + S(value));
  }
  return LlSetOptionString(job, option, value);
}

void LL_PREVIEW(std::string_view file) {
  ReportEngine* engine = State().engine;
  if (engine == nullptr) return;
  const std::string path(file);
  const size_t slash = path.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int job = engine->LlJobOpen(kLanguageGerman);
  (void)engine->LlPreviewDisplay(job, name, folder, nullptr);
  (void)engine->LlJobClose(job);
}

EngineResult LlJobOpen(int language) {
  if (ReportEngine* e = Ll()) return e->LlJobOpen(language);
  return std::nullopt;
}
EngineResult LlJobClose(int job) {
  if (ReportEngine* e = Ll()) return e->LlJobClose(job);
  return std::nullopt;
}
EngineResult LlSetOption(int job, int option, long value) {
  if (ReportEngine* e = Ll()) return e->LlSetOption(job, option, value);
  return std::nullopt;
}
EngineResult LlSetOptionString(int job, int option, std::string_view value) {
  if (ReportEngine* e = Ll()) return e->LlSetOptionString(job, option, S(value));
  return std::nullopt;
}
EngineResult LlXSetParameter(int job, int extension_type, std::string_view extension,
                             std::string_view key, std::string_view value) {
  if (ReportEngine* e = Ll()) {
    return e->LlXSetParameter(job, extension_type, S(extension), S(key), S(value));
  }
  return std::nullopt;
}
EngineResult LlDefineVariableStart(int job) {
  if (ReportEngine* e = Ll()) return e->LlDefineVariableStart(job);
  return std::nullopt;
}
EngineResult LlDefineVariableExt(int job, std::string_view name, std::string_view content,
                                 long type, long reserved) {
  if (ReportEngine* e = Ll()) return e->LlDefineVariableExt(job, S(name), S(content), type, reserved);
  return std::nullopt;
}
EngineResult LlDefineFieldStart(int job) {
  if (ReportEngine* e = Ll()) return e->LlDefineFieldStart(job);
  return std::nullopt;
}
EngineResult LlDefineFieldExt(int job, std::string_view name, std::string_view content, long type,
                              long reserved) {
  if (ReportEngine* e = Ll()) return e->LlDefineFieldExt(job, S(name), S(content), type, reserved);
  return std::nullopt;
}
EngineResult LlDefineLayout(int job, EngineOwner owner, std::string_view title, int project_type,
                            std::string_view file) {
  if (ReportEngine* e = Ll()) return e->LlDefineLayout(job, owner, S(title), project_type, S(file));
  return std::nullopt;
}
EngineResult LlSelectFileDlgTitleEx(int job, EngineOwner owner, std::string_view title, int type,
                                    std::string& buffer, int buffer_size) {
  if (ReportEngine* e = Ll()) {
    return e->LlSelectFileDlgTitleEx(job, owner, S(title), type, buffer, buffer_size);
  }
  return std::nullopt;
}
EngineResult LlSetPrinterDefaultsDir(int job, std::string_view folder) {
  if (ReportEngine* e = Ll()) return e->LlSetPrinterDefaultsDir(job, S(folder));
  return std::nullopt;
}
EngineResult LlPrintStart(int job, int project_type, std::string_view project, int mode) {
  if (ReportEngine* e = Ll()) return e->LlPrintStart(job, project_type, S(project), mode);
  return std::nullopt;
}
EngineResult LlPrintWithBoxStart(int job, int project_type, std::string_view project, int mode,
                                 int box_type, EngineOwner owner, std::string_view title) {
  if (ReportEngine* e = Ll()) {
    return e->LlPrintWithBoxStart(job, project_type, S(project), mode, box_type, owner, S(title));
  }
  return std::nullopt;
}
EngineResult LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size,
                                   std::string& port, int port_size) {
  if (ReportEngine* e = Ll()) {
    return e->LlPrintGetPrinterInfo(job, printer, printer_size, port, port_size);
  }
  return std::nullopt;
}
EngineResult LlPrintOptionsDialogTitle(int job, EngineOwner owner, std::string_view title,
                                       std::string_view text) {
  if (ReportEngine* e = Ll()) return e->LlPrintOptionsDialogTitle(job, owner, S(title), S(text));
  return std::nullopt;
}
EngineResult LlPrintSetOption(int job, int option, long value) {
  if (ReportEngine* e = Ll()) return e->LlPrintSetOption(job, option, value);
  return std::nullopt;
}
EngineResult LlPrintSetOptionString(int job, int option, std::string_view value) {
  if (ReportEngine* e = Ll()) return e->LlPrintSetOptionString(job, option, S(value));
  return std::nullopt;
}
EngineResult LlPrintSetBoxText(int job, std::string_view text, int percent) {
  if (ReportEngine* e = Ll()) return e->LlPrintSetBoxText(job, S(text), percent);
  return std::nullopt;
}
EngineResult LlPrint(int job) {
  if (ReportEngine* e = Ll()) return e->LlPrint(job);
  return std::nullopt;
}
EngineResult LlPrintFields(int job) {
  if (ReportEngine* e = Ll()) return e->LlPrintFields(job);
  return std::nullopt;
}
EngineResult LlPrintFieldsEnd(int job) {
  if (ReportEngine* e = Ll()) return e->LlPrintFieldsEnd(job);
  return std::nullopt;
}
EngineResult LlPrintEnd(int job, int pages) {
  if (ReportEngine* e = Ll()) return e->LlPrintEnd(job, pages);
  return std::nullopt;
}
EngineResult LlPreviewSetTempPath(int job, std::string_view folder) {
  if (ReportEngine* e = Ll()) return e->LlPreviewSetTempPath(job, S(folder));
  return std::nullopt;
}
EngineResult LlPreviewDisplay(int job, std::string_view name, std::string_view folder,
                              EngineOwner owner) {
  if (ReportEngine* e = Ll()) return e->LlPreviewDisplay(job, S(name), S(folder), owner);
  return std::nullopt;
}
EngineResult LlPreviewDeleteFiles(int job, std::string_view name, std::string_view folder) {
  if (ReportEngine* e = Ll()) return e->LlPreviewDeleteFiles(job, S(name), S(folder));
  return std::nullopt;
}
EngineResult LlStgsysStorageOpen(std::string_view file, std::string_view temp_path,
                                 bool read_only, bool one_job) {
  if (ReportEngine* e = Ls()) return e->LlStgsysStorageOpen(S(file), S(temp_path), read_only, one_job);
  return std::nullopt;
}
EngineResult LlStgsysAppend(int target, int source) {
  if (ReportEngine* e = Ls()) return e->LlStgsysAppend(target, source);
  return std::nullopt;
}
EngineResult LlStgsysStorageClose(int handle) {
  if (ReportEngine* e = Ls()) return e->LlStgsysStorageClose(handle);
  return std::nullopt;
}

namespace {
std::string& LastEngineMessage() {
  static thread_local std::string text;
  return text;
}
}  // namespace

void NoteEngineMessage(std::string_view text) { LastEngineMessage() = std::string(text); }

std::string TakeEngineMessage() {
  std::string text;
  text.swap(LastEngineMessage());
  return text;
}

}  // namespace juv
