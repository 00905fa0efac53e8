#include "framework/print/zf_tables.h"

#include "framework/access/record_primitives.h"
#include "framework/util/conversions.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv::zf {
namespace {

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

}  // namespace

bool IsOpen(std::string_view alias) { return Area(alias) != nullptr; }

std::string Text(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return {};
  plat::Result<plat::Value> value = area->Get(field);
  if (!value.ok() || !value->IsChar()) return {};
  return CONV_BEDINGT_TOANSICP(value->AsString());
}

std::string Trimmed(std::string_view alias, std::string_view field) {
  return plat::xbase::AllTrim(Text(alias, field));
}

bool Seek(std::string_view alias, std::string_view key) {
  if (!IsOpen(alias)) return false;
  return LESEN(alias, 1, plat::Value(key));
}

bool SeekExact(std::string_view alias, std::string_view key, std::string_view field) {
  const std::string wanted = plat::xbase::AllTrim(key);
  if (wanted.empty() || !Seek(alias, key)) return false;
  return Trimmed(alias, field) == wanted;
}

void ToPhantom(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return;
  (void)area->GoBottom();
  (void)area->Skip(1);
}

plat::table::RecNo RecNo(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr ? 0 : area->recno();
}

void GoBack(std::string_view alias, plat::table::RecNo recno) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return;
  (void)plat::table::CurrentTableContext().Select(alias);
  (void)area->Goto(recno);
}

}  // namespace juv::zf
