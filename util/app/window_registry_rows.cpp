#include "util/app/window_registry_rows.h"

#include <string>

#include "framework/access/table_open.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/window_list.h"
#include "framework/windows/win_close.h"
#include "platform/base/status.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"

namespace juv {

const std::vector<RegistryRowSpec>& UtilWindowRows() {
  // The table name is padded to six characters before " ALIAS "; readers
  // trim, so the few entries written with fewer blanks read the same.
  static const std::vector<RegistryRowSpec> rows = {
      {"MainWindow", {}},
      {"Win_U_DBMANU", {}},
      {"Win_U_DBCOPY", {}},
      {"Win_U_REINDEX", {}},
      {"Win_U_ConvAnsi", {}},
      {"Win_DBF_to_TXT", {}},
      {"Win_TXT_to_DBF", {}},
      {"Win_NTX_to_CDX", {}},
      {"Win_DBF_to_SQL", {}},
      {"Win_TEMP", {}},
      {"Tonvera_Data_Update", {}},
      {"BREL_VARTIK_4erKorrekt",
       {{"VARTIK ALIAS VARTIK_S", "SHARED"}, {"VARTIK ALIAS VARTIK", "READONLY"}}},
      {"Win_H_RBET_1",
       {{"RBET   ALIAS RBET_S", "SHARED"},
        {"SMAT01 ALIAS SMAT01", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"RKUND  ALIAS RKUND", "READONLY"},
        {"RPSEUD ALIAS RPSEUD", "READONLY"}}},
      {"Win_H_SMAT01",
       {{"SMAT01 ALIAS SMAT01_S", "SHARED"},
        {"RBET   ALIAS RBET", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"RKUND  ALIAS RKUND", "READONLY"},
        {"RPSEUD ALIAS RPSEUD", "READONLY"}}},
      {"Win_H_RBET_2",
       {{"RBET   ALIAS RBET_S", "SHARED"},
        {"SMAT01 ALIAS SMAT01", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"RKUND  ALIAS RKUND", "READONLY"},
        {"RPSEUD ALIAS RPSEUD", "READONLY"}}},
      // The income-type change holds its nine tables EXCLUSIVE only while it
      // runs: an open window holding STEXTE alone would stop every log-in.
      {"Win_H_EinArt", {{"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"Win_H_EinArt_ZM",
       {{"STEXTE ALIAS STEXTE", "EXCLUSIVE"},
        {"AUFSPL ALIAS AUFSPL", "EXCLUSIVE"},
        {"AUFSTA ALIAS AUFSTA", "EXCLUSIVE"},
        {"RBAUF2 ALIAS RBAUF2", "EXCLUSIVE"},
        {"SBAUF1 ALIAS SBAUF1", "EXCLUSIVE"},
        {"SBMTR1 ALIAS SBMTR1", "EXCLUSIVE"}}},
      {"Kickerturnier",
       {{"KTEAMS ALIAS KTEAMS_S", "SHARED"},
        {"KSPIEL ALIAS KSPIEL_S", "SHARED"},
        {"KJETZT ALIAS KJETZT_S", "SHARED"},
        {"KTEAMS ALIAS KTEAMS", "READONLY"},
        {"KSPIEL ALIAS KSPIEL", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"Kickerturnier_Monitor",
       {{"KTEAMS ALIAS KTEAMS", "READONLY"},
        {"KSPIEL ALIAS KSPIEL", "READONLY"},
        {"KJETZT ALIAS KJETZT", "READONLY"}}},
      {"Kickerturnier_Ergebniseintrag", {}},
      {"KickerEinzel",
       {{"ETGAME ALIAS ETGAME_S", "SHARED"},
        {"ETRANK ALIAS ETRANK_S", "SHARED"},
        {"EJETZT ALIAS EJETZT_S", "SHARED"},
        {"ETGAME ALIAS ETGAME", "READONLY"},
        {"ETRANK ALIAS ETRANK", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"ETRANK ALIAS ETRANK_1", "READONLY"},
        {"ETRANK ALIAS ETRANK_2", "READONLY"},
        {"ETRANK ALIAS ETRANK_3", "READONLY"},
        {"ETRANK ALIAS ETRANK_4", "READONLY"}}},
      {"KickerEinzel_Monitor",
       {{"ETGAME ALIAS ETGAME", "READONLY"},
        {"ETRANK ALIAS ETRANK", "READONLY"},
        {"EJETZT ALIAS EJETZT", "READONLY"},
        {"ETRANK ALIAS ETRANK_1", "READONLY"},
        {"ETRANK ALIAS ETRANK_2", "READONLY"},
        {"ETRANK ALIAS ETRANK_3", "READONLY"},
        {"ETRANK ALIAS ETRANK_4", "READONLY"}}},
      {"Win_BLZ_Import", {{"SBLZ  ALIAS SBLZ", "EXCLUSIVE"}}},
      {"Win_PLZ_Import", {{"SPLZ  ALIAS SPLZ", "EXCLUSIVE"}}},
      {"Win_STEXTE", {{"STEXTE ALIAS STEXTE_S", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"Win_SMEMO", {{"SMEMO ALIAS SMEMO_S", "SHARED"}, {"SMEMO ALIAS SMEMO", "READONLY"}}},
      {"Archivierung_Vertrieb",
       {{"VORMER ALIAS VORMER", "EXCLUSIVE"},
        {"VSTATE ALIAS VSTATE", "EXCLUSIVE"},
        {"VAUFT0 ALIAS VAUFT0", "EXCLUSIVE"},
        {"VAUFT1 ALIAS VAUFT1", "EXCLUSIVE"},
        {"XORMER ALIAS XORMER", "EXCLUSIVE"},
        {"XSTATE ALIAS XSTATE", "EXCLUSIVE"},
        {"XAUFT0 ALIAS XAUFT0", "EXCLUSIVE"},
        {"XAUFT1 ALIAS XAUFT1", "EXCLUSIVE"},
        {"VAUFTF ALIAS VAUFTF", "READONLY"},
        {"STEXTE ALIAS STEXTE_S", "SHARED"}}},
      {"H_APARTNER_Space", {{"SKUND  ALIAS SKUND", "SHARED"}, {"RKUND  ALIAS RKUND", "SHARED"}}},
      {"Win_BEL_Uebernahme",
       {{"STEXTE ALIAS STEXTE", "EXCLUSIVE"},
        {"SMEMO  ALIAS SMEMO", "READONLY"},
        {"SLAND  ALIAS SLAND", "READONLY"}}},
      {"VEO_Bet_Werk_Delete",
       {{"RBET   ALIAS RBET", "EXCLUSIVE"},
        {"RBET01 ALIAS RBET01", "EXCLUSIVE"},
        {"RKUND  ALIAS RKUND", "EXCLUSIVE"},
        {"SMAT01 ALIAS SMAT01", "EXCLUSIVE"},
        {"SMATBT ALIAS SMATBT", "EXCLUSIVE"},
        {"SMATGM ALIAS SMATGM", "EXCLUSIVE"},
        {"TARCE0 ALIAS TARCE0", "EXCLUSIVE"},
        {"TARCE2 ALIAS TARCE2", "EXCLUSIVE"},
        {"AUFSTA ALIAS AUFSTA", "SHARED"},
        {"GEMAIN ALIAS GEMAIN", "SHARED"},
        {"RBAUF1 ALIAS RBAUF1", "SHARED"}}},
      {"ZM_Check_TTR_Verdicht",
       {{"TRECOD ALIAS TRECOD_S", "SHARED"},
        {"TRECOD ALIAS TRECOD", "READONLY"},
        {"TTRACK ALIAS TTRACK", "READONLY"}}},
      {"ZM_TUMSA2_Split", {{"TUMSA2 ALIAS TUMSA2", "EXCLUSIVE"}}},
      {"Brel_BEWDAT_Loeschen",
       {{"ASBET ALIAS ASBET", "EXCLUSIVE"},   {"AUFBES ALIAS AUFBES", "EXCLUSIVE"},
        {"AUFPRV ALIAS AUFPRV", "EXCLUSIVE"}, {"AUFSPL ALIAS AUFSPL", "EXCLUSIVE"},
        {"AUFSTA ALIAS AUFSTA", "EXCLUSIVE"}, {"AUFTAG ALIAS AUFTAG", "EXCLUSIVE"},
        {"AUFVRB ALIAS AUFVRB", "EXCLUSIVE"}, {"BESGR0 ALIAS BESGR0", "EXCLUSIVE"},
        {"BESGR1 ALIAS BESGR1", "EXCLUSIVE"}, {"BESKZ0 ALIAS BESKZ0", "EXCLUSIVE"},
        {"BESKZ1 ALIAS BESKZ1", "EXCLUSIVE"}, {"BESSTI ALIAS BESSTI", "EXCLUSIVE"},
        {"BKSV01 ALIAS BKSV01", "EXCLUSIVE"}, {"BKSV02 ALIAS BKSV02", "EXCLUSIVE"},
        {"BKSVSZ ALIAS BKSVSZ", "EXCLUSIVE"}, {"DIVGGV ALIAS DIVGGV", "EXCLUSIVE"},
        {"EXPROT ALIAS EXPROT", "EXCLUSIVE"}, {"EXTXAN ALIAS EXTXAN", "EXCLUSIVE"},
        {"EXWERK ALIAS EXWERK", "EXCLUSIVE"}, {"FAJOUR ALIAS FAJOUR", "EXCLUSIVE"},
        {"FBJOUR ALIAS FBJOUR", "EXCLUSIVE"}, {"FBKONT ALIAS FBKONT", "EXCLUSIVE"},
        {"GEMABT ALIAS GEMABT", "EXCLUSIVE"}, {"GEMAIN ALIAS GEMAIN", "EXCLUSIVE"},
        {"GEMALA ALIAS GEMALA", "EXCLUSIVE"}, {"GEMAPR ALIAS GEMAPR", "EXCLUSIVE"},
        {"INTRUB ALIAS INTRUB", "EXCLUSIVE"}, {"KOMENG ALIAS KOMENG", "EXCLUSIVE"},
        {"MFAUF  ALIAS MFAUF", "EXCLUSIVE"},  {"MFZIEL ALIAS MFZIEL", "EXCLUSIVE"},
        {"XSTATE ALIAS XSTATE", "EXCLUSIVE"}, {"NASTAM ALIAS NASTAM", "EXCLUSIVE"},
        {"NASTNR ALIAS NASTNR", "EXCLUSIVE"}, {"NBCHES ALIAS NBCHES", "EXCLUSIVE"},
        {"PBAUF0 ALIAS PBAUF0", "EXCLUSIVE"}, {"PBAUF1 ALIAS PBAUF1", "EXCLUSIVE"},
        {"PLEIH1 ALIAS PLEIH1", "EXCLUSIVE"}, {"PODAUF ALIAS PODAUF", "EXCLUSIVE"},
        {"PODKOS ALIAS PODKOS", "EXCLUSIVE"}, {"PODPRO ALIAS PODPRO", "EXCLUSIVE"},
        {"POSTEG ALIAS POSTEG", "EXCLUSIVE"}, {"PROMO1 ALIAS PROMO1", "EXCLUSIVE"},
        {"RBAUF0 ALIAS RBAUF0", "EXCLUSIVE"}, {"RBAUF1 ALIAS RBAUF1", "EXCLUSIVE"},
        {"RBAUF2 ALIAS RBAUF2", "EXCLUSIVE"}, {"RBET   ALIAS RBET", "EXCLUSIVE"},
        {"RBET01 ALIAS RBET01", "EXCLUSIVE"}, {"RBET02 ALIAS RBET02", "EXCLUSIVE"},
        {"RBUEHN ALIAS RBUEHN", "EXCLUSIVE"}, {"RDAMPF ALIAS RDAMPF", "EXCLUSIVE"},
        {"RFILME ALIAS RFILME", "EXCLUSIVE"}, {"RKUND  ALIAS RKUND", "EXCLUSIVE"},
        {"RPSEUD ALIAS RPSEUD", "EXCLUSIVE"}, {"RTEXAN ALIAS RTEXAN", "EXCLUSIVE"},
        {"RWKDRU ALIAS RWKDRU", "EXCLUSIVE"}, {"RWKEAK ALIAS RWKEAK", "EXCLUSIVE"},
        {"RWKEDS ALIAS RWKEDS", "EXCLUSIVE"}, {"RWKETI ALIAS RWKETI", "EXCLUSIVE"},
        {"RWKTIT ALIAS RWKTIT", "EXCLUSIVE"}, {"RXPROT ALIAS RXPROT", "EXCLUSIVE"},
        {"SBAUF1 ALIAS SBAUF1", "EXCLUSIVE"}, {"SBAUF2 ALIAS SBAUF2", "EXCLUSIVE"},
        {"SBAUF3 ALIAS SBAUF3", "EXCLUSIVE"}, {"SBAUFJ ALIAS SBAUFJ", "EXCLUSIVE"},
        {"SBAUFM ALIAS SBAUFM", "EXCLUSIVE"}, {"SBAUFX ALIAS SBAUFX", "EXCLUSIVE"},
        {"SBESTS ALIAS SBESTS", "EXCLUSIVE"}, {"SBFORM ALIAS SBFORM", "EXCLUSIVE"},
        {"SBGTAG ALIAS SBGTAG", "EXCLUSIVE"}, {"SBLZ   ALIAS SBLZ", "EXCLUSIVE"},
        {"SBMTR1 ALIAS SBMTR1", "EXCLUSIVE"}, {"SBMTR2 ALIAS SBMTR2", "EXCLUSIVE"},
        {"SBRGJR ALIAS SBRGJR", "EXCLUSIVE"}, {"SBVORL ALIAS SBVORL", "EXCLUSIVE"},
        {"SEKTEN ALIAS SEKTEN", "EXCLUSIVE"}, {"SKUND  ALIAS SKUND", "EXCLUSIVE"},
        {"SLAND  ALIAS SLAND", "EXCLUSIVE"},  {"SMAT01 ALIAS SMAT01", "EXCLUSIVE"},
        {"SMAT02 ALIAS SMAT02", "EXCLUSIVE"}, {"SMAT03 ALIAS SMAT03", "EXCLUSIVE"},
        {"SMAT0S ALIAS SMAT0S", "EXCLUSIVE"}, {"SMATDK ALIAS SMATDK", "EXCLUSIVE"},
        {"SMATGM ALIAS SMATGM", "EXCLUSIVE"}, {"SMATST ALIAS SMATST", "EXCLUSIVE"},
        {"SMATSV ALIAS SMATSV", "EXCLUSIVE"}, {"SMATUR ALIAS SMATUR", "EXCLUSIVE"},
        {"SMEMO  ALIAS SMEMO", "EXCLUSIVE"},  {"SPLZ   ALIAS SPLZ", "EXCLUSIVE"},
        {"SPRODS ALIAS SPRODS", "EXCLUSIVE"}, {"SRUND  ALIAS SRUND", "EXCLUSIVE"},
        {"STEXTE ALIAS STEXTE", "EXCLUSIVE"}, {"SRECHT ALIAS SRECHT", "EXCLUSIVE"},
        {"TARCE0 ALIAS TARCE0", "EXCLUSIVE"}, {"TARCE1 ALIAS TARCE1", "EXCLUSIVE"},
        {"VARKAT ALIAS VARKAT", "EXCLUSIVE"}, {"VARTAS ALIAS VARTAS", "EXCLUSIVE"},
        {"VARTAU ALIAS VARTAU", "EXCLUSIVE"}, {"VARTIK ALIAS VARTIK", "EXCLUSIVE"},
        {"VARTIT ALIAS VARTIT", "EXCLUSIVE"}, {"VARTSL ALIAS VARTSL", "EXCLUSIVE"},
        {"VAUFT0 ALIAS VAUFT0", "EXCLUSIVE"}, {"VAUFT1 ALIAS VAUFT1", "EXCLUSIVE"},
        {"VAUFTF ALIAS VAUFTF", "EXCLUSIVE"}, {"VBAGAM ALIAS VBAGAM", "EXCLUSIVE"},
        {"VBAUF0 ALIAS VBAUF0", "EXCLUSIVE"}, {"VHITLI ALIAS VHITLI", "EXCLUSIVE"},
        {"VIDNV0 ALIAS VIDNV0", "EXCLUSIVE"}, {"VIDNV1 ALIAS VIDNV1", "EXCLUSIVE"},
        {"VIDNVK ALIAS VIDNVK", "EXCLUSIVE"}, {"VIDNVS ALIAS VIDNVS", "EXCLUSIVE"},
        {"VISBMN ALIAS VISBMN", "EXCLUSIVE"}, {"VKNAPP ALIAS VKNAPP", "EXCLUSIVE"},
        {"VLGBEW ALIAS VLGBEW", "EXCLUSIVE"}, {"VLORD0 ALIAS VLORD0", "EXCLUSIVE"},
        {"VLORD1 ALIAS VLORD1", "EXCLUSIVE"}, {"VORMAU ALIAS VORMAU", "EXCLUSIVE"},
        {"VORMER ALIAS VORMER", "EXCLUSIVE"}, {"VORBE0 ALIAS VORBE0", "EXCLUSIVE"},
        {"VORBE1 ALIAS VORBE1", "EXCLUSIVE"}, {"VRABAT ALIAS VRABAT", "EXCLUSIVE"},
        {"VRGJRN ALIAS VRGJRN", "EXCLUSIVE"}, {"VSINOV ALIAS VSINOV", "EXCLUSIVE"},
        {"VSINOX ALIAS VSINOX", "EXCLUSIVE"}, {"VSTATE ALIAS VSTATE", "EXCLUSIVE"},
        {"VSTATM ALIAS VSTATM", "EXCLUSIVE"}, {"VVERTM ALIAS VVERTM", "EXCLUSIVE"},
        {"WEBMED ALIAS WEBMED", "EXCLUSIVE"}, {"WRBKKZ ALIAS WRBKKZ", "EXCLUSIVE"},
        {"XARTIK ALIAS XARTIK", "EXCLUSIVE"}, {"XAUFT0 ALIAS XAUFT0", "EXCLUSIVE"},
        {"XAUFT1 ALIAS XAUFT1", "EXCLUSIVE"}, {"XORMER ALIAS XORMER", "EXCLUSIVE"},
        {"AUFORT ALIAS AUFORT", "EXCLUSIVE"}, {"NASTWK ALIAS NASTWK", "EXCLUSIVE"},
        {"SABDOK ALIAS SABDOK", "EXCLUSIVE"}}},
      {"Util_StatistikUpdate",
       {{"AUFSTA ALIAS AUFSTA", "READONLY"},
        {"AUFTAG ALIAS AUFTAG", "SHARED"},
        {"SKUND  ALIAS SKUND", "READONLY"},
        {"STEXTE ALIAS STEXTE", "READONLY"},
        {"SBAUF1 ALIAS SBAUF1", "SHARED"}}},
      {"VEO_Check_Werke_Ohne_GEMA_Anmeldung_CWR",
       {{"SMAT01 ALIAS SMAT01", "READONLY"},
        {"SMATGM ALIAS SMATGM", "READONLY"},
        {"CWRWRK ALIAS CWRWRK", "READONLY"},
        {"TARCE2 ALIAS TARCE2", "READONLY"}}},
      {"AKM_AbrechnungsImport",
       {{"GIDATA ALIAS GIDATA", "SHARED"}, {"STEXTE ALIAS STEXTE", "READONLY"}}},
      {"WinModal_SQL_Dummy", {}},
      {"JUV_SchnellstartButtons", {}},
      {"WinModal_Dummy", {}},
  };
  return rows;
}

void FillUtilWindowRegistry() {
  InitWindowRegistry(kUtilitiesWindowRegistry);
  for (const RegistryRowSpec& row : UtilWindowRows()) {
    // The rows are fixed and fit the registry; a refusal is a defect here.
    const plat::Status status = RegisterWindow(row.name, row.open_list);
    (void)status;
  }
}

const void* OpenRegisteredWindow(std::string_view name, std::string_view function_name,
                                 const WindowMaker& maker) {
  Ampel("ROT", "Erzeuge Fenster...");
  const std::optional<WindowRow> row = FindWindow(name);
  if (!row) {
    MELDUNG({.lines = {"Fenster " + std::string(name) + " ist noch nicht definiert!"},
             .picture = kPictureError});
    Ampel("GRÜN");
    return nullptr;
  }
  if (row->window != nullptr) {
    if (maker.to_front) maker.to_front(row->window);
    Ampel("GRÜN");
    return row->window;
  }
  if (!OEFFNEN(name)) {
    MELDUNG(
        {.lines = {"Das Öffnen der Dateien für das Fenster '" + std::string(function_name) + "'",
                   "ist gescheitert!", "Bitte versuchen Sie es später noch einmal!"},
         .picture = kPictureError});
    Ampel("GRÜN");
    return nullptr;
  }
  const void* window = maker.make ? maker.make() : nullptr;
  if (window == nullptr) {
    JUV_CLOSE(name);
  } else {
    (void)SetWindowObject(name, window);
    // Every registered window ends through the common close.
    for (const OpenWindow& open : OpenRegisteredWindows()) {
      // The registry holds the window's Dialog address.
      if (static_cast<const void*>(static_cast<plat::gui::Dialog*>(open.window)) != window)
        continue;
      const int row = open.row;
      const std::string row_name(name);
      open.window->SetSlot(
          plat::gui::Slot::kClose,
          [row, row_name](const plat::Value&, const plat::Value&, plat::gui::Object*) {
            (void)JUV_WIN_CLOSE(row, row_name);
            return plat::Value();
          });
    }
  }
  Ampel("GRÜN");
  return window;
}

void CloseRegisteredWindow(std::string_view name) {
  JUV_CLOSE(name);
  (void)SetWindowObject(name, nullptr);
}

void RegisteredDialogToFront(const void* window) {
  auto* dialog = static_cast<plat::gui::Dialog*>(const_cast<void*>(window));
  dialog->SetFrameState(plat::gui::kFrameNormal);
  dialog->Show();
  (void)plat::gui::SetAppFocus(dialog);
}

}  // namespace juv
