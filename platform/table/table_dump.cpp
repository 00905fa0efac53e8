#include "platform/table/table_dump.h"

#include <cstdio>
#include <system_error>

#include "platform/table/field_codec.h"
#include "platform/table/work_area.h"

namespace plat::table {
namespace {

bool HasExtension(const std::filesystem::path& p, const char* lower) {
  std::string ext = p.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return ext == lower;
}

std::string Quote(const std::string& text) {
  const bool escaped = text.find_first_of("\r\n") != std::string::npos;
  if (!escaped) return "\"" + text + "\"";
  std::string out = "e\"";
  for (char c : text) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string Show(const FieldDescriptor& f, const Value& v) {
  switch (v.type()) {
    case 'N': {
      const int decimals =
          f.type == 'N' || f.type == 'F' || f.type == 'Y' || f.type == 'B' ? f.decimals : 0;
      // As a field holds it: its digits, or at most 16 significant digits
      // of a computed number.
      std::string text = FormatNumberOf(v, 380, decimals);
      if (text.empty()) {
        char b[400];
        std::snprintf(b, sizeof b, "%.*f", decimals, v.AsNumber());
        return b;
      }
      return text.substr(text.find_first_not_of(' '));
    }
    case 'D': {
      if (v.AsDate().empty()) return "0d00000000";
      return "0d" + v.AsDate().Dtos();
    }
    case 'L':
      return v.AsLogical() ? ".T." : ".F.";
    default:
      return Quote(v.AsString());
  }
}

}  // namespace

Result<std::string> DumpTable(const std::filesystem::path& dbf,
                              const std::vector<std::filesystem::path>& indexes) {
  Result<std::unique_ptr<DbfFile>> probe = DbfFile::Open(dbf, ShareMode::kReadOnly);
  if (!probe.ok()) return probe.status();
  bool fox = (*probe)->header().is_fox();
  probe->reset();
  for (const auto& index : indexes) {
    if (HasExtension(index, ".cdx")) fox = true;
  }
  OpenOptions options;
  options.path = dbf;
  options.mode = ShareMode::kReadOnly;
  options.engine = fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  std::filesystem::path structural = dbf;
  structural.replace_extension(".cdx");
  std::error_code ec;
  const bool has_structural = fox && std::filesystem::exists(structural, ec);
  for (const auto& index : indexes) {
    // The table's own CDX is opened with the table already.
    if (has_structural && std::filesystem::equivalent(index, structural, ec)) continue;
    options.indexes.push_back(index);
  }
  Result<std::unique_ptr<WorkArea>> opened = WorkArea::Open(options);
  if (!opened.ok()) return opened.status();
  WorkArea& area = **opened;
  const DbfHeader& header = area.header();

  Result<uint32_t> count = area.RecordCount();
  if (!count.ok()) return count.status();
  std::string out = "table " + dbf.stem().string() + " records " + std::to_string(*count) + "\n";
  for (const FieldDescriptor& f : header.fields) {
    out += "field " + f.name + " " + f.type + " " + std::to_string(f.length) + " " +
           std::to_string(f.decimals) + "\n";
  }
  for (int i = 1; i <= area.order_count(); ++i) {
    if (const KeptOrder* k = area.KeptOrderAt(i)) {
      out += "order " + std::to_string(i) + " " + k->name + " key " + k->key_expression +
             " kept (" + k->why + ")\n";
      continue;
    }
    IndexOrder& index = *area.OrderAt(i).index;
    out += "order " + std::to_string(i) + " " + index.name() + " key " + index.key_expression() +
           " for " + index.for_expression() + " desc " + (index.descending() ? "T" : "F") + "\n";
  }
  for (RecNo recno = 1; recno <= *count; ++recno) {
    Status s = area.Goto(recno);
    if (!s.ok()) return s;
    out += "rec " + std::to_string(recno) + " " + (area.deleted() ? "*" : "-");
    for (int field = 1; field <= area.field_count(); ++field) {
      Result<Value> v = area.Get(field);
      if (!v.ok()) return v.status();
      out.push_back('|');
      out += Show(header.fields[field - 1], *v);
    }
    out += "\n";
  }
  for (int i = 1; i <= area.order_count(); ++i) {
    out += "seq ";
    out += std::to_string(i);
    out.push_back(':');
    // Not read: this program does not follow it.
    if (area.KeptOrderAt(i) != nullptr) {
      out += " kept\n";
      continue;
    }
    IndexOrder& index = *area.OrderAt(i).index;
    Result<RecNo> r = index.First();
    while (r.ok() && *r != 0) {
      out.push_back(' ');
      out += std::to_string(*r);
      r = index.Next();
    }
    if (!r.ok()) return r.status();
    out += "\n";
  }
  return out;
}

}  // namespace plat::table
