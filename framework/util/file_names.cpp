#include "framework/util/file_names.h"

#include "framework/base/meldung.h"
#include "framework/util/file_ops.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr int kMaxExtension = 4;

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool AllowedInTypedName(char c) {
  return IsAsciiLetterOrDigit(c) || c == '_' || c == '.' || c == '-' || c == ' ';
}

bool AllowedInSafeName(char c) {
  static constexpr std::string_view kExtra = "äüöÄÜÖ_-[](){}";
  return IsAsciiLetterOrDigit(c) || kExtra.find(c) != std::string_view::npos;
}

// The name rule; "" when the name passes, else the reason.
std::string NameError(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    if (dot == 0) return "Erstes Zeichen Dateiname ist ein Punkt!";
    if (name.size() - dot - 1 > kMaxExtension) return "Mehr als 4 Zeichen nach dem Punkt!";
    if (name.find('.', dot + 1) != std::string_view::npos) return "Ein Punkt in der Extension!";
  }
  for (char c : name) {
    if (!AllowedInTypedName(c)) return "ungültiges Zeichen: " + std::string(1, c);
  }
  return {};
}

FileDialogArgs StartingAt(std::string_view default_file) {
  FileDialogArgs args;
  // A host path ("/srv/tonvera/x.dbf") splits at its last "/".
  const size_t cut = default_file.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    args.file_name = std::string(default_file);
  } else {
    args.folder = std::string(default_file.substr(0, cut + 1));
    args.file_name = std::string(default_file.substr(cut + 1));
  }
  return args;
}

}  // namespace

bool JUV_FILENAME_OK(std::string_view path) {
  std::string rest = plat::xbase::AllTrim(path);
  std::string folder;
  std::string error = "Pfad ungültig!";
  bool valid = false;
  while (!rest.empty() && !valid) {
    // The file chooser answers with a host path ("/home/x/a.xls"): "/"
    // separates as "\\" does, and a leading one stands for the root.
    const size_t separator = rest.find_first_of("\\/");
    if (separator != std::string::npos) {
      const bool root = folder.empty() && separator == 0 && rest[0] == '/';
      folder += rest.substr(0, separator);
      const bool drive = folder.size() == 2 && folder[1] == ':';
      if (root || drive || JUV_CHECKPATH(folder, /*check_only=*/true)) {
        folder += rest[separator];
        rest = rest.substr(separator + 1);
      } else {
        rest.clear();
      }
      continue;
    }
    error = NameError(rest);
    valid = error.empty();
    rest.clear();
  }
  if (!valid) {
    MsgBox("Der Pfad/Dateiname ist ungültig:\r" + std::string(path) + "\r" + error);
  }
  return valid;
}

std::string JUV_FILENAME_SAFE(std::string_view text, std::string_view replacement) {
  std::string safe;
  for (char c : text) {
    if (AllowedInSafeName(c)) {
      safe += c;
    } else {
      safe += replacement;
    }
  }
  return safe;
}

std::optional<std::string> GETFILENAME(std::string_view default_file,
                                       std::optional<std::string_view> title,
                                       const std::vector<FileFilter>& filters,
                                       std::string_view mode) {
  FileDialogArgs args = StartingAt(default_file);
  args.title = std::string(title ? *title : "Bitte Datei auswählen:");
  args.filters = filters;
  args.save = mode == "WRITE";
  return FileDialog(args);
}

std::optional<std::string> GET_WRITE_FILENAME(std::string_view default_file,
                                              std::optional<std::string_view> title,
                                              const std::vector<FileFilter>& filters) {
  FileDialogArgs args = StartingAt(default_file);
  args.title = std::string(title ? *title : "Bitte Ziedatei auswählen:");
  args.filters = filters;
  return FileDialog(args);
}

std::optional<std::string> GETPATHNAME(std::string_view start_folder,
                                       std::optional<std::string_view> title) {
  std::string folder(start_folder);
  if (folder.empty() || !JUV_CHECKPATH(folder, /*check_only=*/true)) folder = R"(C:\Tonvera\)";
  if (folder.back() != '\\') folder += '\\';
  FileDialogArgs args;
  args.title = std::string(title ? *title : "Bitte Pfad wählen und Speichern klicken");
  args.folder = folder;
  args.file_name = "Bitte Pfad wählen und Öffnen klicken.";
  std::optional<std::string> chosen = FileDialog(args);
  if (!chosen || chosen->empty()) return chosen;
  // A folder outside the drives comes back as a host path ("/srv/daten/x").
  const size_t cut = chosen->find_last_of("\\/");
  return cut == std::string::npos ? *chosen : chosen->substr(0, cut + 1);
}

}  // namespace juv
