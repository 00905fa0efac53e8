// Makes the seeds of the table and index fuzz targets whose pointers
// another program may have left wrong: index files built by this engine,
// then one pointer bent (a free list naming a live page, a child naming the
// root, a leaf naming itself or its left neighbour as the next), and tables
// with the order the table target makes on a key field.
// The same for a table and its index together.
// Usage: fuzz_seeds CORPUS PENDING. Each seed goes to CORPUS/<target>/<name>;
// those whose damage the engine still writes through (the replay would
// fail on them) go to PENDING/<target>/<name> instead, to be moved into the
// corpus once it refuses them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/cdx_format.h"
#include "platform/table/cdx_index.h"
#include "platform/table/ntx_format.h"
#include "platform/table/ntx_index.h"
#include "platform/table/work_area.h"

namespace {

namespace fs = std::filesystem;
using namespace plat;
using namespace plat::table;

using Bytes = std::string;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_seeds: %s\n", what.c_str());
  std::exit(1);
}

void Check(const Status& s, const char* what) {
  if (!s.ok()) Fail(std::string(what) + ": " + s.ToString());
}

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint8_t* At(Bytes& b, uint32_t offset) {
  if (offset + 4 > b.size()) Fail("offset " + std::to_string(offset) + " outside the file");
  return reinterpret_cast<uint8_t*>(b.data()) + offset;
}
uint32_t Get32(const Bytes& b, uint32_t offset) {
  return ntx::Get32(reinterpret_cast<const uint8_t*>(b.data()) + offset);
}
uint32_t Get32Big(const Bytes& b, uint32_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + offset;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void Put32Big(Bytes& b, uint32_t offset, uint32_t v) {
  uint8_t* p = At(b, offset);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The keys of the index seeds: spread over A to Z, so that the fuzz
// targets' key of M's lands in a full leaf in the middle.
std::vector<IndexEntry> Entries(int count, size_t length) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < count; ++i) {
    std::string key(1, static_cast<char>('A' + i * 26 / count));
    key += std::to_string(1000000000 + i * 7919 % 1000000);
    key.resize(length, ' ');
    entries.push_back({key, static_cast<RecNo>(i + 1)});
  }
  return entries;
}

// ---- NTX

struct NtxTree {
  uint32_t root;
  std::vector<uint32_t> children;  // the root's, left to right
};

uint32_t NtxChildSlot(const Bytes& b, uint32_t page, int i) {
  return page + ntx::Get16(reinterpret_cast<const uint8_t*>(b.data()) + page + 2 + 2 * i);
}

NtxTree NtxRoot(const Bytes& b) {
  NtxTree t{Get32(b, ntx::kOffRoot), {}};
  const int n = ntx::Get16(reinterpret_cast<const uint8_t*>(b.data()) + t.root);
  for (int i = 0; i <= n; ++i) t.children.push_back(Get32(b, NtxChildSlot(b, t.root, i)));
  if (t.children.size() < 4 || t.children[0] == 0) Fail("NTX root without enough children");
  return t;
}

Bytes MakeNtx(const fs::path& dir) {
  const fs::path path = dir / "seed.ntx";
  NtxCreateOptions o;
  o.key_expression = "NAME";
  o.key_length = 10;
  Result<std::unique_ptr<IndexOrder>> made = CreateNtx(path, o, Entries(300, 10));
  Check(made.status(), "NTX");
  Check((*made)->Flush(), "NTX flush");
  made->reset();
  return Read(path);
}

// ---- CDX

// Where the tag whose key expression is `expression` keeps its header.
uint32_t CdxTagHeader(const Bytes& b, const std::string& expression) {
  for (uint32_t at = cdx::kHeaderSize; at + cdx::kHeaderSize <= b.size(); at += cdx::kPageSize) {
    if (b.compare(at + cdx::kHeaderPool, expression.size() + 1, expression.c_str(),
                  expression.size() + 1) == 0 &&
        (static_cast<uint8_t>(b[at + cdx::kHeaderOptions]) & cdx::kOptionCompact) != 0) {
      return at;
    }
  }
  Fail("no CDX tag of " + expression);
}

uint16_t Get16(const Bytes& b, uint32_t offset) {
  return ntx::Get16(reinterpret_cast<const uint8_t*>(b.data()) + offset);
}

