#include "util/convert/table_text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/thread_settings.h"
#include "platform/table/field_class.h"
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

std::string TableTextFormatShown(std::string_view item) {
  return std::string(item.substr(0, kShownItem)) + (item.size() > kShownItem ? "..." : "");
}

std::vector<std::string> ValueError(const TextField& field, std::string_view item) {
  return {"Fehler Feldwert: " + field.name + " (" + std::string(1, field.type) + "," +
              std::to_string(field.length) + "," + std::to_string(field.decimals) + ")",
          "Wert: >" + TableTextFormatShown(item) + "<"};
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

// Text that fits the field decides nothing further.
bool Fits(const TextField& field, const std::string& text) {
  return field.type == 'M' || static_cast<int>(text.size()) <= field.length;
}

// A name the import takes: what the table layer can store in a field
// descriptor and the header line can hold, not all blanks.
bool NameAllowed(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(plat::table::kMaxFieldNameLength)) {
    return false;
  }
  if (name.find_first_not_of(' ') == std::string_view::npos) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> CheckField(const TextField& field) {
  if (!NameAllowed(field.name)) return "Feldname falsch: " + field.name;
  switch (field.type) {
    case 'C':
      // Wider than 255 with the high byte in the decimals, as Clipper keeps it.
      if (field.length < 1 || field.length > 65535 || field.decimals != 0) break;
      return std::nullopt;
    case 'N':
    case 'F':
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
      if ((field.length != 4 && field.length != 10) || field.decimals != 0) break;
      return std::nullopt;
    default:
      return "Feldtyp unbekannt: " + std::string(1, field.type);
  }
  return "Feldlänge falsch: " + field.name + " " + std::to_string(field.length) + "," +
         std::to_string(field.decimals);
}

// ---- Numbers: decimal text, never a double ----

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsNumber(const plat::table::NumberBytes& number) {
  return number.cls == plat::table::FieldClass::kValue ||
         number.cls == plat::table::FieldClass::kExtraDecimals;
}

// The bytes an import stores for a number item; none when it refuses it.
// The item's digits as they stand, right-aligned, without zeros beyond the
// field's decimals; `rounded` is set when decimals the field cannot hold
// were rounded away to fit.
std::optional<std::string> NumberBytes(const TextField& field, std::string_view item,
                                       bool* rounded) {
  const size_t width = static_cast<size_t>(field.length);
  if (item.empty()) return std::string(width, ' ');
  if (TrimBlanks(item).size() != item.size()) return std::nullopt;
  if (!IsNumber(plat::table::ClassifyNumber(item, field.decimals))) return std::nullopt;
  std::string text(item);
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    // The older form writes 4 decimals whatever the field says: zeros
    // beyond the field's decimals are no part of the value.
    const size_t places = static_cast<size_t>(field.decimals);
    while (text.size() - point - 1 > places && text.back() == '0') text.pop_back();
    if (text.size() == point + 1 && item.size() > text.size()) text.pop_back();
    if (text.size() > width && text.size() - point - 1 > places) {
      *rounded = true;
      text = plat::table::RoundDecimalText(
          plat::table::ClassifyNumber(text, field.decimals).text, field.decimals);
    }
  }
  if (text.size() > width) return std::nullopt;
  return std::string(width - text.size(), ' ') + text;
}

// ---- Dates and logicals ----

