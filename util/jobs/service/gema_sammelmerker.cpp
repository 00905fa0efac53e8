#include "util/jobs/service/gema_sammelmerker.h"

#include <algorithm>
#include <utility>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/job_writer.h"
#include "util/jobs/service/service_common.h"
#include "util/jobs/service/service_report.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr int kKeyOk = 13;
constexpr int kKeyTest = 14;

std::string GemaSammelmerkerText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

// Removes every occurrence of `what` from `text`.
std::string RemoveAll(std::string text, std::string_view what) {
  if (what.empty()) return text;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
  return text;
}

// The position of `line` in `section` as a whole line: followed by CR, the
// next entry's "[" or the end. npos when there is none.
size_t FindWholeLine(const std::string& section, std::string_view line) {
  for (size_t at = section.find(line); at != std::string::npos; at = section.find(line, at + 1)) {
    const size_t after = at + line.size();
    if (after == section.size() || section[after] == '\r' || section[after] == '[') return at;
  }
  return std::string::npos;
}

// The place text of the current AUFTAG row.
std::string Ortstext(plat::table::WorkArea& auftag) {
  std::string text = xb::AllTrim(GemaSammelmerkerText(auftag, "ORT"));
  const std::string kfz = xb::AllTrim(GemaSammelmerkerText(auftag, "KFZ"));
  if (!kfz.empty()) text += " (" + kfz + ")";
  const std::string buehne = xb::AllTrim(GemaSammelmerkerText(auftag, "BUEHNE"));
  if (!buehne.empty()) text += " " + buehne;
  return text;
}

// The performance lines of order `auftr`, by date.
std::vector<std::string> Auffuehrungszeilen(const std::string& auftr) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea& auftag = *tables.Find("AUFTAG");
  const std::string key = "L" + auftr;
  std::vector<std::pair<plat::Date, std::string>> pairs;
  (void)LESEN("AUFTAG", 1, plat::Value(key));
  while (!auftag.eof() && GemaSammelmerkerText(auftag, "QAUFTRAG").rfind(key, 0) == 0) {
    plat::Result<plat::Value> d = auftag.Get("AUFDAT");
    pairs.emplace_back(d.ok() && d->IsDate() ? d->AsDate() : plat::Date(), Ortstext(auftag));
    (void)tables.Select("AUFTAG");
    if (!auftag.SetOrder(1).ok() || !auftag.Skip().ok()) break;
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (const auto& [date, place] : pairs) lines.push_back("\r\n" + xb::Dtoc(date) + " " + place);
  return lines;
}

void GemaSammelmerkerCloseTables() {
  CloseAlias("SBAUF1");
  CloseAlias("AUFTAG");
}

}  // namespace

std::string MerkerEntfernen(std::string_view memo, std::string_view header,
                            const std::vector<std::string>& lines,
                            std::vector<std::string>& removed) {
  removed.clear();
  const std::string text(memo);
  const size_t start = text.find(header);
  if (start == std::string::npos || header.empty()) return text;
  size_t end = text.find('[', start + 1);
  if (end == std::string::npos) end = text.size();
  std::string section = text.substr(start, end - start);
  for (const std::string& line : lines) {
    if (std::find(removed.begin(), removed.end(), line) != removed.end()) continue;
    if (FindWholeLine(section, line) == std::string::npos) continue;
    removed.push_back(line);
    for (size_t at = FindWholeLine(section, line); at != std::string::npos;
         at = FindWholeLine(section, line)) {
      section.erase(at, line.size());
    }
  }
  return RemoveAll(text.substr(0, start) + section + text.substr(end), header);
}