// The leaves of a tag, left to right by their sibling chain.
std::vector<uint32_t> CdxLeaves(const Bytes& b, uint32_t header) {
  uint32_t page = Get32(b, header + cdx::kHeaderRoot);
  const uint16_t key_length = Get16(b, header + cdx::kHeaderKeyLength);
  while ((Get16(b, page) & cdx::kAttrLeaf) == 0) {
    // The first entry's child: after its key and record number.
    page = Get32Big(b, page + cdx::kNodeHeaderSize + key_length + 4);
  }
  std::vector<uint32_t> leaves;
  for (; page != cdx::kNoPage && leaves.size() < 1000; page = Get32(b, page + 8)) {
    leaves.push_back(page);
  }
  if (leaves.size() < 4) Fail("CDX tag with fewer than four leaves");
  return leaves;
}

Bytes MakeCdx(const fs::path& dir) {
  const fs::path path = dir / "seed.cdx";
  Result<std::unique_ptr<CdxFile>> file = CdxFile::Create(path);
  Check(file.status(), "CDX");
  CdxTagOptions name{"NAME", "NAME", "", 10};
  Check((*file)->AddTag(name, Entries(400, 10)).status(), "CDX tag NAME");
  CdxTagOptions nr{"NR", "STR(NR,6)", "", 6};
  std::vector<IndexEntry> numbers;
  for (RecNo r = 1; r <= 400; ++r) {
    std::string key = std::to_string(100000 + r * 37 % 900000);
    numbers.push_back({key, r});
  }
  Check((*file)->AddTag(nr, numbers).status(), "CDX tag NR");
  Check((*file)->Flush(), "CDX flush");
  file->reset();
  return Read(path);
}

// ---- tables

// A table of every field type the table target samples, its memo file,
// and what the target makes of them: flags, the DBF as a part, the memo.
Bytes MakeTableInput(const fs::path& dir, bool fox, uint8_t flags) {
  const fs::path dbf = dir / (fox ? "fox.dbf" : "ntx.dbf");
  const TableEngine engine = fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  Check(WorkArea::Create(dbf,
                         {{"NAME", 'C', 12, 0},
                          {"NR", 'N', 6, 0},
                          {"BETRAG", 'N', 10, 2},
                          {"DATUM", 'D', 8, 0},
                          {"AKTIV", 'L', 1, 0},
                          {"NOTIZ", 'M', 10, 0}},
                         engine),
        "table");
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dbf, "", ShareMode::kExclusive, engine, {}, false});
    Check(a.status(), "table open");
    const char* names[] = {
        "M\xFC"
        "ller",
        "Maier",
        "",
        "\xC4pfel",
        "Zander",
        "13",
        "Maier"};
    for (int i = 0; i < 7; ++i) {
      Check((*a)->AppendBlank(), "append");
      Check((*a)->Put(1, Value(names[i])), "NAME");
      Check((*a)->Put(2, Value(static_cast<double>(i * 1001 % 97))), "NR");
      Check((*a)->Put(3, Value(i * 12.5 - 30)), "BETRAG");
      if (i != 2) Check((*a)->Put(4, Value(Date::FromYmd(1999 + i, 1 + i, 28))), "DATUM");
      Check((*a)->Put(5, Value(i % 2 == 0)), "AKTIV");
      Check((*a)->Put(6, Value(std::string(i * 40, 'x'))), "NOTIZ");
    }
    Check((*a)->Goto(4), "goto");
    Check((*a)->Delete(), "delete");
    Check((*a)->Close(), "close");
  }
  Bytes table = Read(dbf);
  // The day of the last change, fixed so that a seed made again is the same.
  table[1] = 124;
  table[2] = 6;
  table[3] = 30;
  const Bytes memo = Read(fs::path(dbf).replace_extension(fox ? ".fpt" : ".dbt"));
  if (table.size() > 0xFFFF) Fail("table too long for a part");
  Bytes input(1, static_cast<char>(flags));
  input += static_cast<char>(table.size() & 0xFF);
  input += static_cast<char>(table.size() >> 8);
  return input + table + memo;
}

