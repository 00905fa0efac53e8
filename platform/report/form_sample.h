#pragma once
// One sample page of a form, drawn with the values given, for the form
// editor's preview: a list shows its header, three rows and its end, a
// label form three labels, a card its page.
//
// Thread safety: the UI thread (it paints).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "platform/report/engine_windows.h"

namespace plat::report {

// Writes the sample of the form text `utf8` to `pdf`. A form that does not
// parse gives its kCorruption status ("<file>, Zeile n: ...").
Status RenderFormSample(std::string_view utf8, std::string_view file,
                        const std::vector<DefinedValue>& values,
                        const std::filesystem::path& pdf);

// The names the form text `utf8` uses (placeholders and conditions) that
// none of `values` defines, in the order they first appear (code page
// 1252). Such a name prints empty. A form that does not parse: none.
std::vector<std::string> UnknownNames(std::string_view utf8,
                                      const std::vector<DefinedValue>& values);

}  // namespace plat::report
