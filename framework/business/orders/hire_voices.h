#pragma once
// The voices of hire material: the voice categories of the delivery note,
// the voices of one delivery of a hire order, the same laid out for the
// delivery note, and the copies of an order still out.
//
// Tables (open under their own names): SBAUF1 on the current hire order
// (AUFTR); SBAUF2 the voices of an order, one row per voice and delivery
// (order 1 = AUFTR + LIEFERUNG; STIMME, MATNR, RAUS, REIN as numbers in
// text); SMAT02 the hire material (order 1 = MATNR; SATZNR, ZUSATZTIT);
// STEXTE kind "INS" the voice names (BEZ German, BEZ2 "[E=name]" entries);
// SMEMO "PAR"/"LST" the category memo; with the customer key "BRELVAN"
// also AUFSTA ("L" + order number; WWW_INFO).
//
// Category memo: line breaks dropped (CR becomes a blank), then definitions
// "DEF|<from>?<to>?" followed by entries "|<language>=<name>"; a category
// covers the voice codes from <from> to <to> in text order.
//
// Thread safety: the thread that owns the work areas. Nothing is written.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct StimmenKategorie {
  std::string name;
  std::string from;  // voice codes, as written in the memo
  std::string to;
  bool operator==(const StimmenKategorie&) const = default;
};

// The categories in memo order in the language ("D" when missing from a
// definition). A faulty memo gives one error row {text, "000", "ZZZ"}, so
// that every voice is printed under the error text.
std::vector<StimmenKategorie> Get_Array_LEIH_Stimmen_Kategorien(std::string_view language = "D");

struct StimmeRow {
  std::string code;  // STIMME as stored
  std::string name;
  double quantity = 0;
  bool operator==(const StimmeRow&) const = default;
};

// The voices of the deliveries of the current hire order whose number
// begins with `delivery`, sorted by voice code (equal codes in table
// order). Quantities are RAUS for the booking kind "LIEFERUNG", REIN for
// any other. Voices of materials other than the first met carry
// " [<set number>]". `material_list` gets the set numbers met, joined by
// ","; `zusatztitel` the order's or the first material's additional title.
std::vector<StimmeRow> Get_Array_LEIH_Stimmen_Lieferung(
    std::string_view booking, std::string_view order_number, std::string_view delivery,
    std::string_view language, std::string& material_list, std::string& zusatztitel);

// Print rows {category + ":", column 2, column 3, column 4}: each category
// with voices gets one row; its voices ("<quantity> <name>") fill columns 2
// up to nSpaltenLieferschein (4 when not configured, held to 2..4) and start
// again at column 2 on a new line. Unknown kinds become "LIEFERUNG", a
// missing delivery "00", a language other than "D", "E", "F" becomes "D".
std::vector<std::array<std::string, 4>> Get_Array_LEIH_Stimmen_Druckfertig(
    std::optional<std::string_view> booking, std::string_view order_number,
    std::optional<std::string_view> delivery, std::optional<std::string_view> language,
    std::string& material_list, std::string& zusatztitel);

// The official set number of a material: its SATZNR.
std::string Get_Official_SetNo(std::string_view matnr);

// Copies of the order sent out minus those returned, over all deliveries.
// SBAUF2 ends selected, in order 1, on the record it stood on before.
double JUV_LEIH_GETANZFEHLSTIMMEN(std::string_view order_number);

}  // namespace juv
