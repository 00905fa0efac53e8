#include "util/texts/stexte_exchange.h"

#include <algorithm>
#include <optional>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::PadR;

constexpr std::string_view kReadAlias = "STEXTE";
constexpr std::string_view kWriteAlias = "STEXTE_S";
constexpr std::string_view kPrefix = "JUV_STEXTE_";
constexpr std::string_view kSuffix = ".TXT";
constexpr int kStexteExchangeCodeWidth = 3;

plat::table::WorkArea* StexteExchangeArea(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

std::string StexteExchangeText(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = StexteExchangeArea(alias);
  if (area == nullptr) return {};
  plat::Result<plat::Value> v = area->Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

int Width(std::string_view field) {
  plat::table::WorkArea* area = StexteExchangeArea(kReadAlias);
  if (area == nullptr) return 0;
  const std::optional<int> pos = area->FieldPosition(field);
  return pos ? area->header().fields.at(static_cast<size_t>(*pos - 1)).length : 0;
}

std::string StexteExchangeKind(std::string_view kind) {
  return PadR(kind, kStexteExchangeCodeWidth);
}

std::string RecordNumberLine(int n) {
  return "Fehler bei Datensatz Nr.: " + plat::xbase::Str(n, 10);
}

bool LockWithRetry() {
  while (!SATZSPERRE(kWriteAlias)) {
    const int key = MELDUNG(
        {.lines = {"Konflikt SatzSperre( STEXTE_S )!",
                   "Bitte klicken Sie so oft 'OK' bis diese Meldung nicht mehr erscheint..."},
         .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
         .picture = kPictureWarning});
    if (key != kKeyReturn) return false;
  }
  return true;
}

bool HeadExists(const std::string& kind) {
  return LESEN(kReadAlias, 1, plat::Value("000" + kind));
}

}  // namespace

std::string ExchangeFileName(std::string_view kind) {
  std::string k = StexteExchangeKind(kind);
  std::replace(k.begin(), k.end(), ' ', kBlankStandIn);
  return std::string(kPrefix) + k + std::string(kSuffix);
}

std::string ExchangeFileKind(std::string_view file_name) {
  const std::string upper = plat::xbase::Upper(file_name);
  if (upper.size() != kPrefix.size() + kStexteExchangeCodeWidth + kSuffix.size() ||
      !upper.starts_with(kPrefix) || !upper.ends_with(kSuffix)) {
    return {};
  }
  // Kinds are upper case; a name written in lower case still names its kind.
  std::string kind = upper.substr(kPrefix.size(), kStexteExchangeCodeWidth);
  std::replace(kind.begin(), kind.end(), kBlankStandIn, ' ');
  return kind;
}

std::string ExchangeLine(std::string_view alias) {
  const int b = Width("BEZ");
  const int c = Width("BEZ2");
  std::string line;
  line += PadR(StexteExchangeText(alias, "ART"), kStexteExchangeCodeWidth) + kExchangeSeparator;
  line += PadR(StexteExchangeText(alias, "KZ"), kStexteExchangeCodeWidth) + kExchangeSeparator;
  line += PadR(StexteExchangeText(alias, "BEZ"), b) + kExchangeSeparator;
  line += PadR(StexteExchangeText(alias, "BEZ2"), c) + kExchangeSeparator;
  return line;
}

ExchangeFault CheckExchangeLines(const std::vector<std::string>& lines, std::string_view kind,
                                 int b, int c) {
  const size_t length = static_cast<size_t>(10 + b + c);
  if (lines.empty()) return {.line = 1, .wrong_kind = false};
  const std::string k = StexteExchangeKind(kind);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int n = static_cast<int>(i) + 1;
    if (line.size() != length || line[3] != kExchangeSeparator || line[7] != kExchangeSeparator ||
        line[static_cast<size_t>(8 + b)] != kExchangeSeparator ||
        line[length - 1] != kExchangeSeparator) {
      return {.line = n, .wrong_kind = false};
    }
    const std::string art = line.substr(0, 3);
    const std::string kz = line.substr(4, 3);
    const bool right = i == 0 ? (art == "000" && kz == k) : art == k;
    if (!right) return {.line = n, .wrong_kind = true};
  }
  return {};
}

