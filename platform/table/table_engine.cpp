#include "platform/table/table_engine.h"

#include <string>

#include "platform/text/case_1252.h"

namespace plat::table {
namespace {

bool SameEngineName(std::string_view a, std::string_view b) {
  return plat::text::EqualIgnoringCase1252(a, b);
}

}  // namespace

Result<TableEngine> EngineByName(std::string_view name, int table_type) {
  if (SameEngineName(name, "DBFNTX")) return TableEngine::kDbfNtx;
  if (SameEngineName(name, "FOXCDX")) return TableEngine::kFoxCdx;
  if (SameEngineName(name, "ADSDBE")) {
    if (table_type == 1) return TableEngine::kDbfNtx;
    if (table_type == 2) return TableEngine::kFoxCdx;
    return Status::NotSupported("ADSDBE table type " + std::to_string(table_type));
  }
  return Status::NotSupported("table engine " + std::string(name));
}

const char* EngineName(TableEngine engine) {
  return engine == TableEngine::kDbfNtx ? "DBFNTX" : "FOXCDX";
}

}  // namespace plat::table
