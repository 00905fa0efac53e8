#include "util/app/app_start.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/access/engines.h"
#include "framework/access/parameter_files.h"
#include "framework/access/table_open.h"
#include "framework/access/version_check.h"
#include "framework/access/worker_thread.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/base/secrets_file.h"
#include "framework/base/unattended_responder.h"
#include "framework/print/standard_engine.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "framework/util/run_end_entry.h"
#include "platform/base/runtime_error.h"
#include "platform/base/thread_settings.h"
#include "platform/os/environment.h"
#include "platform/os/file_ops.h"
#include "platform/os/mount_check.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"
#include "util/app/auto_start.h"
#include "util/app/display_scaling.h"
#include "util/app/error_handler.h"
#include "util/app/start_hooks.h"
#include "util/app/window_registry_rows.h"
#include "util/app/workstation_home.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

constexpr std::string_view kConfigErrorTitle = "Konfigurationsfehler!";
constexpr int kHeadlessDesktopWidth = 1024;  // a desktop for runs without one

std::atomic<bool> g_failure_mark{false};
std::atomic<bool> g_starting{false};

std::mutex g_jobs_mutex;
std::map<std::string, UnattendedJob, std::less<>> g_jobs;       // guarded by g_jobs_mutex
std::map<std::string, UnattendedJob, std::less<>> g_test_jobs;  // guarded by g_jobs_mutex

std::mutex g_title_mutex;
std::string g_main_title;  // guarded by g_title_mutex

std::mutex g_last_error_mutex;
std::vector<std::string> g_last_error;  // guarded by g_last_error_mutex

// Passes every call on and notes the boxes that announce a failing end.
class ExitWatch : public Responder {
 public:
  explicit ExitWatch(Responder& inner) : inner_(inner) {}
  int Meldung(const MeldungArgs& args) override {
    if (args.picture == kPictureError) {
      g_failure_mark = true;
      NoteLastError(args.lines);
    }
    return inner_.Meldung(args);
  }
  void MsgBox(std::string_view text, std::string_view title) override {
    if (title == kConfigErrorTitle || g_starting) g_failure_mark = true;
    // Alt+Y on an error box brings the prompt's own boxes: the error that
    // ends the run is still the one before them.
    if (!IsSpecialFunctionsPromptBox(text)) NoteLastError({std::string(text)});
    inner_.MsgBox(text, title);
  }
  std::optional<std::string> InputBox(const InputBoxArgs& args) override {
    return inner_.InputBox(args);
  }
  std::optional<std::string> FileDialog(const FileDialogArgs& args) override {
    return inner_.FileDialog(args);
  }
  CdInputAnswer CdInput(const CdInputArgs& args) override { return inner_.CdInput(args); }
  void Progress(const ProgressState& state) override { inner_.Progress(state); }
  void StatusLine(std::string_view text) override { inner_.StatusLine(text); }
  void BusyLight(bool busy, std::string_view hint) override { inner_.BusyLight(busy, hint); }
  void StillBusy() override { inner_.StillBusy(); }
  [[noreturn]] void AppQuit(int exit_code) override {
    inner_.AppQuit(exit_code);
    throw ProgramEnd(exit_code);  // a responder that returned; the end stands
  }

 private:
  static void NoteLastError(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> lock(g_last_error_mutex);
    g_last_error = lines;
  }

  Responder& inner_;
};

// An end that follows an error goes to the error log with the last error
// the user was shown, whatever window or job ended the program: the box is
// gone with the program, the log stays for the service. `reason_shown`: the
// error was on standard error when it was shown (an unattended run), so a
// mirror gets the end's own line only and the caller reads each reason once;
// otherwise (a driver whose boxes go elsewhere) the reason follows it there.
void LogFailingEnd(int status, bool reason_shown, std::vector<std::string> given = {}) {
  std::vector<std::string> reason = given.empty() ? TakeFailingEndReason() : std::move(given);
  // The box a job with its messages off did not show: nobody has seen its
  // lines yet, on standard error neither.
  if (std::vector<std::string> unshown = TakeUnshownError(); reason.empty() && !unshown.empty()) {
    reason = std::move(unshown);
    reason_shown = false;
  }
  {
    std::lock_guard<std::mutex> lock(g_last_error_mutex);
    if (reason.empty()) reason = g_last_error;
    g_last_error.clear();
  }
  const std::vector<std::string> lines = FailingEndEntry(status, reason);
  WriteEndEntry(lines, reason_shown ? 1 : lines.size());
}

