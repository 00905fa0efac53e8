#include "util/jobs/quistar_ffm/nachtrag_gemadbw.h"

#include <cmath>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "framework/util/text_file.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kSmat01[] = "SMAT01";
constexpr char kSmatgm[] = "SMATGM";
constexpr char kTarce0[] = "TARCE0";
constexpr char kTarce2[] = "TARCE2";
const std::string kLinie60(60, '-');
constexpr double kGroessteTrackNr = 9999999;  // seven digits, the widest form sought

// The substitution table of the customer's sound-carrier texts, verbatim.
struct Ersatz {
  std::string key;
  std::string katalognr;
};
std::vector<Ersatz> MakeErsatzTabelle() {
  std::vector<Ersatz> rows = {
      {"PEV033 Life", "PEV033"},   {"PEV034 So", "PEV034"},     {"PEV035 Old", "PEV035"},
      {"PEV036 News,", "PEV036"},  {"PEV038 Analog", "PEV038"}, {"PEV039 Sentimen", "PEV039"},
      {"PEV040 Master", "PEV040"}, {"PEV041 News,", "PEV041"},  {"DUK 02", "DUK002"},
      {"DUK 03", "DUK003"},        {"DUK 04", "DUK004"},        {"DUK 06", "DUK006"},
      {"DUK 07", "DUK007"},        {"DUK 08", "DUK008"},        {"DUK 09", "DUK008"},
      {"DUK 010", "DUK010"},       {"DUK 011", "DUK011"}};
  std::vector<int> minus3;
  for (int n = 2258; n <= 2296; ++n) minus3.push_back(n);
  for (int n : {2298, 2299, 2301, 2302}) minus3.push_back(n);
  for (int n = 2304; n <= 2307; ++n) minus3.push_back(n);
  for (int n : {2309, 2311, 2312, 2314}) minus3.push_back(n);
  for (int n = 2317; n <= 2327; ++n) minus3.push_back(n);
  for (int n = 2329; n <= 2332; ++n) minus3.push_back(n);
  for (int n : minus3) {
    rows.push_back({"TQ " + std::to_string(n) + "-3", "TQ " + std::to_string(n)});
  }
  for (int n : {2316, 2318, 2319, 2329}) {
    rows.push_back({"TQ " + std::to_string(n) + "-2", "TQ " + std::to_string(n)});
  }
  return rows;
}

// The index files of a table: as many as the installation registers, else
// `count` (a shared table is written only with all its orders open).
std::vector<std::string> IndexFiles(std::string_view table, int count) {
  if (std::optional<TableRegistryRow> row = FindRegisteredTable(table); row && row->key_count > 0) {
    return NtxIndexNames(*row);
  }
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(std::string(table) + "K" + std::to_string(n));
  return names;
}

std::string NachtragGemadbwText(plat::table::WorkArea& area, std::string_view name) {
  plat::Result<plat::Value> v = area.Get(name);
  return v.ok() ? v->AsString() : std::string();
}

std::string Stamp() { return xb::Dtoc(plat::os::Today()) + " " + plat::os::TimeOfDay(); }

