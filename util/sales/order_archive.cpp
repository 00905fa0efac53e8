#include "util/sales/order_archive.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/access/orders_left_out.h"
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
constexpr std::array<Paar, 3> kSatelliten = {
    {{"VSTATE", "XSTATE", 2}, {"VORMER", "XORMER", 3}, {"VAUFT1", "XAUFT1", 1}}};
constexpr Paar kKopf = {"VAUFT0", "XAUFT0", 0};

// Orders per batch, and live satellite records after which a batch ends
// early; the repair looks back this many orders of XAUFT0.
constexpr size_t kStapelAuftraege = 5000;
constexpr size_t kStapelSaetze = 100000;

size_t g_stapel_test = 0;
std::function<void(int, size_t)> g_schritt_test;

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

// The same for an area at hand whose AUFTRAG field is at `feld`, without the
// look-ups by name: once per order and table in the run.
void RecordsOf(WorkArea& area, int feld, const std::string& auftrag, std::vector<RecNo>& recnos) {
  recnos.clear();
  if (!area.SetOrder(1).ok() || !area.Seek(plat::Value(auftrag)).ok()) return;
  while (!area.eof() && area.FieldBytes(feld) == auftrag) {
    recnos.push_back(area.recno());
    if (!area.Skip(1).ok()) break;
  }
}

