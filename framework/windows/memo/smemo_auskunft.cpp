#include "framework/windows/memo/smemo_auskunft.h"

#include "framework/access/record_primitives.h"
#include "framework/lookup/juv_dbinfo.h"
#include "framework/dialogs/juv_dialog.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr int kPresetLength = 10;

std::string Preset(std::string_view kind, std::string_view code) {
  const std::string blanks(kPresetLength, ' ');
  if (!LESEN("SMEMO", 1, plat::Value(std::string(kind) + std::string(code)))) return blanks;
  plat::table::WorkArea* smemo = plat::table::CurrentTableContext().Find("SMEMO");
  if (smemo == nullptr) return blanks;
  const plat::Result<plat::Value> bez = smemo->Get("BEZ");
  if (!bez.ok()) return blanks;
  return plat::xbase::PadR(bez->AsString(), kPresetLength);
}

}  // namespace

std::vector<DbPreSortRow> SmemoSortRows(std::string_view kind, std::string_view code) {
  std::string preset = Preset(kind, code);
  return {{.caption = "Kennzeichen", .label1 = "Kennzeichen:", .value1 = std::string(code)},
          {.caption = "Bezeichnung", .label1 = "Bezeichnung:", .value1 = std::move(preset)}};
}

std::optional<SmemoStart> SmemoStartFrom(const DbPreResult& answer, std::string_view kind,
                                         const std::vector<DbPreSortRow>& rows) {
  if (answer.choice < 1 || answer.choice > static_cast<int>(rows.size())) return std::nullopt;
  const int length = static_cast<int>(rows[answer.choice - 1].value1.AsString().size());
  return SmemoStart{answer.choice,
                    std::string(kind) + plat::xbase::PadR(answer.first.AsString(), length)};
}

JuvDbInfoArgs SmemoPickerArgs(std::string_view kind, const SmemoStart& start,
                              plat::gui::Object* focus) {
  JuvDbInfoArgs args;
  args.Datei = "SMEMO";
  args.aFelder = {{.value = "KZ", .start = 1, .length = 3, .heading = "Kz", .picture = "fix"},
                  {.value = "BEZ", .start = 1, .length = 20, .heading = "Bezeichnung"},
                  {.value = "BEZMEMO", .start = 1, .length = 40, .heading = "MEMO-Inhalt"}};
  args.KeyNr = start.order;
  args.SKey = start.key;
  args.MinKey = std::string(kind) + "   ";
  args.MaxKey = std::string(kind) + "\xFF\xFF";
  args.position = {0, 0};
  args.nZeilen = 15;
  args.oCallWindow = focus;
  args.cKopfzeile = "Kz: " + std::string(kind);
  return args;
}

int SMEMO_AUSKUNFT(std::string_view kind, bool pre_search, std::string_view code,
                   plat::gui::Object* focus) {
  if (focus == nullptr) {
    if (JUVDialog* main = MainWindowObject()) focus = main;
  }
  SmemoStart start{1, std::string(kind) + std::string(code)};
  if (pre_search) {
    const std::vector<DbPreSortRow> rows = SmemoSortRows(kind, code);
    const std::optional<SmemoStart> chosen = SmemoStartFrom(
        JUV_DB_PRE({.SortAr = rows, .nRadioAktiv = 1, .title = " Suche nach Memo-Kennzeichen"}),
        kind, rows);
    if (!chosen) return 0;
    start = *chosen;
  }
  JuvDbInfoArgs args = SmemoPickerArgs(kind, start, focus);
  return JUV_DBINFO(args);
}

}  // namespace juv
