#pragma once
// The dated events of orders (table AUFTAG, open under the alias AUFTAG,
// order 1 beginning with QAUFTRAG): performances, radio, TV and
// sound-carrier productions, radio and TV broadcasts and web streams.
//
// A row belongs to an order key when its QAUFTRAG begins with the key
// ("R" + a licensing work line's AUFTR, "L" + a hire order number). Flags
// are set when they hold "J": AUFF_JN performance; R_PROD_JN, F_PROD_JN,
// TT_PROD_JN productions; R_SEND_JN, F_SEND_JN broadcasts; STREAM_JN web
// stream. RBAUF1 (order 2 beginning with HAUPTAUFTR; AUFTR) leads from a
// main licensing order to its first work line.
//
// Every scan seeks in order 1 and runs while the row belongs to the key. The
// date and place look-ups put AUFTAG (and RBAUF1) back on their records; the
// lists leave AUFTAG behind the order's last row. The abbreviations and the
// type line read the row AUFTAG stands on and move nothing. Read only.
//
// Thread safety: the thread that owns the work areas.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/value.h"

namespace juv {

// The date of the first production (broadcast) row that has a date; the
// empty date when there is none.
plat::Date STAT_GET_PRODUKTIONSDATUM(std::string_view key);
plat::Date STAT_GET_SENDEDATUM(std::string_view key);
// The same for the first work line of a main licensing order.
plat::Date STAT_GET_RBAUF0_PRODUKTIONSDATUM(std::string_view main_order);
plat::Date STAT_GET_RBAUF0_SENDEDATUM(std::string_view main_order);

// ORT, BUEHNE, RG_TEXT (trimmed) of the first production row that has any.
std::array<std::string, 3> STAT_GET_PRODUKTIONSINFO(std::string_view key);
// The dates (KFZ and date) of every broadcast row, empty dates included.
std::vector<plat::Date> STAT_GET_ARRAY_SENDEDATUM(std::string_view key);
std::vector<std::pair<std::string, plat::Date>> STAT_GET_ARRAY_KFZ_SENDEDATUM(std::string_view key);

// The type codes of the current row: short "A", "P", "S", "W" (only "A"
// when AUFTAG has no AUFF_JN); detailed "A", "RP", "FP", "TP", "RS", "FS",
// "W". {"?"} when no flag is set.
std::vector<std::string> AuffKuerzelCodes();
std::vector<std::string> AuffDetailKuerzelCodes();
// The codes joined by "/"; "???" when no flag is set.
std::string STAT_GET_AUFFKUERZEL();
std::string STAT_GET_AUFFDETAILKUERZEL();

// The words of the current row's flags in the language ("E", "F", any other
// German), joined by ", ", in brackets when asked; empty without flags.
std::string GETTEXTZEILE_TERMINTYP(std::string_view language, bool brackets = true);

// Four list texts of the order's performances (every row with `all_rows`
// or `all_rows2`): place date, date place, and the two with the free text
// on a line of its own; with `type_line` the row's type line after each.
std::array<std::string, 4> GET_AUFFUEHRUNGEN_FUER_AUFTRAG(std::string_view key,
                                                          bool all_rows = false,
                                                          bool all_rows2 = false,
                                                          bool type_line = false,
                                                          std::string_view language = "D");

// The dates of the rows whose flag the type word selects ("RDF_PRODUKTION",
// "RDF_SENDUNG", "TV_PRODUKTION", "TV_SENDUNG", "TT_PRODUKTION",
// "WEB_STREAM", any case): an array of dates, or, when `form` is a piece of
// "STRING*ARRAY" other than "ARRAY", a text of the dates joined by ", ".
plat::Value GET_TERMINE_FUER_AUFTRAG(std::string_view key, std::string_view type_word,
                                     std::optional<std::string_view> form = std::nullopt);

// The order's rows (all, or the performances only) as arrays of 13: AUFDAT,
// ORT, KFZ, BUEHNE, abbreviation, the seven flags (AUFF_JN, R_PROD_JN,
// R_SEND_JN, F_PROD_JN, F_SEND_JN, TT_PROD_JN, STREAM_JN) and VERAN ("" when
// the table lacks it). The action "DATUM_FIRST" ("DATUM_LAST") gives the
// earliest (latest) date of those rows instead; another action is reported
// in a plain box and gives the rows.
plat::Value READ_AUFF(std::string_view cAuftrag, std::optional<std::string_view> cAction = {},
                      bool all_rows = true, bool detailed = false);

}  // namespace juv
