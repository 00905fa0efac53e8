#pragma once
// Copying records to and from text files, as the DELDBE (delimited) and
// SDFDBE (fixed-length) engines do. One record a line, lines end with CR LF.
//   delimited: fields separated by commas; text in double quotes without
//              trailing blanks; numbers without padding; dates YYYYMMDD;
//              logicals T or F
//   SDF:       every field at its full width, one after the other (text
//              padded, numbers right-aligned, dates YYYYMMDD, logicals T/F)
// Memo fields are left out in both directions. Reading accepts LF alone and
// a final end-of-file mark (0x1A). A value that does not fit its field is
// an error naming the line; nothing is written as asterisks.
// Copy-to walks the area as navigation shows it (order, scope, filter,
// hidden deleted records) and leaves it at EOF; append-from appends in file
// order.

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"
#include "platform/table/work_area.h"

namespace plat::table {

enum class TextFormat { kDelimited, kSdf };

// "DELDBE" or "SDFDBE", ignoring case.
Result<TextFormat> TextFormatByName(std::string_view engine);

// Writes beside `file` and renames over it, so a reader never sees half.
Status CopyToText(WorkArea& area, const std::filesystem::path& file, TextFormat format);
Status AppendFromText(WorkArea& area, const std::filesystem::path& file, TextFormat format);

}  // namespace plat::table