// A table of NAME (keyed by Entries) and NR with its index, as the table
// index target takes them: flags, the DBF as a part, the index file. Under
// FOXCDX the table's own CDX, with a tag on NR beside the one on NAME.
struct TableWithIndex {
  Bytes dbf, index;
};

TableWithIndex MakeTableWithIndex(const fs::path& dir, bool fox) {
  const fs::path dbf = dir / (fox ? "keyed_fox.dbf" : "keyed_ntx.dbf");
  const TableEngine engine = fox ? TableEngine::kFoxCdx : TableEngine::kDbfNtx;
  Check(WorkArea::Create(dbf, {{"NAME", 'C', 10, 0}, {"NR", 'N', 6, 0}}, engine), "keyed table");
  const fs::path index = fs::path(dbf).replace_extension(fox ? ".cdx" : ".ntx");
  {
    Result<std::unique_ptr<WorkArea>> a =
        WorkArea::Open({dbf, "", ShareMode::kExclusive, engine, {}, false});
    Check(a.status(), "keyed table open");
    const std::vector<IndexEntry> names = Entries(250, 10);
    for (size_t i = 0; i < names.size(); ++i) {
      Check((*a)->AppendBlank(), "append");
      Check((*a)->Put(1, Value(names[i].key)), "NAME");
      Check((*a)->Put(2, Value(static_cast<double>(100000 + i * 37 % 900000))), "NR");
    }
    IndexCreateOptions o;
    if (!fox) o.file = index;
    o.tag = "NAME";
    o.key_expression = "NAME";
    Check((*a)->CreateIndex(o).status(), "NAME order");
    if (fox) {
      o.tag = "NR";
      o.key_expression = "STR(NR,6)";
      Check((*a)->CreateIndex(o).status(), "NR order");
    }
    Check((*a)->Close(), "keyed table close");
  }
  TableWithIndex made{Read(dbf), Read(index)};
  made.dbf[1] = 124;
  made.dbf[2] = 6;
  made.dbf[3] = 30;
  if (made.dbf.size() > 0xFFFF) Fail("keyed table too long for a part");
  return made;
}

Bytes TableIndexInput(const TableWithIndex& t, bool fox, bool exclusive, const Bytes& index) {
  Bytes input(1, static_cast<char>((fox ? 1 : 0) | (exclusive ? 2 : 0)));
  input += static_cast<char>(t.dbf.size() & 0xFF);
  input += static_cast<char>(t.dbf.size() >> 8);
  return input + t.dbf + index;
}

struct Seed {
  const char* target;
  std::string name;
  // Kept out of the replay: the engine writes through this damage today.
  bool pending;
  Bytes bytes;
};

