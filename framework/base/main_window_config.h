#pragma once
// The configuration and identity of the running program, as members of the
// main window `oMainWindow` hold them. Framework code reads them through
// oMainWindow(), which works without any window: tests and unattended runs
// have the same members with their defaults.
//
// Window objects, server sessions, threads and open file handles are not
// here: their owners (the window layer, the sessions, the log writer) keep
// them. The members keep the system's names and type letters.
//
// Thread safety: the start-up sets the members on the main thread before any
// other thread starts; afterwards they are only read, except lBusy and
// lSuperUser, which any thread may read and write.

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/secret.h"
#include "platform/base/value.h"

namespace juv {

// A logical that any thread may read and write. Intentionally copyable (a
// copy takes the value), so the configuration can be saved and restored.
class SharedFlag {
 public:
  SharedFlag(bool value = false) : value_(value) {}  // NOLINT: implicit on purpose
  SharedFlag(const SharedFlag& other) : value_(other.value_.load()) {}
  SharedFlag& operator=(const SharedFlag& other) {
    value_.store(other.value_.load());
    return *this;
  }
  SharedFlag& operator=(bool value) {
    value_.store(value);
    return *this;
  }
  operator bool() const { return value_.load(); }  // NOLINT: implicit on purpose

 private:
  std::atomic<bool> value_;
};

inline constexpr int kQuickStartParameters = 50;  // cSSB_Paramater01 .. 50
inline constexpr int kPasswordPositions = 28;     // aZugangPw: 27 characters, 1 length marker

struct SignalTone {
  int frequency = 0;  // Hz
  int duration = 0;   // in eighteenths of a second
};

struct MainWindowConfig {
  std::string cWaehrung = "EUR";
  std::string cAnsiWaehrung = std::string(1, '\xD5');  // the euro sign of OEM tables
  SharedFlag lBusy = false;                            // the busy light is red
  std::string PORT_ID;                                 // session identity; set by create
  std::string User_ID = "   ";
  std::string User_Name;
  bool lCheckZugangsberechtigung = true;
  // Positions (1 to 70) of the password scramble: entries 1-27 the password's
  // characters, entry 28 its length marker. Every program must use the same
  // table, or stored passwords become unreadable.
  std::array<int, kPasswordPositions> aZugangPw = {17, 3,  41, 62, 8,  29, 55, 12, 36, 70,
                                                   21, 47, 5,  66, 33, 58, 14, 26, 51, 9,
                                                   39, 68, 23, 44, 1,  60, 31, 53};
  bool lTerminkalender = false;
  std::string cTerminDatei;
  bool lSetPORT_ID_To_Benutzername = false;
  bool lInputHervorheben = true;
  bool lMEMOHervorheben = false;
  bool lCheckBoxHervorheben = false;
  bool lMehrfachaufruf = false;
  bool lSchnellStartButtons = true;
  bool lSchnellStartDefault = true;
  bool lSchnellStartIndividuell = false;
  std::array<std::string, kQuickStartParameters> cSSB_Paramater;  // [0] is cSSB_Paramater01
  SharedFlag lSuperUser = false;
  std::string cSuperUser_Name;      // the configured super-user name
  std::string cAutoStart;           // comma-separated start calls
  plat::ValueArray aPP_Inputs;      // {presentation-parameter number, colour} rows
  std::string JUV_Local_Home;       // workstation home, ending with "\"
  std::string JUV_Local_Temp;       // workstation temp folder, ending with "\"
  plat::ValueArray aZusatzDateien;  // {table file name, alias, folder} rows
  bool lAusgabeSignalTon = true;
  std::string cSignalton;                // "frequency-duration;..." as configured
  std::vector<SignalTone> aSignalToene;  // built from cSignalton
  std::string cPfadVorschauSpeichern;    // chosen by the window set-up
  // Whether SMAT01 has the territory fields: worked out by the first
  // territory check of a run unless a parameter line says so first.
  std::optional<bool> lCheckTerritorium;
  bool lGEMA_Meldungen = true;
  std::string cMwStKz_Ohne;       // VAT code of tax-free sales (kind "MWS")
  double nNOVA_ZusatzRabatt = 0;  // extra discount percent of "NOVA" order kinds
  bool lTestProtokoll = false;
  bool lADS_Datenbank = false;
  std::string cADS_ServerName;
  std::string cADS_2_Server = "Kein zweiter Server!";  // matches no path
  bool lCharset_ANSI = false;
  // Text orders whose keys show no sequence yet, and new ones, follow the
  // German sequence of the tables' code page (else the bytes' order).
  bool lSortfolge_Deutsch = false;
  std::string cADS_Local_Server;
  std::string cADS_DataDict_Server;
  std::string cADS_TableType = "NTX";
  std::string cUNC_Tonvera_Root;
  bool lFOXDBE_Laden = false;
  bool lCryptCreditCard = false;
  bool lUST_ID_MussBestaetigtSein = false;
  plat::Secret cCryptKey;  // from the secrets file; empty until loaded
  std::string c_JUV_Protokoll_DateiName;
  std::string cFile_LastWorked;
  double nSekunden_Auto_KeepAlive = 300;
  std::string Tonvera_Version;
  std::string cSQL_Sort_Kundenstamm = "JUVSRT";

  // Members that exist only when a configuration line sets them; readers
  // ask has_value() first.
  std::optional<std::string> cJUV_Kunde;
  std::optional<std::string> cPfad_Briefkoepfe;
  std::optional<std::string> cEigener_Briefkopf;
  std::optional<std::string> cEigenes_Logo;
  std::optional<std::string> cAbsenderZeile_Aufkleber;
  std::optional<std::string> cStd_UStId;
  std::optional<std::string> cSEPA_Glaeubiger_ID;
  std::optional<std::string> cEigenes_Verlagskuerzel;
  std::optional<std::string> cHtmlLinkRegParam;  // placed at "[RegExLink]" of a link
  std::optional<plat::Value> lIstBuchverlag;  // only whether it exists matters
  std::optional<double> nMwStHalbe;             // VAT rate of domestic invoices, in percent
  std::optional<double> nSpaltenLieferschein;   // last voice column of the delivery note
  std::optional<bool> lTantGEMA_4_NK_Stellen;    // shares to four decimals
  // Document folders of the order kinds, each ending in "\".
  std::optional<std::string> cPfad_SBAUF1_Dokumente;
  std::optional<std::string> cPfad_SBVORL_Dokumente;
  std::optional<std::string> cPfad_SBESTS_Dokumente;
  std::optional<std::string> cPfad_PBAUF0_Dokumente;
  std::optional<std::string> cPfad_RBAUF0_Dokumente;
  std::optional<std::string> cPfad_VBAUF0_Dokumente;
  std::optional<std::string> cPfad_SANGEB_Dokumente;
  // Folders of the edition and hire-material template documents.
  std::optional<std::string> cPfad_Produktion_Editionen;
  std::optional<std::string> cPfad_Produktion_Leihmaterial;
};

// The running program's configuration.
MainWindowConfig& oMainWindow();

// Gives a test fresh defaults and puts the configuration back when it ends.
class MainWindowConfigScope {
 public:
  MainWindowConfigScope();
  ~MainWindowConfigScope();
  MainWindowConfigScope(const MainWindowConfigScope&) = delete;
  MainWindowConfigScope& operator=(const MainWindowConfigScope&) = delete;

 private:
  MainWindowConfig saved_;
};

}  // namespace juv
