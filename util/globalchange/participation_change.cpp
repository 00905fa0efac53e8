#include "util/globalchange/participation_change.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/logs.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/globalchange/work_records.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Transform;

constexpr std::string_view kWriteAlias = "RBET_S";

bool SameValue(const plat::Value& field, const plat::Value& wanted) {
  if (wanted.IsDate() || field.IsDate()) return field.AsDate() == wanted.AsDate();
  // Two decimals are all the fields and the form hold; the binary rest of a
  // double must not make equal shares look different.
  return std::llround(field.AsNumber() * 100) == std::llround(wanted.AsNumber() * 100);
}

std::string RowProtocolLine(const BetChangeRow& row, const plat::Value& value) {
  return std::string(row.protocol_text) + Transform(value, row.picture) + std::string(row.unit);
}

// Which lines of the version apply to the record the area stands on; the
// billing lines come first as -1 (block) and -2 (unblock).
std::vector<int> NeededLines(const BetVersion& version, const BetForm& form,
                             plat::table::WorkArea& rbet) {
  std::vector<int> lines;
  if (form.sperre) {
    const bool billed = FieldText(rbet, "ABRECHJN") == "J";
    if (form.gesperrt && billed) lines.push_back(-1);
    if (form.ungesperrt && !billed) lines.push_back(-2);
  }
  for (size_t i = 0; i < version.rows.size() && i < form.values.size(); ++i) {
    if (!form.values[i].on) continue;
    plat::Result<plat::Value> field = rbet.Get(version.rows[i].field);
    if (!field.ok() || !SameValue(*field, form.values[i].value))
      lines.push_back(static_cast<int>(i));
  }
  return lines;
}

bool MeetsConditions(const BetForm& form, plat::table::WorkArea& rbet) {
  if (form.beteiligt != "       " && form.beteiligt != FieldText(rbet, "BETNR")) return false;
  if (form.empfaenger != "       " && form.empfaenger != FieldText(rbet, "ZENR")) return false;
  if (form.art != " " && form.art != FieldText(rbet, "ART")) return false;
  if (form.verlag != "   ") {
    const std::string werknr = FieldText(rbet, "WERKNR");
    if (!LESEN("SMAT01", 1, plat::Value(werknr))) return false;
    if (AreaText("SMAT01", "VERLAG") != form.verlag) return false;
  }
  return true;
}

void AppendCheckBlock(const BetVersion& version, const BetForm& form, plat::table::WorkArea& rbet,
                      const std::vector<int>& needed, std::string& memo) {
  const auto add = [&memo](const std::string& line) {
    if (!memo.empty()) memo += "\r\n";
    memo += line;
  };
  const std::string werknr = FieldText(rbet, "WERKNR");
  const std::string art = FieldText(rbet, "ART");
  add("Werk-Nr.: " + werknr + " beteiligt als " +
      (art == "0" ? std::string("(allgemeine Tabelle)") : BetArtName(art)));
  if (werknr != "0000000") {
    if (LESEN("SMAT01", 1, plat::Value(werknr))) {
      std::string titles = AllTrim(AreaText("SMAT01", "TITEL1"));
      const std::string second = AllTrim(AreaText("SMAT01", "TITEL2"));
      if (!second.empty()) titles += "\r\n" + second;
      add(titles);
    } else {
      add("Werk ist unbekannt!");
    }
  }
  for (const auto& [label, field] : {std::pair{"Beteiligt: ", "BETNR"}, {"Empfänger: ", "ZENR"}}) {
    const std::string konto = FieldText(rbet, field);
    add(label + konto + " " + KontoKurz(konto).value_or("Konto unbekannt!"));
  }
  for (int line : needed) {
    if (line == -1)
      add("Abrechnung wird gesperrt");
    else if (line == -2)
      add("Sperre wird aufgehoben");
    else
      add(std::string(version.rows[line].check_line));
  }
  add(std::string(60, '-'));
}

