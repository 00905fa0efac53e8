#include "platform/table/text_transfer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/atomic_file.h"
#include "platform/table/field_codec.h"
#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

bool SameTransferName(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

std::string TransferTrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TransferTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The text of one field for a line.
std::string FieldText(const FieldDescriptor& f, const Value& v, TextFormat format) {
  const bool sdf = format == TextFormat::kSdf;
  switch (v.type()) {
    case 'N': {
      std::string n = FormatNumberOf(v, f.length, f.decimals);
      if (n.empty()) n = std::string(f.length, ' ');
      return sdf ? n : TransferTrim(n);
    }
    case 'D':
      return v.AsDate().empty() ? (sdf ? std::string(8, ' ') : std::string()) : v.AsDate().Dtos();
    case 'L':
      return v.AsLogical() ? "T" : "F";
    default: {
      std::string s = v.AsString();
      if (sdf) {
        s.resize(f.length, ' ');
        return s;
      }
      std::string quoted(1, '"');
      quoted += TransferTrimRight(std::move(s));
      quoted.push_back('"');
      return quoted;
    }
  }
}

// An optional minus, digits, and a point followed by digits.
bool IsPlainNumberText(std::string_view t) {
  size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  size_t digits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
  if (i < t.size() && t[i] == '.') {
    const size_t point = i++;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (i == point + 1) return false;
  }
  return digits > 0 && i == t.size();
}

// Field bytes from the text of a line.
Result<Value> ParseField(const FieldDescriptor& f, const std::string& raw) {
  const std::string t = TransferTrim(raw);
  switch (f.type) {
    case 'N':
    case 'F':
      // A plain number that fits the field keeps its digits, as the field
      // itself would give them: twenty digits are more than a double holds.
      if (t.size() <= static_cast<size_t>(f.length) && IsPlainNumberText(t)) {
        return DecodeField(f, std::string(static_cast<size_t>(f.length) - t.size(), ' ') + t);
      }
      return Value(t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr));
    case 'I':
    case 'B':
    case 'Y':
      return Value(t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr));
    case 'D': {
      if (t.empty()) return Value(Date());
      std::optional<Date> d = Date::FromDtos(t);
      if (!d) return Status::InvalidArgument("field " + f.name + ": no date '" + t + "'");
      return Value(*d);
    }
    case 'L':
      return Value(t == "T" || t == "t" || t == "Y" || t == "y");
    default:
      return Value(raw);
  }
}

// Splits a delimited line: quoted texts may hold commas.
std::vector<std::string> SplitDelimited(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= line.size()) {
    std::string field;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line[i] == '"') {
      const size_t end = line.find("\"", i + 1);
      // The closing quote is the one followed by a comma or the line's end.
      size_t close = end;
      while (close != std::string_view::npos && close + 1 < line.size() && line[close + 1] != ',') {
        close = line.find('"', close + 1);
      }
      if (close == std::string_view::npos) close = line.size();
      field = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
      while (i < line.size() && line[i] != ',') ++i;
    } else {
      const size_t comma = line.find(',', i);
      const size_t end = comma == std::string_view::npos ? line.size() : comma;
      field = std::string(line.substr(i, end - i));
      i = end;
    }
    out.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return out;
}

}  // namespace

Result<TextFormat> TextFormatByName(std::string_view engine) {
  if (SameTransferName(engine, "DELDBE")) return TextFormat::kDelimited;
  if (SameTransferName(engine, "SDFDBE")) return TextFormat::kSdf;
  return Status::NotSupported("text engine " + std::string(engine));
}

Status CopyToText(WorkArea& area, const std::filesystem::path& file, TextFormat format) {
  std::string out;
  Status s = area.GoTop();
  while (s.ok() && !area.eof()) {
    bool first = true;
    for (int i = 1; i <= area.field_count(); ++i) {
      const FieldDescriptor& f = area.header().fields[i - 1];
      if (f.type == 'M') continue;
      Result<Value> v = area.Get(i);
      if (!v.ok()) return v.status();
      if (!first && format == TextFormat::kDelimited) out.push_back(',');
      first = false;
      out += FieldText(f, *v, format);
    }
    out += "\r\n";
    s = area.Skip(1);
  }
  if (!s.ok()) return s;
  return os::WriteHostFileAtomic(file, out).ToStatus();
}

Status AppendFromText(WorkArea& area, const std::filesystem::path& file, TextFormat format) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::NotFound(file.string() + ": cannot open");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> fields;  // 1-based positions of the non-memo fields
  for (int i = 1; i <= area.field_count(); ++i) {
    if (area.header().fields[i - 1].type != 'M') fields.push_back(i);
  }
  size_t at = 0;
  int line_number = 0;
  Status s;
  while (s.ok() && at < content.size()) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line == "\x1A") continue;
    std::vector<std::string> parts;
    if (format == TextFormat::kDelimited) {
      parts = SplitDelimited(line);
    } else {
      size_t pos = 0;
      for (int i : fields) {
        const int width = area.header().fields[i - 1].length;
        parts.push_back(pos < line.size() ? line.substr(pos, width) : std::string());
        pos += width;
      }
    }
    s = area.AppendBlank();
    for (size_t k = 0; s.ok() && k < fields.size() && k < parts.size(); ++k) {
      const FieldDescriptor& f = area.header().fields[fields[k] - 1];
      Result<Value> v = ParseField(f, parts[k]);
      if (!v.ok()) {
        s = v.status();
        break;
      }
      s = area.Put(fields[k], *v);
    }
    if (!s.ok()) {
      return Status(Status::InvalidArgument(file.string() + " line " + std::to_string(line_number) +
                                            ": " + s.message()));
    }
  }
  if (s.ok() && area.mode() == ShareMode::kShared) s = area.Unlock();
  return s;
}

}  // namespace plat::table
