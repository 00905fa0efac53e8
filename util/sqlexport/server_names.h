#pragma once
// Column names as the MariaDB server compares and accepts them, for names
// held in code page 1252 and written in UTF-8 (Ident).
//
// The server looks a column up (an INSERT column list, a table of 32
// columns and more) by the name's weights under utf8mb3_general_ci, case
// and accents off (ß is s, Š is s), and only among names of the same UTF-8
// byte length: "éa" and "eà" are one column, "é" and "e" are two. Smaller
// tables compare by case only, which that rule takes in. A name may not be
// empty nor end in a blank or in one of 0x09-0x0D.
//
// Pure functions; any thread.

#include <string>
#include <string_view>

namespace juv::sqlexport {

// A key equal for two names exactly when the server takes them for one.
std::string ServerNameFold(std::string_view cp1252);

// Whether the server refuses a column name ending in this byte.
bool ServerRefusesAtEnd(char c);

// `cp1252` without the bytes at its end the server refuses there.
std::string_view ServerNameTrimmed(std::string_view cp1252);

}  // namespace juv::sqlexport