std::optional<plat::Date> DateValue(std::string_view item) {
  if (item.find_first_not_of(" .") == std::string_view::npos) return plat::Date();
  // The usual "DD.MM.YYYY" without the picture machinery: every date field
  // of every record comes through here.
  const plat::ThreadSettings& settings = plat::CurrentSettings();
  if (settings.century && settings.date_format == "dd.mm.yyyy" && item.size() == 10 &&
      item[2] == '.' && item[5] == '.' && Digits(item.substr(0, 2)) && Digits(item.substr(3, 2)) &&
      Digits(item.substr(6, 4))) {
    const plat::Date date = plat::Date::FromYmd(
        Number(item.substr(6, 4)), Number(item.substr(3, 2)), Number(item.substr(0, 2)));
    if (date.empty()) return std::nullopt;
    return date;
  }
  if (item.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  const plat::Date date = plat::xbase::Ctod(item);
  if (date.empty()) return std::nullopt;
  // Ctod takes "31.02.2024" as no date, but also reads stray digits; the
  // text must be the date written back.
  const plat::Date again = plat::xbase::Ctod(plat::xbase::Dtoc(date));
  if (again != date) return std::nullopt;
  return date;
}

// The letters xBase programs store in a logical field; "?" and the blank
// are "not set".
constexpr std::string_view kLogicalLetters = "TtYyFfNn?";

// What the import stores for one item (the field's bytes; the memo's text
// for M), or none when it refuses the item. `rounded` as NumberBytes.
std::optional<std::string> ItemField(const TextField& field, std::string_view item,
                                     std::string_view table, CodePage option, bool* rounded) {
  const size_t width = static_cast<size_t>(field.length);
  const int aligned = field.type == 'C' ? RightAlignedWidth(table, field.name) : 0;
  if (aligned > 0) {
    if (static_cast<int>(item.size()) > aligned) return std::nullopt;
    std::string text = plat::xbase::PadL(item, aligned);
    if (!Fits(field, text)) return std::nullopt;
    text.resize(width, ' ');
    return text;
  }
  switch (field.type) {
    case 'C':
    case 'M': {
      std::string text(item);
      ReplaceAll(text, kUmbruch, "\r\n");
      if (option != CodePage::kNone) text = ConvertCodePage(text, option);
      if (!Fits(field, text)) return std::nullopt;
      if (field.type == 'C') text.resize(width, ' ');
      return text;
    }
    case 'D': {
      const std::optional<plat::Date> date = DateValue(item);
      if (!date) return std::nullopt;
      return date->Dtos();
    }
    case 'N':
    case 'F':
      return NumberBytes(field, item, rounded);
    case 'L':
      if (item.empty()) return std::string(" ");
      if (item.size() == 1 && kLogicalLetters.find(item[0]) != std::string_view::npos) {
        return std::string(item);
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
  } else if (field.type == 'C' && StartsWith(field.name, "KFZ")) {
    // Written with their blanks: none is lost.
  } else if (field.type == 'M' ? plat::xbase::AllTrim(stored).size() != stored.size()
                               : !stored.empty() && stored[0] == ' ' &&
                                     stored.find_first_not_of(' ') != std::string_view::npos) {
    losses |= kLossBlanks;
  }
  return losses;
}

// What an import of `written` (the value text of a field) would store,
// compared with what the table holds (`stored`: the field's bytes, the
// memo's text for M): the reasons of a difference, kLossRefused when the
// import would refuse the item.
unsigned RoundTripLosses(const TextField& field, std::string_view stored,
                         const std::string& written, std::string_view table, CodePage option) {
  std::string item = written;
  ReplaceAll(item, "\r\n", kUmbruch);
  if (option != CodePage::kNone) item = ConvertCodePage(item, option);
  bool rounded = false;
  const std::optional<std::string> back =
      ItemField(field, item, table, InverseCodePage(option), &rounded);
  if (!back) return kLossRefused;
  if (*back == stored) return 0;
  switch (field.type) {
    case 'C':
    case 'M': {
      const bool aligned = field.type == 'C' && RightAlignedWidth(table, field.name) > 0;
      const unsigned losses = TextLosses(field, stored, written, aligned, option);
      return losses != 0 ? losses : kLossOther;
    }
    case 'N':
    case 'F':
      if (!IsNumber(plat::table::ClassifyNumber(stored, field.decimals))) return kLossNoNumber;
      return rounded ? kLossRounded : kLossNumber;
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

std::string ValueText(const TextField& field, std::string_view stored) {
  switch (field.type) {
    case 'C':
    case 'M': {
      // A DBT memo ends at its first 0x1A: such a memo cannot come back.
      if (field.type == 'M' && stored.find('\x1A') != std::string_view::npos) return {};
      std::string text = field.type == 'C' && StartsWith(field.name, "KFZ")
                             ? std::string(stored)
                             : plat::xbase::AllTrim(stored);
      EscapeText(text);
      return text;
    }
    case 'D': {
      const plat::table::DateBytes date = plat::table::ClassifyDate(stored);
      return plat::xbase::Dtoc(date.cls == plat::table::FieldClass::kValue
                                   ? plat::Date::FromYmd(date.year, date.month, date.day)
                                   : plat::Date());
    }
    case 'N':
    case 'F':
      // The digits as stored, so that they come back byte for byte.
      if (!IsNumber(plat::table::ClassifyNumber(stored, field.decimals))) return {};
      return std::string(TrimBlanks(stored));
    case 'L': {
      const plat::table::LogicalBytes logical = plat::table::ClassifyLogical(stored);
      if (logical.cls == plat::table::FieldClass::kNotALogical) {
        return "F";  // what every xBase program reads from another byte
      }
      // "?" and the blank are both "not set", but not the same bytes.
      return std::string(TrimBlanks(stored.substr(0, 1)));
    }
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
  std::string memo;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TextField& field = fields[i];
    const int position = static_cast<int>(i) + 1;
    std::string_view stored;
    if (field.type == 'M') {
      plat::Result<plat::Value> value = area.Get(position);
      if (!value.ok()) {
        // A pointer past the memo file is damage of this one value: it is
        // left out and named. Any other failure says nothing about the
        // bytes and fails the table.
        if (lost == nullptr || plat::table::ClassifyMemoRead(value.status()) !=
                                   plat::table::FieldClass::kMemoOutOfFile ||
            value.status().kind() != plat::Status::Kind::kCorruption) {
          return value.status();
        }
        lost->push_back({i, kLossMemoOutOfFile});
        line += kTrenner;
        continue;
      }
      memo = value->AsString();
      stored = memo;
    } else {
      // The stored bytes, without making a Value of every field.
      stored = area.FieldBytes(position);
    }
    std::string text = ValueText(field, stored);
    if (lost != nullptr) {
      unsigned losses = 0;
      if (field.type == 'M' && stored.find('\x1A') != std::string_view::npos) {
        losses = kLossEndMark;
      } else {
        losses = RoundTripLosses(field, stored, text, table, option);
        // Never an item the import refuses: the whole file would be lost.
        if (losses == kLossRefused) text.clear();
      }
      if (losses != 0) lost->push_back({i, losses});
    }
    line += text;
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
      {kLossRounded, "mehr Nachkommastellen als das Feld, wird gerundet"},
      {kLossNumber, "Zahl anders gespeichert"},
      {kLossDate, "kein gültiges Datum, wird leer"},
      {kLossLogical, "kein gültiger Wahrheitswert, wird F"},
      {kLossOther, "Wert ändert sich"},
      {kLossTooLong, "Satz zu lang für eine Zeile, Wert entfällt"},
      {kLossNoNumber, "keine Zahl, wird leer"},
      {kLossEndMark, "Memo enthält das Dateiende-Zeichen 0x1A, Wert entfällt"},
      {kLossRefused, "Wert nicht lesbar für den Import, entfällt"},
      {kLossMemoOutOfFile, "Memo außerhalb der Memodatei, Wert entfällt"},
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

namespace {

// One header line into `header`; the message lines when it is refused.
// `done` after the end line.
std::optional<std::vector<std::string>> TakeHeaderLine(std::string_view line, CodePage option,
                                                       TextHeader& header, bool& done) {
  const std::vector<std::string> items = SplitItems(line);
  if (items.size() != 1 && items.size() != 2 && items.size() != 5) {
    return std::vector<std::string>{"Fehler Lesen Dateibeschreibung - Abbruch!"};
  }
  const std::string& tag = items[0];
  const auto fail = [&tag](std::optional<std::string> why = std::nullopt) {
    std::vector<std::string> lines = {"Fehler Datei-Header: " + tag};
    if (why) lines.push_back(*why);
    return lines;
  };
  if (tag == kEndeTag) {
    if (items.size() != 1) return fail();
    done = true;
    return std::nullopt;
  }
  if (StartsWith(tag, kAnzahlTag)) {
    std::optional<long> count;
    if (items.size() == 2) count = PlainNumber(items[1]);
    if (!count || tag != kAnzahlTag || header.count) return fail();
    header.count = static_cast<uint64_t>(*count);
  } else if (StartsWith(tag, kKeyTag)) {
    if (items.size() != 2 || plat::xbase::AllTrim(items[1]).empty()) return fail();
    if (static_cast<int>(header.keys.size()) >= kMaxKeys) {
      return std::vector<std::string>{"Mehr als " + std::to_string(kMaxKeys) +
                                      " Schlüssel - Abbruch!"};
    }
    // Refused before it reaches the expression compiler, which a key of
    // thousands of nested brackets would run out of stack.
    if (items[1].size() > kMaxKeyExpression) return fail("Schlüsselausdruck zu lang");
    header.keys.push_back(ConvertCodePage(items[1], option));
  } else if (StartsWith(tag, kFeldTag)) {
    if (items.size() != 5) return fail();
    const std::optional<long> length = PlainNumber(items[3]);
    const std::optional<long> decimals = PlainNumber(items[4]);
    if (items[2].size() != 1 || !length || !decimals) return fail();
    // The table layer keeps names in upper case (ASCII letters only).
    TextField field{UpperAscii(ConvertCodePage(items[1], option)), items[2][0],
                    static_cast<int>(*length), static_cast<int>(*decimals)};
    if (std::optional<std::string> why = CheckField(field)) return fail(why);
    for (const TextField& other : header.fields) {
      if (other.name == field.name) return fail("Feldname doppelt: " + field.name);
    }
    if (static_cast<int>(header.fields.size()) >= kMaxFields) return fail("Zu viele Felder");
    header.fields.push_back(std::move(field));
  } else {
    return fail();
  }
  return std::nullopt;
}

std::string RoundTripName(std::string_view name, CodePage option) {
  return UpperAscii(ConvertCodePage(ConvertCodePage(name, option), InverseCodePage(option)));
}

// UTF-8 lead bytes and the continuation bytes they take (0: no lead).
int ContinuationBytes(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return 0;
}

}  // namespace

HeaderResult ReadHeader(TextLineReader& reader, CodePage option, Utf8Detector* detector) {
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
    if (detector != nullptr) detector->Feed(line, reader.line_number());
    bool done = false;
    std::optional<std::vector<std::string>> error =
        TakeHeaderLine(line, option, result.header, done);
    if (error) return fail(std::move(*error));
    if (done) return result;
    if (result.header.key_lines.size() < result.header.keys.size()) {
      result.header.key_lines.push_back(reader.line_number());
    }
  }
}

CheckedHeaderResult CheckedHeader(const std::vector<TextField>& fields,
                                  const std::vector<std::string>& keys, uint64_t count,
                                  CodePage option) {
  CheckedHeaderResult result;
  std::vector<std::string> taken;  // the names as the import reads them
  for (size_t i = 0; i < fields.size(); ++i) {
    TextField field = fields[i];
    std::string reason;
    if (!NameAllowed(field.name) || HasSeparator(field.name) ||
        field.name.find("\r\n") != std::string::npos) {
      field.name = "FELD" + std::to_string(i + 1);
      reason = "Feldname nicht übertragbar";
    }
    std::string back = RoundTripName(field.name, option);
    if (back != field.name && reason.empty()) reason = "Zeichen fehlt in der Ziel-Codepage";
    const auto used = [&taken](const std::string& name) {
      return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    for (int n = 2; used(back) || !NameAllowed(back); ++n) {
      const std::string suffix = "_" + std::to_string(n);
      field.name = fields[i].name.substr(
                       0, static_cast<size_t>(plat::table::kMaxFieldNameLength) - suffix.size()) +
                   suffix;
      if (!NameAllowed(field.name) || HasSeparator(field.name)) {
        field.name = "FELD" + std::to_string(i + 1) + suffix;
      }
      back = RoundTripName(field.name, option);
      reason = "Feldname doppelt";
    }
    if (!reason.empty()) result.renamed.push_back({i, reason + ", wird " + back});
    taken.push_back(back);
    result.written.push_back(std::move(field));
  }
  // The header lines as the export writes them, read as the import reads them.
  std::vector<std::string> lines = {CountLine(count)};
  for (size_t k = 0; k < keys.size(); ++k) lines.push_back(KeyLine(static_cast<int>(k) + 1, keys[k]));
  for (size_t f = 0; f < result.written.size(); ++f) {
    lines.push_back(FieldLine(static_cast<int>(f) + 1, result.written[f]));
  }
  lines.emplace_back(kEndeTag);
  TextHeader header;
  for (const std::string& line : lines) {
    std::string converted = ConvertCodePage(line, option);
    bool done = false;
    std::optional<std::vector<std::string>> error =
        converted.find("\r\n") != std::string::npos
            ? std::vector<std::string>{"Fehler Datei-Header: Zeilenende in " + line}
            : TakeHeaderLine(converted, InverseCodePage(option), header, done);
    if (error) {
      result.error = std::move(*error);
      return result;
    }
  }
  if (header.fields.empty()) result.error = std::vector<std::string>{"Fehler Datei-Header: keine Felder"};
  result.imported = header.fields;
  return result;
}

void Utf8Detector::Feed(std::string_view line, long number) {
  if (broken_) return;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) continue;
    const int more = ContinuationBytes(c);
    if (more == 0 || i + static_cast<size_t>(more) >= line.size()) {
      broken_ = true;
      return;
    }
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(line[i + static_cast<size_t>(k)]);
      if (next < 0x80 || next > 0xBF) {
        broken_ = true;
        return;
      }
    }
    // Overlong forms and the surrogates are no UTF-8 either.
    const auto second = static_cast<unsigned char>(line[i + 1]);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
      broken_ = true;
      return;
    }
    if (sequences_++ == 0) first_line_ = number;
    i += static_cast<size_t>(more);
  }
}

std::vector<std::string> Utf8Detector::Refusal(CodePage option) {
  const char* expected = option == CodePage::kToAnsi  ? "OEM (858)"
                         : option == CodePage::kToOem ? "ANSI (1252)"
                                                      : "der Tabellen";
  return {"Datei ist in UTF-8 geschrieben, nicht in der Codepage " + std::string(expected) +
          " - Abbruch!"};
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
                                            "Status: >" + TableTextFormatShown(status) + "<"};
    return result;
  }
  result.record.fields.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    bool rounded = false;
    std::optional<std::string> value = ItemField(fields[i], items[i], table, option, &rounded);
    if (!value) {
      result.error = ValueError(fields[i], items[i]);
      result.record.fields.clear();
      return result;
    }
    result.record.fields.push_back(std::move(*value));
  }
  result.record.deleted = status == kGeloescht;
  return result;
}

}  // namespace juv::convert
