#include "framework/business/invoicing/currency.h"

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

struct RateEntry {
  double erster = 0;     // amount of this currency
  int position = 0;      // of "= ", 0 when missing
  std::string referenz;  // reference code, three characters
  double zweiter = 0;    // amount of the reference currency
};

[[noreturn]] void Fatal(std::vector<std::string> lines) {
  MELDUNG({.lines = std::move(lines), .picture = kPictureError});
  APPQUIT();
}

RateEntry Read(std::string_view alias) {
  const std::string text = plat::xbase::StrTran(fields::Text(alias, "BEZ"), ",", ".");
  RateEntry entry;
  entry.erster = plat::xbase::Val(AllTrim(text));
  entry.position = plat::xbase::At("= ", text);
  entry.referenz = plat::xbase::SubStr(text, entry.position + 2, 3);
  entry.zweiter = plat::xbase::Val(AllTrim(plat::xbase::SubStr(text, entry.position + 5)));
  return entry;
}

bool Seek(std::string_view alias, std::string_view code) {
  return LESEN(alias, 1, plat::Value("$$$" + std::string(code)));
}

bool Names(std::string_view alias, std::string_view code) {
  return fields::Text(alias, "BEZ").find("= " + std::string(code)) != std::string::npos;
}

// The entry of a single-entry conversion: its reference must be EUR or DM.
RateEntry ReadDirect(std::string_view alias, std::string_view von) {
  RateEntry entry = Read(alias);
  if ((entry.referenz != "EUR" && entry.referenz != "DM ") || entry.erster <= 0 ||
      entry.zweiter <= 0) {
    Fatal({"Ungültige Kursangabe " + std::string(von), "(Kurs EUR/DM) Abbruch!"});
  }
  return entry;
}

RateEntry ReadOverEuro(std::string_view alias, std::string_view von) {
  RateEntry entry = Read(alias);
  if (entry.position == 0) Fatal({"Ungültige Kursangabe " + std::string(von), "Abbruch!"});
  if (entry.erster <= 0 || entry.zweiter <= 0) {
    Fatal({"Ungültige Kursangabe " + std::string(von), "(Kurs EUR/DM) Abbruch!"});
  }
  return entry;
}

}  // namespace

WaehrRechResult WAEHR_RECH(std::string_view von, std::string_view nach, double betrag,
                           std::string_view alias) {
  if (von == nach) return {betrag, 1, 1};
  const double addend = betrag < 0 ? -0.5 : 0.5;
  auto round = [addend](double value, double factor) {
    return plat::xbase::Int(value * factor + addend) / factor;
  };
  const std::string quelle = "Waehr_Rech, Quelle unbekannt: " + std::string(von);
  const std::string ziel = "Waehr_Rech, Ziel unbekannt: " + std::string(nach);

  WaehrRechResult result;
  if (!Seek(alias, von)) Fatal({quelle, " Abbruch!"});
  if (Names(alias, nach)) {
    const RateEntry e = ReadDirect(alias, von);
    result = {betrag * e.zweiter / e.erster, e.erster, e.zweiter};
  } else {
    if (!Seek(alias, nach)) Fatal({ziel, "Abbruch!"});
    if (Names(alias, von)) {
      const RateEntry e = ReadDirect(alias, von);
      result = {betrag * e.erster / e.zweiter, e.zweiter, e.erster};
    } else {
      if (!Names(alias, "EUR")) {
        Fatal({"Kein Euro-Kurs eingetragen!", "Währung: " + std::string(nach), "Abbruch!"});
      }
      if (!Seek(alias, von)) Fatal({quelle, "Abbruch!"});
      const RateEntry source = ReadOverEuro(alias, von);
      const double euro = round(betrag * source.zweiter / source.erster, 1000);
      if (!Seek(alias, nach)) Fatal({ziel, "Abbruch!"});
      const RateEntry target = ReadOverEuro(alias, von);
      result = {euro * target.erster / target.zweiter, 0, 0};
    }
  }
  result.betrag = round(result.betrag, 100);
  return result;
}

}  // namespace juv
