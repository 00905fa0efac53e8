#include "util/convert/table_text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/thread_settings.h"
#include "platform/table/field_codec.h"
#include "platform/table/work_area.h"
#include "platform/text/cp858.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv::convert {
namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kShownItem = 60;  // characters of a refused value in the message

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replace) {
  if (text.find(search) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out.append(replace);
    from = at + search.size();
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Separator and marker inside a value would cut or break the line.
void EscapeText(std::string& text) {
  static const std::string kUmbruchUpper = UpperAscii(kUmbruch);
  static const std::string kTrennerUpper = UpperAscii(kTrenner);
  ReplaceAll(text, kUmbruch, kUmbruchUpper);
  ReplaceAll(text, kTrenner, kTrennerUpper);
}

// A whole decimal number without sign: "0", "17".
std::optional<long> PlainNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "-12.5", "0.0000", "7": an optional minus, digits, an optional point with
// digits after it.
bool NumberText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const size_t digits_from = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits_from) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  const size_t decimals_from = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == text.size() && i > decimals_from;
}

std::string Shown(std::string_view item) {
  return std::string(item.substr(0, kShownItem)) + (item.size() > kShownItem ? "..." : "");
}

std::vector<std::string> ValueError(const TextField& field, std::string_view item) {
  return {"Fehler Feldwert: " + field.name + " (" + std::string(1, field.type) + "," +
              std::to_string(field.length) + "," + std::to_string(field.decimals) + ")",
          "Wert: >" + Shown(item) + "<"};
}

// Width of the fields some tables keep right-aligned, 0 for all others.
int RightAlignedWidth(std::string_view table, std::string_view field) {
  if (StartsWith(table, "SMAT03") && (StartsWith(field, "IST") || StartsWith(field, "SOLL"))) {
    return 3;
  }
  if (StartsWith(table, "SBAUF2") && (StartsWith(field, "RAUS") || StartsWith(field, "REIN"))) {
    return 3;
  }
  if (StartsWith(table, "SRUND") && StartsWith(field, "BISMIN")) return 4;
  return 0;
}

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

