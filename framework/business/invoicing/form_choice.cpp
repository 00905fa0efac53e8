#include "framework/business/invoicing/form_choice.h"

#include "framework/access/record_primitives.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/compare.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Upper;

bool InKind(std::string_view art) {
  return !fields::AtEnd("STEXTE") && plat::xbase::TextEquals(fields::Text("STEXTE", "ART"), art);
}

bool Matches(std::string_view name) {
  const std::string start =
      plat::xbase::Left(fields::Text("STEXTE", "BEZ"), static_cast<int>(name.size()));
  return AllTrim(Upper(start)) == AllTrim(Upper(name));
}

}  // namespace

std::string FIND_FRM_SPRACHE(std::string_view name, std::string_view art) {
  std::string sprache = "D";
  (void)LESEN("STEXTE", 1, plat::Value(art));
  bool decided = false;
  while (!decided && InKind(art)) {
    if (Matches(name)) {
      decided = true;
      const std::string marks = Upper(AllTrim(fields::Text("STEXTE", "BEZ2")));
      if (marks.find("(E") != std::string::npos) {
        sprache = "E";
      } else if (marks.find("(F") != std::string::npos) {
        sprache = "F";
      }
    }
    fields::SkipNext("STEXTE");
  }
  return sprache;
}

std::string FIND_FRM_RGTYP(std::string_view name, std::string_view art) {
  const std::string form = plat::xbase::StrTran(Upper(name), "_KOPIE", "");
  std::string typ;
  (void)LESEN("STEXTE", 1, plat::Value(art));
  while (typ.empty() && InKind(art)) {
    if (Matches(form)) {
      const std::string marks = fields::Text("STEXTE", "BEZ2");
      for (const char* mark : {"[R]", "[G]", "[S]"}) {
        if (marks.find(mark) != std::string::npos) {
          typ = std::string(1, mark[1]);
          break;
        }
      }
    }
    fields::SkipNext("STEXTE");
  }
  return typ;
}

}  // namespace juv
