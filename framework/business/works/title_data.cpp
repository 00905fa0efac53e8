#include "framework/business/works/title_data.h"

#include <string>

#include "platform/base/value.h"
#include "platform/table/table_context.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;

plat::Value TitleField(plat::table::WorkArea* area, std::string_view name) {
  if (area == nullptr) return {};
  plat::Result<plat::Value> value = area->Get(name);
  return value.ok() ? *value : plat::Value();
}

}  // namespace

std::string IDNV_SEIT_FORM_Ersatz(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  const double seiten = TitleField(area, "SEITEN").AsNumber();
  const double format1 = TitleField(area, "FORMAT1").AsNumber();
  const double format2 = TitleField(area, "FORMAT2").AsNumber();
  const double gewicht = TitleField(area, "GEWICHT").AsNumber();

  std::string text;
  if (seiten != 0) {
    text = AllTrim(plat::xbase::Str(seiten, 5)) + " S. - ";
  } else if (const std::string seitentext = AllTrim(TitleField(area, "SEITENTEXT").AsString());
             !seitentext.empty()) {
    text = seitentext + " - ";
  }
  if (format1 != 0 && format2 != 0) {
    text += AllTrim(plat::xbase::Transform(format1, "@E 999.99")) + " x " +
            AllTrim(plat::xbase::Transform(format2, "@E 999.99")) + " cm ";
  }
  if (gewicht != 0) {
    text += "(" + AllTrim(plat::xbase::Transform(gewicht, "@E 999,999")) + " g)";
  }
  return text;
}

std::string IDNV_StringConvertierung(std::string_view text) {
  std::string s(text);
  if (!s.empty() && s.front() == '"' && s.back() == '"') {
    s = s.size() == 1 ? std::string() : s.substr(1, s.size() - 2);
  }
  s = plat::xbase::StrTran(s, "\"\"\"", "\"");
  return plat::xbase::StrTran(s, "\"\"", "\"");
}

}  // namespace juv
