#include "framework/access/orders_left_out.h"

#include <algorithm>
#include <cstdint>

#include "framework/access/kept_orders.h"
#include "framework/base/left_out.h"
#include "framework/util/file_ops.h"
#include "framework/util/logs.h"
#include "platform/os/path_map.h"
#include "platform/text/cp1252.h"

namespace juv {

std::vector<std::string> NoteOrdersLeftOut(plat::table::WorkArea& area, std::string_view table) {
  return NoteOrdersLeftOut(area.LeftOutCounted(), table);
}

std::vector<std::string> NoteOrdersLeftOut(const plat::table::TableOrders::LeftOutRecords& left_out,
                                           std::string_view table) {
  if (left_out.count == 0 && left_out.named.empty()) return {};
  std::vector<std::string> lines = {"Sätze ohne bildbaren Schlüssel sind nicht im Index:",
                                    "Datei: " + std::string(table)};
  // The table layer names its files as the host does (UTF-8).
  for (const std::string& line : left_out.named) {
    lines.push_back(plat::text::Utf8ToCp1252(line, plat::text::BadUtf8::kKeepByte));
  }
  JUV_SYSLOG(lines, kErrorLogFile);
  NoteLeftOut("Sätze nicht im Index: " + std::string(table),
              static_cast<long>(std::max<uint64_t>(left_out.count, 1)));
  return lines;
}

std::vector<std::string> KeptOrdersLines(const plat::table::WorkArea& area,
                                         std::string_view table) {
  if (area.KeptOrders().empty()) return {};
  std::vector<std::string> lines = {"Indizes unverändert behalten, hier nicht aufzubauen:",
                                    "Datei: " + std::string(table)};
  for (const plat::table::KeptOrder& k : area.KeptOrders()) {
    lines.push_back(KeptOrderLine(k));
  }
  return lines;
}

std::vector<std::string> NoteOrdersKept(const plat::table::WorkArea& area, std::string_view table) {
  std::vector<std::string> lines = KeptOrdersLines(area, table);
  if (lines.empty()) return {};
  JUV_SYSLOG(lines, kErrorLogFile);
  NoteLeftOut("Index unverändert behalten: " + std::string(table),
              static_cast<long>(area.KeptOrders().size()));
  return lines;
}

}  // namespace juv
