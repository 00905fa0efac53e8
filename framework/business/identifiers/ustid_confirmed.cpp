#include "framework/business/identifiers/ustid_confirmed.h"

#include "framework/access/record_primitives.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/text_functions.h"

namespace juv {

bool USTID_Confirmed(std::string_view alias, std::string_view konto) {
  if (!LESEN(alias, 1, plat::Value(konto))) return true;
  if (fields::Text(alias, "KFZ") == "   ") return true;
  if (plat::xbase::AllTrim(fields::Text(alias, "USTID")).empty()) return true;
  return fields::Text(alias, "UST_OK_JN").starts_with("J");
}

}  // namespace juv
