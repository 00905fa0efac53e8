#include "util/bankdata/blz_import.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/bankdata/table_snapshot.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr const char* kAlias = "SBLZ";

// The lines up to the first empty one: an empty line ends the file.
size_t RecordCount(const std::vector<std::string>& lines) {
  size_t n = 0;
  while (n < lines.size() && !lines[n].empty()) ++n;
  return n;
}

bool Skipped(std::string_view record) {
  return xb::Val(record.substr(0, 8)) == 0 || record[158] == 'D';
}

// The check pass: every line 168 characters, at most 1000 names a bank
// code. False after the message.
bool CheckLines(const std::string& file, const std::vector<std::string>& lines, size_t count) {
  if (count == 0) {
    MELDUNG(
        {.lines = {"Keine Sätze in der Quelldatei!", "Datei: " + file}, .picture = kPictureError});
    return false;
  }
  std::map<std::string, std::set<std::string>> names;
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    const long number = static_cast<long>(i) + 1;
    if (line.size() != kBlzRecordLength) {
      std::vector<std::string> text = {
          "Falsche Satzlänge der Quelldatei: " + std::to_string(line.size()),
          "Erwartete Satzlänge: " + std::to_string(kBlzRecordLength)};
      for (std::string& l : FileAndLine(file, number)) text.push_back(std::move(l));
      text.push_back("Funktion wird abgebrochen!");
      MELDUNG({.lines = std::move(text), .picture = kPictureError});
      return false;
    }
    if (Skipped(line)) continue;
    const std::string code = line.substr(0, 8);
    std::set<std::string>& seen = names[code];
    seen.insert(BlzShortName(line));
    if (seen.size() > kMaxNamesPerBankCode) {
      std::vector<std::string> text = {"Zu viele Einträge für BLZ " + code + " (mehr als " +
                                       std::to_string(kMaxNamesPerBankCode) + ")"};
      for (std::string& l : FileAndLine(file, number)) text.push_back(std::move(l));
      text.push_back("Funktion wird abgebrochen!");
      MELDUNG({.lines = std::move(text), .picture = kPictureError});
      return false;
    }
  }
  return true;
}

std::string FieldText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

enum class RowResult { kWritten, kDuplicate, kFailed };

// One record into SBLZ: the first free running number of its bank code,
// unless a row of that code has the same name. `why`: a failed write's.
RowResult WriteRecord(const std::string& record, bool import_swift, plat::Status& why) {
  const std::string code = record.substr(0, 8);
  const std::string name = BlzShortName(record);
  int lfd = 0;
  for (;; ++lfd) {
    if (lfd >= kMaxNamesPerBankCode) return RowResult::kFailed;  // the check pass rules it out
    if (!LESEN(kAlias, 1, plat::Value(code + xb::Str(lfd, 3)))) break;
    plat::table::WorkArea* sblz = plat::table::CurrentTableContext().Find(kAlias);
    if (FieldText(*sblz, "BLZ") == code && FieldText(*sblz, "BANKBEZ") == name) {
      return RowResult::kDuplicate;
    }
  }
  plat::table::WorkArea* sblz = plat::table::CurrentTableContext().Find(kAlias);
  if (sblz == nullptr) return RowResult::kFailed;
  why = sblz->AppendBlank();
  if (why.ok()) why = sblz->Put("BLZ", plat::Value(code));
  if (why.ok()) why = sblz->Put("LFDNR", plat::Value(xb::Str(lfd, 3)));
  if (why.ok()) why = sblz->Put("BANKBEZ", plat::Value(name));
  if (why.ok() && import_swift) why = sblz->Put("SWIFT_BIC", plat::Value(record.substr(139, 11)));
  if (why.ok()) why = sblz->Commit();
  return why.ok() ? RowResult::kWritten : RowResult::kFailed;
}

// Why SBLZ took no write, in the system's words: the orders kept as they
// stand (named before, in their own box and the error log), else the
// failure's kind as a file error's reason.
std::vector<std::string> WhyNotWritten(const plat::table::WorkArea* sblz, const plat::Status& why) {
  if (sblz != nullptr && !sblz->KeptOrders().empty()) return KeptOrdersLines(*sblz, "SBLZ");
  switch (why.kind()) {
    case plat::Status::Kind::kAccessDenied:
    case plat::Status::Kind::kLocked:
      return {FileErrorReason(plat::os::kAccessDenied)};
    case plat::Status::Kind::kNotFound:
    case plat::Status::Kind::kPathNotFound:
      return {FileErrorReason(plat::os::kPathNotFound)};
    default:
      return {FileErrorReason(0)};
  }
}

ImportEnd WriteFailed(TableSnapshot& snapshot, const std::vector<std::string>& why) {
  std::vector<std::string> text = {"Fehler beim Schreiben in SBLZ!"};
  text.insert(text.end(), why.begin(), why.end());
  if (snapshot.Restore()) {
    Ampel("GRÜN");
    text.push_back("Der alte Stand der Tabelle wurde wiederhergestellt.");
    text.push_back("Funktion wird abgebrochen!");
    MELDUNG({.lines = std::move(text), .picture = kPictureError});
    return ImportEnd::kRestored;
  }
  text.insert(text.end(),
              {"Der alte Stand konnte nicht zurückgeschrieben werden.", "Er liegt in:"});
  for (const std::string& file : snapshot.kept_files()) text.push_back(file);
  text.push_back("Bitte Service informieren!");
  Ampel("GRÜN");
  MELDUNG({.lines = std::move(text), .picture = kPictureError});
  return ImportEnd::kFailed;
}

}  // namespace