std::optional<plat::Value> DateValue(std::string_view item) {
  if (item.find_first_not_of(" .") == std::string_view::npos) return plat::Value(plat::Date());
  // The usual "DD.MM.YYYY" without the picture machinery: every date field
  // of every record comes through here.
  const plat::ThreadSettings& settings = plat::CurrentSettings();
  if (settings.century && settings.date_format == "dd.mm.yyyy" && item.size() == 10 &&
      item[2] == '.' && item[5] == '.' && Digits(item.substr(0, 2)) && Digits(item.substr(3, 2)) &&
      Digits(item.substr(6, 4))) {
    const plat::Date date = plat::Date::FromYmd(
        Number(item.substr(6, 4)), Number(item.substr(3, 2)), Number(item.substr(0, 2)));
    if (date.empty()) return std::nullopt;
    return plat::Value(date);
  }
  if (item.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  const plat::Date date = plat::xbase::Ctod(item);
  if (date.empty()) return std::nullopt;
  // Ctod takes "31.02.2024" as no date, but also reads stray digits; the
  // text must be the date written back.
  const plat::Date again = plat::xbase::Ctod(plat::xbase::Dtoc(date));
  if (again != date) return std::nullopt;
  return plat::Value(date);
}

// Text that fits the field decides nothing further; returns the reason when
// it does not.
bool Fits(const TextField& field, const std::string& text) {
  return field.type == 'M' || static_cast<int>(text.size()) <= field.length;
}

std::optional<std::string> CheckField(const TextField& field) {
  if (field.name.empty() || field.name.size() > 10) return "Feldname falsch: " + field.name;
  for (char c : field.name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return "Feldname falsch: " + field.name;
  }
  switch (field.type) {
    case 'C':
      if (field.length < 1 || field.length > 254 || field.decimals != 0) break;
      return std::nullopt;
    case 'N':
      if (field.length < 1 || field.length > 20 || field.decimals < 0 ||
          (field.decimals > 0 && field.decimals > field.length - 2)) {
        break;
      }
      return std::nullopt;
    case 'D':
      if (field.length != 8 || field.decimals != 0) break;
      return std::nullopt;
    case 'L':
      if (field.length != 1 || field.decimals != 0) break;
      return std::nullopt;
    case 'M':
      if (field.length < 4 || field.length > 10 || field.decimals != 0) break;
      return std::nullopt;
    default:
      return "Feldtyp unbekannt: " + std::string(1, field.type);
  }
  return "Feldlänge falsch: " + field.name + " " + std::to_string(field.length) + "," +
         std::to_string(field.decimals);
}

// The value an import takes from one item, or none when it refuses it.
std::optional<plat::Value> ItemValue(const TextField& field, std::string_view item,
                                     std::string_view table, CodePage option) {
  const int aligned = field.type == 'C' ? RightAlignedWidth(table, field.name) : 0;
  if (aligned > 0) {
    if (static_cast<int>(item.size()) > aligned) return std::nullopt;
    std::string text = plat::xbase::PadL(item, aligned);
    if (!Fits(field, text)) return std::nullopt;
    return plat::Value(std::move(text));
  }
  switch (field.type) {
    case 'C':
    case 'M': {
      std::string text(item);
      ReplaceAll(text, kUmbruch, "\r\n");
      if (option != CodePage::kNone) text = ConvertCodePage(text, option);
      if (!Fits(field, text)) return std::nullopt;
      return field.type == 'M' ? plat::Value::MakeMemo(std::move(text))
                               : plat::Value(std::move(text));
    }
    case 'D':
      return DateValue(item);
    case 'N': {
      double number = 0;
      if (!item.empty()) {
        if (!NumberText(item)) return std::nullopt;
        number = plat::xbase::Val(item);
        // Room for sign, whole digits, point and the field's decimals; a
        // value that rounds up into one more digit is refused by the table.
        const size_t point = item.find('.');
        std::string_view whole = item.substr(0, point);
        const bool negative = !whole.empty() && whole[0] == '-';
        if (negative) whole.remove_prefix(1);
        while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
        const size_t needed = (negative ? 1 : 0) + whole.size() +
                              (field.decimals > 0 ? 1 + static_cast<size_t>(field.decimals) : 0);
        if (needed > static_cast<size_t>(field.length)) return std::nullopt;
      }
      return plat::Value(number);
    }
    case 'L':
      if (item == "T" || item == "t" || item == "Y" || item == "y") return plat::Value(true);
      if (item.empty() || item == "F" || item == "f" || item == "N" || item == "n") {
        return plat::Value(false);
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool HasHighBytes(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// True when `text` comes back from the code-page option and its inverse.
bool SurvivesCodePage(std::string_view text, CodePage option) {
  if (option == CodePage::kNone || !HasHighBytes(text)) return true;
  return ConvertCodePage(ConvertCodePage(text, option), InverseCodePage(option)) == text;
}

bool HasSeparator(std::string_view text) {
  return text.find(kTrenner) != std::string_view::npos ||
         text.find(kUmbruch) != std::string_view::npos;
}

// The reasons a text value changes on its way (stored: as the table holds it).
unsigned TextLosses(const TextField& field, std::string_view stored, std::string_view written,
                    bool aligned, CodePage option) {
  unsigned losses = 0;
  if (!SurvivesCodePage(written, option)) losses |= kLossCodePage;
  if (HasSeparator(stored)) losses |= kLossSeparator;
  if (aligned) {
    if (losses == 0) losses |= kLossAlignment;
  } else if (field.type == 'M' ? plat::xbase::AllTrim(stored).size() != stored.size()
                               : !stored.empty() && stored[0] == ' ' &&
                                     stored.find_first_not_of(' ') != std::string_view::npos) {
    losses |= kLossBlanks;
  }
  return losses;
}

// What an import of `written` (the value text of field `position`) would
// store, compared with what the area holds: the reasons of a difference.
unsigned RoundTripLosses(plat::table::WorkArea& area, int position, const TextField& field,
                         const plat::Value& value, const std::string& written,
                         std::string_view table, CodePage option) {
  const bool text = field.type == 'C' || field.type == 'M';
  std::string item = written;
  if (text) {
    ReplaceAll(item, "\r\n", kUmbruch);
    if (option != CodePage::kNone) item = ConvertCodePage(item, option);
  }
  const bool aligned = field.type == 'C' && RightAlignedWidth(table, field.name) > 0;
  std::optional<plat::Value> back = ItemValue(field, item, table, InverseCodePage(option));
  if (!back) return kLossOther;
  if (field.type == 'M') {
    const std::string& stored = value.AsString();
    if (back->AsString() == stored) return 0;
    const unsigned losses = TextLosses(field, stored, written, false, option);
    return losses != 0 ? losses : kLossOther;
  }
  const plat::table::FieldDescriptor& descriptor =
      area.header().fields[static_cast<size_t>(position) - 1];
  const std::string_view stored = area.FieldBytes(position);
  std::string bytes(stored.size(), ' ');
  if (!plat::table::EncodeField(descriptor, *back, bytes.data()).ok()) return kLossOther;
  if (bytes == stored) return 0;
  switch (field.type) {
    case 'C': {
      const unsigned losses = TextLosses(field, stored, written, aligned, option);
      return losses != 0 ? losses : kLossOther;
    }
    case 'N':
      if (stored.find_first_not_of(' ') == std::string_view::npos) return kLossEmptyNumber;
      // Stars are another program's overflow: the table reads them as 0.
      return written.empty() || stored.find_first_not_of(" *") == std::string_view::npos
                 ? kLossNoNumber
                 : kLossNumber;
    case 'D':
      return kLossDate;
    case 'L':
      return kLossLogical;
    default:
      return kLossOther;
  }
}

// SplitItems without copying: views into `line`.
void SplitViews(std::string_view line, std::vector<std::string_view>& items) {
  items.clear();
  size_t from = 0;
  for (size_t at = line.find(kTrenner); at != std::string_view::npos;
       at = line.find(kTrenner, from)) {
    items.push_back(line.substr(from, at - from));
    from = at + kTrenner.size();
  }
  if (from < line.size()) items.push_back(line.substr(from));
}

}  // namespace

std::string ConvertCodePage(std::string_view text, CodePage option) {
  switch (option) {
    case CodePage::kToAnsi:
      return plat::text::Oem858ToCp1252(text);
    case CodePage::kToOem:
      return plat::text::Cp1252ToOem858(text);
    case CodePage::kNone:
      break;
  }
  return std::string(text);
}

std::string CountLine(uint64_t records) {
  return std::string(kAnzahlTag) + std::string(kTrenner) + std::to_string(records);
}

std::string KeyLine(int number, std::string_view expression) {
  return std::string(kKeyTag) + std::to_string(number) + "]]" + std::string(kTrenner) +
         std::string(expression);
}

std::string FieldLine(int number, const TextField& field) {
  const std::string sep(kTrenner);
  return std::string(kFeldTag) + std::to_string(number) + "]]" + sep + field.name + sep +
         std::string(1, field.type) + sep + std::to_string(field.length) + sep +
         std::to_string(field.decimals);
}

std::string ValueText(const TextField& field, const plat::Value& value) {
  switch (field.type) {
    case 'C':
    case 'M': {
      const std::string& stored = value.AsString();
      std::string text = field.type == 'C' && StartsWith(field.name, "KFZ")
                             ? stored
                             : plat::xbase::AllTrim(stored);
      EscapeText(text);
      return text;
    }
    case 'D':
      return plat::xbase::Dtoc(value.AsDate());
    case 'N': {
      // Stars stand for a value the field cannot show (no number, or one too
      // wide): the import reads no number from them, but reads empty as 0.
      std::string text =
          plat::xbase::LTrim(plat::xbase::Str(value.AsNumber(), field.length, field.decimals));
      if (!NumberText(text)) text.clear();
      return text;
    }
    case 'L':
      return value.AsLogical() ? "T" : "F";
    default:
      return std::string();
  }
}

std::vector<TextField> FieldsOf(plat::table::WorkArea& area) {
  std::vector<TextField> fields;
  for (const plat::table::FieldDescriptor& f : area.header().fields) {
    fields.push_back({f.name, f.type, f.length, f.decimals});
  }
  return fields;
}

namespace {

// The record line; with `lost`, every value that would not come back.
plat::Result<std::string> BuildRecordLine(plat::table::WorkArea& area,
                                          const std::vector<TextField>& fields,
                                          std::string_view table, CodePage option,
                                          std::vector<LostValue>* lost) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TextField& field = fields[i];
    const int position = static_cast<int>(i) + 1;
    const bool kfz = StartsWith(field.name, "KFZ");
    if (field.type == 'C' &&
        (lost == nullptr || (!kfz && RightAlignedWidth(table, field.name) == 0))) {
      // The stored bytes, without making a Value of every text field.
      std::string_view stored = area.FieldBytes(position);
      std::string text;
      if (kfz) {
        text.assign(stored);
      } else {
        const size_t first = stored.find_first_not_of(' ');
        if (first != std::string_view::npos) {
          const size_t last = stored.find_last_not_of(' ');
          text.assign(stored.substr(first, last - first + 1));
        }
      }
      if (lost != nullptr) {
        // Trailing blanks come back as the field's padding: only these change.
        const unsigned losses = TextLosses(field, stored, text, false, option);
        if (losses != 0) lost->push_back({i, losses});
      }
      EscapeText(text);
      line += text;
    } else {
      plat::Result<plat::Value> value = area.Get(position);
      if (!value.ok()) return value.status();
      const std::string text = ValueText(field, *value);
      if (lost != nullptr) {
        const unsigned losses = RoundTripLosses(area, position, field, *value, text, table, option);
        if (losses != 0) lost->push_back({i, losses});
      }
      line += text;
    }
    line += kTrenner;
  }
  line += area.deleted() ? kGeloescht : kAktiv;
  ReplaceAll(line, "\r\n", kUmbruch);
  return line;
}

// A record line the import would refuse as too long: its longest text and
// memo values are emptied until it fits, and named. The code-page option
// keeps the length, one byte a character.
void FitLine(RecordText& record, const std::vector<TextField>& fields) {
  std::vector<std::string_view> items;
  SplitViews(record.line, items);  // the values, then the status
  if (items.size() != fields.size() + 1) return;
  std::vector<bool> emptied(fields.size(), false);
  size_t length = record.line.size();
  while (length + 2 > kMaxLineBytes) {
    size_t longest = fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (emptied[i] || (fields[i].type != 'C' && fields[i].type != 'M')) continue;
      if (longest == fields.size() || items[i].size() > items[longest].size()) longest = i;
    }
    if (longest == fields.size() || items[longest].empty()) break;
    emptied[longest] = true;
    length -= items[longest].size();
  }
  std::string line;
  line.reserve(length);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!emptied[i]) line += items[i];
    line += kTrenner;
  }
  line += items.back();
  std::vector<LostValue> lost;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (emptied[i]) {
      lost.push_back({i, kLossTooLong});
      continue;
    }
    for (const LostValue& value : record.lost) {
      if (value.field == i) lost.push_back(value);
    }
  }
  record.line = std::move(line);
  record.lost = std::move(lost);
}

}  // namespace

