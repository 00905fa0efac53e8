#pragma once
// The one rule for the places of the individual ranking, wherever a ranking
// is shown (main window, monitor) or printed: walking best first, a player
// whose win percentage, goal difference and goals scored all equal those of
// the player just above takes that player's place; any other takes his row
// number. Four players with 75, 60, 60 and 50 percent (the two 60 alike in
// difference and goals) are placed 1, 2, 2, 4.
//
// Thread safety: plain values.

#include <cmath>

namespace juv::einzel {

// What decides a place.
struct PlaceFigures {
  double proz = 0;
  int diff = 0;
  int puts = 0;
};

inline bool SharesPlace(const PlaceFigures& a, const PlaceFigures& b) {
  // The percentages are stored with four decimals; the rest are whole numbers.
  return std::fabs(a.proz - b.proz) < 1e-9 && a.diff == b.diff && a.puts == b.puts;
}

// Hands out the places of the rows in ranking order, one call per row.
class PlaceCounter {
 public:
  int Next(const PlaceFigures& figures) {
    ++row_;
    if (row_ == 1 || !SharesPlace(above_, figures)) place_ = row_;
    above_ = figures;
    return place_;
  }

 private:
  int row_ = 0;
  int place_ = 0;
  PlaceFigures above_;  // the row just above, once there is one
};

}  // namespace juv::einzel
