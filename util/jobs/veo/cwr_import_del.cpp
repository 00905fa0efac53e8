#include "util/jobs/veo/cwr_import_del.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/batch/batch_job.h"
#include "util/batch/job_run.h"
#include "util/jobs/veo/veo_common.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr char kCwrDaten[] = R"(\CWR\DATEN\)";
const char* const kCwrSub[] = {"CWRALT", "CWRCOM", "CWRIND", "CWRPER",
                               "CWRTER", "CWROVL", "CWRURH", "CWRREC"};
// Pack order of the run.
const char* const kPackOrder[] = {"CWRWRK", "SMAT01", "SMATBT", "SMATGM", "RBET",   "RBET01",
                                  "TARCE0", "TARCE2", "CWRALT", "CWRCOM", "CWRIND", "CWROVL",
                                  "CWRPER", "CWRREC", "CWRTER", "CWRURH"};

enum {
  kWerke,
  kCwrWerke,
  kTontraeger,
  kTracks,
  kFehler,
  kBeteiligungen,
  kBetSaetze,
  kCwrSubSaetze,
  kSmatbt,
  kSmatgm,
  kFrei,
};

std::vector<std::string> Labels() {
  return {"Werke gelöscht        ",
          "CWR-Werke gelöscht    ",
          "Tonträger gelöscht    ",
          "Tracks gelöscht       ",
          "FEHLER                ",
          "Beteiligungen gelöscht",
          "Bet-Sätze gelöscht    ",
          "CWR-Sub-Sätze         ",
          "SMATBT gelöscht       ",
          "SMATGM gelöscht       ",
          ""};
}

JobTable Table(const std::string& name, int count, const std::string& folder) {
  return {.table = name,
          .alias = name,
          .indexes = veo::IndexFiles(name, count),
          .mode = "EXCLUSIVE",
          .folder = folder};
}

// Digits and blanks only: what a work number's field holds. Anything else
// is no number, never one to be read as 0.
bool IsWerknummer(std::string_view text) {
  return text.find_first_not_of("0123456789 ") == std::string_view::npos;
}

// The seven-digit form of an entry of digits: its number, 0 when blank.
std::string Werknummer(const plat::Value& entry) {
  long n = static_cast<long>(xb::Val(xb::AllTrim(entry.AsString())));
  if (n < 0) n = 0;
  return xb::StrZero(n, 7);
}

class VEO__CWR_Import_DEL_Class : public BatchJob {
 public:
  VEO__CWR_Import_DEL_Class(JobSpec description, std::string verlag, std::string von,
                            std::string bis)
      : BatchJob(std::move(description)),
        cVerlagKz(std::move(verlag)),
        von_(std::move(von)),
        bis_(std::move(bis)) {}

  std::string cVerlagKz;