CodePage InverseCodePage(CodePage option) {
  switch (option) {
    case CodePage::kToAnsi:
      return CodePage::kToOem;
    case CodePage::kToOem:
      return CodePage::kToAnsi;
    case CodePage::kNone:
      break;
  }
  return CodePage::kNone;
}

std::string LossText(unsigned losses) {
  static constexpr std::pair<unsigned, const char*> kTexts[] = {
      {kLossCodePage, "Zeichen fehlt in der Ziel-Codepage"},
      {kLossBlanks, "Leerzeichen am Anfang/Ende entfällt"},
      {kLossAlignment, "Ausrichtung ändert sich"},
      {kLossSeparator, "Trennzeichen wird groß geschrieben"},
      {kLossEmptyNumber, "leere Zahl wird 0"},
      {kLossNumber, "Zahl anders gespeichert"},
      {kLossDate, "kein gültiges Datum, wird leer"},
      {kLossLogical, "kein gültiger Wahrheitswert"},
      {kLossOther, "Wert ändert sich"},
      {kLossTooLong, "Satz zu lang für eine Zeile, Wert entfällt"},
      {kLossNoNumber, "keine darstellbare Zahl, wird 0"},
  };
  std::string text;
  for (const auto& [bit, words] : kTexts) {
    if ((losses & bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += words;
  }
  return text;
}

plat::Result<std::string> RecordLine(plat::table::WorkArea& area,
                                     const std::vector<TextField>& fields) {
  return BuildRecordLine(area, fields, {}, CodePage::kNone, nullptr);
}

plat::Result<RecordText> CheckedRecordLine(plat::table::WorkArea& area,
                                           const std::vector<TextField>& fields,
                                           std::string_view table, CodePage option) {
  RecordText record;
  plat::Result<std::string> line = BuildRecordLine(area, fields, table, option, &record.lost);
  if (!line.ok()) return line.status();
  record.line = std::move(*line);
  if (record.line.size() + 2 > kMaxLineBytes) FitLine(record, fields);
  return record;
}

std::vector<std::string> SplitItems(std::string_view line, std::string_view separator) {
  std::vector<std::string> items;
  size_t from = 0;
  for (size_t at = line.find(separator); at != std::string_view::npos;
       at = line.find(separator, from)) {
    items.emplace_back(line.substr(from, at - from));
    from = at + separator.size();
  }
  if (from < line.size()) items.emplace_back(line.substr(from));
  return items;
}

bool TextLineReader::Fill() {
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  plat::os::OsResult<std::string> chunk = file_.Read(kReadChunk);
  if (!chunk.ok()) {
    read_error_ = true;
    return false;
  }
  if (chunk->empty()) eof_ = true;
  buffer_ += *chunk;
  return true;
}

TextLineReader::Outcome TextLineReader::Next(std::string& line) {
  if (read_error_) return Outcome::kReadError;
  size_t search_from = pos_;
  for (;;) {
    const size_t at = buffer_.find("\r\n", search_from);
    if (at != std::string::npos) {
      if (at - pos_ + 2 > kMaxLineBytes) {
        ++line_number_;
        return Outcome::kTooLong;
      }
      line.assign(buffer_, pos_, at - pos_);
      pos_ = at + 2;
      ++line_number_;
      return Outcome::kLine;
    }
    size_t pending = buffer_.size() - pos_;
    const bool cr_last = pending > 0 && buffer_.back() == '\r';
    if (pending - (cr_last ? 1 : 0) + 2 > kMaxLineBytes) {
      ++line_number_;
      return Outcome::kTooLong;
    }
    if (eof_) {
      if (pending == 0) return Outcome::kEnd;
      line.assign(buffer_, pos_, pending);
      pos_ = buffer_.size();
      ++line_number_;
      return Outcome::kLine;
    }
    // A CR at the end may pair with an LF in the next chunk.
    const size_t seen = pending > 0 ? pending - 1 : 0;
    if (!Fill()) return Outcome::kReadError;
    search_from = seen;  // pos_ is 0 after Fill
  }
}

HeaderResult ReadHeader(TextLineReader& reader) {
  HeaderResult result;
  const auto fail = [&](std::vector<std::string> lines) {
    result.error = FormatError{std::move(lines), reader.line_number()};
    return result;
  };
  std::string line;
  for (;;) {
    const TextLineReader::Outcome outcome = reader.Next(line);
    if (outcome == TextLineReader::Outcome::kTooLong) return fail({"Too much.. ABbbruch!"});
    if (outcome != TextLineReader::Outcome::kLine) {
      return fail({"Fehler Lesen Dateibeschreibung - Abbruch!"});
    }
    const std::vector<std::string> items = SplitItems(line);
    if (items.size() != 1 && items.size() != 2 && items.size() != 5) {
      return fail({"Fehler Lesen Dateibeschreibung - Abbruch!"});
    }
    const std::string& tag = items[0];
    if (tag == kEndeTag) {
      if (items.size() != 1) return fail({"Fehler Datei-Header: " + tag});
      return result;
    }
    if (StartsWith(tag, kAnzahlTag)) {
      std::optional<long> count;
      if (items.size() == 2) count = PlainNumber(items[1]);
      if (!count || tag != kAnzahlTag || result.header.count) {
        return fail({"Fehler Datei-Header: " + tag});
      }
      result.header.count = static_cast<uint64_t>(*count);
    } else if (StartsWith(tag, kKeyTag)) {
      if (items.size() != 2 || plat::xbase::AllTrim(items[1]).empty()) {
        return fail({"Fehler Datei-Header: " + tag});
      }
      if (static_cast<int>(result.header.keys.size()) >= kMaxKeys) {
        return fail({"Mehr als " + std::to_string(kMaxKeys) + " Schlüssel - Abbruch!"});
      }
      // Refused before it reaches the expression compiler, which a key of
      // thousands of nested brackets would run out of stack.
      if (items[1].size() > kMaxKeyExpression) {
        return fail({"Fehler Datei-Header: " + tag, "Schlüsselausdruck zu lang"});
      }
      result.header.keys.push_back(items[1]);
      result.header.key_lines.push_back(reader.line_number());
    } else if (StartsWith(tag, kFeldTag)) {
      if (items.size() != 5) return fail({"Fehler Datei-Header: " + tag});
      const std::optional<long> length = PlainNumber(items[3]);
      const std::optional<long> decimals = PlainNumber(items[4]);
      if (items[2].size() != 1 || !length || !decimals) {
        return fail({"Fehler Datei-Header: " + tag});
      }
      TextField field{UpperAscii(items[1]), items[2][0], static_cast<int>(*length),
                      static_cast<int>(*decimals)};
      if (std::optional<std::string> why = CheckField(field)) {
        return fail({"Fehler Datei-Header: " + tag, *why});
      }
      for (const TextField& other : result.header.fields) {
        if (other.name == field.name) {
          return fail({"Fehler Datei-Header: " + tag, "Feldname doppelt: " + field.name});
        }
      }
      if (static_cast<int>(result.header.fields.size()) >= kMaxFields) {
        return fail({"Fehler Datei-Header: " + tag, "Zu viele Felder"});
      }
      result.header.fields.push_back(std::move(field));
    } else {
      return fail({"Fehler Datei-Header: " + tag});
    }
  }
}

RecordResult ParseRecordLine(std::string_view line, const std::vector<TextField>& fields,
                             std::string_view table, CodePage option) {
  RecordResult result;
  if (line.empty()) {
    result.error = std::vector<std::string>{"Fehler Satzzeile: leere Zeile"};
    return result;
  }
  thread_local std::vector<std::string_view> items;
  SplitViews(line, items);
  if (items.size() != fields.size() + 1) {
    result.error = std::vector<std::string>{"Fehler Satzzeile: " + std::to_string(items.size()) +
                                            " Werte statt " + std::to_string(fields.size() + 1)};
    return result;
  }
  // Anything else is no status: taken as deleted, the next pack would
  // remove a live record.
  const std::string_view status = items.back();
  if (status != kAktiv && status != kGeloescht) {
    result.error = std::vector<std::string>{"Fehler Satzzeile: unbekannter Status",
                                            "Status: >" + Shown(status) + "<"};
    return result;
  }
  result.record.values.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    std::optional<plat::Value> value = ItemValue(fields[i], items[i], table, option);
    if (!value) {
      result.error = ValueError(fields[i], items[i]);
      result.record.values.clear();
      return result;
    }
    result.record.values.push_back(std::move(*value));
  }
  result.record.deleted = status == kGeloescht;
  return result;
}

}  // namespace juv::convert
