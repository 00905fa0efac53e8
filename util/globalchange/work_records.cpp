#include "util/globalchange/work_records.h"

#include "framework/access/record_primitives.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {

std::string FieldText(plat::table::WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> value = area.Get(field);
  return value.ok() ? value->AsString() : std::string();
}

std::string AreaText(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  return area == nullptr ? std::string() : FieldText(*area, field);
}

bool IsBetArt(std::string_view art) {
  return art.size() == 1 && kBetArten.find(art[0]) != std::string_view::npos;
}

std::string BetArtName(std::string_view art) {
  if (art == "K") return "Komponist";
  if (art == "a") return "Hauptbearbeiter";
  if (art == "b") return "Bearbeiter";
  if (art == "s") return "Subtextdichter";
  if (art == "t") return "Textdichter";
  if (art == "v") return "Originalverlag";
  if (art == "w") return "Subverlag";
  return "BetArt ungültig: " + std::string(art);
}

std::optional<std::string> KontoKurz(std::string_view konto) {
  if (!LESEN("RKUND", 1, plat::Value(konto))) return std::nullopt;
  return plat::xbase::AllTrim(AreaText("RKUND", "KURZ"));
}

std::string VerlagName(std::string_view verlag) {
  if (!LESEN("STEXTE", 1, plat::Value("VL " + std::string(verlag)))) return {};
  return plat::xbase::AllTrim(AreaText("STEXTE", "BEZ"));
}

std::vector<std::string> ConditionLines(const std::string& beteiligt, const std::string& empfaenger,
                                        const std::string& art, const std::string& verlag) {
  std::vector<std::string> lines;
  if (beteiligt != "       ") {
    lines.push_back("Beteiligt: " + beteiligt + " " + KontoKurz(beteiligt).value_or(""));
  }
  if (empfaenger != "       ") {
    lines.push_back("Empfänger: " + empfaenger + " " + KontoKurz(empfaenger).value_or(""));
  }
  if (art != " ") lines.push_back("Bet.-Art: " + art + " " + BetArtName(art));
  if (verlag != "   ") lines.push_back("Verlag: " + verlag + " " + VerlagName(verlag));
  return lines;
}

}  // namespace juv