// False when a field refused its value; the others are set all the same.
bool WriteRecord(const BetVersion& version, const BetForm& form, plat::table::WorkArea& rbet,
                 const plat::Date& today) {
  bool all = true;
  const auto put = [&rbet, &all](std::string_view field, const plat::Value& value) {
    if (!rbet.Put(field, value).ok()) all = false;
  };
  if (form.sperre) {
    if (form.gesperrt) put("ABRECHJN", plat::Value("N"));
    if (form.ungesperrt) put("ABRECHJN", plat::Value("J"));
  }
  for (size_t i = 0; i < version.rows.size() && i < form.values.size(); ++i) {
    if (form.values[i].on) put(version.rows[i].field, form.values[i].value);
  }
  put("AEND_DAT", plat::Value(today));
  return all;
}

}  // namespace

const BetVersion& StandardBetVersion() {
  static const BetVersion version{
      .rows =
          {
              {"ANTAUF", "GEMA Anteil Aufführungen wird geändert",
               "Anteil GEMA Aufführungen: ", "@E 999.99", " 12tel"},
              {"ANTVERV", "GEMA Anteil mechanisch wird geändert",
               "Anteil GEMA Mechanisch: ", "@E 999.99", " %"},
              {"VERTRDAT", "Vertragsdatum wird geändert", "Vertragsdatum: ", "@D", ""},
              {"VERTRBIS", "Vertrags-Ende wird geändert", "Vertragsende: ", "@D", ""},
              {"HK_PROZ", "Anteil HK wird geändert", "Anteil Herstellkosten: ", "@E 999.99", " %"},
              {"AK_PROZ", "Anteil Autorenkorrekturen wird geändert",
               "Anteil Autorenkorrektur: ", "@E 999.99", " %"},
          },
      .check_protocol = true};
  return version;
}

const BetVersion& DatedBetVersion() {
  static const BetVersion version{
      .rows =
          {
              {"ANTAUF", "", "Anteil GEMA Aufführungen: ", "@E 999.99", " 12tel"},
              {"ANTVERV", "", "Anteil GEMA Mechanisch: ", "@E 999.99", " %"},
              {"VTDATUM", "", "Vertragsdatum: ", "@D", ""},
              {"VTABLAUF", "", "Vertragsablauf: ", "@D", ""},
              {"VERTRDAT", "", "Abrechnen ab: ", "@D", ""},
              {"VERTRBIS", "", "Abrechnen bis: ", "@D", ""},
              {"HK_PROZ", "", "Anteil Herstellkosten: ", "@E 999.99", " %"},
              {"AK_PROZ", "", "Anteil Autorenkorrektur: ", "@E 999.99", " %"},
          },
      .check_protocol = false};
  return version;
}

BetRunResult Bet_Aendern(const BetVersion& version, const BetForm& form, BetAction action,
                         const EscPoll& esc) {
  BetRunResult result;
  int order = 0;
  std::string start;
  if (LESEN("RKUND", 1, plat::Value(form.beteiligt))) {
    order = 2;
    start = form.beteiligt;
  } else if (LESEN("RKUND", 1, plat::Value(form.empfaenger))) {
    order = 3;
    start = form.empfaenger;
  } else {
    MELDUNG({.lines = {"Ungültige Auswahl:", "Mindestens ein Konto muß angegeben sein!"},
             .picture = kPictureError});
    result.refused = true;
    return result;
  }
  const std::string end = start + "zzz";
  const bool change = action == BetAction::kAendern;
  const plat::Date today = plat::os::Today();

  plat::table::WorkArea* rbet = plat::table::CurrentTableContext().Find(kWriteAlias);
  if (rbet == nullptr || !rbet->SetOrder(order).ok() ||
      !rbet->Seek(plat::Value(start), {.soft = true}).ok()) {
    MELDUNG({.lines = {"Öffnen RBET gescheitert - Abbruch!"}, .picture = kPictureError});
    result.refused = true;
    return result;
  }
  ChangeLock lock(*rbet, kWriteAlias);
  while (!rbet->eof()) {
    plat::Result<std::string> key = rbet->KeyValue();
    if (!key.ok() || !KeyInRange(*key, end)) break;
    Ampel("ROT", AllTrim(CountText(result.changed)) + "/" + AllTrim(CountText(result.examined)));
    ++result.examined;
    if (EscStopConfirmed(result.examined, esc)) {
      result.cancelled = true;
      break;
    }
    if (MeetsConditions(form, *rbet)) {
      const std::vector<int> needed = NeededLines(version, form, *rbet);
      if (!needed.empty()) {
        if (change) {
          if (!lock.Lock()) {
            result.cancelled = true;
            break;
          }
          const bool written = WriteRecord(version, form, *rbet, today);
          if (!lock.Release(written)) {
            result.cancelled = true;
            break;
          }
          ++result.changed;
        } else {
          ++result.changed;
          if (version.check_protocol)
            AppendCheckBlock(version, form, *rbet, needed, result.check_protocol);
        }
      }
    }
    if (!SkipInOrder(*rbet, order)) break;
  }
  Ampel("GRÜN");
  if (change) {
    (void)rbet->Commit();  // one sync for the whole pass
    result.protocol_lines = BB_Prot(version, form, result.changed);
    JUV_SYSLOG(result.protocol_lines, kChangeProtocolFile);
  }
  return result;
}

