#pragma once
// The e-invoice's reads of the tables, by alias in the calling thread's
// work areas: a missing alias or field reads as blank, texts come in 1252.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>

#include "platform/table/work_area.h"

namespace juv::zf {

// The field's text of the alias's current record, converted from the tables'
// code page; "" for a missing alias or field and for a non-text field.
std::string Text(std::string_view alias, std::string_view field);
// The same, trimmed.
std::string Trimmed(std::string_view alias, std::string_view field);
// Seeks `key` in order 1 (LESEN); false also when the alias is not open.
[[nodiscard]] bool Seek(std::string_view alias, std::string_view key);
// Seeks `key` and answers true only when the record found holds exactly the
// key (trimmed) in `field`: a shorter key must not land on a longer one.
[[nodiscard]] bool SeekExact(std::string_view alias, std::string_view key, std::string_view field);
// Moves past the last record, so that every field reads blank.
void ToPhantom(std::string_view alias);
// The current record number (0 when not open) and the way back to it.
plat::table::RecNo RecNo(std::string_view alias);
void GoBack(std::string_view alias, plat::table::RecNo recno);
bool IsOpen(std::string_view alias);

}  // namespace juv::zf
