#include "framework/business/documents/archive_paths.h"

#include <cstdio>
#include <vector>

#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_ops.h"
#include "platform/os/clock.h"
#include "platform/os/file_ops.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;
using plat::xbase::Upper;

std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string FourDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

// "yyyymmdd_hhmmss" of one reading of the clock.
std::string TimeStamp() {
  const plat::os::LocalTime now = plat::os::Now();
  return now.date.Dtos() + "_" + TwoDigits(now.hour) + TwoDigits(now.minute) +
         TwoDigits(now.second);
}

// "NAME.EXT" -> "NAME_<n>.EXT"; a name without a point gets it at its end.
std::string WithCounter(const std::string& name, int n) {
  const size_t point = name.rfind('.');
  const std::string suffix = "_" + std::to_string(n);
  if (point == std::string::npos) return name + suffix;
  return name.substr(0, point) + suffix + name.substr(point);
}

}  // namespace

std::string GET_ARCH_PFAD(std::string_view RohPfad, std::optional<plat::Date> Datum, bool create) {
  plat::Date date = Datum.value_or(plat::os::Today());
  if (date.empty()) {
    MELDUNG({.lines = {"Fehler bei Aufruf Funktion Get_Arch_Pfad( RohPfad, Datum ):",
                       "Ungültiges (leeres) Datum übergeben.", "Das aktuelle Datum wird verwendet!",
                       "Bitte Service anfordern!"},
             .picture = kPictureWarning});
    date = plat::os::Today();
  }
  // Upper case first, so the placeholders match in any case and the data
  // root keeps its own.
  std::string path = Upper(RohPfad);
  path = StrTran(path, "%TONVERA%", PublicVars().Tonvera);
  path = StrTran(path, "[JAHR]", FourDigits(date.year()));
  path = StrTran(path, "[MONAT]", TwoDigits(date.month()));
  path = StrTran(path, "[TAG]", TwoDigits(date.day()));
  if (path.empty() || path.back() != '\\') path += '\\';
  if (create) (void)JUV_CHECKPATH(path);  // ends the program when it cannot be made
  return path;
}

bool AUTO_ARCHIVIERUNG_DATEI_IN_PFAD(std::string_view file, std::string_view RohPfad,
                                     bool stamp_in_front) {
  const std::string stamp = TimeStamp();
  const std::string path = AllTrim(Upper(file));
  std::string error;
  if (!plat::os::FileExists(path)) {
    error = "Quelldatei nicht gefunden!";
  } else if (path.find('\\') == std::string::npos) {
    error = "Ungültiger Dateiname Quelle";
  } else {
    const std::string name = path.substr(path.rfind('\\') + 1);
    std::string target_name;
    if (stamp_in_front) {
      target_name = stamp + "_" + name;
    } else if (const size_t point = name.rfind('.'); point != std::string::npos) {
      target_name = name.substr(0, point) + "_" + stamp + name.substr(point);
    } else {
      target_name = name + "_" + stamp;
    }
    const std::string folder = GET_ARCH_PFAD(RohPfad, plat::os::Today(), true);
    // The stamp has seconds only: a second archive within the same second
    // must not replace the first.
    std::string target = folder + target_name;
    for (int n = 2; plat::os::FileExists(target); ++n) {
      target = folder + WithCounter(target_name, n);
    }
    if (!JUV_FILECOPY(path, target, true)) error = "Kopierfehler! (JUV_FileCopy)";
  }
  if (error.empty()) return true;
  MELDUNG({.lines = {"Archivierung fehlgeschlagen:", path, "Fehler:", error,
                     "Bitte Service informieren!"},
           .picture = kPictureWarning});
  return false;
}

std::string JUV_GET_LLEXPORT_PFAD(std::string_view folder) {
  std::string path = StrTran(folder, "\\", "\\\\");
  if (path.size() < 2 || path.compare(path.size() - 2, 2, "\\\\") != 0) path += "\\\\";
  if (path.rfind("\\\\\\\\", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace juv
