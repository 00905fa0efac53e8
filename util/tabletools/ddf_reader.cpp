#include "util/tabletools/ddf_reader.h"

#include <optional>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "framework/util/sound.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbcopy {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;
using plat::xbase::Upper;

void DdfReaderError(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
}

// The text from `from` up to the next `delimiter`; `from` moves behind it.
// nullopt when no delimiter follows.
std::optional<std::string> Cut(const std::string& text, size_t& from, std::string_view delimiter) {
  const size_t end = text.find(delimiter, from);
  if (end == std::string::npos) return std::nullopt;
  std::string value = AllTrim(std::string_view(text).substr(from, end - from));
  from = end + delimiter.size();
  return value;
}

int Number(std::string_view text) {
  const double value = plat::xbase::Val(text);
  if (value > 1e6) return 1000000;
  if (value < -1e6) return -1000000;
  return static_cast<int>(value);
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// 1 to `max` characters of A-Z, 0-9 and "_".
bool IsName(std::string_view name, size_t max) {
  if (name.empty() || name.size() > max) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

// The types the table engine creates for both engines.
bool IsCreatableType(std::string_view type) {
  return type == "C" || type == "N" || type == "F" || type == "D" || type == "L" || type == "M";
}

bool LengthFits(std::string_view type, int length) {
  if (type == "C") return length >= 1 && length <= 254;
  if (type == "N" || type == "F") return length >= 1 && length <= 19;
  return true;  // D, L and M have a fixed width that the engine sets
}

// Decimals need a digit and the point beside them, as the engine creates them.
bool DecimalsFit(std::string_view type, int length, int decimals) {
  if (type == "N" || type == "F") return decimals == 0 || (decimals > 0 && decimals <= length - 2);
  return true;
}

// The bytes a field takes in the record, as the engine creates it.
int StoredWidth(const DdfField& field) {
  if (field.type == "D") return 8;
  if (field.type == "L") return 1;
  if (field.type == "M") return field.length == 4 ? 4 : 10;
  return field.length;
}

constexpr int kMaxRecordLength = 65535;

// The longest key expression an index file holds: the NTX header keeps 255
// characters and its NUL, the CDX tag header 510 with two NULs.
size_t MaxKeyExpression() { return oMainWindow().cADS_TableType == "CDX" ? 510 : 255; }
constexpr size_t kShownExpression = 60;  // of a refused expression in the message

std::string Thousands(double n) { return plat::xbase::Transform(plat::Value(n), "@E 999,999"); }

class Reader {
 public:
  Reader(const std::string& text, DdfDescription& out) : text_(text), out_(out) {}

  bool Path() {
    const size_t marker = text_.find("#PFAD#");
    if (marker == std::string::npos) {
      DdfReaderError({"Fehler beim Einlesen der DDF-Datei!", "Kein #Pfad# - Eintrag!"});
      return false;
    }
    size_t from = marker + 6;
    std::optional<std::string> path = Cut(text_, from, "#");
    if (!path) {
      DdfReaderError(
          {"Fehler beim Einlesen der DDF-Datei!", "Kein Ende des #Pfad# - Eintrags gefunden!"});
      return false;
    }
    if (path->empty() || path->back() != '\\') *path += '\\';
    out_.cPfad = StrTran(*path, "%TONVERA%", PublicVars().Tonvera);
    return true;
  }

  bool Fields() {
    for (int n = 1; n <= kMaxDdfFields; ++n) {
      const std::string marker = "#FELD" + std::to_string(n) + "#";
      const size_t at = text_.find(marker);
      if (at == std::string::npos) return true;
      const std::string nr = "Feld Nr.: " + std::to_string(n);
      size_t from = at + marker.size();
      const std::optional<std::string> name = Cut(text_, from, "#");
      if (!name) {
        DdfReaderError(
            {"Fehler beim Einlesen der Feldnamen!", nr, "Kein Ende des Feldnamen gefunden!"});
        return false;
      }
      const std::optional<std::string> type = Cut(text_, from, "#");
      if (!type) {
        DdfReaderError(
            {"Fehler beim Einlesen der Feldtypen!", nr, "Kein Ende des Feldtyps gefunden!"});
        return false;
      }
      const std::optional<std::string> length = Cut(text_, from, "#");
      if (!length) {
        DdfReaderError(
            {"Fehler beim Einlesen der Feldlängen!", nr, "Kein Ende der Feldlänge gefunden!"});
        return false;
      }
      const std::optional<std::string> decimals = Cut(text_, from, "##");
      if (!decimals) {
        DdfReaderError({"Fehler beim Einlesen der Nachkommastellen!", nr});
        return false;
      }
      DdfField field{*name, *type, Number(*length), Number(*decimals)};
      if (!IsName(field.name, 10) || !IsLetter(field.name[0]) || HasField(field.name)) {
        DdfReaderError(
            {"Fehler beim Einlesen der Feldnamen!", nr, "Ungültiger Wert: " + field.name});
        return false;
      }
      if (!IsCreatableType(field.type)) {
        DdfReaderError(
            {"Fehler beim Einlesen der Feldtypen!", nr, "Ungültiger Wert: " + field.type});
        return false;
      }
      if (!LengthFits(field.type, field.length)) {
        DdfReaderError({"Fehler beim Einlesen der Feldlängen!", nr, "Ungültiger Wert: " + *length});
        return false;
      }
      if (!DecimalsFit(field.type, field.length, field.decimals)) {
        DdfReaderError(
            {"Fehler beim Einlesen der Nachkommastellen!", nr, "Ungültiger Wert: " + *decimals});
        return false;
      }
      // A record holds at most 65535 bytes, the deletion mark included.
      record_length_ += StoredWidth(field);
      if (record_length_ > kMaxRecordLength) {
        DdfReaderError({"Fehler beim Einlesen der Feldlängen!", nr, "Ungültiger Wert: " + *length});
        return false;
      }
      out_.aFelder.push_back(std::move(field));
    }
    return true;
  }

  bool Keys() {
    for (int n = 1; n <= kMaxDdfKeys; ++n) {
      const std::string marker = "#KEY" + std::to_string(n) + "#";
      const size_t at = text_.find(marker);
      if (at == std::string::npos) return true;
      const std::string nr = "Key Nr.: " + std::to_string(n);
      size_t from = at + marker.size();
      const std::optional<std::string> name = Cut(text_, from, "#");
      if (!name) {
        DdfReaderError(
            {"Fehler beim Einlesen der Keynamen!", nr, "Kein Ende des Keynamen gefunden!"});
        return false;
      }
      const std::optional<std::string> expression = Cut(text_, from, "#");
      if (!expression) {
        DdfReaderError({"Fehler beim Einlesen der Keybeschreibungen!", nr,
                        "Kein Ende der Beschreibung gefunden!"});
        return false;
      }
      // Key names become file names: nothing that leaves the folder.
      if (!IsName(*name, 10) || HasKey(*name)) {
        DdfReaderError({"Fehler beim Einlesen der Keynamen!", nr, "Ungültiger Wert: " + *name});
        return false;
      }
      // No longer than the index file holds; a longer one could also nest
      // deeper than the expression parser may recurse.
      if (expression->size() > MaxKeyExpression()) {
        DdfReaderError({"Fehler beim Einlesen der Keybeschreibungen!", nr,
                        "Ungültiger Wert: " + expression->substr(0, kShownExpression) + "..."});
        return false;
      }
      out_.aKeys.push_back({*name, *expression});
    }
    return true;
  }

 private:
  bool HasField(std::string_view name) const {
    for (const DdfField& f : out_.aFelder) {
      if (f.name == name) return true;
    }
    return false;
  }
  bool HasKey(std::string_view name) const {
    for (const DdfKey& k : out_.aKeys) {
      if (k.name == name) return true;
    }
    return false;
  }

  const std::string& text_;
  DdfDescription& out_;
  int record_length_ = 1;  // the deletion mark and the fields read so far
};

// The table name: the text between the last separator and the first ".DDF",
// in upper case as the tables' file names are.
bool TableName(std::string_view file_name, DdfDescription& out) {
  const std::string_view before = file_name.substr(0, FindExtension(file_name, ".DDF"));
  const size_t slash = LastSeparator(before);
  if (slash == std::string_view::npos) {
    DdfReaderError({"Fehler beim Ermitteln des Zieldatei-Namens!", "Kein '\\'gefunden!"});
    return false;
  }
  const std::string name = Upper(before.substr(slash + 1));
  // The name becomes the table's file name, so it keeps to name characters.
  if (!IsName(name, 6)) {
    DdfReaderError({"Fehlerhafter Zieldatei-Namen:", name});
    return false;
  }
  out.cDatei = name;
  return true;
}

}  // namespace

bool READ_DDF(std::string_view file_name, DdfDescription& description, bool show_messages) {
  description = {};
  const std::string file = TakenPath(file_name);
  if (FindExtension(file, ".DDF") == std::string::npos || file.find('*') != std::string::npos) {
    if (show_messages) DdfReaderError({"Ungültiger DDF-Datei-Name!"});
    return false;
  }
  if (!plat::os::FileExists(file)) {
    if (show_messages) DdfReaderError({"DDF-Datei nicht gefunden!"});
    return false;
  }
  const double size = JUV_FILESIZE(file);
  plat::os::OsResult<std::string> read = plat::os::ReadWholeFile(file);
  if (!read.ok()) {
    DdfReaderError(
        {"Fehler beim Öffnen der DDF-Datei!", "Fehler-Nummer: " + std::to_string(read.code())});
    return false;
  }
  bool ok = true;
  std::string text;
  if (static_cast<double>(read->size()) < size) {
    DdfReaderError({"Fehler beim Einlesen der DDF-Datei!", "Größe: " + Thousands(size) + " Bytes",
                    "Gelesen: " + Thousands(static_cast<double>(read->size())) + " Bytes"});
    ok = false;
  } else {
    text = Upper(*read);
  }
  Reader reader(text, description);
  if (ok) ok = reader.Path();
  // The name is derived even after a failure and may add its own message.
  if (!TableName(file, description)) ok = false;
  if (ok) ok = reader.Fields();
  if (ok) ok = reader.Keys();
  if (!ok) description = {};
  return ok;
}

}  // namespace juv::dbcopy
