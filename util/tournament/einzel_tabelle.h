#pragma once
// The ranking tables of the game-plan print: the current ranking from the
// players' stored figures (ETRANK order 4, best first) and the final table
// over complete rounds, recounted from the decided games so that every
// active player is counted with as many games as the one with the fewest.
// Neighbours equal in percentage, difference and goals share a place
// (1, 2, 2, 4).
//
// Thread safety: the UI thread (the final table recounts AKT_RUNDE).

#include <string>
#include <vector>

#include "util/tournament/einzel_plan.h"

namespace juv::einzel {

struct ErgebnisZeile {
  std::string play_id{};
  std::string name{};  // as stored
  int win = 0;
  int spiele = 0;
  double proz = 0;
  int puts = 0;
  int gets = 0;
  int diff = 0;
  std::string sort_key{};  // "DUMMY" in the current ranking
  int platz_aktuell = 0;   // the current ranking's place
  int platz_ende = 0;      // the final table's place
  bool operator==(const ErgebnisZeile&) const = default;
};

std::vector<ErgebnisZeile> GetErgebnisTabelle();
std::vector<ErgebnisZeile> GetEndErgebnisTabelle(EinzelTurnier& turnier);

// The final table's sort key: percentage x 10000 in 12, difference + 1000
// in 5, goals in 5 characters, then the id.
std::string EndSortKey(double proz, int diff, int puts, const std::string& play_id);

}  // namespace juv::einzel