// Only an end asked for is a success; every other one follows an error,
// wherever in the program it happened.
int ExitStatusOfEnd(int requested) {
  if (NormalEndNoted()) return 0;
  return requested != 0 ? requested : 1;
}

thread_local bool t_logging_message = false;  // LogUnattended is writing its entry

void ToStandardError(std::string_view line) {
  static const UnattendedResponder::LogSink to_stderr = UnattendedResponder::ToStandardError();
  to_stderr(plat::RedactSecrets(std::string(line)));
}

// A job that went to its end but left data out: the count and the first
// reasons into the error log and, for whoever started the run, on standard
// error (the reasons' own log entries were mirrored there as they came).
void LogLeftOut(const LeftOutNote& note) {
  const std::vector<std::string> lines = LeftOutEndEntry(note);
  WriteEndEntry(lines, 0);
  for (const std::string& line : lines) ToStandardError(LoggedText(line));
}

// Messages of an unattended run go to standard error, for whoever started
// the job, and to the error log file; a message about a failed log line is
// not logged again.
void LogUnattended(std::string_view message) {
  ToStandardError(message);
  if (t_logging_message) return;
  t_logging_message = true;
  struct Reset {
    ~Reset() { t_logging_message = false; }
  } reset;
  JUV_SYSLOG(plat::Value(std::string(message)), kErrorLogFile);
}

// Jobs log many of their failures only into the error log file (with their
// messages off): in an unattended run each entry reaches standard error as
// well. A message's own entry is there already.
void MirrorUnattended(std::string_view entry) {
  if (!t_logging_message) ToStandardError(entry);
}

// The mirror of an unattended run, for the run only.
class UnattendedMirror {
 public:
  explicit UnattendedMirror(bool on) : on_(on) {
    if (on_) previous_ = SetErrorLogMirror(&MirrorUnattended);
  }
  ~UnattendedMirror() {
    if (on_) SetErrorLogMirror(std::move(previous_));
  }
  UnattendedMirror(const UnattendedMirror&) = delete;
  UnattendedMirror& operator=(const UnattendedMirror&) = delete;

 private:
  bool on_;
  ErrorLogMirror previous_;
};

std::mutex g_log_failure_mutex;
std::vector<std::string> g_failed_logs;  // guarded by g_log_failure_mutex
std::string g_log_failure_line;          // the first; guarded by g_log_failure_mutex

// A log an unattended run cannot write: named once on standard error, and
// the run ends failed, since the service would find nothing of it.
void NoteUnattendedLogFailure(std::string_view path, int code) {
  const std::string line = LogFailureLine(path, code);
  {
    std::lock_guard<std::mutex> lock(g_log_failure_mutex);
    const std::string name(path);
    if (std::find(g_failed_logs.begin(), g_failed_logs.end(), name) != g_failed_logs.end()) {
      return;
    }
    g_failed_logs.push_back(name);
    if (g_log_failure_line.empty()) g_log_failure_line = line;
  }
  ToStandardError(line);
}

// The failure watch of an unattended run, for the run only.
class UnattendedLogFailureWatch {
 public:
  explicit UnattendedLogFailureWatch(bool on) : on_(on) {
    {
      std::lock_guard<std::mutex> lock(g_log_failure_mutex);
      g_failed_logs.clear();
      g_log_failure_line.clear();
    }
    if (on_) previous_ = SetLogFailureObserver(&NoteUnattendedLogFailure);
  }
  ~UnattendedLogFailureWatch() {
    if (on_) SetLogFailureObserver(std::move(previous_));
  }
  UnattendedLogFailureWatch(const UnattendedLogFailureWatch&) = delete;
  UnattendedLogFailureWatch& operator=(const UnattendedLogFailureWatch&) = delete;

  // The line of the first log that could not be written; empty: none.
  static std::string FirstFailure() {
    std::lock_guard<std::mutex> lock(g_log_failure_mutex);
    return g_log_failure_line;
  }

 private:
  bool on_;
  LogFailureObserver previous_;
};

