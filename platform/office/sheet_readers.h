#pragma once
// Readers that turn a file into a workbook of kept sheets (workbook.h):
//  - .xlsx through libzip and pugixml: shared and inline texts, numbers,
//    logicals, and dates told by their cell's number format;
//  - .xls through libfreexl;
//  - .dbf through the table layer: row 1 the field names, then one row per
//    record that is not deleted, with typed values;
//  - .txt: lines (CR LF or LF) split at TAB, each field read as a German
//    spreadsheet reads it (GermanFieldValue).
// Texts arrive as code page 1252.
//
// Thread safety: no shared state.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/value.h"
#include "platform/office/workbook.h"

namespace plat::office {

Result<std::unique_ptr<Workbook>> ReadXlsx(const std::filesystem::path& file);
Result<std::unique_ptr<Workbook>> ReadXls(const std::filesystem::path& file);
Result<std::unique_ptr<Workbook>> ReadDbf(const std::filesystem::path& file, bool oem_text);
Result<std::unique_ptr<Workbook>> ReadTabText(const std::filesystem::path& file);

// A field of a text file as a number ("1.234,50", "-3", "0,5"), a date
// ("03.11.2023") or a text. Digits with a leading zero ("0012345") stay a
// text, so account numbers keep their zeros; a field in double quotes is the
// text between them.
Value GermanFieldValue(std::string_view field);

// Whether a number format shows a date (built-in ids 14 to 22, or a code
// with day, month or year outside quotes and brackets).
bool IsDateFormat(int id, std::string_view code);

}  // namespace plat::office
