#include "platform/office/sheet_readers.h"

#include <freexl.h>
#include <pugixml.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/office/cell_range.h"
#include "platform/office/zip_archive.h"
#include "platform/table/work_area.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp858.h"

namespace plat::office {
namespace {

std::string Text(const char* utf8) { return text::Utf8ToCp1252(utf8 == nullptr ? "" : utf8); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "A1" -> row and column; false for anything else.
bool ParseCellRef(std::string_view ref, int* row, int* col) {
  std::optional<CellRange> range = ParseRange(ref);
  if (!range || range->whole_columns() || range->first_row != range->last_row ||
      range->first_col != range->last_col) {
    return false;
  }
  *row = range->first_row;
  *col = range->first_col;
  return true;
}

// The text of a shared or inline string item: its <t>, or its runs' <t>s.
std::string ItemText(const pugi::xml_node& item) {
  std::string utf8;
  if (pugi::xml_node t = item.child("t")) {
    utf8 = t.text().get();
  } else {
    for (pugi::xml_node run : item.children("r")) utf8 += run.child("t").text().get();
  }
  return text::Utf8ToCp1252(utf8);
}

Result<pugi::xml_document*> Parse(const ZipReader& zip, const std::string& name,
                                  pugi::xml_document& doc) {
  Result<std::string> bytes = zip.Read(name);
  if (!bytes.ok()) return bytes.status();
  pugi::xml_parse_result parsed = doc.load_buffer(bytes->data(), bytes->size());
  if (!parsed) return Status::Corruption(name + ": " + parsed.description());
  return &doc;
}

std::string ResolveTarget(std::string target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

bool IsDateFormat(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return true;
  if (id < 164) return false;
  bool in_quotes = false;
  int brackets = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') in_quotes = !in_quotes;
    else if (in_quotes) continue;
    else if (c == '\\') ++i;
    else if (c == '[') ++brackets;
    else if (c == ']') --brackets;
    else if (brackets == 0 && (c == 'd' || c == 'D' || c == 'y' || c == 'Y' || c == 'm' || c == 'M')) return true;
  }
  return false;
}

Result<std::unique_ptr<Workbook>> ReadXlsx(const std::filesystem::path& file) {
  Result<ZipReader> zip = ZipReader::Open(file);
  if (!zip.ok()) return Status::Corruption("keine Arbeitsmappe: " + file.string());

  pugi::xml_document workbook_doc, rels_doc, strings_doc, styles_doc;
  Result<pugi::xml_document*> wb = Parse(*zip, "xl/workbook.xml", workbook_doc);
  if (!wb.ok()) return wb.status();
  std::map<std::string, std::string> targets;  // relationship id -> part
  std::string strings_part = "xl/sharedStrings.xml";
  std::string styles_part = "xl/styles.xml";
  if (Parse(*zip, "xl/_rels/workbook.xml.rels", rels_doc).ok()) {
    for (pugi::xml_node rel : rels_doc.child("Relationships").children("Relationship")) {
      const std::string type = rel.attribute("Type").value();
      const std::string target = ResolveTarget(rel.attribute("Target").value());
      targets[rel.attribute("Id").value()] = target;
      if (type.ends_with("/sharedStrings")) strings_part = target;
      if (type.ends_with("/styles")) styles_part = target;
    }
  }

  std::vector<std::string> shared;
  if (zip->Has(strings_part) && Parse(*zip, strings_part, strings_doc).ok()) {
    for (pugi::xml_node si : strings_doc.child("sst").children("si")) shared.push_back(ItemText(si));
  }
  std::vector<bool> date_styles;  // by cell style index
  if (zip->Has(styles_part) && Parse(*zip, styles_part, styles_doc).ok()) {
    pugi::xml_node style_sheet = styles_doc.child("styleSheet");
    std::map<int, std::string> codes;
    for (pugi::xml_node f : style_sheet.child("numFmts").children("numFmt")) {
      codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
    }
    for (pugi::xml_node xf : style_sheet.child("cellXfs").children("xf")) {
      const int id = xf.attribute("numFmtId").as_int();
      date_styles.push_back(IsDateFormat(id, codes.count(id) ? codes[id] : std::string()));
    }
  }

  std::vector<std::string> names, parts;
  for (pugi::xml_node sheet : workbook_doc.child("workbook").child("sheets").children("sheet")) {
    names.push_back(Text(sheet.attribute("name").value()));
    std::string rid = sheet.attribute("r:id").value();
    parts.push_back(targets.count(rid) ? targets[rid]
                                       : "xl/worksheets/sheet" + std::to_string(parts.size() + 1) + ".xml");
  }
  std::unique_ptr<Workbook> book = Workbook::Kept(names);
  for (size_t i = 0; i < parts.size(); ++i) {
    pugi::xml_document doc;
    Result<pugi::xml_document*> parsed = Parse(*zip, parts[i], doc);
    if (!parsed.ok()) return parsed.status();
    Worksheet& sheet = *book->Sheet(static_cast<int>(i) + 1);
    int next_row = 1;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
      const int row_number = row.attribute("r").as_int(next_row);
      next_row = row_number + 1;
      int next_col = 1;
      for (pugi::xml_node c : row.children("c")) {
        int r = row_number, col = next_col;
        if (pugi::xml_attribute ref = c.attribute("r")) {
          if (!ParseCellRef(ref.value(), &r, &col)) continue;
        }
        next_col = col + 1;
        const std::string type = c.attribute("t").value();
        const char* v = c.child("v").text().get();
        Value value;
        if (type == "s") {
          const size_t index = static_cast<size_t>(std::atol(v));
          if (index < shared.size()) value = shared[index];
        } else if (type == "inlineStr") {
          value = ItemText(c.child("is"));
        } else if (type == "str") {
          value = Text(v);
        } else if (type == "b") {
          value = std::string_view(v) == "1";
        } else if (type == "e") {
          value = Text(v);
        } else if (*v != '\0') {
          const double number = std::strtod(v, nullptr);
          const size_t style = static_cast<size_t>(c.attribute("s").as_int(0));
          if (style < date_styles.size() && date_styles[style]) value = SerialToDate(number);
          else value = number;
        }
        if (!value.IsNil()) (void)sheet.Set(r, col, value);
      }
    }
  }
  return book;
}

Result<std::unique_ptr<Workbook>> ReadXls(const std::filesystem::path& file) {
  const void* handle = nullptr;
  if (freexl_open(file.c_str(), &handle) != FREEXL_OK) {
    if (handle != nullptr) freexl_close(handle);
    return Status::Corruption("keine lesbare XLS-Datei: " + file.string());
  }
  struct Closer {
    const void* h;
    ~Closer() { freexl_close(h); }
  } closer{handle};
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
  std::vector<std::string> names;
  for (unsigned short i = 0; i < count; ++i) {
    const char* name = nullptr;
    names.push_back(freexl_get_worksheet_name(handle, i, &name) == FREEXL_OK ? Text(name)
                                                                              : std::string());
  }
  std::unique_ptr<Workbook> book = Workbook::Kept(names);
  for (unsigned short i = 0; i < count; ++i) {
    if (freexl_select_active_worksheet(handle, i) != FREEXL_OK) continue;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) continue;
    Worksheet& sheet = *book->Sheet(i + 1);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) continue;
        Value value;
        switch (cell.type) {
          case FREEXL_CELL_INT: value = cell.value.int_value; break;
          case FREEXL_CELL_DOUBLE: value = cell.value.double_value; break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_TIME: value = Text(cell.value.text_value); break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME: {
            const std::string t = cell.value.text_value == nullptr ? "" : cell.value.text_value;
            std::string digits;
            for (char ch : t.substr(0, 10)) if (IsDigit(ch)) digits += ch;
            value = Date::FromDtos(digits).value_or(Date());
            break;
          }
          default: break;
        }
        if (!value.IsNil()) (void)sheet.Set(static_cast<int>(r) + 1, c + 1, value);
      }
    }
  }
  return book;
}