void STEXTE_Export(std::string_view kind_value) {
  const std::string kind = StexteExchangeKind(kind_value);
  if (!HeadExists(kind)) {
    MELDUNG({.lines = {"Bitte wählen Sie eine gültige Kennzeichen-Art..."},
             .picture = kPictureError});
    return;
  }
  const std::string head_line = ExchangeLine(kReadAlias);
  const std::string path = LocalTempFolder() + ExchangeFileName(kind);
  if (plat::os::FileExists(path)) {
    const int answer = MELDUNG({.lines = {"Es existiert bereits die Export-Datei:", path,
                                          "Wollen Sie die Datei ersetzen?"},
                                .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Abbrechen"}},
                                .title = "Kennzeichen-Export",
                                .picture = kPictureQuestion});
    if (answer != kKeyReturn) return;
    if (!JUV_FILEDELETE(path) || plat::os::FileExists(path)) {
      MELDUNG({.lines = {"Datei konnte nicht gelöscht werden:", path, "Export bricht ab!"},
               .picture = kPictureError});
      return;
    }
  }
  Ampel("ROT", "Datenexport...");
  std::vector<std::string> lines = {head_line};
  plat::table::WorkArea* read = StexteExchangeArea(kReadAlias);
  (void)LESEN(kReadAlias, 1, plat::Value(kind));
  while (read != nullptr && !read->eof() && StexteExchangeText(kReadAlias, "ART") == kind) {
    lines.push_back(ExchangeLine(kReadAlias));
    if (!read->Skip(1).ok()) break;
  }
  (void)JUV_CREATEFILE(path, lines);
  Ampel("GRÜN");
  MELDUNG({.lines = {"Kennzeichen-Art erfolgreich exportiert:", path,
                     "Anzahl Datensätze: " + std::to_string(lines.size())},
           .title = "Kennzeichen-Export",
           .picture = kPictureQuestion});
}

