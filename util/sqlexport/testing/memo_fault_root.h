#pragma once
// A root of tables as another xBase engine leaves them, written byte by
// byte: memo files that do not open (a dBASE IV table whose DBT gives no
// block size, an FPT of block size 0, a memo file that is missing), dBASE III
// tables (0x83) over dBASE IV memo files of block size 512 and 4096 whose
// memos have no end mark, a double -0.0, a null bit over a written memo and
// an I field of width 2. Each table says what a run must make of it.
// Test code only.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/access/table_registry.h"

namespace juv::sqlexport::testing {

struct ForeignField {
  std::string name;
  char type = 'C';
  int length = 1;
  int decimals = 0;
  uint8_t flags = 0;  // Visual FoxPro: 0x02 nullable, 0x05 the null flags
};

namespace internal {

inline std::string Le(uint64_t v, int n) {
  std::string b;
  for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
  return b;
}
inline std::string Be(uint64_t v, int n) {
  std::string b;
  for (int i = n - 1; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
  return b;
}

}  // namespace internal

// The bytes of a DBF of `version`: `records` are each record's field bytes
// (without the deletion byte).
inline std::string ForeignDbf(uint8_t version, const std::vector<ForeignField>& fields,
                              const std::vector<std::string>& records) {
  using internal::Le;
  const bool fox = version == 0x30;
  const size_t header = 32 + 32 * fields.size() + 1 + (fox ? 263 : 0);
  size_t record = 1;
  for (const ForeignField& f : fields) record += static_cast<size_t>(f.length);
  std::string dbf(32, '\0');
  dbf[0] = static_cast<char>(version);
  dbf[1] = 126;
  dbf[2] = 12;
  dbf[3] = 28;
  dbf.replace(4, 4, Le(records.size(), 4));
  dbf.replace(8, 2, Le(header, 2));
  dbf.replace(10, 2, Le(record, 2));
  size_t offset = 1;
  for (const ForeignField& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    if (fox) d.replace(12, 4, Le(offset, 4));
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    d[18] = static_cast<char>(f.flags);
    dbf += d;
    offset += static_cast<size_t>(f.length);
  }
  dbf += '\x0D';
  if (fox) dbf += std::string(263, '\0');
  for (const std::string& r : records) dbf += " " + r;
  return dbf + '\x1A';
}

// A dBASE IV memo file of `block_size` (0: none in its header) holding
// `memos`, each behind its head FF FF 08 00 and length, without an end mark
// and padded with NUL; `blocks` gets each memo's first block.
inline std::string Dbase4Dbt(uint32_t block_size, const std::vector<std::string>& memos,
                             std::vector<uint32_t>& blocks) {
  using internal::Le;
  const uint32_t size = block_size == 0 ? 512 : block_size;
  std::string dbt(512, '\0');
  dbt.replace(8, 8, "FOREIGN\0");
  dbt.replace(20, 2, Le(block_size, 2));
  dbt.resize((512 + size - 1) / size * size, '\0');
  for (const std::string& memo : memos) {
    blocks.push_back(static_cast<uint32_t>(dbt.size() / size));
    dbt += std::string("\xFF\xFF\x08\x00", 4) + Le(memo.size() + 8, 4) + memo;
    dbt.resize((dbt.size() + size - 1) / size * size, '\0');
  }
  dbt.replace(0, 4, Le(dbt.size() / size, 4));
  return dbt;
}

// An FPT memo file whose header gives `block_size` (0 too), memos of type 1
// laid out in blocks of 64 bytes.
inline std::string FptFile(uint16_t block_size, const std::vector<std::string>& memos,
                           std::vector<uint32_t>& blocks) {
  using internal::Be;
  constexpr size_t kBlock = 64;
  std::string fpt(512, '\0');
  fpt.replace(6, 2, Be(block_size, 2));
  for (const std::string& memo : memos) {
    blocks.push_back(static_cast<uint32_t>(fpt.size() / kBlock));
    fpt += Be(1, 4) + Be(memo.size(), 4) + memo;
    fpt.resize((fpt.size() + kBlock - 1) / kBlock * kBlock, '\0');
  }
  fpt.replace(0, 4, Be(fpt.size() / kBlock, 4));
  return fpt;
}

// What a run must make of one table of the root.
struct MemoFaultTable {
  std::string name;
  std::string unreadable;         // the reason the log names, "" when it goes out
  std::vector<std::string> memo;  // tables that go out: the memo of each record
};

struct MemoFaultRoot {
  std::vector<TableRegistryRow> registry;
  std::vector<MemoFaultTable> tables;
};

// Writes the tables into `folder` (the host folder of `dos_folder`).
inline MemoFaultRoot MakeMemoFaultRoot(const std::filesystem::path& folder,
                                       const std::string& dos_folder) {
  using internal::Le;
  std::filesystem::create_directories(folder);
  MemoFaultRoot root;
  auto put = [&folder](const std::string& file, const std::string& bytes) {
    std::ofstream(folder / file, std::ios::binary | std::ios::trunc) << bytes;
  };
  auto add = [&root, &dos_folder](MemoFaultTable table) {
    root.registry.push_back({table.name, 0, dos_folder});
    root.tables.push_back(std::move(table));
  };
  const std::vector<ForeignField> memo_fields = {{"NR", 'C', 2}, {"NOTIZ", 'M', 10}};
  auto pointer = [](uint32_t block) {
    const std::string digits = std::to_string(block);
    return std::string(10 - digits.size(), ' ') + digits;
  };
  std::vector<uint32_t> blocks;

  // dBASE IV, its DBT without a block size.
  const std::vector<std::string> short_memos = {"eins", "zwei"};
  put("KNOBS.DBT", Dbase4Dbt(0, short_memos, blocks));
  put("KNOBS.DBF", ForeignDbf(0x8B, memo_fields, {"01" + pointer(1), "02" + pointer(2)}));
  add({"KNOBS", "Memodatei " + dos_folder +
                    "KNOBS.DBT: Datei ist beschädigt "
                    "(dBASE-IV-Memodatei ohne Blockgröße)"});
  // An FPT of block size 0.
  blocks.clear();
  put("KFPTNULL.FPT", FptFile(0, short_memos, blocks));
  put("KFPTNULL.DBF", ForeignDbf(0xF5, memo_fields, {"01" + pointer(blocks[0])}));
  add({"KFPTNULL", "Memodatei " + dos_folder +
                       "KFPTNULL.FPT: Datei ist beschädigt "
                       "(Memodatei mit Blockgröße 0)"});
  // No memo file at all.
  put("KOHNEM.DBF", ForeignDbf(0x83, memo_fields, {"01" + pointer(1)}));
  add({"KOHNEM", "Memodatei " + dos_folder + "KOHNEM.dbt: nicht vorhanden"});

  // dBASE III tables over dBASE IV memo files: memos of any bytes, 0x1A
  // and NUL too, one filling its blocks to the byte.
  for (const uint32_t size : {512u, 4096u}) {
    const std::string name = "KD4B" + std::to_string(size);
    std::string binary;
    for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
    const std::vector<std::string> memos = {"Zeile 1\r\nZeile 2 \x1A Ende", binary,
                                            std::string(size - 8, 'x'), "ÄÖÜß €"};
    blocks.clear();
    const std::string dbt = Dbase4Dbt(size, memos, blocks);
    std::vector<std::string> records;
    for (size_t k = 0; k < memos.size(); ++k) {
      records.push_back("0" + std::to_string(k + 1) + pointer(blocks[k]));
    }
    put(name + ".DBT", dbt);
    put(name + ".DBF", ForeignDbf(0x83, memo_fields, records));
    add({name, "", memos});
  }

  // Visual FoxPro: -0.0 in a double; the null bit over a written memo.
  {
    const std::vector<ForeignField> fields = {{"NR", 'C', 2},
                                              {"WERT", 'B', 8, 2},
                                              {"NOTIZ", 'M', 4, 0, 0x02},
                                              {"_NullFlags", '0', 1, 0, 0x05}};
    blocks.clear();
    put("KFOXNULL.FPT", FptFile(64, {"geschrieben", "sichtbar"}, blocks));
    double zero = -0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &zero, sizeof bits);
    put("KFOXNULL.DBF", ForeignDbf(0x30, fields,
                                   {"01" + Le(bits, 8) + Le(blocks[0], 4) + std::string(1, '\x01'),
                                    "02" + Le(0, 8) + Le(blocks[1], 4) + std::string(1, '\x00')}));
    add({"KFOXNULL", "", {"", "sichtbar"}});
  }

  // An I field of width 2.
  put("KIZWEI.DBF", ForeignDbf(0x30, {{"NR", 'C', 2}, {"ANZAHL", 'I', 2}}, {"01\x01\x00"}));
  add({"KIZWEI", "Datei ist beschädigt: Feld ANZAHL, Typ I, Breite 2 (Breite muss 4 sein)"});
  return root;
}

}  // namespace juv::sqlexport::testing
