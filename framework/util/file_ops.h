#pragma once
// The system's file and folder routines: delete, copy and rename files, read a
// file's size, date and time, create folder chains, make sure a folder exists,
// list files and sub-folders, empty a folder and find a free temporary name.
//
// Paths are system paths (platform/os/path_map.h): "C:\TEMP\A.TXT",
// "\\SERVER\SHARE\A.TXT". Routines that can fail take a trailing
// `show_messages`, true by default: with true a failure is shown through
// MELDUNG, with a retry button where the user can remove the cause (a file
// held open in another window); with false the routine returns false without
// a dialog, and the copy records its failure in the error log file.
// Routines that cannot go on without their folder end the program (APPQUIT)
// after their message.
//
// Thread safety: any thread; messages block the calling thread until answered.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.h"

namespace juv {

// The error log file in the protocol folder.
inline constexpr std::string_view kErrorLogFile = "_JUV_Error_Log.TXT";

// The reason in words of a file error code, as the boxes that name a file
// error show it beside its number ("Fehler: 112", "Der Datenträger ist
// voll!"). Takes the code as plat::os gives it or as the boxes show it
// (positive).
std::string FileErrorReason(int code);

// True when the file is gone afterwards (also when it never existed).
[[nodiscard]] bool JUV_FILEDELETE(std::string_view file, bool show_messages = true);

// Copies `source` to the full file name `target`, creating the target's folder
// chain first. The copy goes to a temporary file beside the target that is
// renamed over it, so a failed copy leaves an existing target as it was.
// True when the copy was made.
[[nodiscard]] bool JUV_FILECOPY(std::string_view source, std::string_view target,
                                bool show_messages = true);

// True when the file was renamed. A failure shows its reason with the buttons
// "Weiter" (false) and "Abbruch" (the program ends).
[[nodiscard]] bool JUV_FILERENAME(std::string_view old_path, std::string_view new_path,
                                  bool show_messages = true);

// Size in bytes, date and "hh:mm:ss" time of the last change; 0, the empty
// date, "" when the file is missing (after a message) or the path lists as
// anything but exactly one plain file (without a message).
double JUV_FILESIZE(std::string_view file);
plat::Date JUV_FILEDATE(std::string_view file);
std::string JUV_FILETIME(std::string_view file);

// Creates every missing level of "X:\A\B" or "\\SERVER\SHARE\A\B"; true when
// all were made. A bare drive ("D:") is true at once; other paths are refused.
[[nodiscard]] bool JUV_DIRNEU(std::string_view folder);

// Makes sure a folder exists (a closing "\" is allowed). In check-only mode a
// missing folder is false; otherwise it is created, and a folder that cannot
// be created ends the program.
[[nodiscard]] bool JUV_CHECKPATH(std::string_view folder, bool check_only = false);

// Deletes the files of a folder (not its sub-folders), with the delete dialog;
// false at the first file that stays (later files stay too).
[[nodiscard]] bool JUV_VERZEICHNIS_LOESCHEN(std::string_view folder);

// Names of the sub-folders matching `mask` ("C:\DATEN\*.*"), without "." names.
std::vector<std::string> JUV_GET_SUBDIRECTORIES(std::string_view mask);

// Names (without folder) matching `mask`: files only, or with `attributes`
// ("D", "H") folders and hidden entries as well.
std::vector<std::string> JUV_FILESEEK(std::string_view mask,
                                      std::optional<std::string_view> attributes = {});

// A free name "<temp>TonveraTempfile_NNN.<extension>" in the workstation's
// temp folder: the first number 000..999 whose file is missing or can be
// deleted. When none of the thousand names is free, says so through MELDUNG
// and returns nullopt.
[[nodiscard]] std::optional<std::string> GET_TEMPKOPIEFILENAME(std::string_view extension);

// The workstation's temp folder, ending with "\" (oMainWindow's JUV_Local_Temp,
// "C:\TEMP\" while unset).
std::string LocalTempFolder();

}  // namespace juv