  void Verarbeitung() override {
    if (lTestlauf) Protokoll("WRITE", veo::kTestlaufZeile);
    Protokoll("WRITE", "Werknummern: " + von_ + " - " + bis_);
    plat::table::WorkArea& werk = Area("SMAT01");
    (void)LESEN("SMAT01", 1, plat::Value(von_));
    while (!werk.eof() && veo::Text(werk, "WERKNR") <= bis_) {
      ++aCounter[kWerke];
      Ampel("ROT", std::to_string(aCounter[kWerke]));
      Werk(werk);
      if (aCounter[kWerke] % 100 == 0) CommitAll();
      (void)plat::table::CurrentTableContext().Select("SMAT01");
      if (!werk.SetOrder(1).ok() || !werk.Skip().ok()) break;
    }
    Tontraeger();
    CommitAll();
    Ampel("ROT", "Tabellen-Reorganisation...");
    if (!lTestlauf) {
      for (const char* table : kPackOrder) {
        const bool packed = Area(table).Pack().ok();
        // An order holding keys in another form refuses the pack with
        // nothing written: kept as it stands, named and counted.
        const std::vector<std::string> kept = NoteOrdersKept(Area(table), table);
        if (!packed && kept.empty()) veo::WriteFailed(table, "Reorganisation (PACK)");
        if (!kept.empty()) MELDUNG({.lines = kept, .picture = kPictureWarning, .logged = true});
        // Records whose key cannot be made stay out of the rebuilt orders.
        const std::vector<std::string> left_out = NoteOrdersLeftOut(Area(table), table);
        if (!left_out.empty()) MELDUNG({.lines = left_out, .picture = kPictureWarning});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    long summe = 0;
    for (int i : {kWerke, kSmatbt, kSmatgm, kCwrWerke, kCwrSubSaetze, kTontraeger, kTracks,
                  kBeteiligungen, kBetSaetze}) {
      Protokoll("WRITE", CounterLine(static_cast<size_t>(i)));
      summe += aCounter[i];
    }
    Protokoll("WRITE", juv::CounterLine("Sätze gesamt gelöscht ", summe));
    Protokoll("WRITE", CounterLine(kFehler));
  }

 private:
  void Zeile(const std::string& text) { Protokoll("WRITE", CONV_BEDINGT_TOANSICP(text)); }

  void Loeschen(const std::string& alias) {
    plat::table::WorkArea& area = Area(alias);
    if (lTestlauf) {
      geloescht_.insert({alias, area.recno()});
      return;
    }
    if (!writer().Delete(alias)) veo::WriteFailed(alias, "Satz " + std::to_string(area.recno()));
  }

  void CommitAll() {
    if (lTestlauf) return;
    for (const char* table : kPackOrder) {
      if (!Area(table).Commit().ok()) veo::WriteFailed(table, "COMMIT");
    }
  }

  // Walks the records of `alias` in `order` from `key` while `field` equals
  // it, writing `line` of each and deleting it.
  using Line = std::function<std::string(plat::table::WorkArea&)>;
  long Abraeumen(const std::string& alias, int order, const std::string& key,
                 const std::string& field, const Line& line) {
    long count = 0;
    plat::table::WorkArea& area = Area(alias);
    (void)LESEN(alias, order, plat::Value(key));
    while (!area.eof() && veo::Text(area, field) == key) {
      if (line) Zeile(line(area));
      ++count;
      Loeschen(alias);
      (void)plat::table::CurrentTableContext().Select(alias);
      if (!area.SetOrder(order).ok() || !area.Skip().ok()) break;
    }
    return count;
  }

  void Werk(plat::table::WorkArea& werk) {
    const std::string werknr = veo::Text(werk, "WERKNR");
    const bool veo = cVerlagKz == "VEO";
    aCounter[kTracks] += Abraeumen("TARCE2", 2, werknr, "WERKNR", [&](plat::table::WorkArea& t) {
      const std::string katalog = veo::Text(t, "KATALOGNR");
      if (std::find(katalog_.begin(), katalog_.end(), katalog) == katalog_.end()) {
        katalog_.push_back(katalog);
      }
      return "Track gelöscht      : " + katalog + " " + veo::Text(t, "TRACK_NR") + " " +
             (veo ? veo::Text(t, "VERSION_NR") + " " : std::string()) +
             xb::AllTrim(veo::Text(t, "TRK_TITEL"));
    });

    const std::string cwr = xb::PadR(xb::Trim(cVerlagKz) + werknr, 14);
    plat::table::WorkArea& cwrwrk = Area("CWRWRK");
    if (LESEN("CWRWRK", 1, plat::Value(cwr))) {
      for (const char* sub : kCwrSub) {
        aCounter[kCwrSubSaetze] += Abraeumen(sub, 1, cwr, "CWR_WORKNO", nullptr);
      }
      (void)plat::table::CurrentTableContext().Select("CWRWRK");
      Zeile("CWR-Werk gelöscht   : " + veo::Text(cwrwrk, "CWR_WORKNO") + "      " +
            xb::AllTrim(veo::Text(cwrwrk, "CWR_TITLE")));
      ++aCounter[kCwrWerke];
      Loeschen("CWRWRK");
    } else {
      Zeile("*** FEHLER *** CWR-Werk unbekannt: " + cVerlagKz + werknr);
      ++aCounter[kFehler];
    }

    aCounter[kBeteiligungen] +=
        Abraeumen("RBET", 1, werknr, "WERKNR", [](plat::table::WorkArea& r) {
          return "Beteiligung gelöscht: " + veo::Text(r, "WERKNR") + " " + veo::Text(r, "ART") +
                 " " + veo::Text(r, "BETNR") + " " + veo::Text(r, "ZENR");
        });
    aCounter[kBetSaetze] += Abraeumen("RBET01", 1, werknr, "WERKNR", [](plat::table::WorkArea& r) {
      return "Bet-Satz gelöscht   : " + veo::Text(r, "WERKNR") + " " + veo::Text(r, "ART") + " " +
             veo::Text(r, "BETNR") + " " + veo::Text(r, "ZENR") + " " + veo::Text(r, "EINART");
    });
    aCounter[kSmatbt] += Abraeumen("SMATBT", 1, werknr, "WERKNR", [](plat::table::WorkArea& r) {
      return "SMATBT gelöscht: " + veo::Text(r, "WERKNR") + " " + veo::Text(r, "URH_KZ") + " " +
             veo::Text(r, "URH_NAME");
    });
    aCounter[kSmatgm] += Abraeumen("SMATGM", 1, werknr, "WERKNR", [](plat::table::WorkArea& r) {
      return "SMATGM gelöscht: " + veo::Text(r, "WERKNR") + " " + veo::Text(r, "GEMANR") + "." +
             veo::Text(r, "FASSUNG_NR") + " Memo: " + xb::AllTrim(veo::Text(r, "INFO"));
    });

    (void)plat::table::CurrentTableContext().Select("SMAT01");
    Zeile("*** Werk gelöscht   : " + werknr + " " + xb::AllTrim(veo::Text(werk, "TITEL1")) + " (" +
          xb::AllTrim(veo::Text(werk, "KOMPONIST")) + ")");
    Loeschen("SMAT01");
  }

  // True when a track of `katalog` is left that this run did not delete.
  bool HatTracks(const std::string& katalog) {
    plat::table::WorkArea& tracks = Area("TARCE2");
    (void)LESEN("TARCE2", 1, plat::Value(katalog));
    for (; !tracks.eof() && veo::Text(tracks, "KATALOGNR") == katalog; (void)tracks.Skip()) {
      if (!geloescht_.count({"TARCE2", tracks.recno()})) return true;
    }
    return false;
  }

  void Tontraeger() {
    plat::table::WorkArea& tt = Area("TARCE0");
    for (const std::string& katalog : katalog_) {
      if (HatTracks(katalog)) {
        Zeile("Katalog Nr. NICHT gelöscht: " + katalog + " (enthält Tracks!)");
        continue;
      }
      if (LESEN("TARCE0", 1, plat::Value(katalog))) {
        Zeile("Katalog Nr. gelöscht: " + katalog + " " + xb::AllTrim(veo::Text(tt, "TITEL")) +
              " (" + xb::AllTrim(veo::Text(tt, "HERSTELLER")) + ")");
        ++aCounter[kTontraeger];
        Loeschen("TARCE0");
      } else {
        Zeile("*** FEHLER ***Katalog Nr. ungültig: " + katalog);
        ++aCounter[kFehler];
      }
    }
  }

  std::string von_;
  std::string bis_;
  std::vector<std::string> katalog_;
  // Test run: what the real run would have deleted.
  std::set<std::pair<std::string, plat::table::RecNo>> geloescht_;
};

JobSpec ImportDelSpec(const std::string& verlag, const std::string& von, const std::string& bis,
                      long werke, long fremd) {
  JobSpec description;
  description.prompt.lines = {"*Special* Datenimport Tonträger rückgängig machen",
                              "Von/Bis Werk: " + von + " - " + bis,
                              "Tonvera= " + PublicVars().Tonvera,
                              "Verlag: " + verlag,
                              "Werke im Bereich: " + std::to_string(werke),
                              "davon anderer Verlag: " + std::to_string(fremd),
                              "Achtung: Kein anderer Benutzer darf am Server angemeldet sein!",
                              "...sonst bricht das Programm ab.",
                              "Löschen Start?"};
  description.prompt.buttons = {{27, "~Nein"}, {10, "~Ja"}, {13, "~Test"}};
  description.prompt.test_key = 13;
  description.prompt.real_key = 10;
  description.service = ServiceConfirmation::kEchtlauf;
  description.service_lines = {"Datenimport Tonträger rückgängig machen",
                               "Von/Bis Werk: " + von + " - " + bis, "Verlag: " + verlag};
  const std::string allgem = veo::kAllgemDaten;
  description.tables = {Table("SMAT01", 6, allgem),
                        Table("SMATBT", 2, allgem),
                        Table("SMATGM", 2, allgem),
                        Table("RBET", 3, R"(\ABTRECHT\DATEN\)"),
                        Table("RBET01", 1, R"(\ABTRECHT\DATEN\)"),
                        Table("TARCE0", 3, allgem),
                        Table("TARCE2", verlag == "VEO" ? 5 : 4, allgem)};
  for (const char* sub :
       {"CWRALT", "CWRCOM", "CWRIND", "CWROVL", "CWRPER", "CWRREC", "CWRTER", "CWRURH"}) {
    description.tables.push_back(Table(sub, 1, kCwrDaten));
  }
  description.tables.push_back(Table("CWRWRK", 3, kCwrDaten));
  description.report.path = R"(C:\Temp\VEO_CWR_Import_DEL_)" + von + "_" + bis + ".txt";
  description.report.title = "Löschen kompletten Tonträger-Import ";
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.counter_lines = false;
  description.counter_labels = Labels();
  description.progress_step = 0;
  description.end.lines_before = {"Ende der Verarbeitung"};
  description.end.with_counters = false;
  description.end.file_label = "Protokolldatei: ";
  description.end.lines_after = {"Datei öffnen?"};
  description.end.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 10;
  return description;
}

// Works of the range, and those of another publisher; -1 when SMAT01 cannot
// be read.
std::pair<long, long> WerkeImBereich(const std::string& verlag, const std::string& von,
                                     const std::string& bis) {
  constexpr char kAlias[] = "SMAT01_ZAEHLEN";
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  const int selected = tables.current();
  if (!JUV_USE("SMAT01", kAlias, veo::IndexFiles("SMAT01", 1), "READONLY",
               PublicVars().Tonvera + veo::kAllgemDaten)) {
    return {-1, -1};
  }
  long werke = 0;
  long fremd = 0;
  plat::table::WorkArea& werk = *tables.Find(kAlias);
  (void)LESEN(kAlias, 1, plat::Value(von));
  for (; !werk.eof() && veo::Text(werk, "WERKNR") <= bis; (void)werk.Skip()) {
    ++werke;
    if (veo::Text(werk, "VERLAG") != verlag) ++fremd;
  }
  (void)tables.Close(kAlias);
  (void)tables.Select(selected);
  return {werke, fremd};
}

// The work number the user enters; none when cancelled. The field takes
// digits only; an entry that is none anyway is refused, stays to be mended
// and is asked for again.
std::optional<std::string> Eingabe(const std::string& text, const std::string& label) {
  plat::Value shown("0000000");
  for (;;) {
    const plat::Value entry = JUV_CD_INPUT({.lines = {text},
                                            .label = label,
                                            .xInputVar = shown,
                                            .title = "Import rückgängig machen",
                                            .picture = "@K 9999999"});
    if (!entry.IsChar()) return std::nullopt;
    if (IsWerknummer(entry.AsString())) return Werknummer(entry);
    MELDUNG({.lines = {"Keine gültige Werknummer: " + xb::AllTrim(entry.AsString())},
             .picture = kPictureWarning});
    shown = entry;
  }
}

}  // namespace

JobOutcome CWR_IMPORT_DEL(const std::string& verlag) {
  if (verlag != "VEO" && verlag != "KVR") {
    MELDUNG({.lines = {"Programmaufruf mit ungültigem Verlagskennzeichen: " + verlag,
                       "Nur KVR und VEO zulässig!"},
             .picture = kPictureError});
    NoteJobOutcome(JobOutcome::kBadArgument);
    return JobOutcome::kBadArgument;
  }
  const std::optional<std::string> von =
      Eingabe("Import Löschen (Eingabe von Werknummer)", "Von Werk Nr.:");
  const std::optional<std::string> bis =
      von ? Eingabe("Import Löschen (Eingabe bis Werknummer)", "Bis Werk Nr.:") : std::nullopt;
  if (!bis) {
    // A cancelled range is a declined start: nothing was opened.
    NoteJobOutcome(JobOutcome::kDeclined);
    return JobOutcome::kDeclined;
  }
  const auto [werke, fremd] = WerkeImBereich(verlag, *von, *bis);
  if (werke < 0) {
    MELDUNG({.lines = {"Öffnen SMAT01 gescheitert - Abbruch!"}});
    JobQuit();
  }
  const JobSpec description = ImportDelSpec(verlag, *von, *bis, werke, fremd);
  return RunBatchJob(description, [description, verlag, von, bis] {
    return std::make_unique<VEO__CWR_Import_DEL_Class>(description, verlag, *von, *bis);
  });
}

}  // namespace juv