// Whether the table holds a record marked deleted; a table without one
// comes out of a pack as it went in.
bool HasDeleted(WorkArea& area) {
  plat::Result<uint32_t> count = area.RecordCount();
  if (!count.ok()) return true;
  bool found = false;
  for (RecNo r = 1; r <= *count && !found; ++r) found = !area.Goto(r).ok() || area.deleted();
  (void)area.GoTop();
  return found;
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

// Whether two headers are one order: their text and date fields, which the
// copy keeps byte for byte. A later order may have been given the number
// of an archived one.
bool SameHeader(WorkArea& kopf, WorkArea& xkopf) {
  const auto& fields = kopf.header().fields;
  if (fields.size() != xkopf.header().fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const bool kept = fields[i].type == 'C' || fields[i].type == 'D';
    if (kept && kopf.FieldBytes(at) != xkopf.FieldBytes(at)) return false;
  }
  return true;
}

// Whether the current records of the two areas hold the same values (the
// copy writes numbers and memos anew, so the bytes may differ).
bool SameRecord(WorkArea& live, WorkArea& twin) {
  if (live.field_count() != twin.field_count()) return false;
  for (int i = 1; i <= live.field_count(); ++i) {
    plat::Result<plat::Value> a = live.Get(i);
    plat::Result<plat::Value> b = twin.Get(i);
    if (!a.ok() || !b.ok() || !a->ExactlyEquals(*b)) return false;
  }
  return true;
}

// Whether the current twin record holds what a live record of `auftrag` not
// yet in `genommen` holds; that record is added to `genommen`.
bool CopyOfLive(WorkArea& twin, const char* live_alias, const std::string& auftrag,
                std::set<RecNo>& genommen) {
  WorkArea& live = Area(live_alias);
  for (RecNo r : RecordsOf(live_alias, auftrag)) {
    if (genommen.count(r) != 0 || !live.Goto(r).ok()) continue;
    if (SameRecord(live, twin)) {
      genommen.insert(r);
      return true;
    }
  }
  return false;
}

// Whether every live record of `auftrag` in `p.live` has its own copy in
// `p.twin`.
bool AllCopied(const Paar& p, const std::string& auftrag) {
  WorkArea& live = Area(p.live);
  WorkArea& twin = Area(p.twin);
  const std::vector<RecNo> kopien = RecordsOf(p.twin, auftrag);
  std::set<RecNo> genommen;
  for (RecNo r : RecordsOf(p.live, auftrag)) {
    bool gefunden = false;
    for (RecNo k : kopien) {
      if (genommen.count(k) != 0 || !live.Goto(r).ok() || !twin.Goto(k).ok()) continue;
      gefunden = SameRecord(live, twin);
      if (gefunden) {
        genommen.insert(k);
        break;
      }
    }
    if (!gefunden) return false;
  }
  return true;
}

// The last record of `twin` that belongs to an archived order: the last of
// the order of the last XAUFT0 header that has records in `twin`. Every
// record after it was copied after the last header went out. 0 when none
// turns up among the last headers.
RecNo LetzterArchivierter(const char* twin) {
  WorkArea& xkopf = Area("XAUFT0");
  const int order = xkopf.order();
  (void)xkopf.SetOrder(0);
  RecNo grenze = 0;
  size_t gesehen = 0;
  for (plat::Status s = xkopf.GoBottom();
       grenze == 0 && s.ok() && !xkopf.eof() && !xkopf.bof() && gesehen++ < kStapelAuftraege;
       s = xkopf.Skip(-1)) {
    const RecNo here = xkopf.recno();
    for (RecNo r : RecordsOf(twin, Text(xkopf, "AUFTRAG"))) grenze = std::max(grenze, r);
    (void)xkopf.SetOrder(0);
    (void)xkopf.Goto(here);
  }
  (void)xkopf.SetOrder(order);
  return grenze;
}

// Twin records at the end of `p.twin` that belong to an order whose header
// is still live and not archived. The walk goes back over the last batch,
// whose orders may be live and archived at once, and stops at the first
// order no longer live: one archived by an earlier batch. An order whose
// number XAUFT0 holds for an earlier order only (numbers are given again
// once the last orders are archived) has its copies after the last
// archived order's records, each one a copy of a live record; the walk
// stops at the first record that is not, or lies before.
void RemoveLeftovers(const Paar& p) {
  std::optional<RecNo> grenze;  // looked up when needed: it costs seeks
  WorkArea& area = Area(p.twin);
  const int order = area.order();
  (void)area.SetOrder(0);
  std::vector<RecNo> leftovers;
  std::map<std::string, std::set<RecNo>> genommen;  // live records matched, per order
  for (plat::Status s = area.GoBottom(); s.ok() && !area.eof() && !area.bof(); s = area.Skip(-1)) {
    const std::string auftrag = Text(area, "AUFTRAG");
    const RecNo here = area.recno();
    if (!HasOrder("VAUFT0", auftrag)) break;
    bool archiviert = false;  // XAUFT0 holds this live header
    bool nummer = false;      // XAUFT0 holds the number
    WorkArea& kopf = Area("VAUFT0");
    WorkArea& xkopf = Area("XAUFT0");
    for (bool f = HasOrder("XAUFT0", auftrag); f && !xkopf.eof() && !archiviert;
         f = xkopf.Skip(1).ok()) {
      if (Text(xkopf, "AUFTRAG") != auftrag) break;
      nummer = true;
      archiviert = SameHeader(kopf, xkopf);
    }
    if (nummer && !archiviert) {
      if (!grenze) grenze = LetzterArchivierter(p.twin);
      if (*grenze == 0 || here <= *grenze) break;
      (void)area.SetOrder(0);
      (void)area.Goto(here);
      if (!CopyOfLive(area, p.live, auftrag, genommen[auftrag])) break;
    }
    (void)area.SetOrder(0);
    (void)area.Goto(here);
    if (!archiviert) leftovers.push_back(here);
  }
  DeleteRecords(area, leftovers);
  (void)area.SetOrder(order);
}

// Whether the order of the current XAUFT0 header still has live records. A
// live header counts only when it is the same record (SameHeader).
bool LeftLive(WorkArea& xkopf, const std::string& auftrag) {
  if (HasOrder("VAUFT0", auftrag)) return SameHeader(Area("VAUFT0"), xkopf);
  for (const Paar& p : kSatelliten) {
    if (HasOrder(p.live, auftrag)) return true;
  }
  return false;
}

// A batch of orders on their way to the twins (see the header file).
class Stapel {
 public:
  explicit Stapel(ArchivStand& stand) : stand_(stand) {
    kopf_ = &Area(kKopf.live);
    xkopf_ = &Area(kKopf.twin);
    for (size_t s = 0; s < kSatelliten.size(); ++s) {
      live_[s] = &Area(kSatelliten[s].live);
      twin_[s] = &Area(kSatelliten[s].twin);
      feld_[s] = live_[s]->FieldPosition("AUFTRAG").value_or(0);
    }
  }

  bool voll() const {
    return auftraege_.size() >= (g_stapel_test != 0 ? g_stapel_test : kStapelAuftraege) ||
           saetze_ >= kStapelSaetze;
  }

  // Step 1 for the order of the current VAUFT0 header.
  void Aufnehmen() {
    Bewegung b;
    b.auftrag = Text(*kopf_, "AUFTRAG");
    b.kopf = kopf_->recno();
    for (size_t s = 0; s < kSatelliten.size(); ++s) {
      RecordsOf(*live_[s], feld_[s], b.auftrag, b.live[s]);
      saetze_ += b.live[s].size();
    }
    Zaehlen(b, 1);
    auftraege_.push_back(std::move(b));
    const size_t i = auftraege_.size() - 1;
    Bewegung& m = auftraege_.back();
    for (size_t s = 0; s < kSatelliten.size(); ++s) {
      for (RecNo r : m.live[s]) {
        RecNo appended = 0;
        const bool ok = live_[s]->Goto(r).ok() && CopyRecord(*live_[s], *twin_[s], appended);
        if (appended != 0) m.kopie[s].push_back(appended);
        if (!ok) Scheitern({i, kSatelliten[s].twin});
      }
      if (!m.kopie[s].empty() && !twin_[s]->WriteOutRecords().ok()) {
        Scheitern({i, kSatelliten[s].twin});
      }
    }
    (void)kopf_->Goto(m.kopf);
    Schritt(1, i);
  }

  // Steps 1 (the flush), 2 and 3 for the whole batch; VAUFT0 stays on the
  // batch's last header.
  void Abschliessen() {
    if (auftraege_.empty()) return;
    const RecNo hier = auftraege_.back().kopf;
    if (std::optional<Fehler> f = Fertigstellen()) Scheitern(*f);
    auftraege_.clear();
    saetze_ = 0;
    (void)kopf_->Goto(hier);
  }

 private:
  struct Bewegung {
    std::string auftrag;
    RecNo kopf = 0;                           // the live header
    std::array<std::vector<RecNo>, 3> live;   // per kSatelliten
    std::array<std::vector<RecNo>, 3> kopie;  // their copies
    RecNo kopf_kopie = 0;                     // in XAUFT0
  };
  // The orders before `ganz` have whole copies in the files.
  struct Fehler {
    size_t ganz;
    const char* twin;
  };

  void Zaehlen(const Bewegung& b, long wie) {
    stand_.ARC_Counter[kKopf.counter] += wie;
    for (size_t s = 0; s < kSatelliten.size(); ++s) {
      stand_.ARC_Counter[kSatelliten[s].counter] += wie * static_cast<long>(b.live[s].size());
    }
  }

  std::optional<Fehler> Fertigstellen() {
    for (size_t s = 0; s < kSatelliten.size(); ++s) {
      if (!twin_[s]->Commit().ok()) return Fehler{0, kSatelliten[s].twin};
    }
    Schritt(2, 0);
    for (size_t i = 0; i < auftraege_.size(); ++i) {
      Bewegung& b = auftraege_[i];
      if (b.kopf_kopie != 0) continue;  // made before a failure of a later order
      RecNo appended = 0;
      bool ok = kopf_->Goto(b.kopf).ok() && CopyRecord(*kopf_, *xkopf_, appended);
      b.kopf_kopie = appended;
      if (ok) ok = xkopf_->WriteOutRecords().ok();
      if (!ok) return Fehler{i, kKopf.twin};
      Schritt(3, i);
    }
    if (!xkopf_->Commit().ok()) return Fehler{0, kKopf.twin};
    Schritt(4, 0);
    // The live records go, header first; the repair before the next run
    // finishes what a break leaves of this.
    for (size_t i = 0; i < auftraege_.size(); ++i) {
      const Bewegung& b = auftraege_[i];
      if (kopf_->Goto(b.kopf).ok()) (void)kopf_->Delete();
      for (size_t s = kSatelliten.size(); s-- > 0;) DeleteRecords(*live_[s], b.live[s], false);
      Schritt(5, i);
    }
    // On disk before the next batch: the repair looks back one batch only.
    (void)kopf_->Commit();
    for (WorkArea* live : live_) (void)live->Commit();
    Schritt(6, 0);
    return std::nullopt;
  }

  // Takes back the copies of the orders from `ab` on.
  void Zuruecknehmen(size_t ab) {
    bool koepfe = false;
    for (size_t i = ab; i < auftraege_.size(); ++i) {
      Zaehlen(auftraege_[i], -1);
      const RecNo r = auftraege_[i].kopf_kopie;
      if (r == 0) continue;
      if (xkopf_->Goto(r).ok()) {
        (void)xkopf_->Delete();
        koepfe = true;
      } else {
        // Past the end: lost with the failed write, never in the file.
        plat::Result<uint32_t> count = xkopf_->RecordCount();
        koepfe = koepfe || !count.ok() || r <= *count;
      }
    }
    // An order's header copy must be gone on disk before its lines go: a
    // header in XAUFT0 says the order is whole. Failing that, the lines stay
    // and the repair decides by the header.
    if (!koepfe || xkopf_->Commit().ok()) {
      for (size_t i = ab; i < auftraege_.size(); ++i) {
        for (size_t s = 0; s < kSatelliten.size(); ++s) {
          DeleteRecords(*twin_[s], auftraege_[i].kopie[s], false);
        }
      }
    }
    auftraege_.resize(ab);
  }

  // Ends the run after a failed write: the orders before the failed one are
  // finished, the others taken back; failing that, all are taken back.
  [[noreturn]] void Scheitern(Fehler f) {
    gescheitert_ = true;
    // The failed write may have cost the twin's orders records they hold
    // keys of: they are built anew before anything else is written.
    const bool neu = Area(f.twin).Reindex().ok();
    (void)NoteOrdersLeftOut(Area(f.twin), f.twin);  // in the error log
    (void)NoteOrdersKept(Area(f.twin), f.twin);
    Zuruecknehmen(f.ganz);
    if (!auftraege_.empty() && (!neu || Fertigstellen())) Zuruecknehmen(0);
    MELDUNG({.lines = {"Fehler SatzNeu( " + std::string(f.twin) + " )", "Abbruch!"},
             .picture = kPictureError});
    QuitFailing();
  }

  // The test seam sees the steps of a batch up to a failure.
  void Schritt(int schritt, size_t i) const {
    if (g_schritt_test && !gescheitert_) g_schritt_test(schritt, i);
  }

  ArchivStand& stand_;
  WorkArea* kopf_ = nullptr;
  WorkArea* xkopf_ = nullptr;
  std::array<WorkArea*, 3> live_{};
  std::array<WorkArea*, 3> twin_{};
  std::array<int, 3> feld_{};  // AUFTRAG in live_
  std::vector<Bewegung> auftraege_;
  size_t saetze_ = 0;  // live satellite records of the batch
  bool gescheitert_ = false;
};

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
  Stapel stapel(stand);
  stapel.Aufnehmen();
  stapel.Abschliessen();
}

