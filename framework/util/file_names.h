#pragma once
// File names typed by users, file names made from any text, and the file
// choice dialogs.
//
// Naming rule of JUV_FILENAME_OK for the name after the last "\" or "/": at most one
// dot, not the first character, at most four characters after it; only ASCII
// letters, digits, "_", ".", "-" and blanks. Every folder of the path must
// exist (a drive "X:" is taken as it is).
//
// Texts are the program's 1252 text and reach the dialog unconverted (a
// conversion from the tables' OEM code page would garble their umlauts).
// The dialogs go through the responder (framework/base/responder.h), so tests
// and unattended runs answer them; nullopt means the user cancelled.
// Thread safety: any thread; dialogs block the calling thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/responder.h"

namespace juv {

// True when the path and name are acceptable; otherwise the plain message box
// has said why ("Der Pfad/Dateiname ist ungültig:" ...).
[[nodiscard]] bool JUV_FILENAME_OK(std::string_view path);

// Keeps ASCII letters, ä ü ö Ä Ü Ö, digits and "_-[](){}"; every other
// character becomes `replacement` (which may be longer or empty).
std::string JUV_FILENAME_SAFE(std::string_view text, std::string_view replacement = "~");

// A file to open, or with mode "WRITE" to save. `default_file` is the path or
// name the dialog starts with. No title: "Bitte Datei auswählen:".
std::optional<std::string> GETFILENAME(std::string_view default_file = {},
                                       std::optional<std::string_view> title = std::nullopt,
                                       const std::vector<FileFilter>& filters = {},
                                       std::string_view mode = "OPEN");

// An open dialog titled "Bitte Ziedatei auswählen:" unless a title is given.
std::optional<std::string> GET_WRITE_FILENAME(std::string_view default_file = {},
                                              std::optional<std::string_view> title = std::nullopt,
                                              const std::vector<FileFilter>& filters = {});

// A folder, chosen by confirming the hint file in it; the result ends with
// "\". A start folder that does not exist becomes "C:\Tonvera\".
std::optional<std::string> GETPATHNAME(std::string_view start_folder = {},
                                       std::optional<std::string_view> title = std::nullopt);

}  // namespace juv
