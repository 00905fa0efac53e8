#include "framework/util/string_helpers.h"

#include <algorithm>

#include "platform/xbase/compare.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {

using plat::xbase::AllTrim;

std::vector<std::string> STRING_TO_ARRAY(std::string_view text, std::string_view separator,
                                         int minimum) {
  std::vector<std::string> fields;
  std::string_view rest = text;
  if (!separator.empty()) {
    for (size_t p = rest.find(separator); p != std::string_view::npos; p = rest.find(separator)) {
      fields.emplace_back(rest.substr(0, p));
      rest.remove_prefix(p + separator.size());
    }
  }
  if (!rest.empty()) fields.push_back(AllTrim(rest));
  while (static_cast<int>(fields.size()) < minimum) fields.emplace_back();
  return fields;
}

plat::Value JUV_VAREXTRAKT(std::string_view text, std::string_view name, std::string_view type,
                           std::optional<int> length) {
  std::optional<std::string> found;
  const std::string opening = std::string(name) + "[";
  const size_t start = text.find(opening);
  if (start != std::string_view::npos) {
    const size_t value_start = start + opening.size();
    const size_t end = text.find(']', value_start);
    if (end != std::string_view::npos)
      found = std::string(text.substr(value_start, end - value_start));
  }
  if (plat::xbase::TextEquals(type, "C")) {
    const std::string value = found.value_or("");
    return length ? plat::xbase::PadR(value, *length) : value;
  }
  if (plat::xbase::TextEquals(type, "D")) {
    if (!found) return plat::Date();
    plat::ThreadSettings german;
    german.date_format = "dd.mm.yyyy";
    german.century = true;
    return plat::xbase::Ctod(*found, german);
  }
  if (plat::xbase::TextEquals(type, "N")) {
    if (!found) return 0.0;
    std::replace(found->begin(), found->end(), ',', '.');
    return plat::xbase::Val(*found);
  }
  return plat::Value();
}

bool JUV_MAIL_ADRESSE_GUELTIG(std::string_view addresses) {
  std::string list = AllTrim(addresses);
  std::replace(list.begin(), list.end(), ',', ';');
  std::vector<std::string> parts;
  std::string_view rest = list;
  for (size_t p = rest.find(';'); p != std::string_view::npos; p = rest.find(';')) {
    parts.push_back(AllTrim(rest.substr(0, p)));
    rest.remove_prefix(p + 1);
  }
  if (!rest.empty()) parts.push_back(AllTrim(rest));

  bool valid = true;
  for (const std::string& address : parts) {
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0) {
      valid = false;
      continue;
    }
    const std::string domain = address.substr(at + 1);
    if (domain.find('@') != std::string::npos) {
      valid = false;
    } else {
      const size_t point = domain.find('.');
      if (point == std::string::npos || domain.size() - point - 1 < 2) valid = false;
    }
    if (AllTrim(domain).find(' ') != std::string::npos) valid = false;
  }
  return valid;
}

}  // namespace juv
