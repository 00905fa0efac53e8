#include "util/sales/order_archive.h"

#include <optional>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/sales/sales_codes.h"

namespace juv {
namespace {

using plat::table::RecNo;
using plat::table::WorkArea;

struct Paar {
  const char* live;
  const char* twin;
  int counter;  // index into ARC_Counter
};
// Lines and their satellites first, the header last (see the header file).
constexpr Paar kSatelliten[] = {
    {"VSTATE", "XSTATE", 2}, {"VORMER", "XORMER", 3}, {"VAUFT1", "XAUFT1", 1}};
constexpr Paar kKopf = {"VAUFT0", "XAUFT0", 0};

WorkArea& Area(std::string_view alias) {
  WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) {
    MELDUNG({.lines = {"Datei nicht geöffnet: " + std::string(alias), "Abbruch!"},
             .picture = kPictureError});
    QuitFailing();
  }
  return *area;
}

std::string Text(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

double Numeric(const std::string& text) { return plat::xbase::Val(text); }

bool HasOrder(std::string_view alias, const std::string& auftrag) {
  return LESEN(alias, 1, auftrag);
}

// Record numbers of the order's records in index 1.
std::vector<RecNo> RecordsOf(std::string_view alias, const std::string& auftrag) {
  std::vector<RecNo> recnos;
  WorkArea& area = Area(alias);
  (void)LESEN(alias, 1, auftrag);
  while (!area.eof() && Text(area, "AUFTRAG") == auftrag) {
    recnos.push_back(area.recno());
    if (!area.Skip(1).ok()) break;
  }
  return recnos;
}

// Appends a copy of the current record of `from` to `to`. `appended` gets
// the new record's number whenever a record was added, also when filling
// it failed afterwards, so that it can be taken back.
[[nodiscard]] bool CopyRecord(WorkArea& from, WorkArea& to, RecNo& appended) {
  appended = 0;
  plat::Result<uint32_t> before = to.RecordCount();
  if (!before.ok()) return false;
  const bool added = to.AppendBlank().ok();
  if (to.recno() > *before) appended = to.recno();
  if (!added) return false;
  for (int i = 1; i <= from.field_count(); ++i) {
    plat::Result<plat::Value> v = from.Get(i);
    if (!v.ok() || !to.Put(i, *v).ok()) return false;
  }
  return true;
}

void DeleteRecords(WorkArea& area, const std::vector<RecNo>& recnos, bool commit = true) {
  for (RecNo r : recnos) {
    if (area.Goto(r).ok()) (void)area.Delete();
  }
  if (commit) (void)area.Commit();
}

// Twin records at the end of `twin` that belong to an order whose header is
// still live and not archived.
void RemoveLeftovers(const char* twin) {
  WorkArea& area = Area(twin);
  const int order = area.order();
  (void)area.SetOrder(0);
  std::vector<RecNo> leftovers;
  for (plat::Status s = area.GoBottom(); s.ok() && !area.eof() && !area.bof(); s = area.Skip(-1)) {
    const std::string auftrag = Text(area, "AUFTRAG");
    const RecNo here = area.recno();
    const bool halb = HasOrder("VAUFT0", auftrag) && !HasOrder("XAUFT0", auftrag);
    (void)area.SetOrder(0);
    (void)area.Goto(here);
    if (!halb) break;
    leftovers.push_back(here);
  }
  DeleteRecords(area, leftovers);
  (void)area.SetOrder(order);
}

// The five tones of a finished run, through the tone player the window
// layer installed; without one (a run without windows) the run stays silent.
void SchlussToene() {
  TonePlayer player = SetTonePlayer({});
  (void)SetTonePlayer(player);
  if (!player) return;
  for (double hz : {100.0, 200.0, 300.0, 200.0, 100.0}) player(Tone{hz, 2});
}

}  // namespace

void FormatCheck() {
  Ampel("ROT", "Formatprüfung...");
  const Paar paare[] = {
      kKopf, {"VAUFT1", "XAUFT1", 1}, {"VORMER", "XORMER", 3}, {"VSTATE", "XSTATE", 2}};
  for (const Paar& p : paare) {
    const auto& live = Area(p.live).header().fields;
    const auto& twin = Area(p.twin).header().fields;
    const std::string names = std::string(p.live) + "/" + p.twin;
    auto stop = [&](const std::string& middle) {
      MELDUNG({.lines = {"Ungleiche Datenstruktur Original/Archivdatei:", middle,
                         "Programm bricht ab - Service anfordern!"},
               .picture = kPictureError});
      QuitFailing();
    };
    if (live.size() != twin.size()) stop(names + " (Feldanzahl)");
    for (size_t j = 0; j < live.size(); ++j) {
      int k = 0;
      if (live[j].name != twin[j].name) {
        k = 1;
      } else if (live[j].type != twin[j].type) {
        k = 2;
      } else if (live[j].length != twin[j].length) {
        k = 3;
      } else if (live[j].decimals != twin[j].decimals) {
        k = 4;
      }
      if (k != 0) {
        stop(names + " Feld: " + plat::xbase::Str(static_cast<double>(j + 1), 3) + "/" +
             plat::xbase::Str(k, 2));
      }
    }
  }
  Ampel("GRÜN");
}

bool IstArchivierbar(bool vormerker_loeschen) {
  WorkArea& kopf = Area("VAUFT0");
  const std::string auftrag = Text(kopf, "AUFTRAG");
  if (!vormerker_loeschen && HasOrder("VORMER", auftrag)) return false;
  if (HasOrder("VAUFTF", auftrag)) return false;
  plat::Result<plat::Value> buchdat = kopf.Get("BUCHDAT");
  const bool gebucht = buchdat.ok() && buchdat->IsDate() && !buchdat->AsDate().empty();
  if (!gebucht && HasOrder("VAUFT1", auftrag)) {
    if (Numeric(Text(kopf, "RGNR")) != 0) return false;
    if (Numeric(Text(kopf, "PRNR")) == 0 && Text(kopf, "LSGEDRUCKT") != "J") return false;
  }
  return true;
}

void Auftrag_Loeschen(ArchivStand& stand) {
  WorkArea& kopf = Area("VAUFT0");
  const RecNo kopf_recno = kopf.recno();
  const std::string auftrag = Text(kopf, "AUFTRAG");

  struct Kopie {
    const Paar* paar;
    std::vector<RecNo> live;
    std::vector<RecNo> twin;
  };
  std::vector<Kopie> kopien;
  for (const Paar& p : kSatelliten) kopien.push_back({&p, RecordsOf(p.live, auftrag), {}});
  kopien.push_back({&kKopf, {kopf_recno}, {}});

  // Phase 1: copies, header last; each twin written out before the next.
  for (Kopie& k : kopien) {
    WorkArea& live = Area(k.paar->live);
    WorkArea& twin = Area(k.paar->twin);
    bool ok = true;
    for (RecNo r : k.live) {
      RecNo appended = 0;
      ok = live.Goto(r).ok() && CopyRecord(live, twin, appended);
      if (appended != 0) k.twin.push_back(appended);
      if (!ok) break;
    }
    if (ok) ok = twin.Commit().ok();
    if (!ok) {
      // Appends that made it are taken back; should that fail as well, the
      // next run finds them at the twins' ends (Archiv_Bereinigen).
      for (Kopie& back : kopien) DeleteRecords(Area(back.paar->twin), back.twin);
      MELDUNG({.lines = {"Fehler SatzNeu( " + std::string(k.paar->twin) + " )", "Abbruch!"},
               .picture = kPictureError});
      QuitFailing();
    }
  }
  // Phase 2: the order is in the twins; the live records go, header first.
  // They are written out with the next order's or by the pack: should the
  // run break off before, the repair finds the order in XAUFT0.
  for (auto it = kopien.rbegin(); it != kopien.rend(); ++it) {
    DeleteRecords(Area(it->paar->live), it->live, false);
    stand.ARC_Counter[it->paar->counter] += static_cast<long>(it->live.size());
  }
  (void)kopf.Goto(kopf_recno);
}

void Archiv_Bereinigen() {
  for (const Paar& p : kSatelliten) RemoveLeftovers(p.twin);
  // Orders whose header reached XAUFT0 while their live records were not
  // all deleted on disk: the copies are complete, the rest of the live
  // records goes. They are the last ones of XAUFT0.
  WorkArea& xkopf = Area("XAUFT0");
  (void)xkopf.SetOrder(0);
  std::vector<std::string> auftraege;
  for (plat::Status s = xkopf.GoBottom(); s.ok() && !xkopf.eof() && !xkopf.bof();
       s = xkopf.Skip(-1)) {
    const std::string auftrag = Text(xkopf, "AUFTRAG");
    const RecNo here = xkopf.recno();
    bool live = HasOrder("VAUFT0", auftrag);
    for (const Paar& p : kSatelliten) live = live || HasOrder(p.live, auftrag);
    (void)xkopf.SetOrder(0);
    (void)xkopf.Goto(here);
    if (!live) break;
    auftraege.push_back(auftrag);
  }
  for (const std::string& auftrag : auftraege) {
    for (const Paar& p : kSatelliten) DeleteRecords(Area(p.live), RecordsOf(p.live, auftrag));
    DeleteRecords(Area("VAUFT0"), RecordsOf("VAUFT0", auftrag));
  }
  (void)xkopf.SetOrder(1);
}

bool Start_Archivierung(std::string_view bis, bool vormerker_loeschen, ArchivStand& stand,
                        const std::function<void()>& fortschritt) {
  const std::string letzter(bis);
  if (!LESEN("VAUFT0", 1, letzter)) {
    MELDUNG({.lines = {"Auftragsnummer ungültig!"}, .picture = kPictureWarning});
    return false;
  }
  if (MELDUNG({.lines = {"Archivierung starten?"},
               .buttons = {{kKeyEsc, "~Nein"}, {10, "~Ja"}},
               .picture = kPictureQuestion}) != 10) {
    return false;
  }
  Ampel("ROT", "Archivierung...");
  Archiv_Bereinigen();

  WorkArea& kopf = Area("VAUFT0");
  (void)plat::table::CurrentTableContext().Select("VAUFT0");
  (void)kopf.SetOrder(1);
  (void)kopf.GoTop();
  while (!kopf.eof() && Text(kopf, "AUFTRAG") <= letzter) {
    if (fortschritt && stand.ARC_Counter[0] % 10 == 0) fortschritt();
    if (IstArchivierbar(vormerker_loeschen)) Auftrag_Loeschen(stand);
    (void)kopf.SetOrder(1);
    if (!kopf.Skip(1).ok()) break;
  }
  if (fortschritt) fortschritt();

  const char* const pack[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER",
                              "XAUFT0", "XAUFT1", "XSTATE", "XORMER"};
  int n = 0;
  for (const char* alias : pack) {
    Ampel("ROT", "Packe " + std::string(alias) + " " + std::to_string(++n) + "/8");
    WorkArea& area = Area(alias);
    if (!area.Commit().ok() || !area.Pack().ok()) {
      MELDUNG({.lines = {"Fehler beim Packen: " + std::string(alias), "Abbruch!"},
               .picture = kPictureError});
      QuitFailing();
    }
  }
  Ampel("GRÜN");
  SchlussToene();

  (void)LESEN("VAUFT0", 1, letzter);
  while (stand.dStatistik_Start.empty() && !kopf.eof()) {
    plat::Result<plat::Value> datum = kopf.Get("AUFTRDAT");
    if (datum.ok() && datum->IsDate() && !datum->AsDate().empty()) {
      stand.dStatistik_Start = datum->AsDate();
    } else if (!kopf.Skip(1).ok()) {
      break;
    }
  }

  if (!stand.dStatistik_Start.empty()) {
    if (LESEN("STEXTE_S", 1, "PARVSA")) {
      if (!LockForWrite("STEXTE_S")) return true;
    } else {
      if (!SATZNEU("STEXTE_S")) {
        MELDUNG({.lines = {"Fehler SatzNeu( STEXTE_S )", "Abbruch!"}, .picture = kPictureError});
        QuitFailing();
      }
      WorkArea& s = Area("STEXTE_S");
      (void)s.Put("ART", "PAR");
      (void)s.Put("KZ", "VSA");
      (void)s.Put("BEZ", "Vertrieb: Stat-Archivierung");
    }
    WorkArea& s = Area("STEXTE_S");
    const bool ok = s.Put("BEZ2", "DATUM=" + plat::xbase::Dtoc(plat::os::Today()) +
                                      " BIS=" + plat::xbase::Dtoc(stand.dStatistik_Start))
                        .ok();
    if (!CommitAndUnlock("STEXTE_S") || !ok) {
      MELDUNG({.lines = {"Fehler beim Schreiben: STEXTE_S", "Abbruch!"}, .picture = kPictureError});
      QuitFailing();
    }
  } else {
    while (MELDUNG({.lines = {"Kein Auftragsdatum für Update STEXTE/PAR/VSA gefunden!",
                              "Bestätigen Sie mit Alt+Q!",
                              "Bitte unbedingt notieren und Service informieren!"},
                    .picture = kPictureError}) != kKeyConfirm) {
    }
  }
  MELDUNG({.lines = {"Archivierung fehlerfrei abgeschlossen"}, .picture = kPictureInfo});
  return true;
}

}  // namespace juv
