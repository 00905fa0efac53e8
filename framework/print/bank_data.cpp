// The bank data of DruckStandard: placeholders filled from an account.

#include <string>
#include <utility>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/print/druck_standard.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;

constexpr char kSoftLineBreak = '\x8D';

struct Placeholder {
  const char* name;
  const char* field;  // of RKUND; nullptr: the bank's country
};

// In the order the blocks test them.
constexpr Placeholder kPlaceholders[] = {
    {"<AUSLBANK_IBAN>", "AB_IBAN"},
    {"<SWIFT>", "SWIFT_ADR"},
    {"<AUSLBANK_NAME1>", "AB_NAME_1"},
    {"<AUSLBANK_NAME2>", "AB_NAME_2"},
    {"<AUSLBANK_NAME3>", "AB_NAME_3"},
    {"<AUSLBANK_NAME4>", "AB_NAME_4"},
    {"<AUSLBANK_KONTO>", "AB_KTO"},
    {"<AUSLBANK_KONTO-INHABER>", "AB_KTO_INH"},
    {"<AUSLBANK_KFZ_KZ>", "AB_KFZ"},
    {"<BLZ>", "BANKBLZ"},
    {"<BANKNAME>", "BANKNAME"},
    {"<BANKNAME/TRIM>", "BANKNAME"},
    {"<KONTO>", "BANKKTO"},
    {"<KONTO/TRIM>", "BANKKTO"},
    {"<KONTO-BIC>", "BANK_SWIFT"},
    {"<KONTO-IBAN>", "BANK_IBAN"},
    {"<KONTO_IBAN>", "BANK_IBAN"},
    {"<KONTO_SWIFT>", "BANK_SWIFT"},
    {"<KONTO-INHABER>", "KTO_INH"},
    {"<AUSLBANK_LAND>", nullptr},
};

// Outside blocks, in this order; "<BLZ>" keeps its blanks.
constexpr const char* kOutsideOrder[] = {
    "<BLZ>",           "<BANKNAME>",        "<BANKNAME/TRIM>",        "<KONTO>",
    "<KONTO/TRIM>",    "<KONTO-BIC>",       "<KONTO_SWIFT>",          "<KONTO-IBAN>",
    "<KONTO_IBAN>",    "<KONTO-INHABER>",   "<AUSLBANK_IBAN>",        "<SWIFT>",
    "<AUSLBANK_NAME1>", "<AUSLBANK_NAME2>", "<AUSLBANK_NAME3>",       "<AUSLBANK_NAME4>",
    "<AUSLBANK_KONTO>", "<AUSLBANK_KONTO-INHABER>", "<AUSLBANK_KFZ_KZ>", "<AUSLBANK_LAND>",
};

std::string Raw(plat::table::WorkArea& area, const char* field) {
  plat::Result<plat::Value> value = area.Get(field);
  return value.ok() && value->IsChar() ? value->AsString() : std::string();
}

// The country name of the foreign bank's code; empty when there is no
// foreign bank.
std::string Country(const std::string& code) {
  if (AllTrim(code).empty()) return std::string();
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  if (tables.Number("SLAND") != 0 && LESEN("SLAND", 1, plat::Value(code))) {
    return AllTrim(Raw(*tables.Find("SLAND"), "LAND"));
  }
  return code + " ungültiges KFZ-Kennzeichen!";
}

}  // namespace

std::string DruckStandard::Bankdaten_RKUND_Ersetzen(const plat::Value& nKonto,
                                                    std::string_view cText) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* rkund = tables.Find("RKUND");
  if (rkund == nullptr) return std::string(cText);
  const plat::table::RecNo saved = rkund->recno();
  auto back = [&] {
    (void)tables.Select("RKUND");
    (void)rkund->Goto(saved);
  };
  plat::Result<plat::Value> current = rkund->Get("KONTO");
  const bool on_it = current.ok() && !rkund->eof() && current->ExactlyEquals(nKonto);
  if (!on_it && !LESEN("RKUND", 1, nKonto)) {
    back();
    return std::string(cText);
  }

  const std::string kfz = Raw(*rkund, "AB_KFZ");
  const std::string country = Country(kfz);
  const bool foreign_bank = !AllTrim(kfz).empty();
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::pair<std::string, std::string>> outside;
  for (const Placeholder& p : kPlaceholders) {
    const std::string raw = p.field ? Raw(*rkund, p.field) : country;
    std::string value = p.field ? AllTrim(raw) : country;
    outside.emplace_back(p.name, std::string(p.name) == "<BLZ>" ? raw : value);
    if (foreign_bank && (std::string(p.name) == "<BLZ>" || std::string(p.name) == "<KONTO>" ||
                         std::string(p.name) == "<KONTO/TRIM>")) {
      value.clear();
    }
    values.emplace_back(p.name, std::move(value));
  }

  std::string rest(cText);
  for (char& c : rest) {
    if (c == kSoftLineBreak) c = '\r';
  }
  std::string result;
  while (true) {
    const size_t open = rest.find("[[");
    if (open == std::string::npos) {
      result += rest;
      break;
    }
    result += rest.substr(0, open);
    rest = rest.substr(open + 2);
    const size_t close = rest.find("]]");
    if (close == std::string::npos) {
      result += rest;
      break;
    }
    std::string block = rest.substr(0, close);
    rest = rest.substr(close + 2);
    for (const auto& [name, value] : values) {
      if (block.find(name) == std::string::npos) continue;
      if (!value.empty()) {
        block = StrTran(block, name, value);
        continue;
      }
      block.clear();
      // No empty line stays where the block was.
      const std::string trimmed = plat::xbase::LTrim(rest);
      if (trimmed.starts_with("\r\n")) rest = trimmed.substr(2);
      break;
    }
    result += block;
  }
  for (const char* name : kOutsideOrder) {
    for (const auto& [placeholder, value] : outside) {
      if (placeholder == name) result = StrTran(result, name, value);
    }
  }
  back();
  return result;
}

std::string DruckStandard::GetOnlyLastFourXOther(std::string_view cText) const {
  const std::string text = AllTrim(cText);
  if (text.size() <= 4) return text;
  return std::string(text.size() - 4, 'x') + text.substr(text.size() - 4);
}

}  // namespace juv