std::optional<plat::Secret> AdministratorPassword() {
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  if (!secrets.ok()) return std::nullopt;
  plat::Result<plat::Secret> password = secrets->Get("ADS_ADMIN_PASSWORD");
  if (!password.ok()) return std::nullopt;
  return std::move(password).value();
}

std::string UpperReplaceRoot(std::string_view value) {
  std::string text = xb::Upper(value);
  const std::string mark = "%TONVERA%";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), PublicVars().Tonvera);
    at += PublicVars().Tonvera.size();
  }
  return xb::AllTrim(text);
}

void InstallAppQuitCleanup(StartWindowLayer& layer) {
  SetAppQuitCleanup([&layer] {
    layer.CloseWindows();
    plat::table::TableContext& tables = plat::table::CurrentTableContext();
    (void)tables.CloseAll();
    (void)tables.Select(1);
    Disconnect_From_Main_Server();
    StopListening();
  });
}

}  // namespace

void HeadlessLayer::Construct(std::string_view title) {
  title_ = title;
  // The utilities check no module rights, with a window or without.
  oMainWindow().lCheckZugangsberechtigung = false;
  init_oMainWindow(kHeadlessDesktopWidth, 768, PublicVars());
}

void HeadlessLayer::Create() { Check_Multiuser(); }

void HeadlessLayer::RunEventLoop() {
  event_loop_ran_ = true;
  // Nobody works here: the run ends as it was meant to.
  NoteNormalEnd();
  APPQUIT();
}

std::optional<std::string_view> MatchUnattendedJob(std::optional<std::string_view> argument) {
  if (!argument) return std::nullopt;
  for (std::string_view name : kUnattendedJobNames) {
    if (argument->substr(0, name.size()) == name) return name;
  }
  return std::nullopt;
}

void RegisterUnattendedJob(std::string_view name, UnattendedJob job) {
  std::lock_guard<std::mutex> lock(g_jobs_mutex);
  g_jobs[std::string(name)] = std::move(job);
}

void UnregisterUnattendedJob(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_jobs_mutex);
  g_jobs.erase(std::string(name));
}

void SetUnattendedJobForTest(std::string_view name, UnattendedJob job) {
  std::lock_guard<std::mutex> lock(g_jobs_mutex);
  g_test_jobs[std::string(name)] = std::move(job);
}

void ClearUnattendedJobsForTest() {
  std::lock_guard<std::mutex> lock(g_jobs_mutex);
  g_test_jobs.clear();
}

QuickStartLists& QuickStart() {
  static QuickStartLists lists;
  return lists;
}

std::string BuildTitle(std::string_view program_file, std::string_view runtime_version) {
  plat::Value firm(std::string{});
  if (!JUV_GETPARAMETER("FIRMA", 'C', firm)) firm = std::string{};
  std::string file = xb::Upper(program_file);
  if (const size_t slash = file.find_last_of("\\/"); slash != std::string::npos) {
    file.erase(0, slash + 1);
  }
  // The ANSI build keeps its Windows name; on Linux it has no extension.
  const bool ansi =
      file == "JUV_UTIL2.EXE" || file == "JUV_UTIL2" || oMainWindow().lCharset_ANSI;
  return "[" + xb::AllTrim(PublicVars().PRN) + "] - " + firm.AsString() + " - LOCAX [" +
         (ansi ? "ANSI" : "OEM") + "] Utilities " + std::string(kProgramVersion) + " / " +
         std::string(runtime_version);
}

std::string MainWindowTitle() {
  std::lock_guard<std::mutex> lock(g_title_mutex);
  return g_main_title;
}

void NoteFailingEnd() { g_failure_mark = true; }
void ClearFailureMark() { g_failure_mark = false; }

