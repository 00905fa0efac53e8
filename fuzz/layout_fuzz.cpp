// A report form from hostile bytes: parsed, written back as JSON and parsed
// again, and drawn as the form editor's sample page into a PDF.
// Input: the form file.

#include <stdlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "platform/gui/events.h"
#include "platform/report/form_sample.h"
#include "platform/report/layout.h"

using namespace plat;
using namespace plat::report;

// fontconfig, behind Qt's fonts, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::EnsureApplication();
    return true;
  }();
  (void)ready;
  const std::string_view form(reinterpret_cast<const char*>(data), size);
  Result<Layout> layout = ParseLayout(form, "fuzz.lbl");
  if (!layout.ok()) return 0;
  const std::string json = LayoutToJson(*layout);
  Result<Layout> again = ParseLayout(json, "again.lbl");
  if (!again.ok()) __builtin_trap();  // what we write we must read back
  (void)RenderFormSample(json, "again.lbl", {}, fuzz::Folder() / "sample.pdf");
  return 0;
}
