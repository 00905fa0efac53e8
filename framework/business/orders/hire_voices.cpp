#include "framework/business/orders/hire_voices.h"

#include <algorithm>

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::table::WorkArea;
using plat::xbase::AllTrim;

constexpr int kFirstVoiceColumn = 2;
constexpr int kLastVoiceColumn = 4;

WorkArea* Area(std::string_view alias) { return plat::table::CurrentTableContext().Find(alias); }

std::string Text(std::string_view alias, std::string_view field) {
  WorkArea* area = Area(alias);
  if (area == nullptr || area->eof()) return {};
  plat::Result<plat::Value> value = area->Get(field);
  return value.ok() ? value->AsString() : std::string();
}

bool AtEnd(std::string_view alias) {
  WorkArea* area = Area(alias);
  return area == nullptr || area->eof();
}

bool NextRow(std::string_view alias) {
  WorkArea* area = Area(alias);
  return plat::table::CurrentTableContext().Select(alias).ok() && area->SetOrder(1).ok() &&
         area->Skip(1).ok();
}

std::vector<StimmenKategorie> ErrorRow(int number) {
  return {{"Fehler #" + std::to_string(number) + " Kategorien SMEMO/PAR/LST", "000", "ZZZ"}};
}

bool CustomerBrelvan() {
  const std::optional<std::string>& kunde = oMainWindow().cJUV_Kunde;
  return kunde && kunde->starts_with("BRELVAN");
}

