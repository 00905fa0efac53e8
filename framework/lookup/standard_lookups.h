#pragma once
// The look-ups that pre-search inputs name by text: SLAND_Auskunft (the
// country look-up of vehicle-code inputs) and STEXTE_Wahl (a code of one
// code-list kind), registered with the look-up registry.
//
// Thread safety: any thread; the look-ups themselves run on the UI thread.

#include <string_view>

namespace juv {

inline constexpr std::string_view kCountryLookupExpression =
    "{ |xVar| SLAND_Auskunft(@xVar,,, xVar) }";
inline constexpr std::string_view kCustomerKindLookupExpression =
    "{ |xVar| STEXTE_Wahl(\"KDA\", @xVar) }";

// Registers both look-ups (again, replacing what stands under their names).
void RegisterStandardLookups();
// Registers them once per program run; later calls change nothing.
void EnsureStandardLookups();

}  // namespace juv
