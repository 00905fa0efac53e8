#include "util/tabletools/dbmanu_maintenance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/base/secrets_file.h"
#include "framework/dialogs/special_password.h"
#include "framework/login/password_prompts.h"
#include "framework/util/stored_password.h"
#include "platform/base/thread_settings.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/text_functions.h"
#include "util/tabletools/dbmanu_area.h"
#include "util/tabletools/dbmanu_pack.h"
#include "util/tabletools/dbmanu_seams.h"
#include "util/tabletools/run_end.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

using plat::table::WorkArea;

// Deleted records are examined like the others; hidden again afterwards.
class ShowDeletedScope {
 public:
  ShowDeletedScope() { plat::CurrentSettings().deleted_hidden = false; }
  ~ShowDeletedScope() { plat::CurrentSettings().deleted_hidden = true; }
  ShowDeletedScope(const ShowDeletedScope&) = delete;
  ShowDeletedScope& operator=(const ShowDeletedScope&) = delete;
};

// Whether order `k` holds record `r` under the key its expression gives
// now. Asked of the order's own entries: walking the order from a seek of
// that key would also accept a record whose key was changed behind the
// order's back when its old entry happens to follow the new key's. Keys are
// the bytes the order holds (numbers and dates in binary in a compound
// index), as the table layer encodes them. A record the order's FOR
// condition leaves out has nothing to be found by.
bool OrderFindsRecord(WorkArea& area, int k, plat::table::RecNo r) {
  if (!area.Goto(r).ok() || !area.SetOrder(k).ok()) return false;
  const plat::Result<std::string> key = area.KeyValue();
  if (!key.ok()) return false;
  if (key->empty()) return true;
  const plat::Result<bool> held = area.OrderAt(k).index->Locate(*key, r);
  return held.ok() && *held;
}

// Walks order `k` once; false (after the message) when a record comes
// twice in a row.
bool OrderWalksOnce(WorkArea& area, int k) {
  if (!area.SetOrder(k).ok() || !area.GoTop().ok()) return false;
  Ampel("ROT", "prüfe Key seq: " + std::to_string(k));
  plat::table::RecNo last = 0;
  while (!area.eof()) {
    if (area.recno() == last) {
      (void)MELDUNG({.lines = {"Dateifehler seqentiell lesen!", "Key: " + std::to_string(k),
                               "Satznummer: " + std::to_string(area.recno())},
                     .picture = kPictureWarning});
      return false;
    }
    last = area.recno();
    if (!area.Skip(1).ok()) return false;
  }
  return true;
}

struct Action {
  std::string_view name;
  std::string_view line;
  std::string_view secret;
  bool DbManuState::*flag;
  std::string_view busy;
};

constexpr Action kActions[] = {
    {"DATEI LÖSCHEN", "zum Löschen von Dateien ein.", kZapSecret, &DbManuState::lZAP_OK,
     "Datei wird gelöscht..."},
    {"REINDEX", "zum Reindizieren von Dateien ein.", kPflegeSecret, &DbManuState::lREINDEX_OK,
     "Datei wird reindiziert..."},
    {"PACKEN", "zum Packen von Dateien ein.", kPflegeSecret, &DbManuState::lPACK_OK,
     "Datei wird gepackt..."},
};

// The orders kept as another program wrote them, which the table layer
// cannot build (a rebuild) or follow (a check): named in a box under
// `heading`, each with why.
void ShowKeptOrders(const DbManuState& s, const WorkArea& area,
                    const char* heading = "Indizes unverändert behalten, hier nicht aufzubauen:") {
  if (area.KeptOrders().empty()) return;
  std::vector<std::string> lines = {heading, "Datei: " + s.cDatei};
  for (const plat::table::KeptOrder& k : area.KeptOrders()) {
    lines.push_back(plat::text::Utf8ToCp1252(k.file.filename().string() + " (" + k.name +
                                                 "): " + k.why,
                                             plat::text::BadUtf8::kKeepByte));
  }
  (void)MELDUNG({.lines = lines, .picture = kPictureWarning});
}

}  // namespace

std::vector<CheckPass> CheckPasses(bool complete, long count) {
  CheckPass first{.start = 1, .end = 100, .step = 1};
  if (complete || count < 100) first.end = count;
  if (complete) return {first};
  return {first, {.start = count, .end = std::max(1L, count - 100), .step = -1}};
}

bool PasswordOk(std::string_view secret, std::string_view answer) {
  const std::string typed = xb::AllTrim(answer);
  if (typed.size() != static_cast<size_t>(kPasswordLength)) return false;
  plat::Result<SecretsFile> secrets = SecretsFile::LoadDefault();
  if (!secrets.ok()) return false;
  const std::optional<plat::Secret> stored = StoredPasswordHash(*secrets, secret);
  if (!stored) return false;
  return VerifyPasswordHash(stored->Reveal(), typed);
}

