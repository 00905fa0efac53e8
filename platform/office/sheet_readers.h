#pragma once
// Readers that turn a file into a workbook of kept sheets (workbook.h):
//  - .xlsx through libzip and libxml2's streaming reader: shared and inline
//    texts, numbers, logicals, ISO dates (t="d"), and numbers shown as
//    dates, times or durations by their cell's number format, in either
//    date system (1900 or 1904). Elements are matched by namespace, so a
//    prefixed workbook reads like any other;
//  - .xls through juv_xls_reader, a program of its own (xls_helper_client.h);
//  - .dbf through the table layer: row 1 the field names, then one row per
//    record that is not deleted, with typed values;
//  - .txt: lines (CR LF or LF) split at TAB, each field read as a German
//    spreadsheet reads it (GermanFieldValue).
// Both workbook formats give the same values: a date is a date; a time of
// day is the text "HH:MM:SS"; a duration ([h]:mm:ss) is its number of
// seconds; a logical is a logical; an error cell (#DIV/0!) is empty,
// and each sheet with such cells gets one line in the read report.
// Texts arrive as code page 1252: a character 1252 cannot hold becomes its
// plain letter ("ř" -> "r") or "?", counted in the read report.
//
// Limits, each refused with a message naming the file (Corruption): a part
// of an .xlsx unpacks to at most 128 MB, all parts read together to 512 MB; a
// workbook has at most 1024 sheets, and its cells may take about 256 MB;
// an .xls is read under the reading program's own limits. A row or column
// number outside the sheet leaves its cells out.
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
