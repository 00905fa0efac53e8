#pragma once
// For tests: looking into PDF files written by the engine with the command
// line tools (qpdf, pdftotext), and engine windows that keep the preview file
// the print deletes afterwards.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/report/engine_windows.h"

namespace plat::report::testing {

// The standard output of a command line made of test paths only.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline bool QpdfCheckPasses(const std::filesystem::path& pdf) {
  return std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

// The text of `pdf` in UTF-8, laid out as on the page.
inline std::string PdfText(const std::filesystem::path& pdf) {
  return RunCommand("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
}

// Keeps a copy of the preview in `keep` before the print deletes it.
class KeepingWindows : public ScriptedWindows {
 public:
  std::filesystem::path keep;

  bool Preview(const gui::Object* owner, const std::string& title, const std::string& pdf,
               const std::string& save_path) override {
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    return ScriptedWindows::Preview(owner, title, pdf, save_path);
  }
};

}  // namespace plat::report::testing