void SetArchivTestSeam(size_t stapel, std::function<void(int schritt, size_t i)> nach_schritt) {
  g_stapel_test = stapel;
  g_schritt_test = std::move(nach_schritt);
}

void Archiv_Bereinigen() {
  for (const Paar& p : kSatelliten) RemoveLeftovers(p);
  // Orders whose header reached XAUFT0 while their live records were not
  // all deleted on disk: the copies are complete, the rest of the live
  // records goes. They are among the last batch's, the last headers of
  // XAUFT0; a power loss may have kept any of that batch's deletes.
  WorkArea& xkopf = Area("XAUFT0");
  (void)xkopf.SetOrder(0);
  std::vector<std::string> auftraege;
  size_t ohne = 0;  // headers in a row without live records
  for (plat::Status s = xkopf.GoBottom(); s.ok() && !xkopf.eof() && !xkopf.bof();
       s = xkopf.Skip(-1)) {
    const std::string auftrag = Text(xkopf, "AUFTRAG");
    const RecNo here = xkopf.recno();
    const bool live = LeftLive(xkopf, auftrag);
    (void)xkopf.SetOrder(0);
    (void)xkopf.Goto(here);
    if (live) {
      auftraege.push_back(auftrag);
      ohne = 0;
    } else if (++ohne >= kStapelAuftraege) {
      break;
    }
  }
  for (const std::string& auftrag : auftraege) {
    // Changed since (by another program, before this run): the archive
    // lacks the change, so nothing of the order goes.
    bool kopiert = AllCopied(kKopf, auftrag);
    for (const Paar& p : kSatelliten) kopiert = kopiert && AllCopied(p, auftrag);
    if (!kopiert) {
      MELDUNG({.lines = {"Auftrag " + auftrag + " ist archiviert, aber seither geändert worden:",
                         "Die Änderung fehlt im Archiv: der Auftrag wird nicht gelöscht.",
                         "Bitte Service informieren!"},
               .picture = kPictureWarning});
      continue;
    }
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
  Stapel stapel(stand);
  while (!kopf.eof() && Text(kopf, "AUFTRAG") <= letzter) {
    if (fortschritt && stand.ARC_Counter[0] % 10 == 0) fortschritt();
    if (IstArchivierbar(vormerker_loeschen)) {
      stapel.Aufnehmen();
      if (stapel.voll()) stapel.Abschliessen();
    }
    (void)kopf.SetOrder(1);
    if (!kopf.Skip(1).ok()) break;
  }
  if (fortschritt) fortschritt();
  stapel.Abschliessen();

  const char* const pack[] = {"VAUFT0", "VAUFT1", "VSTATE", "VORMER",
                              "XAUFT0", "XAUFT1", "XSTATE", "XORMER"};
  int n = 0;
  // The pack rebuilds the orders: a record whose key cannot be made stays
  // out of them, and the run says so.
  std::vector<std::string> ausgelassen;
  for (const char* alias : pack) {
    Ampel("ROT", "Packe " + std::string(alias) + " " + std::to_string(++n) + "/8");
    WorkArea& area = Area(alias);
    const bool gepackt = area.Commit().ok() && (!HasDeleted(area) || area.Pack().ok());
    const std::vector<std::string> lines = NoteOrdersLeftOut(area, alias);
    ausgelassen.insert(ausgelassen.end(), lines.begin(), lines.end());
    // An order holding keys in another form is kept as it stands and the
    // pack refused with nothing written: named and counted, the run goes on.
    const std::vector<std::string> behalten = NoteOrdersKept(area, alias);
    ausgelassen.insert(ausgelassen.end(), behalten.begin(), behalten.end());
    if (!gepackt && behalten.empty()) {
      MELDUNG({.lines = {"Fehler beim Packen: " + std::string(alias), "Abbruch!"},
               .picture = kPictureError});
      QuitFailing();
    }
  }
  Ampel("GRÜN");
  SchlussToene();
  if (!ausgelassen.empty()) MELDUNG({.lines = ausgelassen, .picture = kPictureWarning});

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
      if (!LockForWrite("STEXTE_S")) {
        // The orders are archived; only where the statistics begin is not
        // recorded, and someone has to put it in by hand.
        MELDUNG({.lines = {"Archivsatz STEXTE/PAR/VSA nicht geschrieben!",
                           "BIS=" + plat::xbase::Dtoc(stand.dStatistik_Start),
                           "Bitte unbedingt notieren und Service informieren!"},
                 .picture = kPictureError});
        return true;
      }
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
    for (int shown = 0; shown < kMaxConfirmRepeats; ++shown) {
      if (MELDUNG({.lines = {"Kein Auftragsdatum für Update STEXTE/PAR/VSA gefunden!",
                             "Bestätigen Sie mit Alt+Q!",
                             "Bitte unbedingt notieren und Service informieren!"},
                   .picture = kPictureError}) == kKeyConfirm) {
        break;
      }
    }
  }
  if (!ausgelassen.empty()) {
    MELDUNG(
        {.lines = {"Archivierung abgeschlossen", "Sätze fehlen im Index, siehe Fehlerprotokoll!"},
         .picture = kPictureWarning});
    return true;
  }
  MELDUNG({.lines = {"Archivierung fehlerfrei abgeschlossen"}, .picture = kPictureInfo});
  return true;
}

}  // namespace juv
