#pragma once
// The four table passes of the demo preparation, each over every record of
// one table in order 1: the sales statistics of VSTATM multiplied by a
// factor that cycles 0.5, 0.9, 1.62, 2.916, 5.2488; the shares of RBET01
// (fixed or cycling 50..100); the participations of RBET; the article
// royalty rates of VARTAU. A pass commits once at its end and shows its
// progress on the busy light every 200 records.
//
// Fields are reached by name once, before the first record; a table that
// lacks one is refused before anything is written. A VSTATM product that
// does not fit its field is set to the largest value the field holds (sign
// kept) and counted.
//
// Thread safety: UI thread (the busy light); the area must be the caller's.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace plat::table {
class WorkArea;
}

namespace juv {

enum class DemoPass {
  kStatistik,        // VSTATM
  kAnteilFest,       // RBET01: NETMIND 100
  kAnteilZyklisch,   // RBET01: NETMIND 50, 60, ... 100, 50, ...
  kBeteiligung,      // RBET
  kArtikelTantieme,  // VARTAU
};

// The working values that live through the passes of one run.
struct DemoPassState {
  double faktor = 0.5;  // distortion factor of the statistics
  int anteil = 50;      // share value of the cycling form
  long begrenzt = 0;    // statistic values set to their field's largest value
};

// The fifteen statistic fields of VSTATM, in the order they are multiplied.
const std::vector<std::string>& VstatmFelder();

// The table a pass walks ("VSTATM", "RBET01", "RBET", "VARTAU").
std::string_view DemoPassTable(DemoPass pass);

// The fields `pass` needs that `area` lacks (empty: it can run).
std::vector<std::string> FehlendeFelder(DemoPass pass, plat::table::WorkArea& area);

// `value` when an N field of `width` and `decimals` holds it, else the
// largest value of the field with the sign of `value`.
double FeldGrenze(double value, int width, int decimals);

// Walks every record of `area` (order 1) with the pass's rule and commits.
// The progress text is the table name followed by "...".
// REQUIRES: FehlendeFelder(pass, area) is empty; the area is open EXCLUSIVE.
[[nodiscard]] plat::Status DemoPassLaufen(DemoPass pass, plat::table::WorkArea& area,
                                          DemoPassState& state);

}  // namespace juv
