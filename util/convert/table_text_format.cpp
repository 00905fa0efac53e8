#include "util/convert/table_text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/thread_settings.h"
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
      const std::string text = plat::xbase::Str(value.AsNumber(), field.length, field.decimals);
      return plat::xbase::LTrim(text);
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

plat::Result<std::string> RecordLine(plat::table::WorkArea& area,
                                     const std::vector<TextField>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TextField& field = fields[i];
    const int position = static_cast<int>(i) + 1;
    if (field.type == 'C') {
      // The stored bytes, without making a Value of every text field.
      std::string_view stored = area.FieldBytes(position);
      std::string text;
      if (StartsWith(field.name, "KFZ")) {
        text.assign(stored);
      } else {
        const size_t first = stored.find_first_not_of(' ');
        if (first != std::string_view::npos) {
          const size_t last = stored.find_last_not_of(' ');
          text.assign(stored.substr(first, last - first + 1));
        }
      }
      EscapeText(text);
      line += text;
    } else {
      plat::Result<plat::Value> value = area.Get(position);
      if (!value.ok()) return value.status();
      line += ValueText(field, *value);
    }
    line += kTrenner;
  }
  line += area.deleted() ? kGeloescht : kAktiv;
  ReplaceAll(line, "\r\n", kUmbruch);
  return line;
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
  result.record.values.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const TextField& field = fields[i];
    const std::string_view item = items[i];
    const auto refuse = [&] {
      result.error = ValueError(field, item);
      result.record.values.clear();
      return result;
    };
    const int aligned = field.type == 'C' ? RightAlignedWidth(table, field.name) : 0;
    if (aligned > 0) {
      if (static_cast<int>(item.size()) > aligned) return refuse();
      std::string text = plat::xbase::PadL(item, aligned);
      if (!Fits(field, text)) return refuse();
      result.record.values.emplace_back(std::move(text));
      continue;
    }
    switch (field.type) {
      case 'C':
      case 'M': {
        std::string text(item);
        ReplaceAll(text, kUmbruch, "\r\n");
        if (option != CodePage::kNone) text = ConvertCodePage(text, option);
        if (!Fits(field, text)) return refuse();
        result.record.values.push_back(field.type == 'M' ? plat::Value::MakeMemo(std::move(text))
                                                         : plat::Value(std::move(text)));
        break;
      }
      case 'D': {
        std::optional<plat::Value> date = DateValue(item);
        if (!date) return refuse();
        result.record.values.push_back(std::move(*date));
        break;
      }
      case 'N': {
        double number = 0;
        if (!item.empty()) {
          if (!NumberText(item)) return refuse();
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
          if (needed > static_cast<size_t>(field.length)) return refuse();
        }
        result.record.values.emplace_back(number);
        break;
      }
      case 'L': {
        if (item == "T" || item == "t" || item == "Y" || item == "y") {
          result.record.values.emplace_back(true);
        } else if (item.empty() || item == "F" || item == "f" || item == "N" || item == "n") {
          result.record.values.emplace_back(false);
        } else {
          return refuse();
        }
        break;
      }
      default:
        return refuse();
    }
  }
  result.record.deleted = items.back() != kAktiv;
  return result;
}

}  // namespace juv::convert
