#pragma once
// The individual ranking's tournament logic over the main window's work
// areas (ETGAME_S, ETRANK_S, EJETZT_S shared; ETGAME, ETRANK read-only),
// without widgets: what the window does around it comes in as hooks.
//
//   Get_ActivePlayers     the active players with their table part (upper
//                         or lower half by all-time percentage); with the
//                         recount their game slots are counted from the
//                         plan and stored as AKT_RUNDE.
//   Team1Ermitteln,       the first player drawn among those with the
//   Team2Ermitteln        fewest slots, the partner with the lowest penalty
//                         (slots above the reference, earlier partnerships,
//                         same table part, for team 2 earlier oppositions);
//                         ties are drawn from the injected random source.
//   Spielplan_Berechnen   deletes the open games, closes the numbering of
//                         the played ones and appends new games; refused
//                         while any game is locked (a result entry runs).
//   Team_Punkte_Berechnen every player's current figures from all games.
//
// Every record is written under its own lock and committed before the
// next; a lock another workstation holds is waited for through the
// conflict warning.
//
// Thread safety: the UI thread of the main window.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace juv::einzel {

// A whole number from 1 to `bound`, both included, each equally likely.
using RandomSource = std::function<int(int bound)>;

// The program's source: seeded once, from the clock unless `seed` is given.
RandomSource SeededRandom(std::optional<unsigned> seed = std::nullopt);

struct ActivePlayer {
  int runde = 0;  // round counter: game slots in the plan
  int part = 0;   // table part: 1 upper half, 2 lower half, 0 the middle one
  std::string play_id{};
  double ttl_proz = 0;
  std::string name{};  // as stored
  int akt_spiel = 0;
  bool operator==(const ActivePlayer&) const = default;
};

// {T1_S1_ID, T1_S2_ID, T2_S1_ID, T2_S2_ID}
using PlanRow = std::array<std::string, 4>;

struct PlayerListRow {
  std::string name{};  // trimmed
  std::string play_id{};
  std::string aktiv_jn{};
  bool operator==(const PlayerListRow&) const = default;
};

using Team = std::array<std::string, 2>;

struct EinzelHooks {
  std::function<void()> show_statics{};    // refresh the ranking shown
  std::function<void()> focus_ergebnis{};  // focus to "~Ergebnis eintragen"
  std::function<void()> stop_refresh{};    // ends the window's refresh thread
  std::function<void()> start_refresh{};   // a new refresh thread
  // The two-list chooser: true when saved, the lists then hold the choice.
  std::function<bool(std::vector<std::string>& aktiv, std::vector<std::string>& inaktiv)>
      spieler_auswahl{};
};

class EinzelTurnier {
 public:
  explicit EinzelTurnier(EinzelHooks hooks = {}, RandomSource random = SeededRandom());

  // Pairing weights.
  int Punkte_Runde = 9;
  int Punkte_Zusammenspiel = 11;
  int Punkte_TabellenPart = 5;
  int Punkte_Gegenspiel = 1;

  // The last list the extension or the choice of teams took.
  std::vector<ActivePlayer> aCalcActivPlayers;
  // The penalty rows of the last partner draw, smallest first.
  std::vector<std::pair<std::string, int>> last_penalties;

  std::vector<PlayerListRow> Get_AllPlayers();
  std::vector<ActivePlayer> Get_ActivePlayers(bool recount = false);
  std::vector<PlanRow> ReadSpielplan();

  Team Team1Ermitteln(int rounds);
  // Works on aCalcActivPlayers as Team1Ermitteln left it.
  Team Team2Ermitteln(const std::string& a, const std::string& b, int rounds);

  // True when extended, false when refused or a team could not be formed,
  // nullopt when the question was cancelled (nothing changed then).
  std::optional<bool> Spielplan_Berechnen(bool interactive = false);
  bool AllGamesLockable();
  static int GetAnzRundenKomplett(const std::vector<ActivePlayer>& rows);
  static int GetAnzRundenBerechnet(const std::vector<ActivePlayer>& rows);
  // The new game's number, or "ERROR" when no team could be formed.
  std::string WriteNextGame(int rounds);
  void ETRANK_Update_AnzRundenBerechnet_AKT_RUNDE();

  void Team_Punkte_Berechnen();

  const EinzelHooks& hooks() const { return hooks_; }

 private:
  EinzelHooks hooks_;
  RandomSource random_;

  int Draw(int bound);
  std::string DrawPartner(std::vector<std::pair<std::string, int>> penalties);
};

}  // namespace juv::einzel
