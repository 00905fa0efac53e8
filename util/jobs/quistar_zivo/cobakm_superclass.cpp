#include "util/jobs/quistar_zivo/cobakm_superclass.h"

#include <algorithm>
#include <cmath>

#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

namespace xb = plat::xbase;

std::string Raw(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? v->AsString() : std::string();
}

void AddNew(std::vector<std::string>& to, const std::vector<std::string>& codes) {
  for (const std::string& c : codes) {
    if (std::find(to.begin(), to.end(), c) == to.end()) to.push_back(c);
  }
}

std::string ZeroFilled(double n, int width) {
  std::string digits = std::to_string(static_cast<long long>(std::llround(std::fabs(n))));
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

QW_COBAKM_SUPERCLASS& QW_COBAKM_SUPERCLASS::SuperClassInit() {
  aKFZ_Kennzeichen.clear();
  plat::table::WorkArea* sland = plat::table::CurrentTableContext().Find("SLAND");
  if (sland != nullptr) {
    (void)plat::table::CurrentTableContext().Select("SLAND");
    if (sland->SetOrder(1).ok() && sland->GoTop().ok()) {
      while (!sland->eof()) {
        const std::string kfz = xb::PadR(Raw(*sland, "KFZ"), 3);
        if (kfz == "   ") {
          aKFZ_Kennzeichen.emplace_back("   ", "A  ");
        } else if (kfz != "A  " && kfz != " I " && kfz != "  I" &&
                   !xb::AllTrim(Raw(*sland, "LAND")).empty()) {
          aKFZ_Kennzeichen.emplace_back(kfz, kfz);
        }
        if (!sland->Skip().ok()) break;
      }
    }
  }
  lInit_Done = true;
  return *this;
}

std::string QW_COBAKM_SUPERCLASS::FormatNeuZuAlt(std::string_view ganz, std::string_view dezimal,
                                                 std::optional<int> laenge) {
  std::string text =
      xb::AllTrim(xb::Str(xb::Val(ganz), 20, 0)) + "," + ZeroFilled(xb::Val(dezimal), 2);
  if (laenge) text = xb::PadR(text, *laenge);
  return text;
}

std::array<std::string, 2> QW_COBAKM_SUPERCLASS::FormatAltZuNeu(std::string_view text,
                                                                std::array<int, 2> breiten) {
  const std::string t(text);
  double ganz = 0, dezimal = 0;
  if (const size_t komma = t.find(','); komma != std::string::npos) {
    ganz = xb::Val(t.substr(0, komma));
    std::string nachkomma = xb::AllTrim(t.substr(komma + 1));
    // "12,5" is twelve and a half: the decimal digits fill the width from the left.
    size_t digits = 0;
    while (digits < nachkomma.size() && nachkomma[digits] >= '0' && nachkomma[digits] <= '9') {
      ++digits;
    }
    nachkomma = nachkomma.substr(0, digits);
    if (static_cast<int>(nachkomma.size()) < breiten[1]) {
      nachkomma.append(breiten[1] - nachkomma.size(), '0');
    }
    dezimal = xb::Val(nachkomma.substr(0, breiten[1]));
  } else {
    ganz = xb::Val(t);
  }
  return {ZeroFilled(ganz, breiten[0]), ZeroFilled(dezimal, breiten[1])};
}

KfzTerritorium QW_COBAKM_SUPERCLASS::ConvertTerritoryAltZuNeu(std::string_view territorium) {
  if (!lInit_Done) SuperClassInit();
  KfzTerritorium out;
  out.welt = "N";
  std::vector<std::string> inc, exc;
  const std::string text = xb::AllTrim(territorium);
  plat::table::WorkArea* gterri = plat::table::CurrentTableContext().Find("GTERRI");
  for (size_t i = 0; i < text.size(); ++i) {
    const char sign = text[i];
    if (sign != '+' && sign != '-') continue;
    const std::string code = text.substr(i + 1, 5);
    const bool found = gterri != nullptr && LESEN("GTERRI", 1, plat::Value(xb::PadR(code, 5))) &&
                       !gterri->eof() && Raw(*gterri, "TR_CODE") == xb::PadR(code, 5);
    if (!found) {
      out.nicht_da += code + "|";
      continue;
    }
    const bool welt = Raw(*gterri, "TR_WELT_JN") == "J";
    if (welt || out.welt == "J") {
      if (sign == '+') out.welt = "J";
      continue;
    }
    // Trimmed: the blanks that fill the field would read as one more, blank code.
    const std::vector<std::string> t_inc =
        KFZ_String_To_Array(xb::Trim(Raw(*gterri, "TR_KFZ_INC")));
    const std::vector<std::string> t_exc =
        KFZ_String_To_Array(xb::Trim(Raw(*gterri, "TR_KFZ_EXC")));
    if (sign == '+') {
      AddNew(inc, t_inc);
      AddNew(exc, t_exc);
    } else {
      AddNew(exc, t_inc);
      AddNew(inc, t_exc);
    }
  }
  if (!inc.empty()) {
    out.welt = "N";
    out.inc = KFZ_Array_To_String(inc);
  } else if (!exc.empty()) {
    out.welt = "N";
    out.exc = KFZ_Array_To_String(exc);
  } else {
    out.welt = "J";
  }
  return out;
}

double QW_COBAKM_SUPERCLASS::ConvertStringToNum(std::string_view text, int dezimalen) {
  return xb::Round(xb::Val(xb::StrTran(xb::AllTrim(text), ",", ".")), dezimalen);
}

std::string QW_COBAKM_SUPERCLASS::KFZ_Array_To_String(const std::vector<std::string>& codes) {
  std::string out = "*";
  for (const std::string& c : codes) out += xb::PadR(c, 3) + "*";
  return out;
}

std::vector<std::string> QW_COBAKM_SUPERCLASS::KFZ_String_To_Array(std::string_view liste) {
  std::vector<std::string> codes;
  std::string_view rest = liste;
  while (rest.size() >= 5 && rest[0] == '*') {
    codes.push_back(xb::PadR(rest.substr(1, 3), 3));
    rest.remove_prefix(4);
  }
  return codes;
}

DatumIllProt QW_COBAKM_SUPERCLASS::Get_Datum_Ill_Prot(std::string_view text) {
  DatumIllProt out;
  const std::string t = xb::AllTrim(text);
  if (t.size() == 8 && xb::Val(t) != 0) out.datum = xb::Stod(t);
  const std::string upper = xb::Upper(text);
  if (upper.find("ILL") != std::string::npos) out.ill = "J";
  if (upper.find("PROT") != std::string::npos) out.prot = "J";
  return out;
}

}  // namespace juv