void Write(const fs::path& root, const Seed& seed) {
  const fs::path dir = root / seed.target;
  fs::create_directories(dir);
  std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
  out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
  if (!out) Fail("cannot write " + (dir / seed.name).string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS PENDING\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "juvseeds.XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  std::vector<Seed> seeds;

  // NTX: mode byte (1 exclusive), then the file.
  const Bytes ntx = MakeNtx(work);
  const NtxTree tree = NtxRoot(ntx);
  const auto ntx_seed = [&](const char* name, bool pending,
                            const std::function<void(Bytes&)>& bend) {
    for (const bool exclusive : {false, true}) {
      Bytes b = ntx;
      bend(b);
      seeds.push_back({"ntx_fuzz", std::string(name) + (exclusive ? "-exclusive" : ""), pending,
                       Bytes(1, exclusive ? '\x01' : '\x00') + b});
    }
  };
  // A split takes the head of the free list: here a live leaf, or the root.
  ntx_seed("free-list-names-a-live-leaf", false,
           [&](Bytes& b) { ntx::Put32(At(b, ntx::kOffFree), tree.children[0]); });
  ntx_seed("free-list-names-the-root", false,
           [&](Bytes& b) { ntx::Put32(At(b, ntx::kOffFree), tree.root); });
  // The first leaf, emptied by removes, borrows from the page to its right.
  ntx_seed("neighbour-of-the-first-leaf-is-the-root", false,
           [&](Bytes& b) { ntx::Put32(At(b, NtxChildSlot(b, tree.root, 1)), tree.root); });
  ntx_seed("neighbour-of-the-last-leaf-is-the-root", false, [&](Bytes& b) {
    const int n = static_cast<int>(tree.children.size()) - 1;
    ntx::Put32(At(b, NtxChildSlot(b, tree.root, n - 1)), tree.root);
  });
  ntx_seed("leaf-child-names-the-root", false,
           [&](Bytes& b) { ntx::Put32(At(b, NtxChildSlot(b, tree.children[1], 0)), tree.root); });
  ntx_seed("neighbour-of-the-first-leaf-past-the-end", false, [&](Bytes& b) {
    ntx::Put32(At(b, NtxChildSlot(b, tree.root, 1)),
               static_cast<uint32_t>(b.size()) + 16 * ntx::kPageSize);
  });

  // CDX: mode byte (1 exclusive), then the file.
  const Bytes cdx = MakeCdx(work);
  const uint32_t name_header = CdxTagHeader(cdx, "NAME");
  const uint32_t nr_header = CdxTagHeader(cdx, "STR(NR,6)");
  const std::vector<uint32_t> leaves = CdxLeaves(cdx, name_header);
  const auto cdx_seed = [&](const char* name, bool pending,
                            const std::function<void(Bytes&)>& bend) {
    for (const bool exclusive : {false, true}) {
      Bytes b = cdx;
      bend(b);
      seeds.push_back({"cdx_fuzz", std::string(name) + (exclusive ? "-exclusive" : ""), pending,
                       Bytes(1, exclusive ? '\x01' : '\x00') + b});
    }
  };
  const auto set_right = [](Bytes& b, uint32_t leaf, uint32_t to) {
    ntx::Put32(At(b, leaf + 8), to);
  };
  const auto set_left = [](Bytes& b, uint32_t leaf, uint32_t to) {
    ntx::Put32(At(b, leaf + 4), to);
  };
  cdx_seed("free-list-names-a-tag-header", false,
           [&](Bytes& b) { ntx::Put32(At(b, cdx::kHeaderFreeList), nr_header); });
  cdx_seed("free-list-names-a-live-leaf", false,
           [&](Bytes& b) { ntx::Put32(At(b, cdx::kHeaderFreeList), leaves[1]); });
  cdx_seed("free-list-names-a-root", false, [&](Bytes& b) {
    ntx::Put32(At(b, cdx::kHeaderFreeList), Get32(b, name_header + cdx::kHeaderRoot));
  });
  cdx_seed("last-leaf-names-itself-next", false,
           [&](Bytes& b) { set_right(b, leaves.back(), leaves.back()); });
  cdx_seed("last-leaf-names-its-left-neighbour-next", false,
           [&](Bytes& b) { set_right(b, leaves.back(), leaves[leaves.size() - 2]); });
  cdx_seed("middle-leaf-names-itself-next", false,
           [&](Bytes& b) { set_right(b, leaves[leaves.size() / 2], leaves[leaves.size() / 2]); });
  cdx_seed("middle-leaf-names-its-left-neighbour-next", false, [&](Bytes& b) {
    set_right(b, leaves[leaves.size() / 2], leaves[leaves.size() / 2 - 1]);
  });
  cdx_seed("first-leaf-names-itself-before", false,
           [&](Bytes& b) { set_left(b, leaves[0], leaves[0]); });
  cdx_seed("root-child-names-the-root", false, [&](Bytes& b) {
    const uint32_t root = Get32(b, name_header + cdx::kHeaderRoot);
    const uint16_t key_length = Get16(b, name_header + cdx::kHeaderKeyLength);
    Put32Big(b, root + cdx::kNodeHeaderSize + (key_length + 8) + key_length + 4, root);
  });
  cdx_seed("root-child-names-a-tag-header", false, [&](Bytes& b) {
    const uint32_t root = Get32(b, name_header + cdx::kHeaderRoot);
    const uint16_t key_length = Get16(b, name_header + cdx::kHeaderKeyLength);
    Put32Big(b, root + cdx::kNodeHeaderSize + (key_length + 8) + key_length + 4, nr_header);
  });

  // Tables with an order on a key field: flags bit 0 FOXCDX, bit 1
  // exclusive, bits 2-4 the field keyed.
  struct TableSeed {
    const char* name;
    bool fox;
    uint8_t flags;
  };
  const TableSeed tables[] = {
      {"ntx-keyed-by-name", false, 1 << 2},
      {"ntx-keyed-by-name-exclusive", false, 2 | 1 << 2},
      {"ntx-keyed-by-number", false, 2 << 2},
      {"ntx-keyed-by-date-exclusive", false, 2 | 4 << 2},
      {"ntx-keyed-by-logical", false, 5 << 2},
      {"cdx-keyed-by-name", true, 1 | 1 << 2},
      {"cdx-keyed-by-name-exclusive", true, 1 | 2 | 1 << 2},
      {"cdx-keyed-by-amount", true, 1 | 3 << 2},
      {"cdx-keyed-by-date-exclusive", true, 1 | 2 | 4 << 2},
  };
  for (const TableSeed& t : tables) {
    seeds.push_back({"table_fuzz", t.name, false, MakeTableInput(work, t.fox, t.flags)});
  }

  // Tables with their index, bent as above.
  const TableWithIndex keyed_ntx = MakeTableWithIndex(work, false);
  const TableWithIndex keyed_cdx = MakeTableWithIndex(work, true);
  const NtxTree keyed_tree = NtxRoot(keyed_ntx.index);
  const uint32_t keyed_name = CdxTagHeader(keyed_cdx.index, "NAME");
  const uint32_t keyed_nr = CdxTagHeader(keyed_cdx.index, "STR(NR,6)");
  const std::vector<uint32_t> keyed_leaves = CdxLeaves(keyed_cdx.index, keyed_name);
  const auto keyed_seed = [&](const char* name, bool fox, bool pending,
                              const std::function<void(Bytes&)>& bend) {
    for (const bool exclusive : {false, true}) {
      Bytes b = fox ? keyed_cdx.index : keyed_ntx.index;
      bend(b);
      seeds.push_back({"table_index_fuzz",
                       std::string(fox ? "cdx-" : "ntx-") + name + (exclusive ? "-exclusive" : ""),
                       pending, TableIndexInput(fox ? keyed_cdx : keyed_ntx, fox, exclusive, b)});
    }
  };
  keyed_seed("whole", false, false, [](Bytes&) {});
  keyed_seed("free-list-names-a-live-leaf", false, false,
             [&](Bytes& b) { ntx::Put32(At(b, ntx::kOffFree), keyed_tree.children[0]); });
  keyed_seed("neighbour-of-the-first-leaf-is-the-root", false, false, [&](Bytes& b) {
    ntx::Put32(At(b, NtxChildSlot(b, keyed_tree.root, 1)), keyed_tree.root);
  });
  keyed_seed("neighbour-of-the-first-leaf-past-the-end", false, false, [&](Bytes& b) {
    ntx::Put32(At(b, NtxChildSlot(b, keyed_tree.root, 1)),
               static_cast<uint32_t>(b.size()) + 16 * ntx::kPageSize);
  });
  keyed_seed("whole", true, false, [](Bytes&) {});
  keyed_seed("free-list-names-a-tag-header", true, false,
             [&](Bytes& b) { ntx::Put32(At(b, cdx::kHeaderFreeList), keyed_nr); });
  keyed_seed("free-list-names-a-live-leaf", true, false,
             [&](Bytes& b) { ntx::Put32(At(b, cdx::kHeaderFreeList), keyed_leaves[1]); });
  keyed_seed("last-leaf-names-itself-next", true, false,
             [&](Bytes& b) { set_right(b, keyed_leaves.back(), keyed_leaves.back()); });
  keyed_seed("last-leaf-names-its-left-neighbour-next", true, false, [&](Bytes& b) {
    set_right(b, keyed_leaves.back(), keyed_leaves[keyed_leaves.size() - 2]);
  });
  keyed_seed("middle-leaf-names-itself-next", true, false, [&](Bytes& b) {
    set_right(b, keyed_leaves[keyed_leaves.size() / 2], keyed_leaves[keyed_leaves.size() / 2]);
  });

  for (const Seed& seed : seeds) Write(seed.pending ? argv[2] : argv[1], seed);
  std::error_code ec;
  fs::remove_all(work, ec);
  std::printf("%zu seeds written\n", seeds.size());
  return 0;
}
