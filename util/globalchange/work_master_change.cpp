#include "util/globalchange/work_master_change.h"

#include <set>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/util/logs.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "util/globalchange/work_records.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

constexpr std::string_view kWorks = "SMAT01_S";
constexpr std::string_view kParticipations = "RBET";

struct Walk {
  std::string_view alias;
  int order = 0;
  std::string start;
  std::string end;
  std::string participant;  // filters, empty unless the code was found
  std::string recipient;
  std::string publisher;
};

bool KnownAccount(const std::string& konto) { return LESEN("RKUND", 1, plat::Value(konto)); }

// The walk the rows ask for; no alias when none of them names a known code.
Walk ChooseWalk(const WerkForm& form) {
  Walk walk;
  if (KnownAccount(form.beteiligt)) {
    walk = {kParticipations, 2, form.beteiligt, form.beteiligt + "zzz", form.beteiligt, "", ""};
    if (KnownAccount(form.empfaenger)) walk.recipient = form.empfaenger;
  } else if (KnownAccount(form.empfaenger)) {
    walk = {kParticipations, 3, form.empfaenger, form.empfaenger + "zzz", "", form.empfaenger, ""};
  }
  if (LESEN("STEXTE", 1, plat::Value("VL " + form.verlag))) {
    walk.alias = kWorks;
    walk.order = 1;
    walk.start = "0000000";
    walk.end = "9999999";
    walk.publisher = form.verlag;
  }
  return walk;
}

// The first participation a seek of `konto` + work finds in `order` must be
// of that account and work, and of the form's kind when one is given.
bool FirstParticipationFits(int order, const std::string& konto, std::string_view field,
                            const std::string& werknr, const std::string& art) {
  (void)LESEN(kParticipations, order, plat::Value(konto + werknr));
  plat::table::WorkArea* rbet = plat::table::CurrentTableContext().Find(kParticipations);
  if (rbet == nullptr || rbet->eof()) return false;
  if (FieldText(*rbet, field) != konto || FieldText(*rbet, "WERKNR") != werknr) return false;
  return art == " " || FieldText(*rbet, "ART") == art;
}

// Selects the record the walk stands on; on success SMAT01_S stands on its work.
bool Selected(const WerkForm& form, const Walk& walk, plat::table::WorkArea& current) {
  if (walk.alias == kParticipations) {
    if (!LESEN(kWorks, 1, plat::Value(FieldText(current, "WERKNR")))) return false;
    if (form.beteiligt != "       " && form.beteiligt != FieldText(current, "BETNR")) return false;
    if (form.empfaenger != "       " && form.empfaenger != FieldText(current, "ZENR")) return false;
    return form.art == " " || form.art == FieldText(current, "ART");
  }
  if (FieldText(current, "VERLAG") != walk.publisher) return false;
  const std::string werknr = FieldText(current, "WERKNR");
  if (!walk.participant.empty() &&
      !FirstParticipationFits(2, walk.participant, "BETNR", werknr, form.art))
    return false;
  if (!walk.recipient.empty() &&
      !FirstParticipationFits(3, walk.recipient, "ZENR", werknr, form.art))
    return false;
  return true;
}

bool NeedsChange(const WerkForm& form, plat::table::WorkArea& work) {
  const bool blocked = FieldText(work, "SPERRKZ") == "1";
  const bool inet_blocked = FieldText(work, "INET_JN") == "N";
  bool needed = false;
  if (form.sperre && form.ungesperrt && blocked) needed = true;
  if (form.sperre && form.gesperrt && !blocked) needed = true;
  if (form.inet_sperre && form.inet_ungesperrt && inet_blocked) needed = true;
  if (form.inet_sperre && form.inet_gesperrt && !inet_blocked) needed = true;
  return needed;
}

// False when a field refused its value; the others are set all the same.
bool WriteWork(const WerkForm& form, plat::table::WorkArea& work, const plat::Date& today) {
  bool all = true;
  const auto put = [&work, &all](std::string_view field, const plat::Value& value) {
    if (!work.Put(field, value).ok()) all = false;
  };
  if (form.sperre) {
    if (form.gesperrt) put("SPERRKZ", plat::Value("1"));
    if (form.ungesperrt) put("SPERRKZ", plat::Value(" "));
  }
  if (form.inet_sperre) {
    if (form.inet_gesperrt) put("INET_JN", plat::Value("N"));
    if (form.inet_ungesperrt) put("INET_JN", plat::Value("J"));
  }
  put("AEND_DAT", plat::Value(today));
  put("PORT_ID", plat::Value(oMainWindow().PORT_ID));
  return all;
}

void ShowCounts(const WerkRunResult& result, BetAction action) {
  MELDUNG({.lines = {"Sätze geprüft: " + CountText(result.examined),
                     (action == BetAction::kPruefen ? "Sätze zu ändern: " : "Sätze geändert: ") +
                         CountText(result.changed)},
           .picture = kPictureInfo});
}

}  // namespace

