#include "framework/business/cards/card_encryption.h"

#include <string>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/business/hex_cipher.h"
#include "framework/business/record_fields.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr std::string_view kTitle = "Verschlüsselung Kreditkartennummern";
constexpr std::string_view kBusy = "KK-Verschlüsselung...";

// Why the run cannot start, or "" when it can.
std::string Refusal(std::string_view alias) {
  if (oMainWindow().cCryptKey.empty()) {
    return "Kein Schlüssel für die Kartenverschlüsselung eingerichtet!";
  }
  if (!fields::Has(alias, "KK_NR") || !fields::Has(alias, "KK_CRYPTNR")) {
    return "Tabelle ohne Felder KK_NR/KK_CRYPTNR: " + std::string(alias);
  }
  if (fields::Width(alias, "KK_CRYPTNR") < 2 * fields::Width(alias, "KK_NR")) {
    return "Feld KK_CRYPTNR ist kürzer als die doppelte Breite von KK_NR!";
  }
  return std::string();
}

// The hex text of `number`, or "" when it does not decipher back to it.
std::string CheckedHex(const std::string& number) {
  plat::Result<std::string> hex = JUV_Hex_EnCrypt(number);
  if (!hex.ok() || hex->size() != 2 * number.size()) return std::string();
  plat::Result<std::string> back = JUV_Hex_DeCrypt(*hex);
  if (!back.ok() || *back != number) return std::string();
  return *hex;
}

// Locks the current record, asking between the attempts; false when the
// user ends the run.
bool LockOrAbort(std::string_view alias) {
  while (!SATZSPERRE()) {
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre(" + std::string(alias) + ")!",
                   "Konto: " + fields::Text(alias, "KONTO"),
                   "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
    (void)plat::table::CurrentTableContext().Select(alias);
  }
  return true;
}

}  // namespace

KKEncryptResult KKEncrypt(std::string_view alias) {
  KKEncryptResult result;
  const long saved = fields::Recno(alias);
  const int answer =
      MELDUNG({.lines = {"Kreditkartennummern verschlüsseln?", "Tabelle: " + std::string(alias)},
               .buttons = {{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}},
               .title = std::string(kTitle),
               .picture = kPictureQuestion});
  if (answer != kKeySpecialFunctions) {
    MsgBox("nicht ausgeführt!");
    return result;
  }
  if (const std::string why = Refusal(alias); !why.empty()) {
    result.refused = true;
    MELDUNG({.lines = {why, "nicht ausgeführt!"},
             .title = std::string(kTitle),
             .picture = kPictureError});
    return result;
  }
  result.started = true;

  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(alias);
  Ampel("ROT", kBusy);
  (void)tables.Select(alias);
  (void)area->SetOrder(1);
  (void)area->GoTop();
  while (!area->eof()) {
    ++result.gelesen;
    if (result.gelesen % 100 == 0) {
      Ampel("ROT", std::string(kBusy) + std::to_string(result.gelesen) + "/" +
                       std::to_string(result.verschluesselt));
    }
    const std::string kk_nr = fields::Text(alias, "KK_NR");
    if (!plat::xbase::Empty(kk_nr) && kk_nr.find(kCardMarker) == std::string::npos) {
      if (!LockOrAbort(alias)) {
        result.abgebrochen = true;
        break;
      }
      // The lock reloaded the record: another station may have changed it.
      const std::string number = fields::Text(alias, "KK_NR");
      const std::string hex =
          number.find(kCardMarker) == std::string::npos && !plat::xbase::Empty(number)
              ? CheckedHex(number)
              : std::string();
      const bool put = !hex.empty() && area->Put("KK_CRYPTNR", plat::Value(hex)).ok() &&
                       area->Put("KK_NR", plat::Value(kCardMarker)).ok();
      if (put && CommitAndUnlock(alias)) {
        ++result.verschluesselt;
      } else if (put) {
        // The record stays unwritten in the area: walking on would only
        // meet the same refusal at every step.
        ++result.fehler;
        result.tabellenfehler = true;
        break;
      } else {
        if (number.find(kCardMarker) == std::string::npos) ++result.fehler;
        (void)area->Unlock();
      }
    }
    (void)tables.Select(alias);
    if (!area->Skip(1).ok()) {
      result.tabellenfehler = true;
      break;
    }
  }
  fields::SelectAndGoto(alias, saved);
  Ampel("GRÜN");

  std::vector<std::string> lines = {"Kreditkartennummern verschlüsselt!",
                                    "Gelesen: " + std::to_string(result.gelesen),
                                    "verschlüsselt: " + std::to_string(result.verschluesselt)};
  if (result.fehler > 0)
    lines.push_back("nicht verschlüsselt (Fehler): " + std::to_string(result.fehler));
  if (result.abgebrochen) lines.push_back("Abbruch durch Benutzer!");
  if (result.tabellenfehler)
    lines.push_back("Abbruch: Fehler beim Zugriff auf " + std::string(alias) + "!");
  MELDUNG({.lines = lines, .title = "Verschlüsselung abgeschlossen", .picture = kPictureInfo});
  return result;
}

}  // namespace juv