void APPSYS(StartWindowLayer& layer, std::optional<std::string_view> start_parameter,
            bool unattended) {
  PublicVariables& publics = PublicVars();
  publics = PublicVariables{};
  publics.Tonvera = "F:";
  publics.PRN = std::string(kProgramName);
  publics.IconPlus = 0;
  InitWindowRegistry(kUtilitiesWindowRegistry);
  QuickStart() = QuickStartLists{};

  oMainWindow().Tonvera_Version = std::string(kProgramVersion);
  layer.Construct("JUV/" + xb::AllTrim(publics.PRN));
  layer.Create();
  Ampel("ROT", "Programm wird geladen und initialisiert...");
  create_oMainWindow(layer.loader_hooks());
  LoadStartSecrets();
  // After the configuration: the engine reads its mail setting from it.
  InstallStandardReportEngine();
  plat::os::LogSharingProblem(plat::os::HostPath(publics.Tonvera));
  // After the configuration (lMehrfachaufruf), before the window shows.
  if (layer.OneInstancePerUser()) JUV_ToTopIfRuns(start_parameter);
  layer.ShowAndFocus();
  {
    std::lock_guard<std::mutex> lock(g_title_mutex);
    g_main_title = BuildTitle(RunningProgramFile(), layer.RuntimeVersion());
  }
  layer.SetTitle(MainWindowTitle());
  if (const std::string help = publics.Tonvera + R"(\JUV_HELP\menue.chm)";
      plat::os::FileExists(help)) {
    layer.SetHelp(help);
  }
  layer.BuildMenu();
  // Boxes the start showed and went on after are no failing end.
  ClearFailureMark();
  try {
    CHECKVERSION(RunningProgramFile(),
                 unattended ? VersionCheckMode::kReportOnly : VersionCheckMode::kHandOver);
  } catch (const ProgramEnd&) {
    // Handed over to the updater; its failures come with an error box.
    if (!g_failure_mark) NoteNormalEnd();
    throw;
  }
  Ampel("GRÜN");
}

void Div_Inits(StartWindowLayer& layer) {
  UtilMainMembers& members = UtilMembers();
  BindingRegistry object;
  (void)object.Bind("cXChangeQS_Directory", &members.cXChangeQS_Directory);
  (void)object.Bind("cXChangeQS_FileName", &members.cXChangeQS_FileName);
  (void)object.Bind("cXChangeQS_Commandfile", &members.cXChangeQS_Commandfile);
  (void)object.Bind("cXChangeQS_Server", &members.cXChangeQS_Server);
  (void)object.Bind("cXChangeQS_CAFile", &members.cXChangeQS_CAFile);
  (void)object.Bind("cXChangeQS_Timeout", &members.cXChangeQS_Timeout);
  (void)object.Bind("cXChangeQS_LockWait", &members.cXChangeQS_LockWait);
  // The account is no parameter: it comes from the secrets file only.
  JUV_PROG_INIT(kProgramName,
                {"cXChangeQS_Directory", "cXChangeQS_FileName", "cXChangeQS_Commandfile",
                 "cXChangeQS_Server", "cXChangeQS_CAFile"},
                NameScope{.variables = {}, .object = &object});
  // Settings an installation adds when it needs them: no file is completed
  // with them, so no start asks about them.
  JUV_PROG_INIT(kProgramName, {"cXChangeQS_Timeout", "cXChangeQS_LockWait"},
                NameScope{.variables = {}, .object = &object}, /*update=*/false);
  members.cXChangeQS_Directory = UpperReplaceRoot(members.cXChangeQS_Directory);
  members.cXChangeQS_Commandfile = UpperReplaceRoot(members.cXChangeQS_Commandfile);

  QuickStartLists& lists = QuickStart();
  lists.aSSB_Defines = {
      {1008, "APPQUIT", "Programm beenden"},
      {1088, "Win_U_DBMANU", "Manuelle Dateibearbeitung"},
      {1087, "Win_U_DBCOPY", "Datei anlegen/kopieren"},
      {1054, "Kickerturnier", "Kickerturnier"},
      {1081, "Kickerturnier_Monitor", "Kickerturnier Monitor"},
      {1054, "KickerEinzel", "Kickerturnier (Einzel)"},
      {1081, "KickerEinzel_Monitor", "Kickerturnier (Einzel) Monitor"},
  };
  lists.aSSB_Default = {{1088, 2}, {1087, 3}, {1008, 1}};
  layer.CreateQuickStartButtons();
}