WerkRunResult Bet_Aendern(const WerkForm& form, BetAction action, const EscPoll& esc) {
  WerkRunResult result;
  const Walk walk = ChooseWalk(form);
  if (walk.alias.empty()) {
    MELDUNG({.lines = {"Ungültige Auswahl:", "Mindestens ein Konto oder ein Verlagskennzeichen",
                       "muß angegeben sein!"},
             .picture = kPictureError});
    result.refused = true;
    return result;
  }
  if (!form.sperre && !form.inet_sperre) {
    MELDUNG(
        {.lines = {"Ungültige Auswahl:", "Nix zum Ändern ausgewählt!"}, .picture = kPictureError});
    result.refused = true;
    return result;
  }
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(walk.alias);
  plat::table::WorkArea* works = tables.Find(kWorks);
  if (area == nullptr || works == nullptr) {
    MELDUNG({.lines = {"Öffnen " + std::string(walk.alias) + " gescheitert - Abbruch!"},
             .picture = kPictureError});
    result.refused = true;
    return result;
  }
  const bool change = action == BetAction::kAendern;
  // Works already counted: several participations may lead to one work, and
  // the counting pass must count what the change pass will change.
  std::set<std::string> counted;
  const plat::Date today = plat::os::Today();
  ChangeLock lock(*works, kWorks);
  if (!area->SetOrder(walk.order).ok() ||
      !area->Seek(plat::Value(walk.start), {.soft = true}).ok()) {
    MELDUNG({.lines = {"Öffnen " + std::string(walk.alias) + " gescheitert - Abbruch!"},
             .picture = kPictureError});
    result.refused = true;
    return result;
  }
  while (!area->eof()) {
    plat::Result<std::string> key = area->KeyValue();
    if (!key.ok() || !KeyInRange(*key, walk.end)) break;
    Ampel("ROT", AllTrim(CountText(result.changed)) + "/" + AllTrim(CountText(result.examined)));
    ++result.examined;
    if (EscStopConfirmed(result.examined, esc)) {
      result.cancelled = true;
      break;
    }
    if (Selected(form, walk, *area) && NeedsChange(form, *works) &&
        counted.insert(FieldText(*works, "WERKNR")).second) {
      if (change) {
        if (!lock.Lock()) {
          result.cancelled = true;
          break;
        }
        const bool written = WriteWork(form, *works, today);
        if (!lock.Release(written)) {
          result.cancelled = true;
          break;
        }
      }
      ++result.changed;
    }
    if (!SkipInOrder(*area, walk.order)) break;
  }
  Ampel("GRÜN");
  if (change) {
    (void)works->Commit();  // one sync for the whole pass
    result.protocol_lines = BB_Prot(form, result.changed);
    JUV_SYSLOG(result.protocol_lines, kChangeProtocolFile);
  }
  return result;
}

std::vector<std::string> WerkChangeLines(const WerkForm& form) {
  std::vector<std::string> lines;
  if (form.sperre) {
    if (form.gesperrt) lines.push_back("Werk gesperrt");
    if (form.ungesperrt) lines.push_back("Werk entsperrt");
  }
  if (form.inet_sperre) {
    if (form.inet_gesperrt) lines.push_back("Internetveröffentlichung gesperrt");
    if (form.inet_ungesperrt) lines.push_back("Internetveröffentlichung entsperrt");
  }
  return lines;
}

std::vector<std::string> BB_Prot(const WerkForm& form, long count) {
  std::vector<std::string> lines = {
      "*** Werkstamm -GLOBAL- geändert (" + std::to_string(count) + ")***", "* Bedingungen: *"};
  for (std::string& line : ConditionLines(form.beteiligt, form.empfaenger, form.art, form.verlag)) {
    lines.push_back(std::move(line));
  }
  lines.push_back("* Änderungen: *");
  for (std::string& line : WerkChangeLines(form)) lines.push_back(std::move(line));
  return lines;
}

WerkRunResult Bet_AendernPruefen(const WerkForm& form, const EscPoll& esc) {
  WerkRunResult result = Bet_Aendern(form, BetAction::kPruefen, esc);
  if (!result.refused) ShowCounts(result, BetAction::kPruefen);
  return result;
}

WerkRunResult Bet_AendernFreigabe(const WerkForm& form, const EscPoll& esc) {
  WerkRunResult counted = Bet_Aendern(form, BetAction::kPruefen, esc);
  if (counted.refused || counted.cancelled) return counted;
  std::vector<std::string> lines = {"Sätze geprüft: " + CountText(counted.examined),
                                    "Sätze zu ändern: " + CountText(counted.changed),
                                    "* Änderungen: *"};
  for (std::string& line : WerkChangeLines(form)) lines.push_back(std::move(line));
  lines.push_back("Änderungen durchführen?");
  lines.push_back("(Service-Bestätigung!)");
  if (MELDUNG({.lines = lines, .picture = kPictureQuestion}) != kKeySpecialFunctions) {
    return counted;
  }
  WerkRunResult changed = Bet_Aendern(form, BetAction::kAendern, esc);
  if (!changed.refused) ShowCounts(changed, BetAction::kAendern);
  return changed;
}

}  // namespace juv
