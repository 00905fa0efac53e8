#pragma once
// One sample page of a form, drawn with the values given, for the form
// editor's preview: a list shows its header, three rows and its end, a
// label form three labels, a card its page.
//
// Thread safety: the UI thread (it paints).

#include <filesystem>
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

}  // namespace plat::report