bool AllDigits(std::string_view s, size_t most) {
  if (s.empty() || s.size() > most) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

JobSpec NachtragSpec() {
  JobSpec description;
  description.tables = {{.table = "SMAT01",
                         .alias = kSmat01,
                         .indexes = IndexFiles("SMAT01", 6),
                         .mode = "SHARED",
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = "SMATGM",
                         .alias = kSmatgm,
                         .indexes = IndexFiles("SMATGM", 2),
                         .mode = "SHARED",
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = "TARCE0",
                         .alias = kTarce0,
                         .indexes = {"TARCE0K1", "TARCE0K2", "TARCE0K3"},
                         .folder = R"(\ALLGEM\DATEN\)"},
                        {.table = "TARCE2",
                         .alias = kTarce2,
                         .indexes = {"TARCE2K1", "TARCE2K2", "TARCE2K3", "TARCE2K4"},
                         .folder = R"(\ALLGEM\DATEN\)"}};
  description.report.kind = JobReport::Kind::kText;
  description.report.path = kGemaDbwReport;
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.before_tables = true;
  description.report.counter_lines = false;
  description.counter_labels = {"Fehler KatalogNr ", "Fehler TrackNr   ", "Fehler Werknr    ",
                                "Fehler GEMA-Nr   ", "Track via Titel  ", "Updates          "};
  return description;
}

class QS__Nachtrag_GEMADBW_Class : public BatchJob {
 public:
  using BatchJob::BatchJob;

  long gelesen = 0;
  bool refused = false;

  void Verarbeitung() override {
    Protokoll("WRITE",
              PublicVars().PRN + " Nachtrag GEMA-DBWs aus " + kGemaDbwListe + " " + Stamp());
    Protokoll("WRITE", std::string(67, '-'));
    const std::string path = PublicVars().Tonvera + kGemaDbwListe;
    ImportFile lines = ImportFile::Read(path, kTextImportLimits);
    if (!FileChecked(path, lines)) {
      refused = true;
      return;
    }
    std::vector<std::string> fields;
    for (lines.Rewind(); lines.Next(Spalten(), fields);) {
      ++gelesen;
      Line(fields);
    }
    Protokoll("WRITE", juv::CounterLine("Sätze gelesen    ", gelesen));
    for (size_t i = 0; i < 5; ++i) Protokoll("WRITE", CounterLine(i));
    Protokoll("WRITE",
              juv::CounterLine(lTestlauf ? "(OK für Update)  " : "Updates          ", aCounter[5]));
    Protokoll("WRITE", kLinie60);
  }

 private:
  static FieldSplit Spalten() { return {.separator = "\t", .field_count = 7}; }

  // The whole list before anything of it is written.
  bool FileChecked(const std::string& path, ImportFile& lines) {
    const auto refuse = [&](std::vector<std::string> message) {
      for (const std::string& line : message) Protokoll("WRITE", line);
      MELDUNG({.lines = message, .picture = kPictureError});
      return false;
    };
    if (lines.refusal() != ImportFile::Refusal::kNone) {
      return refuse({lines.RefusalText(), "Datei: " + path});
    }
    std::vector<std::string> fields;
    for (lines.Rewind(); lines.Next(Spalten(), fields);) {
      const size_t n = lines.line_no();
      std::string fault;
      for (const std::string& field : fields) {
        if (field.find('\0') != std::string::npos) fault = "Keine Textdatei (NUL-Zeichen)!";
      }
      if (fault.empty() && n == 1 && !fields.empty() && fields[0].rfind("\xEF\xBB\xBF", 0) == 0)
        fault = "Keine ANSI-Textdatei (UTF-8)!";
      if (fault.empty() && !GemaFieldWellFormed(fields[6]))
        fault = "GEMA-Nummer fehlerhaft: " + fields[6];
      if (fault.empty()) continue;
      return refuse({fault, "Datei: " + path, "Zeile: " + std::to_string(n)});
    }
    return true;
  }

  void Line(const std::vector<std::string>& f) {
    const std::string key = SubstituteCatalogueKey(GemaCatalogueKey(f[2]));
    const long track = GemaTrackNumber(f[0], key.size());
    const std::string katalognr = xb::PadR(key, 15);
    const std::string prefix = katalognr + " " + xb::PadR(f[0], 30);
    if (!LESEN(kTarce0, 1, plat::Value(katalognr))) {
      Report(prefix + " Katalognummer unbekannt!", 0);
      return;
    }
    std::string trackkey;
    for (int k = 2; k <= 7 && trackkey.empty(); ++k) {
      const std::string form = xb::PadR(xb::StrZero(track, k), 7);
      if (SeekTrack(katalognr, form)) trackkey = form;
    }
    if (trackkey.empty()) trackkey = ByTitle(katalognr, prefix, f[1]);
    if (trackkey.empty()) trackkey = xb::PadR(xb::StrZero(track, 7), 7);
    if (!SeekTrack(katalognr, trackkey)) {
      Report(prefix + " Tracknummer unbekannt: " + trackkey, 1);
      return;
    }
    plat::table::WorkArea& tarce2 = Area(kTarce2);
    const std::string werknr = NachtragGemadbwText(tarce2, "WERKNR");
    if (!LESEN(kSmat01, 1, plat::Value(werknr))) {
      Report(prefix + " Werknummer unbekannt: " + trackkey + " >" + werknr, 2);
      return;
    }
    if (xb::Val(f[6]) == 0) {
      Report(prefix + " GEMA-Nummer ungültig: " + f[6], 3);
      return;
    }
    const GemaNumber number = SplitGemaNumber(f[6]);
    // The work's own entry first: another work's entry of the same number
    // may sort before it.
    if (LESEN(kSmatgm, 2, plat::Value(number.gemanr + number.fassung + werknr))) {
      Protokoll("WRITE", prefix + " GEMA-Nummer bereits eingetragen: " + f[6]);
      return;
    }
    if (LESEN(kSmatgm, 2, plat::Value(number.gemanr + number.fassung))) {
      const std::string other = NachtragGemadbwText(Area(kSmatgm), "WERKNR");
      Report(prefix + " GEMA-Nummer für anderes Werk eingetragen: " + f[6] + " WerkNr: " + other,
             3);
      return;
    }
    if (!Add(werknr, number)) {
      Protokoll("WRITE", prefix + " Werk gesperrt - nicht eingetragen: " + werknr);
      return;
    }
    ++aCounter[5];
  }

  void Report(const std::string& line, size_t counter) {
    ++aCounter[counter];
    Protokoll("WRITE", line);
  }

  // A track of the carrier whose TRACK_NR is `trackkey` (any version): the
  // key cut to the field, so that a version number does not hide it.
  bool SeekTrack(const std::string& katalognr, const std::string& trackkey) {
    plat::table::WorkArea& tarce2 = Area(kTarce2);
    const std::optional<int> at = tarce2.FieldPosition("TRACK_NR");
    const size_t width = at ? tarce2.header().fields[*at - 1].length : 3;
    const std::string number = xb::Trim(trackkey);
    if (number.empty() || number.size() > width) return false;
    return LESEN(kTarce2, 1, plat::Value(katalognr + xb::PadR(number, static_cast<int>(width))));
  }

  // The titles are compared in ANSI, so that an OEM installation finds and
  // reports what an ANSI one does.
  std::string ByTitle(const std::string& katalognr, const std::string& prefix,
                      const std::string& titel) {
    const std::string search = GemaSearchTitle(titel);
    if (search.size() <= 5) return {};
    plat::table::WorkArea& tarce2 = Area(kTarce2);
    const std::string carrier = NachtragGemadbwText(Area(kTarce0), "KATALOGNR");
    (void)LESEN(kTarce2, 1, plat::Value(katalognr));
    const std::string wanted = xb::Upper(search);
    while (!tarce2.eof() && NachtragGemadbwText(tarce2, "KATALOGNR") == carrier) {
      const std::string title =
          xb::Upper(CONV_BEDINGT_TOANSICP(NachtragGemadbwText(tarce2, "TRK_TITEL")));
      if (xb::Left(title, static_cast<int>(search.size())) == wanted) {
        const std::string trackkey = NachtragGemadbwText(tarce2, "TRACK_NR");
        Report(
            prefix + " Tracknummer über Titel ermittelt: " + trackkey + " " + wanted + "->" + title,
            4);
        return trackkey;
      }
      if (!tarce2.Skip().ok()) break;
    }
    return {};
  }

  // The number into SMATGM, and into SMAT01 when the work has none; false
  // when the user gave up the work's lock.
  bool Add(const std::string& werknr, const GemaNumber& number) {
    plat::table::WorkArea& smat01 = Area(kSmat01);
    if (xb::Val(NachtragGemadbwText(smat01, "GEMANR")) == 0) {
      (void)plat::table::CurrentTableContext().Select(kSmat01);
      if (!writer().Lock(kSmat01, LockManner::kConflictLoop)) return false;
      if (!writer().Put(kSmat01, "GEMANR", plat::Value(number.gemanr)) ||
          !writer().Put(kSmat01, "FASSUNG_NR", plat::Value(number.fassung)) ||
          !writer().CommitAndUnlock(kSmat01)) {
        writer().Unlock(kSmat01);
        WriteFailed(kSmat01, werknr);
      }
    }
    (void)plat::table::CurrentTableContext().Select(kSmatgm);
    writer().Append(kSmatgm);
    const bool filled =
        writer().Put(kSmatgm, "GEMANR", plat::Value(number.gemanr)) &&
        writer().Put(kSmatgm, "FASSUNG_NR", plat::Value(number.fassung)) &&
        writer().Put(kSmatgm, "WERKNR", plat::Value(werknr)) &&
        writer().Put(kSmatgm, "INFO", plat::Value("Nachtrag RM " + xb::Dtoc(plat::os::Today())));
    if (!writer().CommitAndUnlock(kSmatgm) || !filled) WriteFailed(kSmatgm, werknr);
    return true;
  }

  // A number that did not reach the table ends the run failing instead of
  // counting as an update; what was committed before stays.
  [[noreturn]] void WriteFailed(const char* alias, const std::string& werknr) {
    MELDUNG({.lines = {std::string("Fehler beim Schreiben: ") + alias, "Werk: " + werknr},
             .picture = kPictureError});
    JobQuit();
  }
};

}  // namespace

