#include "util/sqlexport/contact_split.h"

#include <chrono>
#include <thread>

#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/business/accounts/contact_memo.h"
#include "platform/os/path_map.h"
#include "platform/table/work_area.h"
#include "util/batch/job_outcome.h"

namespace juv::sqlexport {
namespace {

constexpr const char* kFolder = R"(\ALLGEM\DATEN\)";

[[noreturn]] void AppendFailed(std::string_view target) {
  MELDUNG({.lines = {"Fehler SatzNeu( " + std::string(target) + " )", "Abbruch!"},
           .picture = kPictureError});
  JobQuit();
}

[[noreturn]] void ReadFailed(plat::table::WorkArea& source, std::string_view account) {
  std::vector<std::string> lines = {"Fehler beim Lesen der Datei:",
                                    plat::os::SystemPath(source.path())};
  if (!account.empty()) lines.push_back("Konto: " + std::string(account));
  lines.push_back("Abbruch!");
  MELDUNG({.lines = lines, .picture = kPictureError});
  JobQuit();
}

}  // namespace

JobSpec ContactSplitSpec() {
  JobSpec description;
  description.prompt.lines = {"Aufbau QSKUND/QRKUND nach SKUND/RKUND (Ansprechpartner)"};
  description.prompt.buttons = {{27, "~Nein"}, {10, "~Ja"}};
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  description.tables = {
      {.table = "SKUND",
       .alias = "SKUND",
       .indexes = {"SKUNDK1"},
       .mode = "READONLY",
       .folder = kFolder},
      {.table = "QSKUND",
       .alias = "QSKUND",
       .indexes = {"QSKUNDK1", "QSKUNDK2"},
       .mode = "EXCLUSIVE",
       .folder = kFolder},
      {.table = "RKUND",
       .alias = "RKUND",
       .indexes = {"RKUNDK1"},
       .mode = "READONLY",
       .folder = kFolder},
      {.table = "QRKUND",
       .alias = "QRKUND",
       .indexes = {"QRKUNDK1", "QRKUNDK2"},
       .mode = "EXCLUSIVE",
       .folder = kFolder},
  };
  description.report.kind = JobReport::Kind::kNone;
  description.progress_step = 100;
  return description;
}

void SQLEX__APARTNER_Class::DivInits() { aCounter.assign(11, 0); }

void SQLEX__APARTNER_Class::Verarbeitung() {
  aCounter.assign(11, 0);
  struct Pass {
    const char* source;
    const char* target;
    size_t read;
    size_t written;
  };
  for (const Pass& pass : {Pass{"SKUND", "QSKUND", 0, 1}, Pass{"RKUND", "QRKUND", 2, 3}}) {
    plat::table::WorkArea& target = Area(pass.target);
    plat::table::WorkArea& source = Area(pass.source);
    if (!target.Zap().ok()) AppendFailed(pass.target);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    (void)source.SetOrder(1);
    const std::optional<int> konto = source.FieldPosition("KONTO");
    const std::optional<int> apartner = source.FieldPosition("APARTNER");
    plat::Status s = source.GoTop();
    for (; s.ok() && !source.eof(); s = source.Skip(1)) {
      ++aCounter[pass.read];
      if (aCounter[pass.read] % 100 == 0) {
        Ampel("ROT", std::string(pass.source) + ": " + std::to_string(aCounter[pass.read]) + "/" +
                         std::to_string(aCounter[pass.written]));
        // A failed flush loses the collected rows: the table would look
        // complete at the end while contacts are missing.
        if (!target.Commit().ok()) AppendFailed(pass.target);
      }
      const std::string account = konto ? std::string(source.FieldBytes(*konto)) : std::string();
      std::string text;
      if (apartner) {
        plat::Result<plat::Value> memo = source.Get(*apartner);
        // A memo that cannot be read would silently drop the account's contacts.
        if (!memo.ok()) ReadFailed(source, account);
        text = memo->AsString();
      }
      const std::vector<ContactRow> rows = Get_Ansprechpartner_Array_aus_MEMO(text);
      for (size_t i = 0; i < rows.size(); ++i) {
        const std::string lfdnr = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        const ContactRow& row = rows[i];
        plat::Status ok = target.AppendBlank();
        // A value wider than its field is cut to the field.
        auto put = [&target, &ok](const char* field, const std::string& value) {
          const std::optional<int> pos = target.FieldPosition(field);
          if (!pos || !ok.ok()) return;
          const int width = target.header().fields[*pos - 1].length;
          ok = target.Put(*pos, plat::Value(value.substr(0, static_cast<size_t>(width))));
        };
        put("KONTO", account);
        put("LFDNR", lfdnr);
        put("NAME", row.name);
        put("FUNKTION", row.funktion);
        put("TELEFON", row.telefon);
        put("EMAIL", row.email);
        if (!ok.ok()) AppendFailed(pass.target);
        ++aCounter[pass.written];
      }
    }
    // The walk broke off: the rest of the accounts would be missing.
    if (!s.ok()) ReadFailed(source, "");
  }
}

void WIN_DBF_TO_SQL_ANSPRECHPARTNER() {
  const JobSpec description = ContactSplitSpec();
  ClearJobOutcome();
  const int key = MELDUNG({.lines = description.prompt.lines,
                           .buttons = description.prompt.buttons,
                           .picture = kPictureQuestion});
  if (key != 10) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return;
  }
  Ampel("ROT", "Erzeuge Fenster...");
  try {
    SQLEX__APARTNER_Class job;
    job.Dateien_Oeffnen();
    job.Verarbeitung();
    job.Dateien_Schliessen();
    // The last rows reach the disk at closing; a failure there was shown.
    if (job.report_failed()) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return;
    }
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
  MsgBox("Verarbeitung Ende");
  Ampel("GRÜN");
  NoteJobOutcome(JobOutcome::kDoneReal);
}

}  // namespace juv::sqlexport