bool MAIN(std::optional<std::string> argument, StartWindowLayer& layer) {
  Connect_To_Main_Server("ADSSYS", AdministratorPassword(), false);
  Ampel("ROT", "Dateien werden eröffnet...");
  layer.InitShortCuts();
  FillUtilWindowRegistry();
  if (!OEFFNEN("MainWindow")) {
    MELDUNG({.lines = {"Das Öffnen der Dateien für das Fenster 'MainWindow'", "ist gescheitert!",
                       "Bitte versuchen Sie es später noch einmal!"},
             .picture = kPictureError});
    return false;
  }
  if (!OpenRightsTables()) return false;
  layer.RemoveStartPicture();
  Ampel("GRÜN");
  Div_Inits(layer);
  // The start went through: the warnings it showed were no failing end,
  // nor the reason of a later one.
  g_starting = false;
  ClearFailureMark();
  {
    std::lock_guard<std::mutex> lock(g_last_error_mutex);
    g_last_error.clear();
  }

  if (const std::optional<std::string_view> name = MatchUnattendedJob(argument)) {
    UnattendedJob job;
    {
      std::lock_guard<std::mutex> lock(g_jobs_mutex);
      if (auto test = g_test_jobs.find(*name); test != g_test_jobs.end()) {
        job = test->second;
      } else if (auto found = g_jobs.find(*name); found != g_jobs.end()) {
        job = found->second;
      }
    }
    if (!job) {
      MELDUNG(
          {.lines = {"Auftrag " + std::string(*name) + " ist in diesem Programm nicht vorhanden!"},
           .picture = kPictureError});
    } else if (job()) {
      NoteNormalEnd();
    }
    APPQUIT();
  }

  AutoStart();
  ClearFailureMark();
  layer.RunEventLoop();
  return true;
}

int StartJuvUtil(std::optional<std::string> argument, const StartEnvironment& environment) {
  ForgetNormalEnd();
  if (environment.failed_start_status != 0) NoteFailingEndStatus(environment.failed_start_status);
  ForgetLeftOut();
  ForgetEndEntry();
  g_failure_mark = false;
  g_starting = true;
  plat::SetMainThread();
  {
    std::lock_guard<std::mutex> lock(g_last_error_mutex);
    g_last_error.clear();
  }

  const bool unattended = MatchUnattendedJob(argument).has_value();
  HeadlessLayer headless;
  UnattendedResponder logger(&LogUnattended);
  StartWindowLayer& layer =
      unattended || environment.window == nullptr ? headless : *environment.window;
  Responder& inner =
      unattended || environment.responder == nullptr ? logger : *environment.responder;
  ExitWatch watch(inner);
  ResponderScope responder(watch);
  const UnattendedMirror mirror(unattended);
  const UnattendedLogFailureWatch log_failures(unattended);
  if (environment.install_error_handler) ERRORSYS();
  InstallAppQuitCleanup(layer);
  RegisterProgramFunctions();
  ConnectTestProtokoll();

  int status = 0;
  const std::optional<std::string> start_parameter = argument;
  try {
    APPSYS(layer, start_parameter, unattended || environment.without_user);
    DBESYS();
    if (!MAIN(std::move(argument), layer)) status = 1;
  } catch (const ProgramEnd& end) {
    status = ExitStatusOfEnd(end.exit_code());
  }
  // A job that did its work with gaps has its own status, not a success.
  const LeftOutNote left_out = LeftOutSoFar();
  const std::string log_failure = UnattendedLogFailureWatch::FirstFailure();
  if (unattended && status == 0 && !log_failure.empty()) {
    status = 1;
    LogFailingEnd(status, /*reason_shown=*/false, {log_failure});
  } else if (unattended && status == 0 && left_out.count > 0) {
    status = kLeftOutExitStatus;
    LogLeftOut(left_out);
  } else if (status != 0) {
    const int noted = TakeFailingEndStatus();
    LogFailingEnd(noted != 0 ? noted : status, &inner == &logger);
  }
  SetAppQuitCleanup({});
  g_starting = false;
  return status;
}

int EndWithoutDisplay() {
  const UnattendedResponder::LogSink to_stderr = UnattendedResponder::ToStandardError();
  to_stderr(kNoDisplayMessage);
  // Whatever the log itself has to say goes to standard error as well.
  UnattendedResponder quiet(to_stderr);
  ResponderScope scope(quiet);
  PublicVars().PRN = std::string(kProgramName);
  PublicVars().Tonvera = plat::os::GetEnv("TONVERA");
  if (!PublicVars().Tonvera.empty()) {
    JUV_SYSLOG(plat::Value(std::string(kNoDisplayMessage)), kErrorLogFile);
  }
  return 1;
}

}  // namespace juv