std::string GemaCatalogueKey(std::string_view text) {
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string key(text.substr(0, blank + 1));
  const std::string_view rest = text.substr(blank + 1);
  const size_t next = rest.find(' ');
  if (next != std::string_view::npos) key += rest.substr(0, next);
  return key;
}

std::string SubstituteCatalogueKey(const std::string& key) {
  static const std::vector<Ersatz> table = MakeErsatzTabelle();
  for (const Ersatz& row : table) {
    if (row.key == key) return row.katalognr;
  }
  return key;
}

long GemaTrackNumber(std::string_view reference, size_t length) {
  if (length >= reference.size()) return 0;
  const double number = xb::Val(reference.substr(length));
  // A track number has at most seven digits; more is no number (and would
  // not fit a long).
  if (!(std::fabs(number) <= kGroessteTrackNr)) return 0;
  return static_cast<long>(number);
}

GemaNumber SplitGemaNumber(std::string_view field) {
  const std::string text = xb::AllTrim(field);
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return {xb::StrZero(xb::Val(text), 10), "000"};
  return {xb::StrZero(xb::Val(text.substr(0, dash)), 10),
          xb::StrZero(xb::Val(text.substr(dash + 1)), 3)};
}

bool GemaFieldWellFormed(std::string_view field) {
  const std::string text = xb::AllTrim(field);
  if (text.empty()) return true;
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return AllDigits(text, 10);
  return AllDigits(xb::AllTrim(text.substr(0, dash)), 10) &&
         AllDigits(xb::AllTrim(text.substr(dash + 1)), 3);
}

