#pragma once
// Small readers over the calling thread's work areas that the business rules
// share: a field of the current record as stored, a field's width, whether a
// table has a field, and the record position to note and put back.
//
// Every reader answers a neutral value (empty text, 0, false) when the alias
// is not open or the field is missing, so a look-up over an installation
// whose tables lack an optional field degrades instead of failing.
//
// Thread safety: the thread that owns the work areas.

#include <string>
#include <string_view>

namespace juv::fields {

// The field of the current record as stored (not trimmed); "" when missing
// or not a text field. A memo reads as its text.
std::string Text(std::string_view alias, std::string_view field);
// The numeric value of a numeric field, or of the number at the start of a
// text field; 0 when missing.
double Number(std::string_view alias, std::string_view field);
// The width of a field in the table's structure; 0 when missing.
int Width(std::string_view alias, std::string_view field);
// True when the table open under `alias` has the field (any case).
bool Has(std::string_view alias, std::string_view field);
// True when `alias` stands past its last record (or is not open).
bool AtEnd(std::string_view alias);
// True when a skip back ran into the beginning of `alias` (or it is not open).
bool AtBegin(std::string_view alias);
// The record the alias stands on; 0 when it is not open.
long Recno(std::string_view alias);
// Selects `alias` and goes to `recno` (past the end for 0 or a number
// beyond the table).
void SelectAndGoto(std::string_view alias, long recno);
// Goes to `recno` in `alias` without selecting it.
void Goto(std::string_view alias, long recno);
// Selects `alias` and skips `n` records in its controlling order; a step
// the table refuses leaves the area past its end, so that walks end.
void Skip(std::string_view alias, long n);
// Moves `alias` past its last record, so that every field reads blank.
void GoPastEnd(std::string_view alias);
// Selects `alias` and skips one record in its controlling order.
void SkipNext(std::string_view alias);

}  // namespace juv::fields
