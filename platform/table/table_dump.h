#pragma once
// A plain-text picture of a table and the record sequence of each of its
// orders, for tests and for comparing with other xBase engines:
//   table NAME records N
//   field NAME TYPE LEN DEC                  per field
//   order N NAME key EXPR for COND desc T|F  per order
//   order N NAME key EXPR kept (WHY)  an order kept as another program wrote
//                    it (table_orders.h), in its place
//   rec N -|v|v...   per record ('*' instead of '-' when deleted); text as
//                    "...", or e"..." with \r \n \" \\ when it holds CR or
//                    LF; numbers with the field's decimals; dates 0dYYYYMMDD;
//                    logicals .T./.F.
//   seq N: R R ...   per order, FOR applied, deleted records included;
//                    "seq N: kept" for a kept order, which is not read
// Lines end with LF; text stays code page 1252.
// Indexes: each NTX file given is the next order; a CDX file adds all its
// tags; with none given, the CDX of the table's base name is used if present.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace plat::table {

Result<std::string> DumpTable(const std::filesystem::path& dbf,
                              const std::vector<std::filesystem::path>& indexes);

}  // namespace plat::table