std::string BlzShortName(std::string_view record) {
  std::string name;
  for (char c : record.substr(107, 27)) {
    switch (static_cast<unsigned char>(c)) {
      case 0xE4:
      case 0xC4:
        name += "AE";
        break;
      case 0xF6:
      case 0xD6:
        name += "OE";
        break;
      case 0xFC:
      case 0xDC:
        name += "UE";
        break;
      case 0xDF:
        name += "SS";
        break;
      default:
        name += c;
    }
  }
  return CONV_BEDINGT_TOOEMCP(xb::PadR(xb::Upper(name), 27));
}

ImportEnd BlzImport(const BlzImportArgs& args, ImportCounter& counter) {
  const std::string file = xb::AllTrim(args.file);
  if (!plat::os::FileExists(file)) {
    MELDUNG({.lines = {"Quelldatei nicht vorhanden!", "Datei: " + plat::os::ShownPath(file)},
             .picture = kPictureError});
    return ImportEnd::kRefused;
  }
  // The import empties SBLZ first: a table that takes no write (an order
  // kept as it stands, another program's keys) is refused before the
  // question, with nothing written.
  if (plat::table::WorkArea* sblz = plat::table::CurrentTableContext().Find(kAlias);
      sblz != nullptr) {
    plat::Status writable = sblz->CompareOrders();
    if (writable.ok()) writable = sblz->WriteRefusal();
    if (!writable.ok()) {
      std::vector<std::string> text = NoteOrdersKept(*sblz, "SBLZ");
      if (text.empty()) text = {"Fehler beim Schreiben in SBLZ!", WhyNotWritten(sblz, writable)[0]};
      text.push_back("Funktion wird abgebrochen!");
      MELDUNG({.lines = std::move(text), .picture = kPictureError});
      return ImportEnd::kRefused;
    }
  }
  if (MELDUNG({.lines = {"Import starten?", "Die BLZ-Datei wird zuerst gelöscht!"},
               .buttons = {{27, "~Nein"}, {10, "~Ja"}},
               .picture = kPictureQuestion}) != 10) {
    return ImportEnd::kDeclined;
  }
  counter = {0, 0};
  int handle = -1;
  std::optional<std::vector<std::string>> lines = ReadImportLines(file, handle);
  if (!lines) return ImportEnd::kRefused;
  Ampel("ROT", "Import läuft...");
  const size_t count = RecordCount(*lines);
  if (!CheckLines(file, *lines, count)) {
    Ampel("GRÜN");
    return ImportEnd::kRefused;
  }

  std::optional<TableSnapshot> snapshot = TableSnapshot::Take(kAlias);
  plat::table::WorkArea* sblz = plat::table::CurrentTableContext().Find(kAlias);
  if (!snapshot || sblz == nullptr) {
    Ampel("GRÜN");
    MELDUNG({.lines = {"Sicherung der Tabelle SBLZ gescheitert!", "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    return ImportEnd::kRefused;
  }
  if (const plat::Status zapped = sblz->Zap(); !zapped.ok()) {
    // Refused for an order kept as it stands, nothing written: say which.
    if (const std::vector<std::string> kept = NoteOrdersKept(*sblz, "SBLZ"); !kept.empty()) {
      MELDUNG({.lines = kept, .picture = kPictureWarning, .logged = true});
    }
    return WriteFailed(*snapshot, WhyNotWritten(sblz, zapped));
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string& record = (*lines)[i];
    ++counter[0];
    if (counter[0] % 50 == 0 && args.show) args.show();
    if (Skipped(record)) continue;
    plat::Status why;
    switch (WriteRecord(record, args.import_swift, why)) {
      case RowResult::kWritten:
        ++counter[1];
        break;
      case RowResult::kDuplicate:
        break;
      case RowResult::kFailed:
        return WriteFailed(*snapshot,
                           WhyNotWritten(plat::table::CurrentTableContext().Find(kAlias), why));
    }
  }
  if (args.show) args.show();
  Ampel("ROT", "Reindex...");
  sblz = plat::table::CurrentTableContext().Find(kAlias);
  (void)plat::table::CurrentTableContext().Select(kAlias);
  plat::Status rebuilt = sblz->Commit();
  if (rebuilt.ok()) rebuilt = sblz->Reindex();
  if (!rebuilt.ok()) return WriteFailed(*snapshot, WhyNotWritten(sblz, rebuilt));
  snapshot->Drop();
  // Records whose key cannot be made stay out of the rebuilt index: no run
  // without faults.
  std::vector<std::string> left_out = NoteOrdersLeftOut(*sblz, "SBLZ");
  // So does an order the rebuild kept as it stands (keys in another form).
  const std::vector<std::string> kept = NoteOrdersKept(*sblz, "SBLZ");
  left_out.insert(left_out.end(), kept.begin(), kept.end());
  Ampel("GRÜN");
  if (!left_out.empty()) {
    std::vector<std::string> lines = {"Dateiimport beendet."};
    lines.insert(lines.end(), left_out.begin(), left_out.end());
    MELDUNG({.lines = lines, .picture = kPictureWarning});
    return ImportEnd::kDone;
  }
  MELDUNG({.lines = {"Dateiimport Fehlerfrei beendet..."}, .picture = kPictureInfo});
  return ImportEnd::kDone;
}

}  // namespace juv
