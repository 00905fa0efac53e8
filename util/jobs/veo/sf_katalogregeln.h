#pragma once
// The catalogue rule table of the soundfile-ID import: how a soundfile name
// of each label gives catalogue, track and version text, and the special
// handling of single catalogues (which is code, not table).
//
// The rows are tried in order; the first whose prefix the name begins with
// applies. A row holds one to three layouts; all but the last carry a
// condition on the name (characters s-e equal one of some texts), the first
// layout whose condition holds is used. An installation may replace the
// built-in rows by its own file "\ALLGEM\INITS\VEO_SF_Katalogregeln.txt"
// under the data root, one row a line, columns separated by "|":
//
//   Präfix | Schreibung | Layouts | TK | Version
//   "5URB" | exakt      | "5URB"+6-8 > 10                          | ja   | V1
//   "GLEM" | exakt      | 5="_": "GLEM"+6-9 > 11; 10="-": 1-9 > 11; 1-8 > 10 | nein | -
//   "QT00" | exakt      | 8="-": 1-7 > 8 !; 1-6 > 8                | ja   | -
//
// Texts stand in double quotes (so blanks count); "egal" compares the name
// in upper case; a catalogue is pieces joined by "+": a quoted text or
// characters s-e; "> t" is the track position; "!" makes the layout not
// assignable; the version is "-" or V1 to V5. Empty lines and lines
// beginning with "#" are skipped.
//
// Thread safety: any thread; the rules are plain values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv::veo {

inline constexpr char kKatalogregelnDatei[] = R"(\ALLGEM\INITS\VEO_SF_Katalogregeln.txt)";

enum class VersionRule { kNone, kV1, kV2, kV3, kV4, kV5 };

struct CatalogPiece {
  std::string text;  // a fixed text, or
  int from = 0;      // characters from-to of the name (from > 0)
  int to = 0;
};

struct CatalogLayout {
  // Condition: characters cond_from-cond_to equal one of `cond_texts`
  // (no texts: always).
  int cond_from = 0;
  int cond_to = 0;
  std::vector<std::string> cond_texts;
  std::vector<CatalogPiece> catalog;
  int track_from = 0;
  bool not_assignable = false;
};

struct CatalogRule {
  std::string prefix;
  bool any_case = false;
  std::vector<CatalogLayout> layouts;
  bool remove_tk = false;
  VersionRule version = VersionRule::kNone;
};

// The rows built into the program, and the same rows as file lines.
const std::vector<CatalogRule>& BuiltInCatalogRules();
std::vector<std::string> BuiltInCatalogRuleLines();

// Parses one line of a rule file; nullopt when it does not parse.
std::optional<CatalogRule> ParseCatalogRule(std::string_view line);

struct CatalogRulesLoad {
  std::vector<CatalogRule> rules;
  int bad_line = 0;  // 0: all lines parsed
  std::string bad_text;
};

// The rules of a file's lines; an empty file gives no rows.
CatalogRulesLoad ParseCatalogRules(const std::vector<std::string>& lines);

// What a soundfile name gives before the tables are asked.
struct TrackDerivation {
  std::string catalog;  // not padded
  std::string track;
  std::string version;
  bool running_number = false;  // the track is the n-th record of the catalogue
  std::string info;             // texts appended so far
};

// Steps 4 of the matching: the first matching row and the special handling
// of single catalogues (all but the running-number lookup, which needs the
// track table).
TrackDerivation DeriveTrack(std::string_view name, const std::vector<CatalogRule>& rules);

// The key parts of a derivation: catalogue padded to 15, track 3 digits,
// version 2 digits.
std::string TrackKey(const TrackDerivation& derivation);

// Numeric value of a text as the matching reads it (leading digits, blanks
// skipped, 0 without digits).
double NumericValue(std::string_view text);

}  // namespace juv::veo
