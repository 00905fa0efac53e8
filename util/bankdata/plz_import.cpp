#include "util/bankdata/plz_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "framework/access/orders_left_out.h"
#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/left_out.h"
#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp858.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/bankdata/import_file.h"
#include "util/bankdata/table_snapshot.h"
#include "util/batch/batch_job.h"
#include "util/batch/report_file.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
constexpr const char* kPlzImportAlias = "SPLZ";
constexpr const char* kProtocolPath = R"(C:\Temp\PLZ_Import_Protokoll.txt)";
constexpr size_t kShownFindings = 10;
constexpr size_t kFields = 4;  // identifier, town, code, state

std::string PlzImportFieldText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

int FieldWidth(plat::table::WorkArea& area, std::string_view field) {
  const std::optional<int> pos = area.FieldPosition(field);
  return pos ? area.header().fields[*pos - 1].length : 0;
}

std::string SameTownKey(std::string_view town) { return xb::Upper(xb::AllTrim(town)); }

// The check pass: UTF-8 and closed quotes. False after the message.
bool PlzImportCheckLines(const std::string& file, const std::vector<std::string>& lines) {
  std::vector<std::string> findings;
  size_t count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string number = xb::Str(static_cast<double>(i + 1), 10);
    std::string finding;
    std::optional<std::vector<std::string>> fields;
    if (!IsUtf8(lines[i])) {
      finding = "Kein UTF-8 in Zeile: " + number;
    } else if (!(fields = PlzFields(JUV_CONVERT_FROM_UTF8(lines[i])))) {
      finding = "Fehler-1 in Zeile: " + number;
    } else if (!fields->empty() && fields->size() < kFields) {
      // A list with another separator gives one field a line: every line
      // would be ignored.
      finding = "Zu wenige Felder in Zeile: " + number;
    } else {
      continue;
    }
    if (++count <= kShownFindings) findings.push_back(std::move(finding));
  }
  if (count == 0) return true;
  std::vector<std::string> text = {"Quelldatei wird nicht importiert:", "Datei: " + file};
  for (std::string& f : findings) text.push_back(std::move(f));
  if (count > kShownFindings) {
    text.push_back("... und " + std::to_string(count - kShownFindings) + " weitere Zeilen");
  }
  text.push_back("Funktion wird abgebrochen!");
  MELDUNG({.lines = std::move(text), .picture = kPictureError});
  return false;
}

std::string LogLine(const PlzProtocol& p, long number, std::string_view plz, std::string_view ort,
                    std::string_view info) {
  return xb::AllTrim(std::to_string(number) + p.cTz + std::string(plz) + p.cTz + std::string(ort) +
                     p.cTz + std::string(info));
}

// Puts the table back after a failed write; `what` are the first lines of
// the message.
ImportEnd PutTableBack(TableSnapshot& snapshot, std::vector<std::string> what) {
  Ampel("GRÜN");
  if (snapshot.Restore()) {
    what.push_back("Der alte Stand der Tabelle wurde wiederhergestellt.");
    what.push_back("Funktion wird abgebrochen!");
    MELDUNG({.lines = std::move(what), .picture = kPictureError});
    return ImportEnd::kRestored;
  }
  std::vector<std::string> text = std::move(what);
  text.push_back("Der alte Stand konnte nicht zurückgeschrieben werden.");
  text.push_back("Er liegt in:");
  for (const std::string& file : snapshot.kept_files()) text.push_back(file);
  text.push_back("Bitte Service informieren!");
  MELDUNG({.lines = std::move(text), .picture = kPictureError});
  return ImportEnd::kFailed;
}

ImportEnd PlzImportWriteFailed(TableSnapshot& snapshot, PlzProtocol& protocol) {
  protocol.Protokoll("CLOSE");
  return PutTableBack(snapshot, {"Fehler beim Schreiben in SPLZ!"});
}

