#pragma once
// Does the house publisher of a work hold the rights in a territory,
// optionally still on a date? Reads SMAT01 (order 1; FREI_AB, TR_WELT_JN,
// TR_KFZ_INC, TR_KFZ_EXC, VERLAG), STEXTE ("VLN" + publisher code: the
// publisher's account in the first seven characters of BEZ2) and RBET
// (order 2: BETNR + WERKNR; ART, VTABLAUF), open under their plain aliases.
//
// A territory list holds each code between asterisks ("*A  *CH *"); a code
// is listed when "*" + code as passed + "*" occurs in it. A database whose
// SMAT01 lacks one of the four territory fields answers true for every work:
// whether it has them is worked out once per run (oMainWindow's
// lCheckTerritorium).
//
// Thread safety: the thread that owns the work areas.

#include <optional>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

// False when the work is unknown, free of rights by the date's year, not
// covered by the inclusion list (or, without one, named in the exclusion
// list; TR_WELT_JN "J" covers the world), or when a date is given and an
// original or sub-publisher contract of the house publisher on the work
// ended before it. Without a date neither the free-from year nor the
// contracts are checked. SMAT01 ends selected, in order 1, on the record it
// stood on before.
bool Verlag_hat_Rechte_in_Territorium_opt_Datum(std::string_view werknr, std::string_view kfz,
                                                std::optional<plat::Date> datum = std::nullopt);

}  // namespace juv
