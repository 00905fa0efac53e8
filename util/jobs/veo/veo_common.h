#pragma once
// What the VEO jobs share: where their tables live, which index files are
// opened with them, the reading of version numbers and the one way a failed
// write ends a run.
//
// Thread safety: UI thread.

#include <string>
#include <string_view>
#include <vector>

namespace plat::table {
class WorkArea;
}

namespace juv::veo {

inline constexpr char kAllgemDaten[] = R"(\ALLGEM\DATEN\)";

// Second line of a test run's report.
inline constexpr char kTestlaufZeile[] = "*** TESTLAUF - es wurde nichts geändert! ***";

// The index files of `table`: every one the table registry names, so that
// all of them follow the job's changes; NAMEK1..NAMEK<count> when the table
// is not registered.
std::vector<std::string> IndexFiles(std::string_view table, int count);

// True when a version text reads as the number 0 (blank, "000", "A01").
bool ReadsAsZero(std::string_view text);

// The field as stored (blank-padded); empty when the table has no such field.
std::string Text(plat::table::WorkArea& area, std::string_view field);

// A change the table refused: the message, then the end of the program
// with a failing status. What was committed before stays; nothing after it
// is touched.
[[noreturn]] void WriteFailed(std::string_view alias, std::string_view what);

}  // namespace juv::veo
