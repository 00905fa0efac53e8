#pragma once
// The rules the GVL number jobs share: the track key of TARCE2 order 1 from
// the parts of a reference, the two ways a reference of GVL's files becomes
// such a key (the export files' track references and the statements'
// producer references), and the forms a GVL number and an ISRC must have
// before a file is let near the track table.
//
// Thread safety: pure functions.

#include <string>
#include <string_view>

namespace juv::veo {

// A reference split into the parts of the track key.
struct GvlSchluessel {
  std::string katalog;  // 15 characters, upper case, blank-filled
  std::string track;    // 3 digits
  std::string version;  // 2 digits
  std::string status;   // the preset status of an ignored reference, else empty

  std::string Key() const { return katalog + track + version; }
  // "<katalog>.<track>.<version>", the catalogue part with its blanks.
  std::string Shown() const { return katalog + "." + track + "." + version; }
};

// Catalogue trimmed, upper-cased, blank-filled or cut to 15; track and
// version the rounded numbers their trimmed texts begin with, with leading
// zeros in 3 and 2 places.
GvlSchluessel Normalisiert(std::string_view katalog, std::string_view track,
                           std::string_view version);

// A track reference of a GVL export file ("KX450.7.1", "GOR_GOR_0456_045",
// "KET_NUB_0007_x_012", the ignored labels "UKA...") with the catalogue
// adjustments of the export files.
GvlSchluessel GvlExportReferenz(std::string_view reference);

// The twelve label-prefix rewrites of a statement's catalogue part, in order,
// each on the result of the ones before (case-sensitive).
std::string LabelPraefix(std::string_view katalog);

// A producer reference of a GVL statement ("AB47.3.1"; "---" ignored).
GvlSchluessel GvlAbrechnungReferenz(std::string_view reference);

// The number of a GVL number cell with leading zeros in 11 places.
std::string GvlNummer(std::string_view cell);

// True when the trimmed cell is neither empty nor 1 to 11 digits.
bool GvlNummerFehlerhaft(std::string_view cell);

// True when the trimmed field without its hyphens is neither empty nor 12
// letters and digits.
bool IsrcFehlerhaft(std::string_view field);

// Texts shown in a message: cut to 60 characters, control characters as "?".
std::string Gezeigt(std::string_view text);

}  // namespace juv::veo
