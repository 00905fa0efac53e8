// tabledump TABLE.dbf [INDEX ...]: prints a table and the record sequence of
// each of its orders (format in platform/table/table_dump.h).

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/table/table_dump.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tabledump TABLE.dbf [INDEX ...]\n");
    return 2;
  }
  std::vector<std::filesystem::path> indexes(argv + 2, argv + argc);
  plat::Result<std::string> dump = plat::table::DumpTable(argv[1], indexes);
  if (!dump.ok()) {
    std::fprintf(stderr, "tabledump: %s\n", dump.status().ToString().c_str());
    return 1;
  }
  std::fwrite(dump->data(), 1, dump->size(), stdout);
  return 0;
}
