#pragma once
// Module access rights: may the logged-in employee use a module, a window or
// a right within a module? One SRECHT row per right name (PROG_ID, index
// SRECHTK1): ZUGRIFF holds the name's check value for "open to all" or for
// "listed employees only", RECHTE the user keys of the listed employees in
// 100 slots of three characters (slot k at positions 4k to 4k+2),
// PW_PFLICHT "J" the duty to enter the password at every check.
//
// A row whose ZUGRIFF matches neither check value is damaged; it grants
// nothing (only a super user passes), after a warning that asks for the
// service. A right name without a row gets one, open to all, at its first
// check. Nothing else here writes to SRECHT.
//
// The check runs only when lCheckZugangsberechtigung is on; otherwise every
// right is granted at once.
//
// REQUIRES: SRECHT and STEXTE open under their own aliases in the calling
// thread's current table context.
// Thread safety: the thread that owns those work areas.

#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

inline constexpr int kRightsSlots = 100;
inline constexpr int kRightsListLength = 500;

// True when the employee may use `right`. `show_refusal`: false answers a
// refusal silently; anything else (also nil) shows it and offers a new
// log-in.
[[nodiscard]] bool Zugangsberechtigung(std::string_view right,
                                       const plat::Value& show_refusal = plat::Value());

// Appends the row of `right`, open to all, through the write alias SRECHT_S.
void Zugang_Neueintrag(std::string_view right);

// True when the user key of User_ID stands in one of the 100 slots of `list`.
[[nodiscard]] bool Zugang_ID_Pruefung(std::string_view list);

}  // namespace juv
