#pragma once
// Currency conversion with the rate entries of kind "$$$" in the code list:
// one entry per currency, BEZ reading "<amount> = <reference code> <amount>"
// (EUR or "DM "), "," or "." as decimal separator.
//
// A missing or malformed entry is a fatal data error: money would otherwise
// come out wrong, so the function shows the error and ends the program.
//
// Thread safety: the thread that owns the work areas.

#include <string_view>

namespace juv {

// The converted amount, rounded to cents, and the rate used: `einheiten_von`
// units of the source are `einheiten_nach` units of the target after a
// conversion with one entry; 1 and 1 for equal codes (the amount unrounded);
// 0 and 0 over the euro.
struct WaehrRechResult {
  double betrag = 0;
  double einheiten_von = 0;
  double einheiten_nach = 0;
  bool operator==(const WaehrRechResult&) const = default;
};

WaehrRechResult WAEHR_RECH(std::string_view von, std::string_view nach, double betrag,
                           std::string_view alias = "STEXTE");

}  // namespace juv