Result<std::unique_ptr<Workbook>> ReadDbf(const std::filesystem::path& file, bool oem_text) {
  table::OpenOptions options;
  options.path = file;
  options.mode = table::ShareMode::kReadOnly;
  Result<std::unique_ptr<table::WorkArea>> area = table::WorkArea::Open(options);
  if (!area.ok()) {
    options.engine = table::TableEngine::kFoxCdx;
    area = table::WorkArea::Open(options);
  }
  if (!area.ok()) return area.status();
  table::WorkArea& wa = **area;
  std::string sheet_name = file.stem().string();
  std::unique_ptr<Workbook> book = Workbook::Kept({sheet_name});
  Worksheet& sheet = *book->Sheet(1);
  const int fields = wa.field_count();
  for (int f = 0; f < fields; ++f) (void)sheet.Set(1, f + 1, wa.header().fields[f].name);
  Result<uint32_t> count = wa.RecordCount();
  if (!count.ok()) return count.status();
  int row = 2;
  for (uint32_t recno = 1; recno <= *count; ++recno) {
    Status s = wa.Goto(recno);
    if (!s.ok()) return s;
    if (wa.deleted()) continue;
    for (int f = 0; f < fields; ++f) {
      Result<Value> value = wa.Get(f + 1);
      if (!value.ok()) return value.status();
      Value v = *value;
      if (v.IsChar()) {
        std::string t = v.AsString();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (oem_text) t = text::Oem858ToCp1252(t);
        if (t.empty()) continue;
        v = t;
      } else if (v.IsDate() && v.AsDate().empty()) {
        continue;
      }
      (void)sheet.Set(row, f + 1, v);
    }
    ++row;
  }
  (void)wa.Close();
  return book;
}

