#include "framework/base/left_out.h"

#include <mutex>

#include "platform/os/path_map.h"

namespace juv {
namespace {

std::mutex g_left_out_mutex;
LeftOutNote g_note;  // guarded by g_mutex

}  // namespace

void NoteLeftOut(std::string_view reason, long count) {
  if (count < 1) return;
  std::lock_guard<std::mutex> lock(g_left_out_mutex);
  g_note.count += count;
  ++g_note.notes;
  // Shown as messages are: host paths with "/" only.
  if (g_note.reasons.size() < kLeftOutReasonsKept) {
    g_note.reasons.push_back(plat::os::OneKindOfSeparator(reason));
  }
}

LeftOutNote LeftOutSoFar() {
  std::lock_guard<std::mutex> lock(g_left_out_mutex);
  return g_note;
}

void ForgetLeftOut() {
  std::lock_guard<std::mutex> lock(g_left_out_mutex);
  g_note = {};
}

std::vector<std::string> LeftOutLines(const LeftOutNote& note) {
  std::vector<std::string> lines = {"Daten ausgelassen: " + std::to_string(note.count)};
  for (const std::string& reason : note.reasons) lines.push_back("  " + reason);
  const long more = note.notes - static_cast<long>(note.reasons.size());
  if (more > 0) lines.push_back("  ... und " + std::to_string(more) + " weitere");
  return lines;
}

}  // namespace juv
