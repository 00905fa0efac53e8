#include "framework/business/accounts/address_form.h"

#include "framework/access/record_primitives.h"
#include "framework/base/main_window_config.h"
#include "framework/business/record_fields.h"
#include "platform/base/value.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::Left;

constexpr std::string_view kSeparator = " · ";  // the middle dot of code page 1252

bool Blank(std::string_view text) { return AllTrim(text).empty(); }

struct CountryLayout {
  bool country_line = false;
  int length = 7;    // characters of PLZ
  int position = 1;  // where they stand
  std::string land;  // trimmed LAND
};

CountryLayout ReadLayout(std::string_view land_alias, const std::string& kfz) {
  CountryLayout layout;
  if (LESEN(land_alias, 1, plat::Value(kfz))) {
    layout.country_line = AllTrim(fields::Text(land_alias, "LDRUCK")) == "J";
    layout.length = static_cast<int>(plat::xbase::Val(fields::Text(land_alias, "LPLZ")));
    layout.position = static_cast<int>(plat::xbase::Val(fields::Text(land_alias, "POSPLZ")));
    layout.land = AllTrim(fields::Text(land_alias, "LAND"));
  }
  return layout;
}

std::string UnknownLine(std::string_view konto) { return ">" + AllTrim(konto) + "<"; }

std::vector<std::string> AddressLines(std::string_view alias, std::string_view land_alias,
                                      std::string_view konto, const AdressformArgs& args,
                                      bool& found) {
  found = LESEN(alias, 1, plat::Value(konto));
  if (!found) return {"Unbekanntes Konto:", UnknownLine(konto)};
  const std::string kfz = fields::Text(alias, "KFZ");
  const std::string plz = fields::Text(alias, "PLZ");
  const std::string str = fields::Text(alias, "STR");
  const std::string ort_raw = fields::Text(alias, "ORT");
  std::string name[4];
  for (int i = 0; i < 4; ++i) name[i] = fields::Text(alias, "NAME" + std::to_string(i + 1));
  const CountryLayout layout = ReadLayout(land_alias, kfz);

  const std::optional<std::string>& kunde = oMainWindow().cJUV_Kunde;
  const bool keep_case = kfz == "   " || (kunde && kunde->starts_with("QUISTAR/ZIVO"));
  const std::string ort = keep_case ? AllTrim(ort_raw) : plat::xbase::Upper(AllTrim(ort_raw));
  const std::string plz_part = Left(plz, layout.length);

  std::vector<std::string> lines;
  std::string extra = args.zusatzzeile;
  if (!Blank(name[0])) lines.push_back(AllTrim(name[0]));
  for (int i : {1, 2}) {
    if (!Blank(name[i])) {
      lines.push_back(AllTrim(name[i]));
    } else if (!Blank(extra)) {
      lines.push_back(AllTrim(extra));
      extra = " ";
    }
  }
  if (!Blank(name[3])) lines.push_back(AllTrim(name[3]));
  if (!Blank(extra)) lines.push_back(AllTrim(extra));
  if (!Blank(str)) lines.push_back(AllTrim(str));

  const int p = layout.position;
  if (p < 2) {
    lines.push_back(plz_part + " " + ort);
  } else if (p == 2) {
    lines.push_back(ort + " " + plz);
  } else {
    lines.push_back(ort);
  }
  if (layout.country_line) {
    if (p == 3) {
      lines.push_back(plz_part + " " + layout.land);
    } else if (p == 4) {
      lines.push_back(layout.land + " " + plz_part);
    } else {
      lines.push_back(layout.land);
    }
  }
  for (int i = static_cast<int>(lines.size()); i <= args.zeilen; ++i) lines.emplace_back();
  return lines;
}

}  // namespace

std::vector<std::string> ADRESSFORM(std::string_view alias, std::string_view land_alias,
                                    std::string_view konto, const AdressformArgs& args) {
  bool found = false;
  return AddressLines(alias, land_alias, konto, args, found);
}

std::string ADRESSFORM_Text(std::string_view alias, std::string_view land_alias,
                            std::string_view konto, const AdressformArgs& args) {
  bool found = false;
  const std::vector<std::string> lines = AddressLines(alias, land_alias, konto, args, found);
  if (!found) return "Unbekanntes Konto: " + UnknownLine(konto);
  std::string text = lines.empty() ? std::string() : AllTrim(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const bool empty = AllTrim(lines[i]).empty();
    if (empty && i + 1 == lines.size()) break;
    if (empty && AllTrim(lines[i + 1]).empty()) break;
    text += "\r\n" + AllTrim(lines[i]);
  }
  return text;
}

std::string GET_ABSENDERZEILE(std::string_view konto) {
  if (!LESEN("RKUND", 1, plat::Value(konto))) return "Unbekanntes Konto: " + std::string(konto);
  const std::string plz = fields::Text("RKUND", "PLZ");
  const std::string ort = AllTrim(fields::Text("RKUND", "ORT"));
  const std::string str = AllTrim(fields::Text("RKUND", "STR"));
  std::string text = AllTrim(fields::Text("RKUND", "FRMNAME"));
  const CountryLayout layout = ReadLayout("SLAND", fields::Text("RKUND", "KFZ"));
  const std::string plz_part = Left(plz, layout.length);
  const int p = layout.position;

  if (!str.empty()) text += std::string(kSeparator) + str;
  const std::string town = p < 2 ? plz_part + " " + ort : p == 2 ? ort + " " + plz : ort;
  if (!AllTrim(town).empty()) text += std::string(kSeparator) + town;
  if (layout.country_line) {
    text += kSeparator;
    text += p == 3   ? plz_part + " " + layout.land
            : p == 4 ? layout.land + " " + plz_part
                     : layout.land;
  }
  return text;
}

}  // namespace juv