JobOutcome H_DEL_DMEASAMMELMERKER() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  plat::Value answer =
      JUV_CD_INPUT({.lines = {"Löschen GEMA-Meldungsmerker für ein Datum:", "(Abbruch mit <ESC>)"},
                    .label = "Meldung:",
                    .xInputVar = plat::Value(plat::os::Today()),
                    .title = "Löschen Meldungsmerker",
                    .aButtons = std::vector<MessageButton>{
                        {kKeyOk, "~OK"}, {kKeyTest, "~Test"}, {27, "~Abbruch"}}});
  const int key = answer.IsArray() && !answer.AsArray().empty()
                      ? static_cast<int>(answer.AsArray()[0].AsNumber())
                      : 0;
  const plat::Value date =
      answer.IsArray() && answer.AsArray().size() > 1 ? answer.AsArray()[1] : plat::Value();
  const bool test_run = key == kKeyTest;
  const bool chosen = (key == kKeyOk || key == kKeyTest) && date.IsDate() && !date.Empty();
  const std::string search =
      chosen ? "[" + xb::Dtoc(date.AsDate()) + "] GEMA-Sammelmeldung:" : std::string();
  if (!chosen || (!test_run && !EchtlaufBestaetigt({"Löschen GEMA-Meldungsmerker:", search}))) {
    Ampel("GRÜN");
    return Outcome(JobOutcome::kDeclined);
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  try {
    OpenOrQuit("SBAUF1", {"SBAUF1K1", "SBAUF1K2", "SBAUF1K3", "SBAUF1K4", "SBAUF1K5", "SBAUF1K6"},
               "SHARED", R"(\ABTLEIH\DATEN\)");
    OpenOrQuit("AUFTAG", {"AUFTAGK1", "AUFTAGK2", "AUFTAGK3"}, "READONLY", R"(\ALLGEM\DATEN\)");
    UTEMP_DUMMYCLASS report;
    report.Protokoll("CREATE", "", date.AsDate());
    JobWriter writer(test_run);
    plat::table::WorkArea& sbauf1 = *tables.Find("SBAUF1");
    long read = 0;
    long changed = 0;
    bool ok = true;
    (void)tables.Select("SBAUF1");
    plat::Status walk = sbauf1.SetOrder(1);
    if (walk.ok()) walk = sbauf1.GoTop();
    while (walk.ok() && ok && !sbauf1.eof()) {
      ++read;
      if (GemaSammelmerkerText(sbauf1, "PROT_MEMO").find(search) != std::string::npos) {
        const std::string auftr = GemaSammelmerkerText(sbauf1, "AUFTR");
        if (!writer.Lock("SBAUF1", LockManner::kConflictLoop)) {
          report.WriteOwnLine(CONV_BEDINGT_TOANSICP(auftr + " " + search) +
                              " - Satz gesperrt, nicht geändert!");
        } else if (GemaSammelmerkerText(sbauf1, "PROT_MEMO").find(search) == std::string::npos) {
          // Another workstation took the marker out while this one waited
          // for the lock: nothing left to remove, nothing to report.
          writer.Unlock("SBAUF1");
        } else {
          // Read again under the lock: another workstation may have written.
          std::vector<std::string> removed;
          const std::string memo = MerkerEntfernen(GemaSammelmerkerText(sbauf1, "PROT_MEMO"),
                                                   search, Auffuehrungszeilen(auftr), removed);
          ok = writer.Put("SBAUF1", "PROT_MEMO", plat::Value(memo));
          ok = writer.CommitAndUnlock("SBAUF1") && ok;
          if (ok) {
            ++changed;
            report.Protokoll("WRITE", auftr + " " + search);
            for (const std::string& line : removed) {
              report.Protokoll("WRITE", std::string(9, ' ') + line.substr(2));
            }
          } else {
            writer.Unlock("SBAUF1");
            report.WriteOwnLine(CONV_BEDINGT_TOANSICP(auftr + " " + search) +
                                " - Fehler beim Schreiben - Abbruch!");
          }
        }
      }
      if (read % 100 == 0) Ampel("ROT", "Zähler: " + Zahl(read) + "/" + Zahl(changed));
      (void)tables.Select("SBAUF1");
      walk = sbauf1.SetOrder(1);
      if (walk.ok()) walk = sbauf1.Skip();
    }
    // The program's own words: an OEM conversion would garble their umlauts.
    report.WriteOwnLine("Anzahl gelesen      : " + Zahl7(read));
    report.WriteOwnLine("       -geändert    : " + Zahl7(changed));
    if (test_run) report.WriteOwnLine("Testlauf: nichts geändert");
    report.Protokoll("CLOSE");
    GemaSammelmerkerCloseTables();
    std::vector<std::string> lines = {"Sätze gelesen: " + Zahl7(read),
                                      "geändert: " + Zahl7(changed)};
    if (!ok || !walk.ok() || report.failed()) {
      lines.push_back("Fehler - Verarbeitung abgebrochen!");
      MELDUNG({.lines = lines, .picture = kPictureError});
      Ampel("GRÜN");
      return Outcome(JobOutcome::kFailed);
    }
    lines.push_back("Ende der Verarbeitung");
    MELDUNG({.lines = lines});
    Ampel("GRÜN");
    return Outcome(test_run ? JobOutcome::kDoneTest : JobOutcome::kDoneReal);
  } catch (...) {
    GemaSammelmerkerCloseTables();
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
