#include "util/tabletools/dbmanu_seams.h"

#include <utility>

#include "framework/lookup/juv_db_pre.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/windows/juv_clipboard.h"
#include "framework/windows/window_helpers.h"

namespace juv::dbmanu {
namespace {

DbManuSeams& Installed() {
  static DbManuSeams seams;
  return seams;
}

}  // namespace

DbManuSeams SetDbManuSeams(DbManuSeams seams) {
  DbManuSeams old = std::move(Installed());
  Installed() = std::move(seams);
  return old;
}

std::string MemoShow(const MemoShowArgs& args) {
  return Installed().memo_show ? Installed().memo_show(args) : JUV_MEMOSHOW(args);
}

int Choice(FensterChoiceArgs& args) {
  return Installed().choice ? Installed().choice(args) : JUV_FENSTERCHOICE(args);
}

void Clipboard(std::string_view text) {
  if (Installed().clipboard) {
    Installed().clipboard(text);
  } else {
    JUV_CLIPBOARD(text, true);
  }
}

std::optional<std::string> PreSearchWindow(const KeyLookup& lookup) {
  if (Installed().pre_search) return Installed().pre_search(lookup);
  JuvDbPreArgs args;
  args.SortAr = {{.caption = "Schlüssel", .label1 = "ab:", .value1 = lookup.start_key}};
  args.nRadioAktiv = 1;
  args.title = " Suche nach Datensätzen";
  const DbPreResult result = JUV_DB_PRE(args);
  if (result.choice < 1) return std::nullopt;
  return result.first.IsChar() ? result.first.AsString() : std::string();
}

JuvDbInfoArgs PickerArgs(const KeyLookup& lookup, const plat::Value& start_key) {
  JuvDbInfoArgs args;
  args.Datei = lookup.alias;
  args.aFelder = {
      {.value = std::string("RECNO()"),
       .start = 1,
       .length = 8,
       .heading = "SatzNr.",
       .picture = "@E 9999,999",
       .options = "fett"},
      {.value = std::string("IF(DELETED(),\"<gelöscht>\",\"          \")"),
       .start = 1,
       .length = 10,
       .heading = "Status"},
      {.value = lookup.key_expression,
       .start = 1,
       .length = 40,
       .heading = "Schlüssel",
       .picture = "fix",
       .options = "fett"},
  };
  args.KeyNr = lookup.order;
  args.SKey = start_key;
  // Text bounds compare with the order's own key bytes, so they span the
  // whole order whatever the key's type.
  args.MinKey = std::string(1, '\0');
  args.MaxKey = std::string(2, '\xFE');
  args.nZeilen = 20;
  return args;
}

int PickRecord(const KeyLookup& lookup, const plat::Value& start_key) {
  if (Installed().picker) return Installed().picker(lookup, start_key);
  JuvDbInfoArgs args = PickerArgs(lookup, start_key);
  return JUV_DBINFO(args);
}

bool EscPressed() {
  return Installed().esc_pressed ? Installed().esc_pressed() : JUV_CHECK_FOR_ESC();
}

}  // namespace juv::dbmanu
