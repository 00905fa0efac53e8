#pragma once
// The team league's tables and settings: the aliases every tournament
// window opens (KTEAMS, KSPIEL, KJETZT in \ALLGEM\DATEN\; writes through the
// "_S" alias, reads through the plain one) and the settings file
// <data root>\ALLGEM\INITS\Kickerturnier.QPI shared by the tournament
// window and the monitor.
//
// Thread safety: the settings are loaded on the UI thread; the rest is pure.

#include <string>
#include <string_view>
#include <vector>

namespace juv::kicker {

inline constexpr char kTeams[] = "KTEAMS";
inline constexpr char kTeamsWrite[] = "KTEAMS_S";
inline constexpr char kSpiele[] = "KSPIEL";
inline constexpr char kSpieleWrite[] = "KSPIEL_S";
inline constexpr char kJetzt[] = "KJETZT";
inline constexpr char kJetztWrite[] = "KJETZT_S";
inline constexpr char kProgramName[] = "Kickerturnier";

// A team id or game number as stored: two digits with a leading zero.
std::string TwoDigits(int n);

// The members the settings file fills, with the defaults of the window
// that loads them (the monitor names its own tournament default).
struct KickerturnierSettings {
  std::string cTurniername = "Pokal 2011";
  std::string cGrafik_Pfad{};  // data root + "\Allgem\Grafik\" when loaded
  std::string cGrafik_Filename = "kicker2011_faces1.jpg";
  std::string cGrafik_Filenames = "kicker2011.gif;kicker2011_faces1.jpg;kicker2011_faces1.jpg;";
  double nIntervall_Anzeige = 60;
  double nIntervall_Monitor = 5;
};

// Loads the keys `names` of the settings file into `settings` (a missing
// file or key is written with the value `settings` holds). The tournament
// window loads "cTurniername", "cGrafik_Pfad", "cGrafik_Filename",
// "cGrafik_Filenames", "nIntervall_Anzeige"; the monitor "cTurniername" and
// "nIntervall_Monitor".
void LoadKickerturnierSettings(KickerturnierSettings& settings,
                               const std::vector<std::string>& names);

// The picture folder as the window uses it: upper case first, then every
// "%TONVERA%" (in any case, since it is upper now) replaced by the root.
std::string PrepareGrafikPfad(std::string_view pfad, std::string_view data_root);

// The rotation list: the text cut at every ";", each piece trimmed; a last
// piece without ";" after it counts too; two ";" in a row give an empty
// name.
std::vector<std::string> SplitGrafikFilenames(std::string_view filenames);

}  // namespace juv::kicker
