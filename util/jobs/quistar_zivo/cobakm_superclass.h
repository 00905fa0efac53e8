#pragma once
// Conversions between the former (COBOL) system's formats of the Vienna
// site and those of its AKM work list: signed territory rows into a world
// flag with included and excluded countries, country-code lists ("*A  *D  *")
// to arrays and back, decimal-comma numbers, and date texts with the marks
// "ILL" and "PROT". A base for conversion jobs; nothing in the program uses
// it yet.
//
// The caller opens SLAND (alias "SLAND", order 1 by KFZ) before the first
// SuperClassInit or ConvertTerritoryAltZuNeu, and GTERRI (alias "GTERRI",
// order 1 by the five-character territory code) before ConvertTerritoryAltZuNeu.
//
// Thread safety: one object per thread, on that thread's table context.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/date.h"

namespace juv {

struct KfzTerritorium {
  std::string welt;      // "J" or "N"
  std::string inc;       // included countries (country-code list)
  std::string exc;       // excluded countries
  std::string nicht_da;  // codes GTERRI does not hold, each followed by "|"
};

struct DatumIllProt {
  plat::Date datum;
  std::string ill = "N";
  std::string prot = "N";
};

class QW_COBAKM_SUPERCLASS {
 public:
  std::optional<bool> lInit_Done;
  std::vector<std::pair<std::string, std::string>> aKFZ_Kennzeichen;

  QW_COBAKM_SUPERCLASS& SuperClassInit();
  static std::string FormatNeuZuAlt(std::string_view ganz, std::string_view dezimal,
                                    std::optional<int> laenge = std::nullopt);
  static std::array<std::string, 2> FormatAltZuNeu(std::string_view text,
                                                   std::array<int, 2> breiten = {10, 2});
  KfzTerritorium ConvertTerritoryAltZuNeu(std::string_view territorium);
  static double ConvertStringToNum(std::string_view text, int dezimalen = 0);
  static std::string KFZ_Array_To_String(const std::vector<std::string>& codes);
  static std::vector<std::string> KFZ_String_To_Array(std::string_view liste);
  static DatumIllProt Get_Datum_Ill_Prot(std::string_view text);
};

}  // namespace juv
