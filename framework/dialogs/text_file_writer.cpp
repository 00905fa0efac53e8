#include "framework/dialogs/text_file_writer.h"

#include <string>

#include "framework/base/meldung.h"
#include "framework/util/conversions.h"
#include "framework/util/file_ops.h"
#include "framework/util/low_level_file.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

constexpr std::string_view kCrLf = "\r\n";

const std::vector<MessageButton> kRetryButtons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}};

// Asks whether to try again; false when the user gives up.
bool RetryOpen(std::string_view file, int error) {
  const int answer = MELDUNG({
      .lines = {"Fehler beim Versuch in eine LowLevelDatei zu schreiben!",
                "Datei: " + std::string(file), "Fehler: " + std::to_string(error),
                "Klicken Sie (ggf. öfter) 'OK' für einen neuen Versuch..."},
      .buttons = kRetryButtons,
      .picture = kPictureWarning,
  });
  return answer != kKeyEsc;
}

bool RetryCreate(std::string_view file, int error) {
  const int answer = MELDUNG({
      .lines = {"Fehler bei Dateianlage!", "Datei: " + std::string(file),
                "Fehler: " + std::to_string(error), FileErrorReason(error),
                "Klicken Sie 'OK' für einen neuen Versuch, bei Abbruch",
                "bitte unbedingt Service anfordern!"},
      .buttons = kRetryButtons,
      .picture = kPictureWarning,
  });
  return answer != kKeyEsc;
}

void ReportFailure(std::string_view what, std::string_view file, int error) {
  (void)MELDUNG({
      .lines = {std::string(what), "Funktion: LowLevelDateiSchreiben",
                "Datei: " + std::string(file), "Fehler: " + std::to_string(error),
                "Bitte Service informieren!"},
      .picture = kPictureWarning,
  });
}

// Whether the open file ends with CR LF; a file shorter than two bytes does not.
bool EndsWithCrLf(int handle) {
  const int64_t size = FSeek(handle, 0, kSeekEnd);
  if (size < 2) return false;
  if (FSeek(handle, -2, kSeekEnd) < 0) return false;
  return FRead(handle, 2) == kCrLf;
}

}  // namespace

bool LOWLEVELDATEISCHREIBEN(std::string_view file, std::string_view text, bool from_tables) {
  std::string bytes = from_tables ? CONV_BEDINGT_TOANSICP(text) : std::string(text);
  if (const size_t cut = file.rfind('\\'); cut != std::string_view::npos && cut > 0) {
    // A folder that cannot be made ends the program inside JUV_CHECKPATH.
    (void)JUV_CHECKPATH(file.substr(0, cut));
  }

  int handle = -1;
  for (;;) {
    if (plat::os::FileExists(file)) {
      handle = FOpen(file, kOpenReadWrite);
      if (handle < 0) {
        if (!RetryOpen(file, FError())) return false;
        continue;
      }
      if (!EndsWithCrLf(handle) && !bytes.starts_with(kCrLf)) bytes.insert(0, kCrLf);
      (void)FSeek(handle, 0, kSeekEnd);
      break;
    }
    handle = FCreate(file);
    if (handle >= 0) break;
    if (!RetryCreate(file, FError())) return false;
  }

  // A short write leaves part of the text behind: the caller must know.
  const size_t written = FWrite(handle, bytes);
  const int write_error = written < bytes.size() ? FError() : 0;
  const bool closed = FClose(handle);
  const int close_error = closed ? 0 : FError();
  if (written < bytes.size()) {
    ReportFailure("Fehler beim Schreiben in eine LowLevel-Datei!", file,
                  write_error != 0 ? write_error : close_error);
    return false;
  }
  if (!closed) {
    ReportFailure("Fehler beim schliessen einer LowLevel-Datei!", file, close_error);
    return false;
  }
  return true;
}

}  // namespace juv
