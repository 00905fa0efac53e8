#include "framework/business/cards/code_lists.h"

#include "framework/access/record_primitives.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

struct Role {
  const char* letter;
  const char* name;
};
constexpr Role kRoles[] = {
    {"K", "Komponist"},   {"a", "Hauptbearbeiter"}, {"b", "Bearbeiter"}, {"s", "Subtextdichter"},
    {"t", "Textdichter"}, {"v", "Originalverlag"},  {"w", "Subverlag"}};

bool InKind(std::string_view art) {
  return !fields::AtEnd("STEXTE") && plat::xbase::TextEquals(fields::Text("STEXTE", "ART"), art);
}

}  // namespace

std::string GETBETART(std::string_view art) {
  for (const Role& role : kRoles) {
    if (art.starts_with(role.letter)) return role.name;
  }
  return "BetArt ungültig: " + std::string(art);
}

std::string FIND_STEXTE_KZ(std::string_view art, std::string_view suche) {
  return FIND_STEXTE_KZ(art, std::vector<std::string>{std::string(suche)});
}

std::string FIND_STEXTE_KZ(std::string_view art, const std::vector<std::string>& suche) {
  std::vector<std::string> upper;
  for (const std::string& text : suche) upper.push_back(plat::xbase::Upper(text));
  (void)LESEN("STEXTE", 1, plat::Value(std::string(art) + "ZZZ"));
  // The soft seek lands after the kind when it has no "ZZZ" record.
  if (!InKind(art)) fields::Skip("STEXTE", -1);
  while (InKind(art) && !fields::AtBegin("STEXTE")) {
    const std::string bez2 = plat::xbase::Upper(fields::Text("STEXTE", "BEZ2"));
    bool all = true;
    for (const std::string& text : upper) all = all && bez2.find(text) != std::string::npos;
    if (all) return fields::Text("STEXTE", "KZ");
    fields::Skip("STEXTE", -1);
  }
  return std::string();
}

std::vector<EinnahmenArt> JUV_GETARRAY_EINNAHMENARTEN() {
  std::vector<EinnahmenArt> arten;
  (void)LESEN("STEXTE", 1, plat::Value("EIN"));
  while (InKind("EIN")) {
    arten.push_back(
        {fields::Text("STEXTE", "KZ"), plat::xbase::AllTrim(fields::Text("STEXTE", "BEZ"))});
    fields::SkipNext("STEXTE");
  }
  return arten;
}

}  // namespace juv
