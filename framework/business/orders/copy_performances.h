#pragma once
// COPY_AUFF: copies the AUFTAG rows of one order to another order that has
// none yet. The rows are read through the alias AUFTAG (order 1) and
// appended through the write alias (default "AUFTAG_S"), both opened by the
// caller. A copy takes every field of the source row except QAUFTRAG (the
// target key) and MATRAB and MATDM (left blank); nothing is stamped.
//
// Thread safety: the thread that owns the work areas.

#include <string_view>

namespace juv {

// Refuses, with a message and without writing, a target order that has rows
// already. Each new row is committed before the next is made; a failed
// append ends the program, a row the table refuses stops the copy with
// "Fehler beim Schreiben in AUFTAG!" (the rows copied before stay).
void COPY_AUFF(std::string_view source, std::string_view target,
               std::string_view write_alias = "AUFTAG_S");

}  // namespace juv
