#include "util/jobs/standard/vgm_anteile.h"

#include <memory>
#include <string_view>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/business/cards/code_lists.h"
#include "platform/os/clock.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "util/batch/job_run.h"
#include "util/jobs/standard/vgm_common.h"

namespace juv {
namespace {

using vgm::Number;
using vgm::Text;

constexpr char kRbet01[] = "RBET01";
constexpr char kRbet01S[] = "RBET01_S";
constexpr char kRbet[] = "RBET";
constexpr char kAllgemein[] = "0000000";
constexpr char kVerschwunden[] = "Beteiligung nicht mehr vorhanden";
constexpr double kGrundanteil = 50;

// Share-table key: WERKNR (1-7), ART (8), BETNR (9-15), ZENR (from 16).
struct Schluessel {
  std::string werknr, art, betnr, zenr;
  explicit Schluessel(const std::string& key)
      : werknr(key.substr(0, 7)),
        art(key.substr(7, 1)),
        betnr(key.substr(8, 7)),
        zenr(key.size() > 15 ? key.substr(15, 7) : std::string()) {}
};

std::string KeyOf(plat::table::WorkArea& area) {
  return Text(area, "WERKNR") + Text(area, "ART") + Text(area, "BETNR") + Text(area, "ZENR");
}

// ANTEIL x NETMIND / 100, to the cent.
double Wirksam(plat::table::WorkArea& rbet01) {
  return plat::xbase::Round(Number(rbet01, "ANTEIL") * Number(rbet01, "NETMIND") / 100, 2);
}

// The effective share of the line `key` + `einart`; 0 when there is none.
double Anteil(plat::table::WorkArea& rbet01, const std::string& key, std::string_view einart) {
  const std::string wanted = key + std::string(einart);
  if (!LESEN(kRbet01, 1, plat::Value(wanted))) return 0;
  if (KeyOf(rbet01) + Text(rbet01, "EINART") != wanted) return 0;
  return Wirksam(rbet01);
}

bool Abgerechnet(plat::table::WorkArea& rbet) { return Text(rbet, "ABRECHJN") != "N"; }

}  // namespace

void ZQ__RBET01_VGM_ERG_CLASS::DivInits() {
  aCounter.assign(6, 0);
  aMultiBet_Werke.clear();
  aTabellen.clear();
  tabellen_.clear();
  multi_.clear();
}

void ZQ__RBET01_VGM_ERG_CLASS::Verarbeitung() {
  Tabellen_Sammeln();
  Anteile_Schreiben();
}

void ZQ__RBET01_VGM_ERG_CLASS::Tabellen_Sammeln() {
  DivInits();
  plat::table::WorkArea& rbet01 = Area(kRbet01);
  plat::table::WorkArea& rbet = Area(kRbet);
  const std::string anzahl = std::to_string(rbet01.RecordCount().value_or(0));
  std::string letztes_werk = "\x01";  // equals no work number
  if (!rbet01.SetOrder(1).ok()) return;
  for (plat::Status s = rbet01.GoTop(); s.ok() && !rbet01.eof(); s = rbet01.Skip()) {
    ++aCounter[0];
    if (aCounter[0] % 100 == 0) {
      Ampel("ROT", std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[2]) + "/" + anzahl);
    }
    const std::string werknr = Text(rbet01, "WERKNR");
    const std::string key = KeyOf(rbet01);
    if (werknr == kAllgemein) {
      if (tabellen_.insert(key).second) aTabellen.push_back(key);
      continue;
    }
    // The position of RBET01 is the walk's; the look-up moves only RBET.
    if (!LESEN(kRbet, 1, plat::Value(key)) || KeyOf(rbet) != key || !Abgerechnet(rbet)) continue;
    if (tabellen_.insert(key).second) {
      aTabellen.push_back(key);
      if (letztes_werk == werknr && multi_.insert(werknr).second) aMultiBet_Werke.push_back(werknr);
    }
    letztes_werk = werknr;
  }
}