// A protocol that misses lines would hide what the run did: the run is undone.
ImportEnd ProtocolFailed(TableSnapshot& snapshot, const PlzProtocol& protocol) {
  return PutTableBack(snapshot,
                      {"Fehler beim Schreiben des Protokolls:", protocol.cZielDateiName,
                       "Fehler: " + std::to_string(ShownErrorCode(protocol.status().code()))});
}

// "U+014C U+0101"
std::string CodePoints(const std::vector<char32_t>& points) {
  std::string text;
  for (char32_t cp : points) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

// The first line of a list may name its columns: its code field holds no digit.
bool IsHeading(long number, const std::vector<std::string>& fields) {
  return number == 1 && fields.size() == kFields &&
         fields[2].find_first_of("0123456789") == std::string::npos;
}

}  // namespace

struct PlzProtocol::File {
  ReportFile report;
};

PlzProtocol::~PlzProtocol() { Protokoll("CLOSE"); }

void PlzProtocol::Protokoll(std::string_view mode, std::string_view text) {
  if (mode == "CREATE") {
    Protokoll("CLOSE");
    cZielDateiName = kProtocolPath;
    while (plat::os::FileExists(cZielDateiName) || IsSymbolicLink(cZielDateiName)) {
      if (JUV_FILEDELETE(cZielDateiName)) continue;
      AskOrQuit({"Datei konnte nicht gelöscht werden:", cZielDateiName, "Neuer Löschversuch?"},
                kPictureWarning);
    }
    plat::os::OsResult<ReportFile> created = ReportFile::Create(cZielDateiName);
    if (!created.ok()) {
      MELDUNG({.lines = {"Fehler bei Dateianlage!", "Datei: " + cZielDateiName,
                         "Fehler: " + std::to_string(ShownErrorCode(created.status().code())),
                         FileErrorReason(ShownErrorCode(created.status().code())),
                         "Programm bricht ab - Service anfordern!"},
               .picture = kPictureError});
      JobQuit();
    }
    status_ = plat::os::OsStatus::Ok();
    file_ = std::make_shared<File>();
    file_->report = std::move(*created);
    nCSV_Handle = file_->report.handle();
    file_->report.Write("Zeile" + cTz + "PLZ" + cTz + "Ort" + cTz + "Info\r\n");
  } else if (mode == "WRITE") {
    if (file_) file_->report.Write(CONV_BEDINGT_TOANSICP(text) + "\r\n");
  } else if (mode == "CLOSE") {
    if (file_ && status_.ok()) status_ = file_->report.Close();
    file_.reset();
    nCSV_Handle = -1;
  }
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    unsigned long cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

std::vector<char32_t> ReplacedCharacters(std::string_view utf8, bool oem) {
  std::vector<char32_t> replaced;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (n == 3 ? 0x07 : n == 2 ? 0x0F : 0x1F);
    for (size_t k = 1; k <= n && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += n + 1;
    if (cp == 0xFEFF) continue;  // a byte-order mark is dropped, not replaced
    const char ansi = plat::text::CodePointToCp1252(cp);
    bool lost = ansi == '?';
    if (!lost && oem) {
      lost = plat::text::Oem858ToCp1252(plat::text::Cp1252ToOem858(ansi)) != ansi;
    }
    if (lost) replaced.push_back(cp);
  }
  return replaced;
}

std::optional<std::vector<std::string>> PlzFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '"') {
      std::string field;
      size_t at = pos + 1;
      for (;;) {
        const size_t quote = line.find('"', at);
        if (quote == std::string_view::npos) return std::nullopt;
        field.append(line.substr(at, quote - at));
        if (quote + 1 == line.size()) {
          pos = line.size();
          break;
        }
        if (line[quote + 1] == ',') {
          pos = quote + 2;
          break;
        }
        if (line[quote + 1] == '"') {
          field += '"';
          at = quote + 2;
          continue;
        }
        // A lone quote inside the field is taken as it stands.
        field += '"';
        at = quote + 1;
      }
      fields.push_back(std::move(field));
    } else {
      const size_t comma = line.find(',', pos);
      if (comma == std::string_view::npos) {
        fields.emplace_back(line.substr(pos));
        pos = line.size();
      } else {
        fields.emplace_back(line.substr(pos, comma - pos));
        pos = comma + 1;
      }
    }
  }
  return fields;
}

