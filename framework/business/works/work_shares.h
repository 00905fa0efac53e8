#pragma once
// Look-ups over works and their participations: the publisher code and the
// GEMA registrations of a work, which share table governs a participation,
// whether the house publisher takes part in a work as original or
// sub-publisher, and the share of a participation for one income type.
//
// The caller has SMAT01, SMATGM, STEXTE, RKUND, RBET, RBET01 and AUFBES open
// under their plain aliases, as far as a look-up reads them. Seeks go through
// LESEN and leave the sought table selected, unless a function says it puts
// the records back. RBET01 order 1 is keyed WERKNR + ART + BETNR + ZENR +
// EINART; its rows with WERKNR "0000000" and ART "0" are a participant's
// general rows for all works. AUFBES order 1 is keyed source order + ART +
// BETNR + ZENR.
//
// Thread safety: the thread that owns the work areas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The income type of the special participation fixed by a licensing order.
inline constexpr std::string_view kSpecialIncomeType = "Z1 ";

// SMAT01 VERLAG of the work; three blanks when the work is unknown.
std::string Get_VerlagKz_zu_Werk(std::string_view werknr);

// The work's GEMA registrations, each GEMANR + "." + FASSUNG_NR as stored,
// in SMATGM order.
std::vector<std::string> GemaRegistrations(std::string_view werknr);
// The same joined by `separator` into one text.
std::string JUV_GET_GEMA_DBWS(std::string_view werknr,
                              std::string_view separator = "<Zeilenumbruch>");

// "W" when the participation the table of `alias` stands on has a work
// share table, else "A" when its participant has a general share table,
// else "X". Moves RBET01.
std::string GET_BETEILTABTYP(std::string_view alias);

// "O" when the house publisher of the work takes part in it as original
// publisher, "S" as sub-publisher, "U" otherwise. SMAT01, RKUND and RBET are
// put back on their records (RBET ends selected).
std::string JUV_WERK_IST_ORI_SUB_WERK_OS(std::string_view werknr);

// The share of a participation for one income type.
struct ShareTriple {
  double NETMIND = 0;
  double ANTEIL = 0;
  std::string SALDOVERR = " ";
  bool operator==(const ShareTriple&) const = default;
};

struct ShareQuery {
  std::string werknr;
  std::string betnr;
  std::string zenr;
  std::string art;
  std::string einart;
  std::optional<std::string> quellauftrag{};  // needed for the income type "Z1 "
  std::optional<double> netmind{};            // replaces NETMIND when given
};

// The work share table's row when the participation has one (a missing
// income type there gives {0, 0, " "}), else the general table's row. For
// "Z1 " NETMIND and ANTEIL come from the AUFBES row of the source order (0
// when there is none; a query without source order is a programming error,
// reported, and gives 0).
ShareTriple BETEILLIGUNGSTABELLE_LESEN(const ShareQuery& query);

// NETMIND x ANTEIL / 100 of the participation, rounded half away from zero
// to two decimals, or to four when lTantGEMA_4_NK_Stellen is set and true.
double ComputedShare(const ShareQuery& query);

}  // namespace juv
