#pragma once
// Code page 1252 across the SQLite border, on the hot path of every scan:
// the same mapping as platform/text/cp1252.h (and the same upper case as
// case_1252.h), written to append into a buffer the caller reuses, without
// a call per character.
// Malformed UTF-8 bytes are taken as 1252 bytes, so text that was 1252
// already passes unharmed; code points that 1252 lacks become "?".
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace plat::sql {

void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);
void AppendUtf8AsCp1252(std::string& out, std::string_view utf8);
// Upper case in 1252 terms, staying UTF-8.
void AppendUtf8Upper(std::string& out, std::string_view utf8);
// Upper case, converted to 1252.
void AppendUtf8AsUpperCp1252(std::string& out, std::string_view utf8);

// The upper case of one 1252 byte (the table behind the functions above).
char UpperCp1252Byte(char c);

}  // namespace plat::sql