Value GermanFieldValue(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    return std::string(field.substr(1, field.size() - 2));
  }
  if (field.empty()) return Value();
  // dd.mm.yyyy
  if (field.size() == 10 && field[2] == '.' && field[5] == '.') {
    bool digits = true;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) digits = digits && IsDigit(field[i]);
    if (digits) {
      const int day = (field[0] - '0') * 10 + (field[1] - '0');
      const int month = (field[3] - '0') * 10 + (field[4] - '0');
      const int year = std::stoi(std::string(field.substr(6)));
      Date date = Date::FromYmd(year, month, day);
      if (!date.empty()) return date;
    }
    return std::string(field);
  }
  // [-]d{1,3}(.ddd)*[,d+] or [-]d+[,d+]
  size_t i = 0;
  const bool negative = field[0] == '-';
  if (negative) ++i;
  const size_t int_start = i;
  std::string digits;
  bool grouped = false;
  size_t group_len = 0;
  for (; i < field.size() && field[i] != ','; ++i) {
    const char c = field[i];
    if (IsDigit(c)) {
      digits += c;
      ++group_len;
    } else if (c == '.') {
      if (digits.empty() || (grouped ? group_len != 3 : group_len > 3)) return std::string(field);
      grouped = true;
      group_len = 0;
    } else {
      return std::string(field);
    }
  }
  if (digits.empty() || (grouped && group_len != 3)) return std::string(field);
  // A leading zero on more than one digit is a code, not a number.
  if (field[int_start] == '0' && digits.size() > 1) return std::string(field);
  std::string number = (negative ? "-" : "") + digits;
  if (i < field.size()) {
    std::string decimals;
    for (size_t j = i + 1; j < field.size(); ++j) {
      if (!IsDigit(field[j])) return std::string(field);
      decimals += field[j];
    }
    if (decimals.empty()) return std::string(field);
    number += "." + decimals;
  }
  return std::strtod(number.c_str(), nullptr);
}

Result<std::unique_ptr<Workbook>> ReadTabText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::AccessDenied("Datei nicht lesbar: " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string content = buffer.str();
  std::unique_ptr<Workbook> book = Workbook::Kept({file.stem().string()});
  Worksheet& sheet = *book->Sheet(1);
  int row = 1;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int col = 1;
    size_t field_start = 0;
    while (true) {
      const size_t tab = line.find('\t', field_start);
      const std::string_view field =
          line.substr(field_start, tab == std::string_view::npos ? std::string_view::npos
                                                                 : tab - field_start);
      Value value = GermanFieldValue(field);
      if (!value.IsNil()) (void)sheet.Set(row, col, value);
      if (tab == std::string_view::npos) break;
      field_start = tab + 1;
      ++col;
    }
    ++row;
    start = end + 1;
  }
  return book;
}

}  // namespace plat::office
