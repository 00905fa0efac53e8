#pragma once
// Document types of a department and template documents.
//
// Document types are STEXTE rows (alias STEXTE, order 1) of kind "PAR" with
// the code = two-character department code + type digit "1" to "9": BEZ the
// type's name, BEZ2 the allowed extensions as a comma-separated list between
// the first "{" and the first "}" after it.
//
// Templates lie in the folder member of their kind and are shown as copies in
// a sub-folder of the workstation's temporary folder, so the template itself
// is never opened:
//   "EDITION"       cPfad_Produktion_Editionen     "<temp>\Vorlage_Editionen\"
//   "LEIHMATERIAL"  cPfad_Produktion_Leihmaterial  "<temp>\Vorlage_Leihmaterial\"
//
// Thread safety: the thread that owns the work areas; the template window
// is the desktop's.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct DokTyp {
  std::string name;                     // BEZ trimmed, or "(dummy)"
  std::string digit;                    // "1" .. "9"
  std::vector<std::string> extensions;  // mode 3 only; {".PDF"} for a filler
  bool operator==(const DokTyp&) const = default;
};

// The allowed extensions of a BEZ2 text: the items between the braces,
// trimmed, empty ones dropped; none without the braces.
std::vector<std::string> AllowedExtensions(std::string_view bez2);

// The types 1 to 9 of the department, in digit order. Mode 1 asks for the
// names, 2 for names and digits, 3 for the extensions as well; with
// `fill_gaps` a missing digit gets a "(dummy)" item, so item i is type i.
// A department code that is not two characters, a mode outside 1 to 3, or a
// department without any type ends the program (programming errors).
std::vector<DokTyp> GETDOKTYPEN(std::string_view department, int mode, bool fill_gaps);

// Copies the template `file`.`extension` of `kind` into the kind's temporary
// folder as `temp_name`.`extension` ("TempDoc" when empty), after deleting
// every earlier copy there, and opens the copy with the desktop's program.
// Every failure is shown and nothing is opened.
void TEMPDOKUMENT_SHOW(std::string_view kind, std::string_view file, std::string_view temp_name,
                       std::string_view extension);

// The folders of a kind after normalising: "" for an unknown kind.
struct TemplateFolders {
  std::string templates;
  std::string temp;
};
TemplateFolders TemplateFoldersOf(std::string_view kind);

}  // namespace juv
