#include "util/sqlexport/row_values.h"

namespace juv::sqlexport::rows {
namespace {

// Escapes the finished UTF-8 text of a literal for what the UTF-8 conversion
// leaves: NUL, Ctrl-Z and line breaks (a CR LF pair as \r\n).
void AppendLiteralTail(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

// One byte of field text as a MySQL literal holds it, in UTF-8: the byte's
// character as it is (the tables' currency byte is the euro sign), with
// backslash, quote, NUL, Ctrl-Z and line breaks escaped. Nothing is spelled
// out or replaced: the server stores the bytes the field holds.
std::string LiteralOfByte(char c, const CharsetSettings& settings) {
  std::string out;
  if (c == '\\') return "\\\\";
  if (c == '\'') return "\\'";
  if (c == settings.cAnsiWaehrung) {
    plat::text::AppendUtf8(out, U'\u20AC');
    return out;
  }
  plat::text::AppendUtf8(out, plat::text::Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  std::string escaped;
  AppendLiteralTail(escaped, out);
  return escaped;
}

// Folding of latin1_german2_ci for one byte of code page 1252.
const std::array<std::string, 256>& German2Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) {
      t[i] = std::string(1, plat::text::UpperByte1252(static_cast<char>(i)));
    }
    auto set = [&t](std::string_view chars, const char* to) {
      for (char c : chars) t[static_cast<unsigned char>(c)] = to;
    };
    set("àáâãåÀÁÂÃÅ", "A");
    set("äÄæÆ", "AE");
    set("çÇ", "C");
    set("èéêëÈÉÊË", "E");
    set("ìíîïÌÍÎÏ", "I");
    set("ðÐ", "D");
    set("ñÑ", "N");
    set("òóôõøÒÓÔÕØ", "O");
    set("öÖ", "OE");
    set("ùúûÙÚÛ", "U");
    set("üÜ", "UE");
    set("ýÝÿ", "Y");
    set("ß", "SS");
    return t;
  }();
  return table;
}

const std::array<FoldEntry, 256>& FoldTable() {
  static const std::array<FoldEntry, 256> table = [] {
    std::array<FoldEntry, 256> t{};
    const auto& german = German2Table();
    for (int i = 0; i < 256; ++i) {
      t[i].length = static_cast<uint8_t>(german[i].size());
      for (size_t k = 0; k < german[i].size() && k < 2; ++k) t[i].bytes[k] = german[i][k];
    }
    return t;
  }();
  return table;
}

void AppendFolded(std::string& out, std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  const auto& table = FoldTable();
  for (size_t i = 0; i < end; ++i) {
    const FoldEntry& e = table[static_cast<unsigned char>(text[i])];
    out.append(e.bytes, e.length);
  }
}

Kind KindOf(const FieldRow& f) {
  if (f.type == "C") return Kind::kText;
  if (f.type == "M") return Kind::kMemo;
  if (f.type == "D") return Kind::kDate;
  if (f.type == "N" || f.type == "F") return Kind::kNumber;
  if (f.type == "JUV_Bool") return Kind::kBool;
  if (f.type == "L") return Kind::kLogical;
  if (f.type == "I") return Kind::kInteger;
  if (f.type == "B") return Kind::kDouble;
  if (f.type == "Y") return Kind::kCurrency;
  if (f.type == "T") return Kind::kDateTime;
  if (f.type == "V") return Kind::kVar;
  if (f.type == "Q") return Kind::kVarBinary;
  if (f.type == "G" || f.type == "P" || f.type == "W") return Kind::kBinaryMemo;
  return Kind::kOther;
}

RowWriter::RowWriter(const std::vector<FieldRow>& fields, WorkArea& area, bool to_ansi, bool to_oem)
    : fields_(fields), area_(area), to_ansi_(to_ansi), to_oem_(to_oem) {
  // Text converted from OEM is 1252 and has the 1252 euro sign.
  settings_ = to_ansi ? CharsetSettings{.lCharset_ANSI = true, .cAnsiWaehrung = '\x80'}
                      : GetCharsetSettings();
  // Conversion and escapes work byte by byte, so a literal is the
  // concatenation of what each of its bytes becomes.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    std::string bytes;
    bytes = LiteralOfByte(c, settings_);
    if (bytes.size() > sizeof(literal_[i].bytes)) {
      by_byte_ = false;
      continue;
    }
    std::memcpy(literal_[i].bytes, bytes.data(), bytes.size());
    literal_[i].length = static_cast<uint8_t>(bytes.size());
    widest_ = std::max(widest_, bytes.size());
  }
  // The characters each byte becomes once the server has read the
  // literal: more than one where the conversion spells a byte out.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    std::string bytes;
    bytes = LiteralOfByte(c, settings_);
    size_t chars = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
      if (bytes[k] == '\\' && k + 1 < bytes.size()) ++k;  // an escape is one character
      if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80) ++chars;
    }
    extra_chars_[i] = static_cast<uint8_t>(chars > 1 ? chars - 1 : 0);
    most_extra_ = std::max<size_t>(most_extra_, extra_chars_[i]);
    // The fast path counts only texts with a byte it converts.
    if (extra_chars_[i] != 0 && (WordClasses(i * kEveryByte) & kConverted) == 0) {
      count_every_text_ = true;
    }
  }
  columns_.reserve(fields.size());
  row_texts_.resize(fields.size());
  // Room for ", " and the value of every field whose width is known.
  row_room_ = 8;
  const std::vector<plat::table::FieldDescriptor>& stored_fields = area.header().fields;
  null_flags_ = plat::table::NullFlagsField(stored_fields) + 1;
  if (null_flags_ != 0) copyable_ = false;  // the flags are read through the area
  const std::vector<plat::table::NullBits> bits = plat::table::NullBitsOf(stored_fields);
  size_t next_stored = 0;
  for (const FieldRow& f : fields) {
    Column& c = columns_.emplace_back();
    // By place, the next field of the table with this name (the null
    // flags are no column): a name lookup finds the first of two names
    // that differ only in case.
    while (next_stored < stored_fields.size() && stored_fields[next_stored].type == '0') {
      ++next_stored;
    }
    if (next_stored < stored_fields.size() && stored_fields[next_stored].name == f.name) {
      c.position = static_cast<int>(++next_stored);
    } else {
      c.position = area.FieldPosition(f.name).value_or(0);
    }
    if (c.position != 0 && static_cast<size_t>(c.position) <= bits.size()) {
      c.null_bit = bits[c.position - 1].null_bit;
      c.varlength_bit = bits[c.position - 1].varlength_bit;
    }
    c.kind = KindOf(f);
    c.kfz = StartsWithKfz(f.name);
    c.decimals = f.decimals;
    if (c.kind == Kind::kNumber) {
      c.number = NumberColumnOf(f);
      c.plain_fits = c.number.whole_digits >= f.length;
    }
    if (c.kind == Kind::kText) c.chars = static_cast<size_t>(std::max(f.length, 0));
    if (c.kind == Kind::kMemo) c.chars = kTextColumnChars;
    // A field the table lacks is NULL, written by AppendValue.
    const size_t stored =
        c.position == 0 ? 0 : static_cast<size_t>(area.header().fields[c.position - 1].length);
    c.length = stored;
    if (c.position != 0 && c.kind == Kind::kMemo) copyable_ = false;
    c.image_at = image_size_;
    image_size_ += stored;
    size_t room = 0;
    switch (c.position == 0 ? Kind::kOther : c.kind) {
      case Kind::kText:
        room = 2 + stored * widest_ + sizeof(LiteralBytes);
        c.fixed = by_byte_;
        break;
      case Kind::kDate:
        room = 12;
        c.fixed = true;
        break;
      case Kind::kNumber:
        room = stored;
        c.fixed = true;
        break;
      case Kind::kLogical:
        room = 4;
        c.fixed = true;
        break;
      default:
        break;
    }
    row_room_ += 2 + room;
  }
}

void RowWriter::AppendEmpty(std::string& line, const FieldRow& f, bool extra) {
  line += ", ";
  if (f.type == "C" || f.type == "M") {
    line += !extra && StartsWithKfz(f.name) ? "'   '" : "''";
  } else if (f.type == "D") {
    line += "NULL";
  } else if (f.type == "N" || f.type == "F") {
    line += NumberText(0, f.length, f.decimals);
  } else if (f.type == "JUV_Bool") {
    line += extra ? "0" : DefaultValueText(f.default_value);
  } else if (f.type == "L") {
    line += "0";
  } else if (f.type == "V" || f.type == "Q") {
    line += "''";
  } else {
    line += "NULL";
  }
}

}  // namespace juv::sqlexport::rows
