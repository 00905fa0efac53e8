#pragma once
// Placeholders in the texts of a form: "{NAME}" is the value of the field or
// variable NAME (a field wins over a variable of the same name), "{PAGE}"
// the page number, "{{" a literal "{". A format may follow the name after
// "|": "trim", "upper", "dec0" to "dec9" (the number with that many
// decimals, German separators: 1.234,50), or "plural:Spiel:Spielen" (the
// number, a blank and the word that fits it: "1 Spiel", "3 Spielen").
// Unknown names give "". Values of type LL_RTF print as their plain text.
//
// Thread safety: plain functions.

#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/engine_windows.h"

namespace plat::report {

// The values a form sees: the job's variables and, while a list prints, the
// fields of the current row.
struct Values {
  const std::map<std::string, DefinedValue>* variables = nullptr;
  const std::map<std::string, DefinedValue>* fields = nullptr;

  const DefinedValue* Find(const std::string& name) const;
};

// `utf8` with its placeholders filled.
QString FillText(std::string_view utf8, const Values& values, int page);

// The names of the placeholders in `utf8` (code page 1252), in order, each
// once; "{PAGE}" and "{{" are none.
std::vector<std::string> PlaceholderNames(std::string_view utf8);

// The plain text of an RTF document (code page 1252 in and out).
std::string RtfToPlain(std::string_view rtf);

}  // namespace plat::report
