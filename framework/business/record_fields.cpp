#include "framework/business/record_fields.h"

#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv::fields {
namespace {

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

}  // namespace

std::string Text(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return std::string();
  plat::Result<plat::Value> value = area->Get(field);
  if (!value.ok() || !value->IsChar()) return std::string();
  return value->AsString();
}

double Number(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return 0;
  plat::Result<plat::Value> value = area->Get(field);
  if (!value.ok()) return 0;
  if (value->IsNumeric()) return value->AsNumber();
  if (value->IsChar()) return plat::xbase::Val(value->AsString());
  return 0;
}

int Width(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return 0;
  const std::string wanted = plat::xbase::Upper(field);
  for (const plat::table::FieldDescriptor& f : area->header().fields) {
    if (f.name == wanted) return f.length;
  }
  return 0;
}

bool Has(std::string_view alias, std::string_view field) {
  plat::table::WorkArea* area = Area(alias);
  return area != nullptr && area->FieldPosition(plat::xbase::Upper(field)).has_value();
}

bool AtEnd(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr || area->eof();
}

bool AtBegin(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr || area->bof();
}

long Recno(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  return area == nullptr ? 0 : static_cast<long>(area->recno());
}

void SelectAndGoto(std::string_view alias, long recno) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(alias);
  if (area == nullptr) return;
  (void)tables.Select(alias);
  // A record number that no longer exists leaves the area past its end,
  // where the fields read blank: the caller's next read is harmless.
  if (!area->Goto(static_cast<plat::table::RecNo>(recno)).ok()) GoPastEnd(alias);
}

void Goto(std::string_view alias, long recno) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return;
  if (!area->Goto(static_cast<plat::table::RecNo>(recno)).ok()) GoPastEnd(alias);
}

void Skip(std::string_view alias, long n) {
  plat::table::TableContext& tables = plat::table::CurrentTableContext();
  plat::table::WorkArea* area = tables.Find(alias);
  if (area == nullptr) return;
  (void)tables.Select(alias);
  // A step the table refuses (a damaged index) would leave the area where
  // it stands, and every walk "while not at the end" would turn forever:
  // past the end of the file instead, which needs no index.
  if (!area->Skip(n).ok()) (void)area->Goto(0);
}

void GoPastEnd(std::string_view alias) {
  plat::table::WorkArea* area = Area(alias);
  if (area == nullptr) return;
  if (area->GoBottom().ok()) (void)area->Skip(1);
}

void SkipNext(std::string_view alias) { Skip(alias, 1); }

}  // namespace juv::fields