// The name of the entry "<open><language>=" up to `close`, trimmed.
std::optional<std::string> Entry(std::string_view text, std::string_view open,
                                 std::string_view language, char close) {
  const size_t at = text.find(std::string(open) + std::string(language) + "=");
  if (at == std::string_view::npos) return std::nullopt;
  const size_t start = at + 3;
  if (start > text.size()) return std::string();
  const size_t end = text.find(close, start);
  return AllTrim(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string VoiceName(std::string_view code, std::string_view language) {
  if (!LESEN("STEXTE", 1, plat::Value("INS" + std::string(code)))) {
    return "Stimme unbekannt: " + std::string(code);
  }
  if (std::optional<std::string> name = Entry(Text("STEXTE", "BEZ2"), "[", language, ']')) {
    return *name;
  }
  return AllTrim(Text("STEXTE", "BEZ"));
}

int LastColumn() {
  const std::optional<double>& configured = oMainWindow().nSpaltenLieferschein;
  if (!configured) return kLastVoiceColumn;
  return std::clamp(static_cast<int>(*configured), kFirstVoiceColumn, kLastVoiceColumn);
}

std::string Quantity(double n) { return AllTrim(plat::xbase::Str(n)); }

}  // namespace

std::vector<StimmenKategorie> Get_Array_LEIH_Stimmen_Kategorien(std::string_view language) {
  if (!LESEN("SMEMO", 1, plat::Value("PARLST"))) return ErrorRow(1);
  std::string text = Text("SMEMO", "BEZMEMO");
  text = plat::xbase::StrTran(text, "\r", " ");
  text = plat::xbase::StrTran(text, "\n", "");
  std::vector<StimmenKategorie> categories;
  while (!text.empty()) {
    const size_t def = text.find("DEF|");
    // Text without any definition is a broken memo, not a reason to stop
    // the program.
    if (def == std::string::npos) return ErrorRow(2);
    text.erase(0, def);
    const std::string from = text.substr(4, 3);
    const std::string to = text.size() > 8 ? text.substr(8, 3) : std::string();
    if (from.size() < 3 || to.size() < 3 || to < from) return ErrorRow(3);
    text.erase(0, std::min<size_t>(12, text.size()));
    const size_t next = text.find("DEF|");
    const std::string definition = text.substr(0, next);
    text = next == std::string::npos ? std::string() : text.substr(next);
    std::optional<std::string> name = Entry(definition, "|", language, '|');
    if (!name) name = Entry(definition, "|", "D", '|');
    categories.push_back({name.value_or("Ohne Bezeichnung" + from + "-" + to), from, to});
  }
  if (categories.empty()) return ErrorRow(4);
  return categories;
}

std::string Get_Official_SetNo(std::string_view matnr) {
  if (Text("SMAT02", "MATNR") != matnr && !LESEN("SMAT02", 1, plat::Value(matnr))) return "??";
  return Text("SMAT02", "SATZNR");
}

std::vector<StimmeRow> Get_Array_LEIH_Stimmen_Lieferung(
    std::string_view booking, std::string_view order_number, std::string_view delivery,
    std::string_view language, std::string& material_list, std::string& zusatztitel) {
  material_list.clear();
  zusatztitel.clear();
  std::vector<StimmeRow> voices;
  std::vector<std::string> sets;
  if (CustomerBrelvan()) {
    if (WorkArea* aufsta = Area("AUFSTA")) {
      const plat::table::RecNo noted = aufsta->recno();
      if (LESEN("AUFSTA", 1, plat::Value("L" + std::string(order_number))) &&
          !AllTrim(Text("AUFSTA", "WWW_INFO")).empty()) {
        zusatztitel = Text("AUFSTA", "WWW_INFO");
      }
      (void)plat::table::CurrentTableContext().Select("AUFSTA");
      (void)aufsta->Goto(noted);
    }
  }
  const std::string auftr = Text("SBAUF1", "AUFTR");
  (void)LESEN("SBAUF2", 1, plat::Value(auftr + std::string(delivery)));
  while (!AtEnd("SBAUF2") && Text("SBAUF2", "AUFTR") == auftr &&
         Text("SBAUF2", "LIEFERUNG").starts_with(delivery)) {
    const std::string code = Text("SBAUF2", "STIMME");
    std::string name = VoiceName(code, language);
    const std::string matnr = Text("SBAUF2", "MATNR");
    std::string set = "??";
    bool on_material = !AtEnd("SMAT02") && Text("SMAT02", "MATNR") == matnr;
    if (!on_material) on_material = LESEN("SMAT02", 1, plat::Value(matnr));
    if (on_material) {
      set = CustomerBrelvan() ? Get_Official_SetNo(matnr) : Text("SMAT02", "SATZNR");
      const std::string title = Text("SMAT02", "ZUSATZTIT");
      if (!AllTrim(title).empty() && AllTrim(zusatztitel).empty()) zusatztitel = title;
    }
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    if (set != sets.front()) name += " [" + AllTrim(set) + "]";
    const double quantity =
        plat::xbase::Val(AllTrim(Text("SBAUF2", booking == "LIEFERUNG" ? "RAUS" : "REIN")));
    voices.push_back({code, name, quantity});
    if (!NextRow("SBAUF2")) break;
  }
  for (const std::string& set : sets) {
    material_list += (material_list.empty() ? "" : ",") + AllTrim(set);
  }
  std::stable_sort(voices.begin(), voices.end(),
                   [](const StimmeRow& a, const StimmeRow& b) { return a.code < b.code; });
  return voices;
}

std::vector<std::array<std::string, 4>> Get_Array_LEIH_Stimmen_Druckfertig(
    std::optional<std::string_view> booking, std::string_view order_number,
    std::optional<std::string_view> delivery, std::optional<std::string_view> language,
    std::string& material_list, std::string& zusatztitel) {
  const std::string kind = booking && (*booking == "LIEFERUNG" || *booking == "RÜCKBUCHUNG")
                               ? std::string(*booking)
                               : "LIEFERUNG";
  const std::string lang = language && (*language == "D" || *language == "E" || *language == "F")
                               ? std::string(*language)
                               : "D";
  const std::vector<StimmeRow> voices = Get_Array_LEIH_Stimmen_Lieferung(
      kind, order_number, delivery.value_or("00"), lang, material_list, zusatztitel);
  const std::vector<StimmenKategorie> categories = Get_Array_LEIH_Stimmen_Kategorien(lang);
  const int last_column = LastColumn();
  std::vector<std::array<std::string, 4>> rows;
  for (const StimmenKategorie& category : categories) {
    const std::string head = category.name + ":";
    int column = kFirstVoiceColumn;
    for (const StimmeRow& voice : voices) {
      if (voice.code < category.from || voice.code > category.to) continue;
      if (rows.empty() || rows.back()[0] != head) rows.push_back({head, "", "", ""});
      std::string& cell = rows.back()[column - 1];
      if (!cell.empty()) cell += "\r\n";
      cell += Quantity(voice.quantity) + " " + voice.name;
      if (++column > last_column) column = kFirstVoiceColumn;
    }
  }
  return rows;
}

double JUV_LEIH_GETANZFEHLSTIMMEN(std::string_view order_number) {
  WorkArea* sbauf2 = Area("SBAUF2");
  if (sbauf2 == nullptr) return 0;
  const plat::table::RecNo noted = sbauf2->recno();
  double count = 0;
  (void)LESEN("SBAUF2", 1, plat::Value(order_number));
  while (!AtEnd("SBAUF2") && Text("SBAUF2", "AUFTR").starts_with(order_number)) {
    count += plat::xbase::Val(AllTrim(Text("SBAUF2", "RAUS"))) -
             plat::xbase::Val(AllTrim(Text("SBAUF2", "REIN")));
    if (!NextRow("SBAUF2")) break;
  }
  (void)plat::table::CurrentTableContext().Select("SBAUF2");
  (void)sbauf2->SetOrder(1);
  (void)sbauf2->Goto(noted);
  return count;
}

}  // namespace juv