ImportEnd PlzImport(const PlzImportArgs& args, ImportCounter& counter, PlzProtocol& protocol) {
  const std::string file = xb::AllTrim(args.file);
  if (!plat::os::FileExists(file)) {
    MELDUNG({.lines = {"Quelldatei nicht vorhanden!", "Datei: " + plat::os::ShownPath(file)},
             .picture = kPictureError});
    return ImportEnd::kRefused;
  }
  if (MELDUNG({.lines = {"Import starten?", "Die PLZ-Datei wird aktualisiert/ergänzt!"},
               .buttons = {{27, "~Nein"}, {10, "~Ja"}},
               .picture = kPictureQuestion}) != 10) {
    return ImportEnd::kDeclined;
  }
  counter = {0, 0};
  int handle = -1;
  std::optional<std::vector<std::string>> lines = ReadImportLines(file, handle);
  if (!lines) return ImportEnd::kRefused;
  if (!PlzImportCheckLines(file, *lines)) return ImportEnd::kRefused;
  // A list without a row (empty, a heading alone, blank lines) imports
  // nothing: refused before the protocol, the table or its indexes are
  // written, as the bank-code import refuses an empty file.
  bool any_row = false;
  for (size_t i = 0; i < lines->size() && !any_row; ++i) {
    const std::vector<std::string> fields =
        PlzFields(JUV_CONVERT_FROM_UTF8((*lines)[i])).value_or(std::vector<std::string>{});
    any_row = !fields.empty() && !IsHeading(static_cast<long>(i) + 1, fields);
  }
  if (!any_row) {
    MELDUNG(
        {.lines = {"Keine Sätze in der Quelldatei!", "Datei: " + file}, .picture = kPictureError});
    return ImportEnd::kRefused;
  }

  protocol.Protokoll("CREATE");
  plat::table::TableContext& context = plat::table::CurrentTableContext();
  std::optional<TableSnapshot> snapshot = TableSnapshot::Take(kPlzImportAlias);
  if (!snapshot || context.Find(kPlzImportAlias) == nullptr) {
    protocol.Protokoll("CLOSE");
    MELDUNG({.lines = {"Sicherung der Tabelle SPLZ gescheitert!", "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    return ImportEnd::kRefused;
  }
  Ampel("ROT", "Import läuft...");
  const int plz_width = FieldWidth(*context.Find(kPlzImportAlias), "PLZ");
  const int ort_width = FieldWidth(*context.Find(kPlzImportAlias), "ORT");
  long ignored = 0;   // lines not taken
  long replaced = 0;  // characters stored as "?" or a look-alike
  for (const std::string& raw : *lines) {
    const long number = ++counter[0];
    if (number % 50 == 0) {
      if (args.show) args.show();
      if (!context.Find(kPlzImportAlias)->Commit().ok())
        return PlzImportWriteFailed(*snapshot, protocol);
    }
    const std::string line = CONV_BEDINGT_TOOEMCP(JUV_CONVERT_FROM_UTF8(raw));
    std::vector<std::string> fields = PlzFields(line).value_or(std::vector<std::string>{});
    const std::string plz = fields.size() >= 3 ? fields[2] : std::string();
    std::string ort = fields.size() >= 2 ? fields[1] : std::string();
    const double value = xb::Val(plz);
    if (fields.size() != kFields || value <= 1000 || value >= 100000 || ort.empty()) {
      if (IsHeading(number, fields)) {
        protocol.Protokoll("WRITE", LogLine(protocol, number, plz, ort, "Überschrift"));
        continue;
      }
      // A blank line carries nothing to take.
      if (!fields.empty()) ++ignored;
      protocol.Protokoll("WRITE", LogLine(protocol, number, plz, ort, "ignoriert"));
      continue;
    }
    size_t town = 1;
    if (!fields[3].empty() && xb::At(xb::Upper(fields[3]), "HAMBURG*BREMEN*BERLIN") > 0) {
      ort = fields[3];
      town = 3;
    }
    // Fields of the UTF-8 line: quotes and commas are the same bytes there.
    const std::vector<std::string> utf8 = PlzFields(raw).value_or(std::vector<std::string>{});
    if (utf8.size() == kFields) {
      const bool oem = !GetCharsetSettings().lCharset_ANSI;
      std::vector<char32_t> lost = ReplacedCharacters(utf8[2], oem);
      for (char32_t cp : ReplacedCharacters(utf8[town], oem)) lost.push_back(cp);
      if (!lost.empty()) {
        replaced += static_cast<long>(lost.size());
        protocol.Protokoll(
            "WRITE", LogLine(protocol, number, plz, ort, "Zeichen ersetzt: " + CodePoints(lost)));
      }
    }
    const std::string key = xb::Left(plz, plz_width);
    bool present = false;
    (void)LESEN(kPlzImportAlias, 1, plat::Value(key));
    plat::table::WorkArea* splz = context.Find(kPlzImportAlias);
    while (!splz->eof() && PlzImportFieldText(*splz, "PLZ").starts_with(key)) {
      if (SameTownKey(PlzImportFieldText(*splz, "ORT")) == SameTownKey(ort)) {
        present = true;
        protocol.Protokoll("WRITE",
                           LogLine(protocol, number, plz, ort,
                                   "schon drin: " + PlzImportFieldText(*splz, "PLZ") + " " +
                                       xb::AllTrim(PlzImportFieldText(*splz, "ORT"))));
      }
      if (!splz->Skip().ok()) break;
    }
    if (present) continue;
    if (!splz->AppendBlank().ok() || !splz->Put("PLZ", plat::Value(key)).ok() ||
        !splz->Put("ORT", plat::Value(xb::Left(ort, ort_width))).ok()) {
      return PlzImportWriteFailed(*snapshot, protocol);
    }
    ++counter[1];
    protocol.Protokoll("WRITE", LogLine(protocol, number, plz, ort, "NEU"));
  }
  protocol.Protokoll("CLOSE");
  if (!protocol.status().ok()) return ProtocolFailed(*snapshot, protocol);
  if (args.show) args.show();
  Ampel("ROT", "Reindex...");
  (void)context.Select(kPlzImportAlias);
  plat::table::WorkArea* splz = context.Find(kPlzImportAlias);
  if (!splz->Commit().ok() || !splz->Reindex().ok())
    return PlzImportWriteFailed(*snapshot, protocol);
  snapshot->Drop();
  // Records whose key cannot be made (another program's) stay out of the
  // rebuilt index: no run without faults.
  std::vector<std::string> left_out = NoteOrdersLeftOut(*splz, "SPLZ");
  // So does an order the rebuild kept as it stands (keys in another form).
  const std::vector<std::string> kept = NoteOrdersKept(*splz, "SPLZ");
  left_out.insert(left_out.end(), kept.begin(), kept.end());
  Ampel("GRÜN");
  // Lines that carry a list row but were not taken are data left out; a
  // changed character is named in the protocol and is none.
  NoteLeftOut("PLZ-Import: Zeilen ignoriert, siehe " + protocol.cZielDateiName, ignored);
  if (ignored == 0 && replaced == 0 && left_out.empty()) {
    MELDUNG({.lines = {"Dateiimport Fehlerfrei beendet..."}, .picture = kPictureInfo});
  } else {
    std::vector<std::string> lines = {"Dateiimport beendet.",
                                      "Zeilen ignoriert: " + std::to_string(ignored),
                                      "Zeichen ersetzt: " + std::to_string(replaced),
                                      "Siehe Protokoll: " + protocol.cZielDateiName};
    lines.insert(lines.end(), left_out.begin(), left_out.end());
    MELDUNG({.lines = lines, .picture = kPictureWarning});
  }
  return ImportEnd::kDone;
}

}  // namespace juv