void ZQ__RBET01_VGM_ERG_CLASS::Anteile_Schreiben() {
  const std::string anzahl = std::to_string(aTabellen.size());
  for (size_t i = 0; i < aTabellen.size(); ++i) {
    const std::string& key = aTabellen[i];
    Ampel("ROT", key + "/" + std::to_string(i + 1) + "/" + anzahl);
    if (LESEN(kRbet01S, 1, plat::Value(key + "VGM")) &&
        KeyOf(Area(kRbet01S)) + Text(Area(kRbet01S), "EINART") == key + "VGM") {
      ++aCounter[1];
      continue;
    }
    const Schluessel s(key);
    std::string info;
    const double anteil = CalcAnteil(s.werknr, s.art, s.betnr, s.zenr, info);
    if (info == kVerschwunden) {
      Zeile(key, 0, info);
      continue;
    }
    writer().Append(kRbet01S);
    const plat::Date heute = plat::os::Today();
    const bool ok = writer().Put(kRbet01S, "WERKNR", plat::Value(s.werknr)) &&
                    writer().Put(kRbet01S, "ART", plat::Value(s.art)) &&
                    writer().Put(kRbet01S, "BETNR", plat::Value(s.betnr)) &&
                    writer().Put(kRbet01S, "ZENR", plat::Value(s.zenr)) &&
                    writer().Put(kRbet01S, "EINART", plat::Value("VGM")) &&
                    writer().Put(kRbet01S, "ANTEIL", plat::Value(anteil)) &&
                    writer().Put(kRbet01S, "NETMIND", plat::Value(100)) &&
                    writer().Put(kRbet01S, "SALDOVERR", plat::Value("N")) &&
                    writer().Put(kRbet01S, "ANL_DAT", plat::Value(heute)) &&
                    writer().Put(kRbet01S, "AEND_DAT", plat::Value(heute));
    if (!writer().CommitAndUnlock(kRbet01S) || !ok) {
      MELDUNG({.lines = {"Fehler beim Schreiben ( RBET01_S )", "Tabelle: " + key, "Abbruch!"},
               .picture = kPictureError});
      JobQuit();
    }
    ++aCounter[2];
    Zeile(key, anteil, info);
  }
}

double ZQ__RBET01_VGM_ERG_CLASS::CalcAnteil(const std::string& cWerkNr, const std::string& cArt,
                                            const std::string& cBetNr, const std::string& cZeNr,
                                            std::string& cInfo) {
  cInfo.clear();
  if (cWerkNr == kAllgemein) {
    cInfo = "Allgemeine Tabelle";
    return kGrundanteil;
  }
  plat::table::WorkArea& rbet = Area(kRbet);
  plat::table::WorkArea& rbet01 = Area(kRbet01);
  const std::string own = cWerkNr + cArt + cBetNr + cZeNr;
  // The participation may have gone (or stopped being billed) since the
  // first pass; then there is no own share to compute.
  if (!LESEN(kRbet, 1, plat::Value(own)) || KeyOf(rbet) != own || !Abgerechnet(rbet)) {
    cInfo = kVerschwunden;
    return 0;
  }

  struct Tripel {
    double lad = 0, lfr = 0, mat = 0;
  };
  std::vector<Tripel> tripel;
  Tripel eigenes;
  const bool mehrere = multi_.count(cWerkNr) > 0;
  if (!mehrere) cInfo = "Einziger Beteiligter";
  (void)LESEN(kRbet, 1, plat::Value(cWerkNr));
  for (; !rbet.eof() && Text(rbet, "WERKNR") == cWerkNr; (void)rbet.Skip()) {
    if (!Abgerechnet(rbet)) continue;
    const std::string betnr = Text(rbet, "BETNR");
    const std::string zenr = Text(rbet, "ZENR");
    if (!mehrere) {
      if (betnr == cBetNr && zenr == cZeNr) continue;
      const std::string allgemein = std::string(kAllgemein) + "0" + betnr + zenr;
      if (LESEN(kRbet01, 1, plat::Value(allgemein)) && KeyOf(rbet01) == allgemein) {
        cInfo = "Einziger Beteiligter - mit werkbezogener Tabelle";
      }
      continue;
    }
    const std::string key = KeyOf(rbet);
    const Tripel t{Anteil(rbet01, key, "LAD"), Anteil(rbet01, key, "LFR"),
                   Anteil(rbet01, key, "MAT")};
    tripel.push_back(t);
    if (key == own) eigenes = t;
  }
  if (!mehrere) return kGrundanteil;

  bool lizenzen = false;
  double summe_mat = 0;
  for (const Tripel& t : tripel) {
    if (t.lad != t.lfr) cInfo = "Beteiligung Lizenzen nicht einheitlich!";
    if (t.lad != 0) lizenzen = true;
    summe_mat += t.mat;
  }
  if (lizenzen && cInfo.empty()) {
    cInfo = "Übernahme aus Lizenzanteil";
    return eigenes.lad;
  }
  if (summe_mat == 0) {
    cInfo = "Fehler Berechnung nach Materialgebühren";
    return 0;
  }
  cInfo = cInfo.empty() ? std::string("Berechnung nach Materialgebühren")
                        : "Berechnung nach Materialgebühren (" + cInfo + ")";
  return plat::xbase::Round(eigenes.mat / summe_mat * kGrundanteil, 2);
}

