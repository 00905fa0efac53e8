#include "util/bankdata/import_file.h"

#include "framework/base/meldung.h"
#include "framework/util/low_level_file.h"
#include "framework/util/text_file.h"
#include "platform/os/file_ops.h"

namespace juv {

std::optional<std::vector<std::string>> ReadImportLines(std::string_view file, int& handle) {
  const std::string name(file);
  handle = FOpen(name, kOpenRead);
  if (handle < 0) {
    MELDUNG({.lines = {"Fehler beim Öffnen der Quelldatei!", "Datei: " + name,
                       "Fehler Nr.: " + std::to_string(FError()), "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    return std::nullopt;
  }
  const int64_t size = FSeek(handle, 0, kSeekEnd);
  (void)FSeek(handle, 0, kSeekStart);
  if (size > kMaxImportBytes) {
    (void)FClose(handle);
    handle = -1;
    MELDUNG({.lines = {"Quelldatei ist zu groß (mehr als " +
                           std::to_string(kMaxImportBytes / (1024 * 1024)) + " MB)!",
                       "Datei: " + name, "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    return std::nullopt;
  }
  std::vector<std::string> lines;
  const RecordOptions options{.record_end = "\n"};
  while (std::optional<std::vector<std::string>> record = LOWLEVEL_SATZ_LESEN(handle, options)) {
    if (lines.size() >= kMaxImportLines) {
      (void)FClose(handle);
      handle = -1;
      MELDUNG({.lines = {"Quelldatei hat zu viele Zeilen (mehr als " +
                             std::to_string(kMaxImportLines) + ")!",
                         "Datei: " + name, "Funktion wird abgebrochen!"},
               .picture = kPictureError});
      return std::nullopt;
    }
    std::string line = record->empty() ? std::string() : std::move(record->front());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // The reader ends at a read error as at the end of the file: a list read
  // only in part must not be imported as the whole.
  const int error = FError();
  (void)FClose(handle);
  handle = -1;
  if (error != 0) {
    MELDUNG({.lines = {"Fehler beim Lesen der Quelldatei!", "Datei: " + name,
                       "Fehler Nr.: " + std::to_string(error), "Funktion wird abgebrochen!"},
             .picture = kPictureError});
    return std::nullopt;
  }
  return lines;
}

std::vector<std::string> FileAndLine(std::string_view file, long line) {
  return {"Datei: " + std::string(file), "Zeile: " + std::to_string(line)};
}

}  // namespace juv
