#include "util/app/main_menu.h"

#include <map>
#include <mutex>

#include "framework/access/server_connect.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/dialogs/window_list.h"
#include "platform/gui/menu.h"
#include "platform/os/file_ops.h"

namespace juv {
namespace {

std::map<std::string, MenuFunction, std::less<>>& Functions() {
  static std::map<std::string, MenuFunction, std::less<>> functions = {
      {"APPQUIT",
       [](const std::optional<plat::Value>&) {
         NoteNormalEnd();
         APPQUIT();
       }},
      {"Yorvel_Nix", [](const std::optional<plat::Value>&) { MsgBox("aktuell nix YV..."); }},
  };
  return functions;
}

MenuItemSpec Item(std::string caption, std::string function,
                  std::optional<plat::Value> argument = std::nullopt) {
  return {std::move(caption), {std::move(function), std::move(argument)}};
}

plat::gui::MenuBar* g_app_menu = nullptr;

}  // namespace

MenuConditions CurrentMenuConditions(bool help) {
  const std::string& root = PublicVars().Tonvera;
  return {.kicker = plat::os::FileExists(root + R"(\Allgem\Daten\KSPIEL.DBF)"),
          .kicker_einzel = plat::os::FileExists(root + R"(\Kicker2\Daten\ETGAME.DBF)"),
          .help = help};
}

std::vector<SubMenuSpec> MainMenuSpec(const MenuConditions& conditions) {
  std::vector<SubMenuSpec> menu = {
      {"~Datei",
       {Item("Schnellstartbuttons einrichten", "JUV_SchnellstartButtons"),
        Item("Aktive Benutzer anzeigen (Advantage Database Server)", "ADS_Anzeige_Aktive_Benutzer"),
        Item("Alle Benutzer abmelden (Advantage Database Server)", "ADS_AlleBenutzerAbmelden",
             plat::Value(true)),
        Item("DEMO Vorbereitung", "JUV_UTIL_DEMO"),
        Item("BREL-Version: Bewegungsdaten komplett löschen", "BREL_BEWDAT_Loeschen"),
        Item("Beenden", "APPQUIT")}},
      {"Daten~pflege",
       {Item("~1 Manuelle Dateibearbeitung", "Win_U_DBMANU"),
        Item("~2 Datei anlegen/kopieren", "Win_U_DBCOPY"),
        Item("~3 REINDEX Tonvera-Dateien", "Win_U_REINDEX"), Item("~4 Standardtexte", "Win_STEXTE"),
        Item("~5 Standard-MEMOs", "Win_SMEMO")}},
      {"~Hilfsprogramme",
       {Item("~1 Vertriebsaufträge archivieren", "Archivierung_Vertrieb"),
        Item("~2 Globale Werkstammänderung", "Win_H_SMAT01"),
        Item("~3 Beteiligungen ändern (OEM)", "Win_H_RBET_1"),
        Item("~4 Beteiligungen ändern (Brelvan)", "Win_H_RBET_2"),
        Item("~5 Einnahmeart-Kz ändern", "Win_H_EinArt"),
        Item("~6 Import BLZ-Verzeichnis", "Win_BLZ_Import"),
        Item("~7 Import PLZ-Verzeichnis (muss immer  getestet werden!)", "U_PLZ_Import"),
        Item("~8 Check VAUFT1 vs. VSTATE (YV)", "CHK_VAUFT1_VSTATE"),
        Item("~9 Neuaufbau VISBMN (nur ISMN/ISBN)", "H_VISBMN_Aufbau"),
        Item("~0 Löschen GEMA-Sammelmeldungs-Merker aus SBAUF1", "H_DEL_DMEASammelMerker"),
        Item("~B Bank-/Kreditkartendaten löschen", "JUV_Bankdatenloeschen"),
        Item("~C SMAT01/Titelei Upper()", "H_SMAT01_Upper"),
        Item("~D Abrechnungsperiode setzen ASBET/GEMABT/VARTAS", "H_Abrechperiode"),
        Item("~E Mailversand sperren ASBET/GEMABT/VARTAS", "H_Mailversand_Sperren")}},
      {"Specials",
       {Item(R"(~1 !! DBF zu TXT Konverter Tonvera -> C:\Tonvera\_TXT_Export_\)", "Win_DBF_to_TXT"),
        Item(R"(~2 !! TXT zu DBF Konverter C:\Tonvera\_TXT_Export_\ -> Tonvera)", "Win_TXT_to_DBF"),
        Item("~3 !! DBF/NTX zu DBF/CDX Konverter", "JUV_NTX_to_CDX"),
        Item("~4 !1! DBF zu SQL: Vorlauf Ansprechpartner!", "Win_DBF_to_SQL_Ansprechpartner"),
        Item("~5 !2! DBF zu SQL Konverter", "Win_DBF_to_SQL"),
        Item("~6 !! MEMOEDIT-Zeilenumbrüche CHR(236) aus MEMOs entfernen",
             "Win_KILL_CHR236_inMEMO"),
        Item("~7 !! Individuell: CHR(10) aus Chars entfernen", "U_KILL_CHR10_inChars"),
        Item("~8 Kreditkarten verschlüsseln SKUND", "JUV_KK_Verschluesseln", plat::Value("SKUND")),
        Item("~9 Kreditkarten verschlüsseln VKUND", "JUV_KK_Verschluesseln", plat::Value("VKUND")),
        Item("~0 Berechnung/Prüfung/Eintrag IBAN/SWIFT [V/S]KUND/RKUND", "JUV_IBAN_Eintrag"),
        Item("~A (STD) Artikelstamm: Prüfung Zu-/Abgänge", "STD_Check_VARTIK_Bestand"),
        Item("~B (STD) Ergänzung Beteiligungstabelle XT3 -> XT4", "STD_RBET01_Ergaenzung"),
        Item("~C (STD) Import Zinfonia WORK-IDs", "SMAT01_Import_Zinfonia_IDs"),
        Item("~D Xandrel: Check Fotokopie-Zahlungen an VGM-Mitglieder",
             "XAN_CheckVGM_Mitglieder")}},
      {"CWR",
       {Item("~1 VEO: TT-Import rückgängig machen (TT/Werkstamm/CWR)", "CWR_Import_DEL",
             plat::Value("VEO")),
        Item("~2 KVR: TT-Import rückgängig machen (TT/Werkstamm/CWR)", "CWR_Import_DEL",
             plat::Value("KVR"))}},
      {"VEO Musik",
       {Item("~1 Sperre TBX-Zahlungen VR (A,CH, ohne Angabe <> 100%)", "VEO_GEMA_Sperre"),
        Item("~2 Check GEMA DBW", "VEO_Check_GEMA_DBW_Alt"),
        Item("~3 Check/Löschen Falscher DBWs", "VEO_Check_GEMA_DBW_X"),
        Item("~4 (1) Löschen doppelte GEMA-DBW Einträge", "VEO_Del_GEMA_Dubletten"),
        Item("~5 (2) Korrektur Fassung Nr. leer/000->001 SMAT01/SMATGM",
             "VEO_Del_GEMA_Fassung_000"),
        Item("~6 Ausgabe Werke ohne GEMA DBW/CWR-Daten", "VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR"),
        Item("- Import Soundfile-Namen", "VEO_Import_SFNamen"),
        Item("- Import Soundfile-IDs aus SFAALL", "VEO_Import_SFU_IDs"),
        Item("~7 Import Soundfile-Namen (SourceAudio Komplett)",
             "VEO_Import_SF_SourceAudio_Komplett"),
        Item("~8 Import GVL-Nummern", "VEO_Import_GVL_Nummern"),
        Item("~9 Abgleich GVL-Nummern Tonvera/SourceAudio", "VEO_Check_GVL_Nummern"),
        Item("~0 Check/Import GVL-/ISRC-Nummern nach GVL-Abrechnung",
             "VEO_Check_Update_GVL_Nummern")}},
      {"Zelmora",
       {Item("~1 Check Tonträger-Verdichtungen", "ZM_Check_TTR_Verdicht"),
        Item("~2 TT Split Abrechnung 352", "ZM_TUMSA2_Split"),
        Item("~3 FBJOUR: Zahlungsmerker N-Aufträge korrigieren", "ZM_FBJOUR_Korrektur"),
        Item("~4 Update Lieferant Zaderar-Artikel", "ZM_Update_ZaderarArtikel")}},
      {"Zorquist",
       {Item("~1 ZQ Werke für Zinfonia bereitstellen", "ZQ_Werke_Zinfonia"),
        Item("~2 ZQ Eintrag VGM-Anteile für alle Tabellen", "ZQ_Update_RBET01_VGM")}},
      {"Quistar FFM",
       {Item("~X Lagerbestände aus Zivo importieren", "QS_ImportBestand", plat::Value(true)),
        Item("~1 Nachtrag GEMA-DBWs", "QS_Nachtrag_GEMADBW"),
        Item("~2 Zivo/FFM: Aufbau ISMN-Tabelle", "QS_QW_ISMN_Check"),
        Item("~3 Check Gutschriften/Stornos", "QS_Check_MFAUF"),
        Item("~4 Aufbau FAJOUR aus VAJOUR/TAJOUR", "QS_Aufbau_FAJOUR"),
        Item("~5 FAJOUR: Buchungsmerker setzen bis Datum", "QS_Buchungsmerker_FAJOUR"),
        Item("~6 Konto 5000018 werkbezogene Tabellen löschen", "QS_RBET01_DEL_5000018")}},
      {"Quistar ZIVO",
       {Item("~X Lagerbestände für Frankfurt exportieren", "QW_ExportBestand", plat::Value(true)),
        Item("~1 Abrechnungsperiode korrigieren", "QW_ASBET2"),
        Item("~2 Restore Inventurwert", "QW_EKPREIS_Restore"),
        Item("~3 Abgleich ISMN", "QW_AbgleichISMN"), Item("~4 Import DIO-Daten", "QW_DIO_Import"),
        Item("~5 Ergänzung AKM-Importe (Titel, VW-Ges.)", "QW_Import_Erganz"),
        Item("~6 Nachtrag Bearbeiter in Komponist (AKM Titel)", "QW_Update_GTIT01_nach_GTITIP")}},
      {"Yorvel", {Item("~1 aktuell nix.", "Yorvel_Nix")}},
  };
  if (conditions.kicker) {
    menu.push_back({"Kicker",
                    {Item("~1 Kickerturnier", "Kickerturnier"),
                     Item("~2 Kickerturnier Monitor", "Kickerturnier_Monitor")}});
  }
  if (conditions.kicker_einzel) {
    menu.push_back({"Kicker (Einzel)",
                    {Item("~1 Kickerturnier (Einzel)", "KickerEinzel"),
                     Item("~2 Kickerturnier (Einzel) Monitor", "KickerEinzel_Monitor")}});
  }
  SubMenuSpec help{"~Hilfe", {}};
  if (conditions.help) help.items.push_back(Item("~Handbuch benutzen", "JUV_Help"));
  help.items.push_back(Item("Info", "Tonvera_Info"));
  help.items.push_back(Item("Extrafenster für Zwischenablage erzeugen", "JUV_Dummy_MemoEdit"));
  menu.push_back(std::move(help));
  return menu;
}

void RegisterMenuFunction(std::string_view name, MenuFunction function) {
  Functions()[std::string(name)] = std::move(function);
}

void UnregisterMenuFunction(std::string_view name) {
  if (name == "APPQUIT") return;  // the program's own end stays
  Functions().erase(std::string(name));
}

bool HasMenuFunction(std::string_view name) { return Functions().find(name) != Functions().end(); }

std::string MenuFunctionUnavailable(std::string_view name) {
  if (!HasMenuFunction(name)) return "in diesem Programm nicht vorhanden";
  // The embedded SQL session serves the tables but keeps no list of users.
  if ((name == "ADS_Anzeige_Aktive_Benutzer" || name == "ADS_AlleBenutzerAbmelden") &&
      !HasMainDictionary()) {
    return "kein Server mit Benutzerliste (Data Dictionary) verbunden";
  }
  if (name.rfind("Kickerturnier", 0) == 0 || name.rfind("KickerEinzel", 0) == 0) {
    const MenuConditions now = CurrentMenuConditions(false);
    if (name.rfind("Kickerturnier", 0) == 0 && !now.kicker) return "KSPIEL.DBF fehlt";
    if (name.rfind("KickerEinzel", 0) == 0 && !now.kicker_einzel) return "ETGAME.DBF fehlt";
  }
  return {};
}

bool RunMenuAction(const MenuAction& action) {
  const auto found = Functions().find(action.function);
  if (found == Functions().end()) return false;
  // A copy: the function may register others while it runs.
  const MenuFunction function = found->second;
  function(action.argument);
  return true;
}

plat::gui::MenuBar* AppMenu(plat::gui::MenuBar* bar) {
  if (bar != nullptr) g_app_menu = bar;
  return g_app_menu;
}

void MenuCreate(plat::gui::MenuBar* bar, const std::vector<SubMenuSpec>& menu) {
  for (const SubMenuSpec& submenu : menu) {
    auto* sub = new plat::gui::Menu(bar);  // owned by the bar
    sub->SetCaption(submenu.title);
    for (const MenuItemSpec& item : submenu.items) {
      const MenuAction action = item.action;
      const int number = sub->AddItem(item.caption, [action](int) { (void)RunMenuAction(action); });
      const std::string unavailable = MenuFunctionUnavailable(action.function);
      sub->SetItemEnabled(number, unavailable.empty());
      if (!unavailable.empty()) sub->SetItemTip(number, "Nicht verfügbar: " + unavailable);
    }
    aoMainMenu().push_back(sub);
    bar->AddMenu(sub);
  }
}

}  // namespace juv
