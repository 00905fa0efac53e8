#pragma once
// The individual ranking's tables and settings: ETGAME (games of two
// against two), ETRANK (players with the current figures and all-time
// totals) and EJETZT (the game now and next) in \Kicker2\Daten\, written
// through the "_S" aliases and read through the plain ones, and the
// settings file <data root>\ALLGEM\INITS\Kickerturnier2.QPI.
//
// Thread safety: the look-ups read the calling thread's work areas; the
// settings are loaded on the UI thread.

#include <string>
#include <vector>

namespace juv::einzel {

inline constexpr char kGames[] = "ETGAME";
inline constexpr char kGamesWrite[] = "ETGAME_S";
inline constexpr char kPlayers[] = "ETRANK";
inline constexpr char kPlayersWrite[] = "ETRANK_S";
inline constexpr char kJetzt[] = "EJETZT";
inline constexpr char kJetztWrite[] = "EJETZT_S";
inline constexpr char kProgramName[] = "Kickerturnier2";
inline constexpr char kNoGame[] = "000";

// The key lists of the three tables, as their descriptions name them.
extern const std::vector<std::string> kGameKeys;
extern const std::vector<std::string> kPlayerKeys;
extern const std::vector<std::string> kJetztKeys;

// The department folder "<data root>\Kicker2\Daten\".
std::string DataFolder();

// A game number or player id as stored: three digits with leading zeros.
std::string ThreeDigits(int n);

// The members the settings file fills, with the main window's defaults
// (the monitor names its own tournament). The password is no setting: it
// comes from the secrets file.
struct EinzelSettings {
  std::string cTurniername = "Pokal 2011";
  std::string cGrafik_Pfad{};  // data root + "\Allgem\Grafik\" when loaded
  std::string cGrafik_Filename = "kicker2011_faces1.jpg";
  std::string cGrafik_Filenames = "kicker2011.gif;kicker2011_faces1.jpg;kicker2011_faces1.jpg;";
  double nIntervall_Anzeige = 60;
  double nIntervall_Monitor = 20;
};

// The names the main window and the monitor load.
std::vector<std::string> MainWindowSettingNames();
std::vector<std::string> MonitorSettingNames();

// Loads `names` from the settings file into `settings`; a missing name is
// written with the value `settings` holds.
void LoadEinzelSettings(EinzelSettings& settings, const std::vector<std::string>& names);

// The trimmed name of the player, "???" when there is none (ETRANK).
std::string GetPlayerName(const std::string& play_id);

// "Anna & Bernd"; a missing player shows as its id followed by "???".
std::string GetTeamName(const std::string& id_1, const std::string& id_2);

// How many games up to and including `spiel_id` hold the player (ETGAME;
// its record pointer is put back).
int GetSpielNummerFuerSpieler(const std::string& spiel_id, const std::string& play_id);

}  // namespace juv::einzel