void STEXTE_Import(const ImportOptions& options) {
  const std::string folder = LocalTempFolder();
  std::vector<std::string> files;
  for (const std::string& name : JUV_FILESEEK(folder + "*.*")) {
    if (!ExchangeFileKind(name).empty()) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    MELDUNG({.lines = {"Keine Import-Dateien im Verzeichnis:", folder + " gefunden..."},
             .picture = kPictureError});
    return;
  }
  FensterChoiceArgs choice{.cTitle = "Auswahl Import-Datei",
                           .aUeberschrift = {"Kz", "Info zum Kennzeichen"},
                           .aColumns = {{3, true}, {45, false}},
                           .nZeilen = std::min(static_cast<int>(files.size()), 15),
                           .nStart = 1,
                           .oParent = options.owner};
  int first_free = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string kind = ExchangeFileKind(files[i]);
    const bool taken = HeadExists(kind);
    if (!taken && first_free == 0) first_free = static_cast<int>(i) + 1;
    choice.aChoiceAr.push_back(
        {plat::Value(kind), plat::Value(taken ? "Kennzeichen ist bereits belegt (KEIN IMPORT!)"
                                              : "Kennzeichen ist frei")});
  }
  choice.nStart = first_free > 0 ? first_free : 1;
  const int chosen = options.choose ? options.choose(choice) : JUV_FENSTERCHOICE(choice);
  if (chosen < 1 || chosen > static_cast<int>(files.size())) return;
  const std::string file = files[static_cast<size_t>(chosen - 1)];
  const std::string kind = ExchangeFileKind(file);
  bool replace = false;
  if (HeadExists(kind)) {
    if (MELDUNG({.lines = {"Kennzeichen ist bereits belegt!"}, .picture = kPictureError}) !=
        kKeySpecialFunctions) {
      return;
    }
    const int mode = MELDUNG(
        {.lines = {"Service-Import Kennzeichen >" + kind + "< starten:", "Achtung - wählen Sie:",
                   "Ergänzen: nur die nicht bereits erfassten Kennzeichen werden importiert, oder",
                   "Ersetzen: bereits bekannte Kennzeichen werden überschrieben!"},
         .buttons = {{kKeyReturn, "Ergänzen"}, {kKeySpecialFunctions, "Ersetzen"},
                     {kKeyEsc, "~Abbrechen"}},
         .title = "SERVICE-Import",
         .picture = kPictureQuestion});
    if (mode != kKeyReturn && mode != kKeySpecialFunctions) return;
    replace = mode == kKeySpecialFunctions;
  } else {
    const bool locked = std::find(options.locked_kinds.begin(), options.locked_kinds.end(),
                                  kind) != options.locked_kinds.end();
    if (locked && (options.permitted == nullptr || !*options.permitted)) {
      // A locked kind is the service's, also when this database lacks it.
      const int key = MELDUNG(
          {.lines = {"Diese Kennzeichen-Art darf nur durch den Service verändert werden:", kind,
                     "...oder es gibt ein Programm zur Pflege der Kennzeichen-Art."},
           .title = "Kennzeichen gesperrt!",
           .picture = kPictureError});
      if (key != kKeySpecialFunctions) return;
      if (options.permitted != nullptr) *options.permitted = true;
    }
    if (MELDUNG({.lines = {"Import Kennzeichen >" + kind + "< starten?"},
                 .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Abbrechen"}},
                 .title = "Kennzeichen-Import",
                 .picture = kPictureQuestion}) != kKeyReturn) {
      return;
    }
  }
  Ampel("ROT", "Datenimport...");
  const std::string path = folder + file;
  const std::vector<std::string> lines = JUV_READFILE(path);
  const int b = Width("BEZ");
  const int c = Width("BEZ2");
  const ExchangeFault fault = CheckExchangeLines(lines, kind, b, c);
  if (fault.line != 0) {
    Ampel("GRÜN");
    MELDUNG({.lines = {fault.wrong_kind ? "Fehlerhafte Kennzeichen-Art in Import-Datei!"
                                        : "Fehlerhafte Feldlänge Import-Datei!",
                       RecordNumberLine(fault.line), "Import wird abgebrochen!"},
             .picture = kPictureWarning});
    return;
  }
  plat::table::WorkArea* write = StexteExchangeArea(kWriteAlias);
  bool complete = write != nullptr;
  for (size_t i = 0; complete && i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string art = line.substr(0, 3);
    const std::string kz = line.substr(4, 3);
    const std::string bez = line.substr(8, static_cast<size_t>(b));
    const std::string bez2 = line.substr(static_cast<size_t>(9 + b), static_cast<size_t>(c));
    plat::Status s;
    if (LESEN(kWriteAlias, 1, plat::Value(art + kz))) {
      if (!replace) continue;
      if (!LockWithRetry()) {
        complete = false;
        break;
      }
      s = write->Put("BEZ", plat::Value(bez));
      if (s.ok()) s = write->Put("BEZ2", plat::Value(bez2));
    } else {
      if (!SATZNEU(kWriteAlias)) {
        MsgBox("Fehler SatzNeu( STEXTE_S ) - Abbruch!!");
        APPQUIT();
      }
      s = write->Put("ART", plat::Value(art));
      if (s.ok()) s = write->Put("KZ", plat::Value(kz));
      if (s.ok()) s = write->Put("BEZ", plat::Value(bez));
      if (s.ok()) s = write->Put("BEZ2", plat::Value(bez2));
    }
    if (s.ok()) s = write->Commit();
    (void)write->Unlock();
    if (!s.ok()) {
      Ampel("GRÜN");
      MELDUNG({.lines = {"Fehler beim Schreiben in STEXTE_S:", s.message(),
                         RecordNumberLine(static_cast<int>(i) + 1), "Import wird abgebrochen!"},
               .picture = kPictureWarning});
      return;
    }
  }
  Ampel("GRÜN");
  if (!complete) return;
  MELDUNG({.lines = {"Kennzeichen-Art erfolgreich importiert:", path,
                     "Anzahl Datensätze: " + std::to_string(lines.size())},
           .title = "Kennzeichen-Import",
           .picture = kPictureInfo});
}

}  // namespace juv
