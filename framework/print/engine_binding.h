#pragma once
// The system's only door to the report engine: loading and releasing the
// engine and its preview storage, one binding function per engine operation
// under the operation's name, and the wrappers through which every print run
// opens a job, starts its variables and sets option strings.
//
// "Loaded" is an in-process flag per library over the engine installed at
// start (the real engine in the programs; tests install a RecordingEngine, or
// none). Every load call that finds an engine counts, and every release call
// counts down, so overlapping print runs keep the engine loaded until the
// last one has released it; a release without a load changes nothing. Without
// an installed engine a load fails quietly.
//
// A binding function calls the engine only while its library is loaded;
// otherwise it calls nothing and answers nullopt (the runtime's NIL).
//
// Thread safety: the thread that runs print jobs (the UI thread).

#include <optional>
#include <string>
#include <string_view>

#include "platform/report/report_engine.h"

namespace juv {

using plat::report::ReportEngine;
using EngineResult = std::optional<int>;  // nullopt: the library is not loaded
using EngineOwner = ReportEngine::Owner;

// Installs the engine the binding uses (null: none) and returns the one
// installed before. The engine must outlive its installation. Installing
// resets both load counts.
ReportEngine* InstallReportEngine(ReportEngine* engine);

// Installs an engine for a scope and puts the previous one back.
class ReportEngineScope {
 public:
  explicit ReportEngineScope(ReportEngine* engine) : saved_(InstallReportEngine(engine)) {}
  ~ReportEngineScope() { InstallReportEngine(saved_); }
  ReportEngineScope(const ReportEngineScope&) = delete;
  ReportEngineScope& operator=(const ReportEngineScope&) = delete;

 private:
  ReportEngine* saved_;
};

// Loading and releasing the engine (LL) and its preview storage (LS).
[[nodiscard]] bool LL30MODULEINIT();
void LL30MODULEEXIT();
[[nodiscard]] bool LS30MODULEINIT();
void LS30MODULEEXIT();
bool LlLoaded();
bool LsLoaded();

void LL_JUV_ALLVER_MODULEINIT();
void LL_JUV_ALLVER_MODULEEXIT();
void LS_JUV_ALLVER_MODULEINIT();
void LS_JUV_ALLVER_MODULEEXIT();

// Opens a job in German (the argument is not used), switches option 135 off,
// hands over the mail provider of the parameter cMailProviderLL when it is
// one the engine knows, and sets option 372. nullopt when not loaded.
EngineResult LL_JUV_ALLVER_JOBOPEN(int nLanguage = -1);
// Starts the variable definition and defines "_JUV_Tonvera_Root".
void LL_JUV_ALLVER_DEFINEVARIABLESTART(int job);
// Sets an option string; for option 46 (the preview file's name) option 28
// first receives the preview folder followed by the name.
EngineResult LL_JUV_ALLVER_SETOPTIONSTRING(int job, int option, std::string_view value);
// Shows a preview file in the engine's own preview window and waits until it
// is closed. Needs an installed engine, not a loaded one.
void LL_PREVIEW(std::string_view file);

// One binding function per engine operation, arguments in the engine's order.
EngineResult LlJobOpen(int language);
EngineResult LlJobClose(int job);
EngineResult LlSetOption(int job, int option, long value);
EngineResult LlSetOptionString(int job, int option, std::string_view value);
EngineResult LlXSetParameter(int job, int extension_type, std::string_view extension,
                             std::string_view key, std::string_view value);
EngineResult LlDefineVariableStart(int job);
EngineResult LlDefineVariableExt(int job, std::string_view name, std::string_view content,
                                 long type, long reserved);
EngineResult LlDefineFieldStart(int job);
EngineResult LlDefineFieldExt(int job, std::string_view name, std::string_view content, long type,
                              long reserved);
EngineResult LlDefineLayout(int job, EngineOwner owner, std::string_view title, int project_type,
                            std::string_view file);
EngineResult LlSelectFileDlgTitleEx(int job, EngineOwner owner, std::string_view title, int type,
                                    std::string& buffer, int buffer_size);
EngineResult LlSetPrinterDefaultsDir(int job, std::string_view folder);
EngineResult LlPrintStart(int job, int project_type, std::string_view project, int mode);
EngineResult LlPrintWithBoxStart(int job, int project_type, std::string_view project, int mode,
                                 int box_type, EngineOwner owner, std::string_view title);
EngineResult LlPrintGetPrinterInfo(int job, std::string& printer, int printer_size,
                                   std::string& port, int port_size);
EngineResult LlPrintOptionsDialogTitle(int job, EngineOwner owner, std::string_view title,
                                       std::string_view text);
EngineResult LlPrintSetOption(int job, int option, long value);
EngineResult LlPrintSetOptionString(int job, int option, std::string_view value);
EngineResult LlPrintSetBoxText(int job, std::string_view text, int percent);
EngineResult LlPrint(int job);
EngineResult LlPrintFields(int job);
EngineResult LlPrintFieldsEnd(int job);
EngineResult LlPrintEnd(int job, int pages);
EngineResult LlPreviewSetTempPath(int job, std::string_view folder);
EngineResult LlPreviewDisplay(int job, std::string_view name, std::string_view folder,
                              EngineOwner owner);
EngineResult LlPreviewDeleteFiles(int job, std::string_view name, std::string_view folder);
// The storage library's operations.
EngineResult LlStgsysStorageOpen(std::string_view file, std::string_view temp_path,
                                 bool read_only, bool one_job);
EngineResult LlStgsysAppend(int target, int source);
EngineResult LlStgsysStorageClose(int handle);

// The last message the engine showed (its windows pass it on here), so that
// a run can name the engine's own cause in its error list; taking it empties it.
void NoteEngineMessage(std::string_view text);
std::string TakeEngineMessage();

}  // namespace juv