void ZQ__RBET01_VGM_ERG_CLASS::Zeile(const std::string& key, double nAnteil,
                                     const std::string& cInfo) {
  const Schluessel s(key);
  std::string komponist, titel1, titel2, kurz;
  if (LESEN("RKUND", 1, plat::Value(s.zenr)) && Text(Area("RKUND"), "KONTO") == s.zenr) {
    kurz = Text(Area("RKUND"), "KURZ");
  }
  if (LESEN("SMAT01", 1, plat::Value(s.werknr)) && Text(Area("SMAT01"), "WERKNR") == s.werknr) {
    plat::table::WorkArea& smat01 = Area("SMAT01");
    komponist = Text(smat01, "KOMPONIST");
    titel1 = Text(smat01, "TITEL1");
    titel2 = Text(smat01, "TITEL2");
  }
  const std::string betart = s.art == "0" ? std::string() : GETBETART(s.art);
  ExcelRow({plat::Value(s.werknr), plat::Value(komponist), plat::Value(titel1), plat::Value(titel2),
            plat::Value(s.betnr), plat::Value(s.zenr), plat::Value(betart), plat::Value(kurz),
            plat::Value(nAnteil), plat::Value(cInfo)});
}

JobSpec ZqUpdateRbet01VgmSpec() {
  JobSpec description;
  description.prompt.lines = {"Beteiligungstabellen ergänzen:", "VGM für alle angelegten Tabellen",
                              "ggf. bereits eingetragene Anteile werden NICHT überschrieben!",
                              "Start?"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.real_key = 10;
  description.prompt.light_first = false;
  const std::string allgem = R"(\ALLGEM\DATEN\)";
  const std::string recht = R"(\ABTRECHT\DATEN\)";
  description.tables = {{.table = "SMAT01",
                         .alias = "SMAT01",
                         .indexes = vgm::IndexFiles("SMAT01", 5),
                         .mode = "READONLY",
                         .folder = allgem},
                        {.table = "RKUND",
                         .alias = "RKUND",
                         .indexes = vgm::IndexFiles("RKUND", 5),
                         .mode = "READONLY",
                         .folder = allgem},
                        {.table = kRbet,
                         .alias = kRbet,
                         .indexes = vgm::IndexFiles(kRbet, 3),
                         .mode = "READONLY",
                         .folder = recht},
                        {.table = kRbet01,
                         .alias = kRbet01,
                         .indexes = vgm::IndexFiles(kRbet01, 1),
                         .mode = "READONLY",
                         .folder = recht},
                        // The write alias keeps every index of the table in step.
                        {.table = kRbet01,
                         .alias = kRbet01S,
                         .indexes = vgm::IndexFiles(kRbet01, 1),
                         .mode = "SHARED",
                         .folder = recht}};
  description.report.kind = JobReport::Kind::kExcelTable;
  description.report.path = R"(C:\temp\ZQ_VGM.dbf)";
  description.report.fields = {{"WERKNR", "C", 7, 0},  {"KOMPONIST", "C", 50, 0},
                               {"TITEL1", "C", 50, 0}, {"TITEL2", "C", 50, 0},
                               {"BETNR", "C", 7, 0},   {"ZENR", "C", 7, 0},
                               {"BETART", "C", 30, 0}, {"KURZ", "C", 20, 0},
                               {"ANTEIL", "N", 6, 2},  {"INFO", "C", 100, 0}};
  description.report.before_tables = true;
  description.counter_labels = {"gelesen", "ignoriert", "geschrieben"};
  description.progress_step = 100;
  description.end.lines_before = {"Ende der Verarbeitung"};
  description.end.lines_after = {"Protokoll öffnen?"};
  description.end.buttons = {{13, "~Ja"}, {27, "~Nein"}};
  description.end.picture = kPictureQuestion;
  description.end.open_key = 13;
  return description;
}

JobOutcome ZQ_UPDATE_RBET01_VGM() {
  const JobSpec description = ZqUpdateRbet01VgmSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<ZQ__RBET01_VGM_ERG_CLASS>(description);
  });
}

}  // namespace juv
