// The field lists of the SQL export catalogue: logical fields, lengths,
// timestamp moves and dropped columns.
#include "util/sqlexport/sql_catalogue.h"

namespace juv::sqlexport {

const std::vector<LogicalFieldRow>& LogicalFieldRows() {
  static const std::vector<LogicalFieldRow> rows = {
      {"SKUND", "n1_anr_jn", "J", "N", "0"},   {"SKUND", "ust_ok_jn", "J", "N", "0"},
      {"SKUND", "sperrkz", "1", "0", "0"},     {"SKUND", "vdb_mg_jn", "J", "N", "0"},
      {"SKUND", "psamml_jn", "J", "N", "0"},   {"SKUND", "bagmitgl", "J", "N", "0"},
      {"SKUND", "kleinkd_jn", "J", "N", "0"},  {"SKUND", "wrb_sperre", "J", "N", "0"},
      {"ASBET", "ksvp", "J", "N", "0"},        {"ASBET", "sperre", "J", "N", "0"},
      {"ASBET", "email_jn", "J", "N", "0"},    {"AUFPRV", "nettomind", "J", "N", "0"},
      {"AUFSTA", "komabr_jn", "J", "N", "0"},  {"AUFSTA", "gemamld_jn", "J", "N", "0"},
      {"AUFSTA", "n_rg_jn", "J", "N", "0"},    {"AUFSTA", "ksvabr_jn", "J", "N", "0"},
      {"AUFSTA", "storno_jn", "J", "N", "0"},  {"AUFTAG", "auff_jn", "J", "N", "0"},
      {"AUFTAG", "r_prod_jn", "J", "N", "0"},  {"AUFTAG", "f_prod_jn", "J", "N", "0"},
      {"AUFTAG", "tt_prod_jn", "J", "N", "0"}, {"AUFTAG", "r_send_jn", "J", "N", "0"},
      {"AUFTAG", "f_send_jn", "J", "N", "0"},  {"AUFTAG", "stream_jn", "J", "N", "0"},
      {"CWRIDN", "eigenvl_jn", "J", "N", "0"}, {"CWROVL", "control_jn", "J", "N", "0"},
      {"CWRURH", "control_jn", "J", "N", "0"}, {"EXWERK", "fremd_jn", "J", "N", "0"},
      {"FAJOUR", "ksvp", "J", "N", "0"},       {"GEMABT", "ksvp", "J", "N", "0"},
      {"GEMABT", "sperre", "J", "N", "0"},     {"GEMABT", "email_jn", "J", "N", "0"},
      {"NASTAM", "pruef_kz", "1", "0", "0"},   {"NASTAM", "vollst_kz", "1", "0", "0"},
      {"PBAUF1", "autkorr", "J", "N", "0"},    {"PLEIH1", "autkorr", "J", "N", "0"},
      {"PODAUF", "abschluss", "1", "0", "0"},  {"PODPRO", "abschluss", "1", "0", "0"},
      {"RBAUF0", "abschluss", "1", "0", "0"},  {"RBET", "abrechjn", "N", "J", "0"},
      {"RBET01", "saldoverr", "J", "N", "0"},  {"RKUND", "ust_ok_jn", "J", "N", "0"},
      {"RKUND", "freist_jn", "J", "N", "0"},   {"RKUND", "agabroh_jn", "J", "N", "0"},
      {"RKUND", "vgmitgl_jn", "J", "N", "0"},  {"SBAUF1", "abschluss", "1", "0", "0"},
      {"SBAUF1", "nahnsperre", "J", "N", "0"}, {"SBAUF1", "paplos_jn", "J", "N", "0"},
      {"SBAUF1", "noag_mahn", "J", "N", "0"},  {"SBESTS", "abschluss", "1", "0", "0"},
      {"SBGTAG", "auff_jn", "J", "N", "0"},    {"SBGTAG", "r_prod_jn", "J", "N", "0"},
      {"SBGTAG", "f_prod_jn", "J", "N", "0"},  {"SBGTAG", "tt_prod_jn", "J", "N", "0"},
      {"SBGTAG", "r_send_jn", "J", "N", "0"},  {"SBGTAG", "f_send_jn", "J", "N", "0"},
      {"SBGTAG", "stream_jn", "J", "N", "0"},  {"SBGTAG", "ausfalljn", "1", "0", "0"},
      {"SBVORL", "mitschn_jn", "J", "N", "0"}, {"SBVORL", "paplos_jn", "J", "N", "0"},
      {"SLAND", "ldruck", "J", "N", "J"},      {"SLAND", "eumitgl", "J", "N", "0"},
      {"SMAT01", "sperrkz", "1", "0", "0"},    {"SMAT01", "lektor_jn", "J", "N", "0"},
      {"SMAT01", "urwerk_jn", "J", "N", "0"},  {"SMAT01", "nix_weiter", "J", "N", "0"},
      {"SMAT01", "inet_jn", "N", "J", "0"},    {"SMAT01", "kmusik_jn", "J", "N", "0"},
      {"SMAT01", "tr_welt_jn", "J", "N", "0"}, {"SMAT02", "komplett", "J", "N", "0"},
      {"SMAT02", "sperrkz", "1", "0", "0"},    {"SMATUR", "ur_erst_kz", "0", "1", "0"},
      {"SPRODS", "umsyn", "J", "N", "0"},      {"SPRODS", "holzyn", "J", "N", "0"},
      {"SRECHT", "pw_pflicht", "J", "N", "0"}, {"VARTAS", "ksvp", "J", "N", "0"},
      {"VARTAS", "sperre", "J", "N", "0"},     {"VARTAS", "gewbet_jn", "J", "N", "0"},
      {"VARTAS", "verlag_jn", "J", "N", "0"},  {"VARTAS", "email_jn", "J", "N", "0"},
      {"VARTAU", "sperrkz", "1", "0", "0"},    {"VARTAU", "gewbet_jn", "J", "N", "0"},
      {"VARTIK", "sperrkz", "1", "0", "0"},    {"VARTIK", "fshow_jn", "J", "N", "0"},
      {"VARTIK", "inet_jn", "N", "J", "0"},    {"VARTIK", "digital_jn", "J", "N", "0"},
      {"VAUFT0", "mwstber", "J", "N", "1"},    {"VAUFT0", "bagabr", "J", "N", "0"},
      {"VAUFT0", "akgedruckt", "J", "N", "0"}, {"VAUFT0", "lsgedruckt", "J", "N", "0"},
      {"VAUFT0", "idnv_jn", "J", "N", "0"},    {"VAUFT0", "urrg_kk_jn", "J", "N", "0"},
      {"VAUFT0", "mfd_jn", "J", "N", "0"},     {"VAUFT0", "lfbuch_jn", "J", "N", "0"},
      {"VAUFT1", "ausl_netto", "J", "N", "0"}, {"VAUFT1", "faktura", "J", "N", "0"},
      {"VAUFT1", "lagerbew", "J", "N", "0"},   {"VAUFT1", "vormerker", "J", "N", "0"},
      {"VAUFT1", "idnv_jn", "J", "N", "0"},    {"VAUFTF", "gedruckt", "J", "N", "0"},
      {"VBAGAM", "abgerechn", "J", "N", "0"},  {"VLGBEW", "druck_jn", "J", "N", "0"},
      {"VORMAU", "mfd_jn", "J", "N", "0"},     {"VORMER", "bestart_jn", "J", "N", "0"},
      {"VORMER", "sperrkz", "1", "0", "0"},    {"VSTATE", "schwund_jn", "J", "N", "0"},
      {"VSTATE", "werbung_jn", "J", "N", "0"}, {"VSTATE", "umbuch_jn", "J", "N", "0"},
      {"WEBMED", "deutsch_jn", "J", "N", "0"}, {"WEBMED", "english_jn", "J", "N", "0"},
      {"WEBMED", "upload_jn", "J", "N", "0"},  {"XAUFT0", "mwstber", "J", "N", "1"},
      {"XAUFT0", "bagabr", "J", "N", "0"},     {"XAUFT0", "akgedruckt", "J", "N", "0"},
      {"XAUFT0", "lsgedruckt", "J", "N", "0"}, {"XAUFT0", "idnv_jn", "J", "N", "0"},
      {"XAUFT0", "urrg_kk_jn", "J", "N", "0"}, {"XAUFT0", "mfd_jn", "J", "N", "0"},
      {"XAUFT0", "lfbuch_jn", "J", "N", "0"},  {"XAUFT1", "ausl_netto", "J", "N", "0"},
      {"XAUFT1", "faktura", "J", "N", "0"},    {"XAUFT1", "lagerbew", "J", "N", "0"},
      {"XAUFT1", "vormerker", "J", "N", "0"},  {"XAUFT1", "idnv_jn", "J", "N", "0"},
      {"XORMER", "bestart_jn", "J", "N", "0"}, {"XORMER", "sperrkz", "1", "0", "0"},
      {"XSTATE", "schwund_jn", "J", "N", "0"}, {"XSTATE", "werbung_jn", "J", "N", "0"},
      {"XSTATE", "umbuch_jn", "J", "N", "0"},
  };
  return rows;
}
const std::vector<LengthRow>& LengthRows() {
  static const std::vector<LengthRow> rows = {{"SKUND", "kk_cryptnr", 50}};
  return rows;
}

const std::vector<ColumnRow>& TimestampRows() {
  static const std::vector<ColumnRow> rows = {
      {"bet_stamm", "aenddat"},         {"kunden_stamm", "aenddat"},
      {"archiv_werkstamm", "aend_dat"}, {"werk_beteiligte", "aend_dat"},
      {"werk_bet_anteile", "aend_dat"}, {"werk_stamm", "aend_dat"},
      {"vt_artikel_stamm", "aend_dat"},
  };
  return rows;
}

const std::vector<ColumnRow>& ObsoleteColumnRows() {
  static const std::vector<ColumnRow> rows = {
      {"vt_artikel_stamm", "h_titel"}, {"kunden_stamm", "apartner"},  {"bet_stamm", "apartner"},
      {"auff_statistik", "senddat"},   {"auff_statistik", "proddat"},
  };
  return rows;
}

}  // namespace juv::sqlexport
