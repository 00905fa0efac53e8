#include "util/texts/code_list_profile.h"

namespace juv {

const CodeListProfile& StexteProfile() {
  static const CodeListProfile profile{
      .table = "STEXTE",
      .read_alias = "STEXTE",
      .write_alias = "STEXTE_S",
      .registry_row = "Win_STEXTE",
      .function_name = "WIN_STEXTE",
      .method_prefix = "STEXTE",
      .locked_kinds = {"VAA", "VAB", "VAF", "ZAZ", "CHN", "GMA", "PAR", "PWD", "PMT", "$$$",
                       "MWS"},
      .sentinel = "ZZZ",
      .memo = false,
      .head_000_record = false,
      .fixed_text_width = 0,
      .guard_locked_kinds_on_change = true,
      .service_key_for_every_delete = true,
      .delete_kind_keeps_head_option = true,
      .ask_before_code_delete = false,
      .long_invalid_kind_message = true,
      .save_key = true,
      .clear_on_foreign_code = true,
      .focus_after_fill = true,
      .width = 610,
      .height = 170,
      .y_start = 103,
      .title = " Standardtexte (STEXTE) 2.02",
      .heading = "Standardtexte",
      // Both checks stay: installations grant either name.
      .module_checks = {"Stammdaten Standardtexte", "Stammdaten - Standardtexte"},
      .change_right = "Stammdaten Standardtexte - Änderungsrecht",
      .light_text = "Erzeuge Fenster Win_STEXTE...",
  };
  return profile;
}

const CodeListProfile& SmemoProfile() {
  static const CodeListProfile profile{
      .table = "SMEMO",
      .read_alias = "SMEMO",
      .write_alias = "SMEMO_S",
      .registry_row = "Win_SMEMO",
      .function_name = "WIN_SMEMO",
      .method_prefix = "SMEMO",
      .locked_kinds = {"PAR"},
      .sentinel = "zzz",
      .memo = true,
      .head_000_record = true,
      .fixed_text_width = 30,
      .guard_locked_kinds_on_change = false,
      .service_key_for_every_delete = false,
      .delete_kind_keeps_head_option = false,
      .ask_before_code_delete = true,
      .long_invalid_kind_message = false,
      .save_key = false,
      .clear_on_foreign_code = false,
      .focus_after_fill = false,
      .width = 610,
      .height = 236,
      .y_start = 171,
      .title = " Standard-MEMOs (SMEMO) 2.01",
      .heading = "Standard-MEMOs",
      .module_checks = {"Stammdaten Standard-Memos"},
      .change_right = "Stammdaten Standard-Memos - Änderungsrecht",
      .light_text = "Erzeuge Fenster Win_SMEMO...",
  };
  return profile;
}

std::string MethodName(const CodeListProfile& profile, std::string_view method) {
  return std::string(profile.method_prefix) + "_" + std::string(method);
}

}  // namespace juv
