#include "framework/util/run_end_entry.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "framework/util/file_ops.h"
#include "framework/util/logs.h"

namespace juv {
namespace {

std::atomic<bool> g_end_logged{false};

}  // namespace

std::vector<std::string> FailingEndEntry(int status, const std::vector<std::string>& reason) {
  std::vector<std::string> lines = {"Programm mit Fehler beendet (Status " +
                                    std::to_string(status) + ")"};
  for (const std::string& line : reason) lines.push_back("  " + line);
  return lines;
}

std::vector<std::string> LeftOutEndEntry(const LeftOutNote& note) {
  std::vector<std::string> lines = LeftOutLines(note);
  lines.front() = "Programm beendet, " + lines.front() + " (Status " +
                  std::to_string(kLeftOutExitStatus) + ")";
  return lines;
}

void WriteEndEntry(const std::vector<std::string>& lines, size_t mirrored) {
  ErrorLogMirror mirror = SetErrorLogMirror({});
  JUV_SYSLOG(lines, kErrorLogFile);
  g_end_logged = true;
  if (mirror) {
    // As the log holds them: one form of each path in both.
    for (size_t i = 0; i < std::min(mirrored, lines.size()); ++i) mirror(LoggedText(lines[i]));
  }
  (void)SetErrorLogMirror(std::move(mirror));
}

bool EndEntryWritten() { return g_end_logged; }

void ForgetEndEntry() { g_end_logged = false; }

}  // namespace juv