bool Check(DbManuState& s) {
  const int key = MELDUNG({.lines = {"Kompletten Dateicheck durchführen?",
                                     "(Nein: nur die ersten und letzten 100 Sätze prüfen.)"},
                           .buttons = {{10, "~Ja"}, {27, "~Nein"}, {99, "~Abbruch"}},
                           .picture = kPictureQuestion});
  if (key == 99) return false;
  const bool complete = key == 10;
  SelectArea(s);
  WorkArea* area = Area(s);
  if (area == nullptr) return false;
  bool fault = false;
  bool abort = false;
  // The check moves through the whole table; the user stays on the record
  // shown, not on the end of the table the walk left the pointer at.
  const plat::table::RecNo shown = area->recno();
  const int shown_order = area->order();
  {
    ShowDeletedScope show_deleted;
    const plat::Result<uint32_t> count = area->RecordCount();
    const long records = count.ok() ? static_cast<long>(*count) : 0;
    const int orders = std::min(static_cast<int>(s.aKeys.size()), area->order_count());
    Ampel("ROT", "Prüfung läuft...");
    Status(s, "Abbruch mit Esc");
    for (const CheckPass& pass : CheckPasses(complete, records)) {
      for (long r = pass.start; pass.step > 0 ? r <= pass.end : r >= pass.end; r += pass.step) {
        if (!area->Goto(static_cast<plat::table::RecNo>(r)).ok()) {
          fault = true;
          break;
        }
        if (r % 100 == 0) {
          Ampel("ROT", "prüfe: " + std::to_string(r));
          if (EscPressed() && MELDUNG({.lines = {"Esc gedrückt: Prüfung abbrechen?"},
                                       .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                                       .picture = kPictureQuestion}) == 10) {
            abort = true;
          }
        }
        for (int k = 1; k <= orders; ++k) {
          if (area->KeptOrderAt(k) != nullptr) continue;  // named after the check
          if (!OrderFindsRecord(*area, k, static_cast<plat::table::RecNo>(r))) fault = true;
        }
        if (fault || abort) break;
      }
      if (fault || abort) break;
    }
    if (complete && !fault && !abort) {
      for (int k = 1; k <= orders && !fault; ++k) {
        if (area->KeptOrderAt(k) == nullptr) fault = !OrderWalksOnce(*area, k);
      }
    }
    Status(s, "");
    Ampel("GRÜN");
  }
  (void)area->SetOrder(shown_order);
  (void)area->Goto(shown);
  // Another program's orders are not read here, so not checked either.
  if (!abort && !area->KeptOrders().empty()) {
    ShowKeptOrders(s, *area, "Indizes hier nicht zu prüfen, nicht geprüft:");
    NoteLeftOut("Index nicht geprüft: " + s.cDatei,
                static_cast<long>(area->KeptOrders().size()));
  }
  if (!fault) {
    if (complete) EndOfRun();
    (void)MELDUNG({.lines = {"Datei ist in Ordnung!"}, .picture = kPictureInfo});
  } else {
    EndOfRun(RunOutcome::kFault);
    (void)MELDUNG({.lines = {"Datei ist Fehlerhaft!"}, .picture = kPictureWarning});
  }
  return true;
}

bool Maintain(DbManuState& s, std::string_view cAction) {
  const Action* action = nullptr;
  for (const Action& a : kActions) {
    if (a.name == cAction) action = &a;
  }
  if (action == nullptr) return false;
  if (s.OpenMode != "EXCLUSIVE") {
    (void)MELDUNG({.lines = {"Datei ist nicht exclusive geöffnet!"}, .picture = kPictureError});
    return false;
  }
  bool& allowed = s.*(action->flag);
  if (!allowed) {
    const std::string answer = PASSWORT_EINGABE(
        {"Bitte geben Sie das Passwort für die Berechtigung ", std::string(action->line)},
        plat::Value("Berechtigungsprüfung"), std::string(10, ' '));
    if (!PasswordOk(action->secret, answer)) {
      (void)MELDUNG({.lines = {"Falsches Passwort!"}, .picture = kPictureError});
      return false;
    }
    allowed = true;
  }
  SelectArea(s);
  WorkArea* area = Area(s);
  if (area == nullptr) return false;
  if (cAction == "DATEI LÖSCHEN") {
    // Asked every time: the password alone does not say which table.
    const plat::Result<uint32_t> count = area->RecordCount();
    if (MELDUNG({.lines = {"Datei wirklich löschen?",
                           "Anzahl Sätze: " + std::to_string(count.ok() ? *count : 0)},
                 .buttons = {{10, "~Ja"}, {27, "~Nein"}},
                 .picture = kPictureQuestion}) != 10) {
      return false;
    }
  }
  Ampel("ROT", action->busy);
  plat::Status done;
  // Records whose key cannot be made stay out of the rebuilt orders: named
  // and counted, never a clean end.
  std::vector<std::string> left_out;
  if (cAction == "DATEI LÖSCHEN") {
    done = area->Zap();
  } else if (cAction == "REINDEX") {
    done = area->Reindex();
    left_out = NoteOrdersLeftOut(*area, s.cDatei);
  } else {
    done = PackBeside(s, left_out);
  }
  // Orders kept as they stand (another program's, or holding keys in
  // another form, which the rebuild, pack or zap found before it wrote):
  // not built, so named and counted. The pack reopens the table.
  area = Area(s);
  const std::vector<std::string> kept =
      area != nullptr ? NoteOrdersKept(*area, s.cDatei) : std::vector<std::string>{};
  Ampel("GRÜN");
  EndOfRun(done.ok() && left_out.empty() && kept.empty() ? RunOutcome::kDone : RunOutcome::kFault);
  if (!left_out.empty()) (void)MELDUNG({.lines = left_out, .picture = kPictureWarning});
  if (done.ok()) {
    if (!kept.empty()) (void)MELDUNG({.lines = kept, .picture = kPictureWarning, .logged = true});
    return true;
  }
  // A pack or zap refused for a kept order wrote nothing: one box names the
  // failure and the kept orders (the error log has them already).
  (void)MELDUNG({.lines = WriteFailureLines("Fehler bei " + std::string(cAction) + ": " + s.cDatei,
                                            area, done),
                 .picture = kPictureError});
  return true;
}

}  // namespace juv::dbmanu