std::string GemaSearchTitle(std::string_view title) {
  std::string search(title);
  const size_t paren = search.find('(');
  if (paren != std::string::npos) search.resize(paren);
  const size_t blank = search.rfind(' ');
  if (blank != std::string::npos && xb::Val(search.substr(blank)) != 0) search.resize(blank);
  return xb::AllTrim(xb::Left(search, 18));
}

JobOutcome QS_NACHTRAG_GEMADBW() {
  ClearJobOutcome();
  Ampel("ROT", "Erzeuge Fenster...");
  const int key = MELDUNG({.lines = {std::string("Nachtrag GEMA-DBWs aus ") + kGemaDbwListe,
                                     "Tonvera = " + PublicVars().Tonvera, "Service-Start!"},
                           .buttons = {{10, "~Testlauf"}, {27, "~Nein"}},
                           .picture = kPictureQuestion});
  if (key != 10 && key != kKeySpecialFunctions) {
    Ampel("GRÜN");
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  try {
    QS__Nachtrag_GEMADBW_Class job(NachtragSpec());
    job.lTestlauf = key == 10;
    job.DivInits();
    job.Protokoll("CREATE");
    job.Dateien_Oeffnen();
    job.Verarbeitung();
    job.Protokoll("CLOSE");
    job.Dateien_Schliessen();
    // The closing line has no line end, which WRITE would add.
    plat::os::OsStatus appended;
    if (!job.report_failed() && !job.refused) {
      appended =
          plat::os::AppendToFile(job.cZielDateiName, "- Verarbeitung Ende " + Stamp() + " - ");
    }
    const bool written = !job.report_failed() && appended.ok();
    if (!appended.ok()) ReportFailedWrite(job.cZielDateiName, appended);
    if (!written || job.refused) {
      Ampel("GRÜN");
      NoteJobOutcome(JobOutcome::kFailed);
      return JobOutcome::kFailed;
    }
    MELDUNG({.lines = {"Ende der Verarbeitung..."}});
    Ampel("GRÜN");
    const JobOutcome outcome = job.lTestlauf ? JobOutcome::kDoneTest : JobOutcome::kDoneReal;
    NoteJobOutcome(outcome);
    return outcome;
  } catch (...) {
    NoteJobOutcome(JobOutcome::kFailed);
    throw;
  }
}

}  // namespace juv
