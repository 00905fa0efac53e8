#pragma once
// The accumulated preview file of a batch of list prints and its parts.
//
// Names, all from folder + name ("C:\Vorschau\" + "Sammel.LL"): the stem is
// everything before the last ".", the extension the rest. The set of one
// accumulated file is exactly: the file itself, its parts stem + "001" ..
// "999" + extension, and the holding name stem + "XXX" + extension. Other
// files of the pattern ("Sammel_alt.LL") are never joined or deleted.
//
// The methods Preview_Split_Optional, Preview_Split_Zusammensetzen and
// Preview_Split_Loeschen of DruckStandard work on this set; the list run
// adds each job's preview with AppendToAccumulatedPreview.
//
// Thread safety: the thread that runs the print.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The names of a set, without folder.
struct PreviewSetNames {
  std::string folder;       // folder + name up to its last "\" (empty: none)
  std::string file;         // the accumulated file's own name
  std::string stem;         // name before the last "."
  std::string extension;    // the last "." and what follows
  std::string Part(int n) const;  // stem + three digits + extension
  std::string Holding() const { return stem + "XXX" + extension; }
};
PreviewSetNames PreviewSet(std::string_view folder, std::string_view name);

// The members of the set present in its folder, sorted by their characters
// (so: the file, the parts in order, then the holding name).
std::vector<std::string> PreviewSetFiles(const PreviewSetNames& set);

// The name of a job's preview file in `printer_folder` for the engine's
// preview name `preview_name` (padded with code 0): trimmed, without code 0,
// the extension ".LST" (any case) replaced by ".LL".
std::string JobPreviewFile(std::string_view printer_folder, std::string_view preview_name);

// Adds a job's preview file to the accumulated file `accumulated`: appended
// through the preview storage, or copied when the accumulated file cannot be
// opened (the first job of a batch). The failure's messages, empty when it
// went through.
std::vector<std::string> AppendToAccumulatedPreview(const std::string& job_preview,
                                                    const std::string& accumulated);

}  // namespace juv