std::vector<std::string> BetChangeLines(const BetVersion& version, const BetForm& form) {
  std::vector<std::string> lines;
  if (form.sperre) {
    if (form.gesperrt) lines.push_back("Abrechnung gesperrt");
    if (form.ungesperrt) lines.push_back("Abrechnung entsperrt");
  }
  for (size_t i = 0; i < version.rows.size() && i < form.values.size(); ++i) {
    if (form.values[i].on) lines.push_back(RowProtocolLine(version.rows[i], form.values[i].value));
  }
  return lines;
}

std::vector<std::string> BB_Prot(const BetVersion& version, const BetForm& form, long count) {
  std::vector<std::string> lines = {
      "*** Beteiligungen -GLOBAL- geändert (" + std::to_string(count) + ")***", "* Bedingungen: *"};
  for (std::string& line : ConditionLines(form.beteiligt, form.empfaenger, form.art, form.verlag)) {
    lines.push_back(std::move(line));
  }
  lines.push_back("* Änderungen: *");
  for (std::string& line : BetChangeLines(version, form)) lines.push_back(std::move(line));
  return lines;
}

BetRunResult Bet_AendernFreigabe(const BetVersion& version, const BetForm& form,
                                 const EscPoll& esc) {
  BetRunResult counted = Bet_Aendern(version, form, BetAction::kPruefen, esc);
  if (counted.refused || counted.cancelled) return counted;
  std::vector<std::string> lines = {"Sätze geprüft: " + CountText(counted.examined),
                                    "Sätze zu ändern: " + CountText(counted.changed),
                                    "* Änderungen: *"};
  for (std::string& line : BetChangeLines(version, form)) lines.push_back(std::move(line));
  lines.push_back("Änderungen durchführen?");
  lines.push_back("(Service-Bestätigung!)");
  if (MELDUNG({.lines = lines, .picture = kPictureQuestion}) != kKeySpecialFunctions) {
    return counted;
  }
  BetRunResult changed = Bet_Aendern(version, form, BetAction::kAendern, esc);
  if (!changed.refused) {
    MELDUNG({.lines = {"Sätze geprüft: " + CountText(changed.examined),
                       "Sätze geändert: " + CountText(changed.changed)},
             .picture = kPictureInfo});
  }
  return changed;
}

BetRunResult Bet_AendernPruefen(const BetVersion& version, const BetForm& form, const EscPoll& esc,
                                const ProtocolShow& show_protocol) {
  BetRunResult result = Bet_Aendern(version, form, BetAction::kPruefen, esc);
  if (result.refused) return result;
  std::vector<std::string> lines = {"Sätze geprüft: " + CountText(result.examined),
                                    "Sätze zu ändern: " + CountText(result.changed)};
  if (!version.check_protocol) {
    MELDUNG({.lines = lines, .picture = kPictureInfo});
    return result;
  }
  lines.push_back("Protokoll öffnen?");
  if (MELDUNG({.lines = lines,
               .buttons = {{10, "~Ja"}, {kKeyEsc, "~Nein"}},
               .picture = kPictureQuestion}) == 10 &&
      show_protocol) {
    show_protocol(result.check_protocol);
  }
  return result;
}

}  // namespace juv
