#pragma once
// Random data roots from a seed: tables of random field types (C, N, F, D,
// L, M, the Visual FoxPro I, B, Y, T, V, Q, G, P, W with null flags, and
// letters no program here reads), widths, decimals and names (case twins,
// umlauts, blanks at the end, SQL keywords, any bytes) under random
// registry names (umlauts, a quote), each field of each record filled with
// random bytes: drawn from all 256 bytes, or from the type's valid values
// at full width; memos of random content up to a bound, pointers past the
// memo file's end and bytes that name no block; deleted records and other
// bytes in the deletion flag; version bytes, records longer than their
// fields, header counts past the records the file holds, and tables whose
// header no reader can follow (a record shorter than its fields, N5.5).
// One engine a root: DBF/NTX with DBT memos (and a dBASE IV table with a
// DBT of a random block size), or DBF/CDX with FPT memos.
//
// Bytes are written behind the table layer's back, so that the export
// meets what another program may have stored. Test code only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/access/table_registry.h"
#include "platform/base/value.h"
#include "platform/table/table_engine.h"
#include "platform/table/work_area.h"
#include "platform/text/case_1252.h"
#include "platform/text/cp1252.h"
#include "util/sqlexport/testing/edge_root.h"
#include "util/sqlexport/testing/memo_fault_root.h"
#include "util/sqlexport/testing/stray_memo_files.h"

namespace juv::sqlexport::testing {

struct RandomRootOptions {
  uint64_t seed = 1;
  plat::table::TableEngine engine = plat::table::TableEngine::kDbfNtx;
  int tables = 4;
  int records = 12;          // at most, a table
  size_t memo_bound = 4000;  // bytes of the longest memo
};

struct RandomRoot {
  std::string error;  // empty when made
  std::vector<TableRegistryRow> registry;
  // The memos written through the table layer: (table, record, field
  // number) to text, for checking what a reader takes them from.
  std::map<std::tuple<std::string, uint32_t, int>, std::string> memos;
  std::string strays;  // the stray memo files drawn, for the log
  // A table whose memo file stands in two spellings, neither its own name;
  // empty when none was drawn.
  std::string undecided_memo;
  // A table copied into a second folder under the same name (the registry's
  // last row, in `twin_folder` beside `folder`); empty when none was drawn.
  std::string twin;
};

// The folder of a root's twin tables, beside its own.
inline std::filesystem::path TwinFolder(const std::filesystem::path& folder) {
  return folder.parent_path() / "DATEN2";
}

namespace internal {

inline char RandomDigit(EdgeRandom& r) { return static_cast<char>('0' + r.Below(10)); }

// Valid bytes of a field at full width.
inline std::string ValidBytes(EdgeRandom& r, const plat::table::FieldDescriptor& f) {
  const size_t w = static_cast<size_t>(f.length);
  std::string s;
  switch (f.type) {
    case 'C':
      for (size_t i = 0; i < w; ++i) s += static_cast<char>(r.Below(256));
      return s;
    case 'N':
    case 'F': {
      // Full width: a sign, the whole digits, the point and the decimals.
      const bool negative = r.OneIn(3);
      const int decimals = r.OneIn(4) ? f.decimals + 1 + static_cast<int>(r.Below(2)) : f.decimals;
      int whole = f.length - (decimals > 0 ? decimals + 1 : 0) - (negative ? 1 : 0);
      if (r.OneIn(3)) whole = static_cast<int>(r.Below(static_cast<size_t>(std::max(whole, 0)) + 1));
      if (whole < 0) return std::string(w, ' ');
      s = negative ? "-" : "";
      for (int i = 0; i < whole; ++i) s += RandomDigit(r);
      if (whole == 0 && decimals == 0) s += '0';
      if (decimals > 0) {
        s += '.';
        for (int i = 0; i < decimals; ++i) s += RandomDigit(r);
      }
      return FitWidth(s, f.length, true);
    }
    case 'D': {
      char d[9];
      std::snprintf(d, sizeof d, "%04d%02d%02d", static_cast<int>(1 + r.Below(9999)),
                    static_cast<int>(1 + r.Below(12)), static_cast<int>(1 + r.Below(28)));
      return d;
    }
    case 'L':
      return std::string(1, "TtYyFfNn ?"[r.Below(10)]);
    default:
      return std::string(w, ' ');
  }
}

inline std::string AnyBytes(EdgeRandom& r, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(r.Below(256));
  return s;
}

// Valid bytes of the Visual FoxPro types, with their edges.
inline std::string FoxBytes(EdgeRandom& r, const plat::table::FieldDescriptor& f) {
  auto little = [](uint64_t v, size_t n) {
    std::string b;
    for (size_t k = 0; k < n; ++k) b += static_cast<char>(v >> (8 * k));
    return b;
  };
  switch (f.type) {
    case 'I': {
      static const uint64_t kEdges[] = {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0};
      return little(r.OneIn(2) ? kEdges[r.Below(4)] : r.Next(), 4);
    }
    case 'B': {
      static const double kEdges[] = {1e300, -1e-300, 1e15, 0.1, -0.0, 5e-324, 12345.6789};
      double v = kEdges[r.Below(std::size(kEdges))];
      if (r.OneIn(4)) v = std::numeric_limits<double>::quiet_NaN();
      if (r.OneIn(5)) v = -std::numeric_limits<double>::infinity();
      uint64_t bits = 0;
      std::memcpy(&bits, &v, 8);
      return little(bits, 8);
    }
    case 'Y': {
      static const uint64_t kEdges[] = {0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull,
                                        static_cast<uint64_t>(-1), 123456789, 0};
      return little(r.OneIn(2) ? kEdges[r.Below(5)] : r.Next(), 8);
    }
    case 'T': {
      // A day of year 1 to 9999, the first and last millisecond of it.
      const uint64_t day = 1721426 + r.Below(5373484 - 1721426 + 1);
      const uint64_t ms = r.OneIn(3) ? 0 : r.OneIn(2) ? 86399999 : r.Below(86400000);
      return r.OneIn(6) ? std::string(8, '\0') : little(day, 4) + little(ms, 4);
    }
    case 'V':
    case 'Q': {
      std::string b = AnyBytes(r, static_cast<size_t>(f.length));
      // The length in the last byte, as where the null flags mark it so.
      if (f.length > 0) b.back() = static_cast<char>(r.Below(static_cast<size_t>(f.length)));
      return b;
    }
    case 'G':
    case 'P':
    case 'W':
      if (r.OneIn(2)) return std::string(static_cast<size_t>(f.length), f.length == 4 ? '\0' : ' ');
      return f.length == 4 ? little(1 + r.Below(100), 4)
                           : FitWidth(std::to_string(1 + r.Below(100)), f.length, true);
    default:
      return AnyBytes(r, static_cast<size_t>(f.length));
  }
}


// Field names: up to ten bytes, no NUL; twins in case, umlauts, a blank at
// the end, SQL keywords, any bytes (a control byte at the end too).
inline std::string FieldName(EdgeRandom& r, const std::vector<std::string>& taken) {
  static const char* kWords[] = {"NAME", "SELECT", "ORDER", "KEY", "BETRAG", "DATUM", "INDEX",
                                 "GRÖSSE", "ÄNDERUNG", "WERT", "FROM", "TABLE"};
  for (;;) {
    std::string name;
    switch (r.Below(7)) {
      case 5:
        for (size_t n = 1 + r.Below(10); name.size() < n;) name += static_cast<char>(1 + r.Below(255));
        break;
      case 6:
        name = std::string(1, "ßŠšéÉèaAeEsSyŸÿ"[r.Below(15)]) +
               std::string(1, "ßŠšéÉèaAeEsSyŸÿ\t\n\x0B\x0C\r "[r.Below(21)]);
        break;
      case 0:
        if (!taken.empty()) {
          name = taken[r.Below(taken.size())];
          for (char& c : name) {
            if (c >= 'A' && c <= 'Z' && r.OneIn(2)) c = static_cast<char>(c + 32);
          }
          break;
        }
        [[fallthrough]];
      case 1:
        name = std::string(kWords[r.Below(std::size(kWords))]) + " ";
        break;
      default:
        name = std::string(kWords[r.Below(std::size(kWords))]) + std::to_string(r.Below(100));
        break;
    }
    if (name.size() > 10) name.resize(10);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

// Writes `name` into the descriptor of field `index` of the DBF `file`.
// Writes `bytes` at `at` of `file`.
inline bool Poke(const std::filesystem::path& file, std::streamoff at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return f.good();
}

inline bool PokeFieldName(const std::filesystem::path& file, size_t index,
                          const std::string& name) {
  std::fstream dbf(file, std::ios::in | std::ios::out | std::ios::binary);
  char bytes[11] = {};
  std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), 10));
  dbf.seekp(static_cast<std::streamoff>(32 + 32 * index));
  dbf.write(bytes, sizeof bytes);
  return dbf.good();
}

}  // namespace internal

// A dBASE IV table (version 0x8B) as another program writes it, byte by
// byte: its DBT gives a random block size in the header (bytes 20-21), each
// memo a head FF FF 08 00 and its length; memos of any bytes, 0x1A too,
// some filling their blocks to the byte; pointers right- or left-aligned or
// with leading zeros, now and then one past the end. Now and then the
// table's version byte says dBASE III (0x83) over that file, the header
// gives no block size, or the DBT is missing. Empty when written.
inline std::string AddDbase4MemoTable(const std::filesystem::path& folder,
                                      const std::string& dos_folder, EdgeRandom& r,
                                      size_t records_bound, size_t memo_bound,
                                      std::vector<TableRegistryRow>& registry) {
  static const uint32_t kBlockSizes[] = {64, 512, 1024, 2048, 4096, 16384, 32768};
  const uint32_t block_size = r.OneIn(4) ? static_cast<uint32_t>(16 + r.Below(4000))
                                         : kBlockSizes[r.Below(std::size(kBlockSizes))];
  enum { kAsWritten, kDbase3Version, kNoBlockSize, kMissing };
  const size_t variant = r.OneIn(2) ? size_t{kAsWritten} : 1 + r.Below(3);
  auto le = [](uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
    return b;
  };
  std::string dbt(512, '\0');
  dbt.replace(8, 6, "DBASE4");
  dbt.replace(20, 2, le(variant == kNoBlockSize ? 0 : block_size, 2));
  dbt.resize((512 + block_size - 1) / block_size * block_size, '\0');
  auto add_memo = [&](const std::string& text) {
    const uint32_t block = static_cast<uint32_t>(dbt.size() / block_size);
    dbt += std::string("\xFF\xFF\x08\x00", 4);
    dbt += le(static_cast<uint32_t>(text.size() + 8), 4) + text;
    while (dbt.size() % block_size != 0) dbt += static_cast<char>(r.Below(256));
    return block;
  };
  const size_t records = 1 + r.Below(records_bound);
  std::string dbf(32, '\0');
  dbf[0] = variant == kDbase3Version ? '\x83' : '\x8B';
  dbf[1] = 124;
  dbf[2] = 12;
  dbf[3] = 19;
  dbf.replace(4, 4, le(static_cast<uint32_t>(records), 4));
  dbf.replace(8, 2, le(32 + 3 * 32 + 1, 2));
  dbf.replace(10, 2, le(1 + 10 + 10 + 10, 2));
  for (const char* name : {"NAME", "NOTIZ", "NOTIZ2"}) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(name), name);
    d[11] = std::strcmp(name, "NAME") == 0 ? 'C' : 'M';
    d[16] = 10;
    dbf += d;
  }
  dbf += '\x0D';
  for (size_t n = 0; n < records; ++n) {
    dbf += r.OneIn(5) ? '*' : ' ';
    dbf += FitWidth("R" + std::to_string(n + 1), 10);
    for (int m = 0; m < 2; ++m) {
      if (r.OneIn(4)) {
        dbf += std::string(10, ' ');
        continue;
      }
      const size_t length = r.OneIn(3) ? (1 + r.Below(3)) * block_size - 8
                                       : r.Below(memo_bound + 1);
      const std::string digits =
          r.OneIn(10) ? "99999999" : std::to_string(add_memo(internal::AnyBytes(r, length)));
      switch (r.Below(4)) {
        case 0:
          dbf += FitWidth(digits, 10);  // left-aligned
          break;
        case 1:
          dbf += std::string(10 - digits.size(), '0') + digits;
          break;
        default:
          dbf += FitWidth(digits, 10, true);
          break;
      }
    }
  }
  dbf += '\x1A';
  dbt.replace(0, 4, le(static_cast<uint32_t>(dbt.size() / block_size), 4));
  std::ofstream(folder / "DBASE4.DBF", std::ios::binary) << dbf;
  if (variant != kMissing) {
    std::ofstream out(folder / "DBASE4.DBT", std::ios::binary);
    out << dbt;
    if (!out.good()) return "DBASE4: not written";
  }
  registry.push_back({"DBASE4", 0, dos_folder});
  return std::string();
}

// A Visual FoxPro table (0x30) with two nullable memo fields over an FPT,
// byte by byte: memos of any bytes, pointers 0 now and then, and null bits
// drawn at random, over written memos too. Empty when written.
inline std::string AddNullMemoTable(const std::filesystem::path& folder,
                                    const std::string& dos_folder, EdgeRandom& r,
                                    size_t records_bound, size_t memo_bound,
                                    std::vector<TableRegistryRow>& registry) {
  const std::vector<ForeignField> fields = {{"NR", 'C', 4},
                                            {"NOTIZ", 'M', 4, 0, 0x02},
                                            {"NOTIZ2", 'M', 4, 0, 0x02},
                                            {"_NullFlags", '0', 1, 0, 0x05}};
  const size_t count = 1 + r.Below(records_bound);
  std::vector<std::string> memos;
  std::vector<std::string> records(count);
  for (size_t n = 0; n < count; ++n) {
    records[n] = FitWidth(std::to_string(n + 1), 4);
    for (int m = 0; m < 2; ++m) {
      if (r.OneIn(4)) {
        records[n] += std::string(4, '\0');
        continue;
      }
      records[n] += internal::Le(memos.size() + 1, 4);  // a placeholder: the block below
      memos.push_back(internal::AnyBytes(r, r.Below(memo_bound + 1)));
    }
    records[n] += static_cast<char>(r.Below(4));
  }
  std::vector<uint32_t> blocks;
  const std::string fpt = FptFile(64, memos, blocks);
  for (std::string& record : records) {
    for (size_t at : {size_t{4}, size_t{8}}) {
      const std::string placeholder = record.substr(at, 4);
      if (placeholder == std::string(4, '\0')) continue;
      const uint32_t k = static_cast<uint32_t>(static_cast<unsigned char>(placeholder[0]) |
                                               static_cast<unsigned char>(placeholder[1]) << 8);
      record.replace(at, 4, internal::Le(blocks[k - 1], 4));
    }
  }
  std::ofstream(folder / "NULLMEMO.DBF", std::ios::binary) << ForeignDbf(0x30, fields, records);
  std::ofstream out(folder / "NULLMEMO.FPT", std::ios::binary);
  out << fpt;
  if (!out.good()) return "NULLMEMO: not written";
  registry.push_back({"NULLMEMO", 0, dos_folder});
  return std::string();
}

// Makes the tables below `folder` (the host folder of `dos_folder`).
inline RandomRoot MakeRandomRoot(const std::filesystem::path& folder, const std::string& dos_folder,
                                 const RandomRootOptions& o) {
  using plat::table::FieldDescriptor;
  EdgeRandom r(o.seed);
  RandomRoot out;
  std::filesystem::create_directories(folder);
  static const char* kTableNames[] = {"TAB", "TÄB", "T'B", "ÜBER", "ORDER"};
  for (int t = 0; t < o.tables; ++t) {
    const std::string table = kTableNames[r.Below(std::size(kTableNames))] + std::to_string(t);
    std::vector<FieldDescriptor> fields;
    std::vector<std::string> names;
    const size_t count = 1 + r.Below(8);
    // The types as stored; the table layer makes those it does not create
    // as C fields of their width, and the type goes in afterwards.
    std::vector<char> types;
    const bool variants = r.OneIn(2);
    for (size_t k = 0; k < count; ++k) {
      FieldDescriptor f;
      f.type = variants ? "CNFDLMIBYTVQGPW@O+X"[r.Below(19)] : "CNFDLM"[r.Below(6)];
      types.push_back(f.type);
      const std::string name = internal::FieldName(r, names);
      names.push_back(name);
      f.name = "F" + std::to_string(k);  // the real name goes in afterwards
      switch (f.type) {
        case 'C':
          f.length = static_cast<int>(1 + r.Below(r.OneIn(4) ? 254 : 20));
          break;
        case 'N':
        case 'F':
          f.length = static_cast<int>(1 + r.Below(20));
          f.decimals = f.length > 2 && r.OneIn(2) ? static_cast<int>(r.Below(
                                                        static_cast<size_t>(std::min(f.length - 2, 15)) + 1))
                                                  : 0;
          break;
        case 'D':
          f.length = 8;
          break;
        case 'L':
          f.length = 1;
          break;
        case 'I':
        case '+':
          f.length = 4;
          break;
        case 'B':
        case 'Y':
        case 'T':
        case '@':
        case 'O':
          f.length = 8;
          break;
        case 'V':
        case 'Q':
        case 'X':
          f.length = static_cast<int>(1 + r.Below(20));
          break;
        default:  // M G P W
          f.length = o.engine == plat::table::TableEngine::kFoxCdx ? 4 : 10;
          break;
      }
      if (f.type != 'M' && std::string_view("CNFDL").find(f.type) == std::string_view::npos) {
        f.type = 'C';
      }
      fields.push_back(f);
    }
    // Null flags (Visual FoxPro): a bit for each V and Q field and for each
    // field that may be null, in a last field of type 0.
    std::vector<bool> nullable(count, false);
    // Beside memos only in an FPT table, whose Visual FoxPro version byte
    // says the memo file's kind as well: null bits over memos.
    const bool flagged = variants && r.OneIn(2) &&
                         (o.engine == plat::table::TableEngine::kFoxCdx ||
                          std::find(types.begin(), types.end(), 'M') == types.end());
    if (flagged) {
      int bits = 0;
      for (size_t k = 0; k < count; ++k) {
        // Memos mostly: a null bit over a written memo is what to meet.
        nullable[k] = types[k] == 'M' ? !r.OneIn(4) : r.OneIn(3);
        bits += (types[k] == 'V' || types[k] == 'Q') + nullable[k];
      }
      FieldDescriptor f;
      f.name = "F" + std::to_string(count);
      f.length = std::max(1, (bits + 7) / 8);
      fields.push_back(f);
      types.push_back('0');
      names.push_back("_NullFlags");
      nullable.push_back(false);
    }
    // Host file names are UTF-8.
    const std::filesystem::path file = folder / plat::text::Cp1252ToUtf8(table + ".DBF");
    plat::Status s = plat::table::WorkArea::Create(file, fields, o.engine);
    if (!s.ok()) {
      out.error = table + ": " + s.ToString();
      return out;
    }
    // Records: memos through the table layer, then every other byte behind its back.
    const size_t records = r.Below(static_cast<size_t>(o.records) + 1);
    std::vector<std::vector<std::string>> bytes(records);
    {
      plat::table::OpenOptions options;
      options.path = file;
      options.alias = "RND_" + std::to_string(t);
      options.mode = plat::table::ShareMode::kExclusive;
      auto area = plat::table::WorkArea::Open(options);
      if (!area.ok()) {
        out.error = table + ": " + area.status().ToString();
        return out;
      }
      for (size_t n = 0; n < records; ++n) {
        if (!(*area)->AppendBlank().ok()) {
          out.error = table + ": append";
          return out;
        }
        for (size_t k = 0; k < fields.size(); ++k) {
          const FieldDescriptor& f = fields[k];
          std::string b;
          if (f.type == 'M') {
            const size_t kind = r.Below(5);
            if (kind <= 1) {
              std::string memo = internal::AnyBytes(r, r.Below(kind == 0 ? 40 : o.memo_bound + 1));
              if (o.engine == plat::table::TableEngine::kDbfNtx) {
                // A DBT memo ends at its first 0x1A.
                std::replace(memo.begin(), memo.end(), '\x1A', 'z');
              }
              if (!(*area)->Put(static_cast<int>(k) + 1, plat::Value::MakeMemo(memo)).ok()) {
                out.error = table + ": memo";
                return out;
              }
              b = std::string((*area)->FieldBytes(static_cast<int>(k) + 1));
              out.memos[{table, static_cast<uint32_t>(n + 1), static_cast<int>(k) + 1}] = memo;
            } else if (kind == 2) {
              b = f.length == 4 ? std::string("\xFF\xFF\x0F\x00", 4)
                                : FitWidth(std::to_string(900000 + r.Below(1000)), f.length, true);
            } else if (kind == 3) {
              b = internal::AnyBytes(r, static_cast<size_t>(f.length));
            } else {
              b = std::string(static_cast<size_t>(f.length), f.length == 4 ? '\0' : ' ');
            }
          } else {
            const char type = types[k];
            b = r.OneIn(2) ? internal::AnyBytes(r, static_cast<size_t>(f.length))
                : type == f.type ? internal::ValidBytes(r, f)
                    : internal::FoxBytes(r, {.name = "", .type = type, .length = f.length});
            if (r.OneIn(8) && type != '0') b = std::string(static_cast<size_t>(f.length), ' ');
          }
          bytes[n].push_back(b);
        }
        if (r.OneIn(5) && !(*area)->Delete().ok()) {
          out.error = table + ": delete";
          return out;
        }
      }
      (void)(*area)->Close();
    }
    std::fstream dbf(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[12] = {};
    dbf.read(reinterpret_cast<char*>(header), sizeof(header));
    const int header_length = header[8] | header[9] << 8;
    const int record_length = header[10] | header[11] << 8;
    // Records longer than their fields: bytes after the last field.
    const int extra = r.OneIn(6) ? static_cast<int>(1 + r.Below(8)) : 0;
    const int stored_length = record_length + extra;
    std::string data;
    for (size_t n = 0; n < records; ++n) {
      std::string record(static_cast<size_t>(record_length), ' ');
      dbf.seekg(header_length + static_cast<std::streamoff>(n) * record_length);
      dbf.read(record.data(), record_length);
      int offset = 1;
      for (size_t k = 0; k < fields.size(); ++k) {
        record.replace(static_cast<size_t>(offset), bytes[n][k].size(), bytes[n][k]);
        offset += fields[k].length;
      }
      // A deletion byte other programs leave: anything but blank and "*".
      if (r.OneIn(8)) record[0] = "D\0\x1Ax#"[r.Below(5)];
      data += record + internal::AnyBytes(r, static_cast<size_t>(extra));
    }
    // A header count past the records the file holds, a record cut short.
    uint32_t count_said = static_cast<uint32_t>(records);
    if (r.OneIn(6)) {
      count_said += static_cast<uint32_t>(1 + r.Below(4));
      data += internal::AnyBytes(r, r.Below(static_cast<size_t>(stored_length)));
    } else {
      data += '\x1A';
    }
    dbf.close();
    std::filesystem::resize_file(file, static_cast<uintmax_t>(header_length));
    bool poked = internal::Poke(file, header_length, data);
    std::string head(4, '\0');
    for (int k = 0; k < 4; ++k) head[static_cast<size_t>(k)] = static_cast<char>(count_said >> (8 * k));
    poked = poked && internal::Poke(file, 4, head);
    const uint16_t length_said = static_cast<uint16_t>(stored_length);
    poked = poked && internal::Poke(file, 10, std::string{static_cast<char>(length_said & 0xFF),
                                                        static_cast<char>(length_said >> 8)});
    // The version byte: one of those the readers know, Visual FoxPro for
    // null flags; tables with memos keep theirs.
    const bool memo = std::find(types.begin(), types.end(), 'M') != types.end();
    if (flagged) {
      poked = poked && internal::Poke(file, 0, std::string(1, "\x30\x31\x32"[r.Below(3)]));
    } else if (!memo && r.OneIn(2)) {
      poked = poked && internal::Poke(file, 0, std::string(1, "\x03\x30\x31\x43\x63"[r.Below(5)]));
    }
    for (size_t k = 0; k < types.size(); ++k) {
      const std::streamoff at = static_cast<std::streamoff>(32 + 32 * k);
      poked = poked && internal::Poke(file, at + 11, std::string(1, types[k]));
      if (types[k] == '0') poked = poked && internal::Poke(file, at + 18, "\x05");
      if (nullable[k]) poked = poked && internal::Poke(file, at + 18, "\x02");
    }
    // A header no reader follows: a record shorter than its fields, or a
    // number field whose decimals leave no whole digit.
    if (r.OneIn(12)) {
      const auto number = std::find_if(fields.begin(), fields.end(), [](const FieldDescriptor& f) {
        return f.type == 'N' || f.type == 'F';
      });
      if (number != fields.end() && r.OneIn(2)) {
        const std::streamoff at = 32 + 32 * (number - fields.begin());
        poked = poked && internal::Poke(file, at + 17,
                                        std::string(1, static_cast<char>(number->length +
                                                                         static_cast<int>(r.Below(2)))));
      } else {
        const uint16_t short_length = static_cast<uint16_t>(record_length - 1);
        poked = poked && internal::Poke(file, 10, std::string{static_cast<char>(short_length & 0xFF),
                                                            static_cast<char>(short_length >> 8)});
      }
    }
    if (!poked) {
      out.error = table + ": bytes";
      return out;
    }
    for (size_t k = 0; k < names.size(); ++k) {
      if (!internal::PokeFieldName(file, k, names[k])) {
        out.error = table + ": field name";
        return out;
      }
    }
    out.registry.push_back({table, 0, dos_folder});
  }
  // After the others, so that a seed's other tables stay as they were.
  if (o.engine == plat::table::TableEngine::kDbfNtx) {
    out.error = AddDbase4MemoTable(folder, dos_folder, r, static_cast<size_t>(o.records),
                                   o.memo_bound, out.registry);
  } else {
    out.error = AddNullMemoTable(folder, dos_folder, r, static_cast<size_t>(o.records),
                                 o.memo_bound, out.registry);
    // Now and then an FPT that does not open: missing, or block size 0.
    for (const TableRegistryRow& row : out.registry) {
      const std::filesystem::path fpt = folder / plat::text::Cp1252ToUtf8(row.name + ".fpt");
      if (!std::filesystem::exists(fpt) || !r.OneIn(4)) continue;
      if (r.OneIn(2)) {
        std::filesystem::remove(fpt);
      } else if (!internal::Poke(fpt, 6, std::string(2, '\0'))) {
        out.error = row.name + ": memo header";
      }
    }
  }
  // Last, so that a seed's tables stay as they were: files of the other
  // kind beside the memo files, and memo files named in another case.
  for (const TableRegistryRow& row : out.registry) {
    const std::filesystem::path dbf = folder / plat::text::Cp1252ToUtf8(row.name + ".DBF");
    const bool fpt = o.engine == plat::table::TableEngine::kFoxCdx;
    const std::string done = AddStrayMemoFiles(dbf, fpt, r);
    if (!done.empty()) out.strays += row.name + ": " + done;
  }
  // Now and then a table's memo file in two spellings, neither the table's
  // own name ("tAB1.FPT" and "Tab1.fpt" beside "TAB1.DBF").
  if (r.OneIn(2)) {
    const std::string extension = o.engine == plat::table::TableEngine::kFoxCdx ? ".fpt" : ".dbt";
    for (const TableRegistryRow& row : out.registry) {
      const std::string upper_name = plat::text::Upper1252(row.name + extension);
      std::vector<std::filesystem::path> found;
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = plat::text::Utf8ToCp1252(e.path().filename().string());
        if (plat::text::Upper1252(name) == upper_name) found.push_back(e.path());
      }
      if (found.size() != 1 || row.name.size() < 2) continue;
      const std::string lower_first = plat::text::Lower1252(row.name.substr(0, 1)) +
                                      row.name.substr(1) + plat::text::Upper1252(extension);
      const std::string lower_rest =
          row.name.substr(0, 1) + plat::text::Lower1252(row.name.substr(1)) + extension;
      if (lower_first == row.name + plat::text::Upper1252(extension) ||
          lower_rest == row.name + extension) {
        continue;
      }
      std::error_code ec;
      std::filesystem::copy_file(found.front(), folder / plat::text::Cp1252ToUtf8(lower_rest), ec);
      if (!ec)
        std::filesystem::rename(found.front(), folder / plat::text::Cp1252ToUtf8(lower_first), ec);
      if (ec) {
        out.error = row.name + ": memo spellings";
        return out;
      }
      out.undecided_memo = row.name;
      break;
    }
  }
  // Now and then a table of one name in a second folder, with its files.
  if (!out.registry.empty() && r.OneIn(2)) {
    const TableRegistryRow row = out.registry[r.Below(out.registry.size())];
    const std::filesystem::path twin = TwinFolder(folder);
    std::filesystem::create_directories(twin);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = plat::text::Utf8ToCp1252(e.path().filename().string());
      const size_t dot = name.find('.');
      if (plat::text::Upper1252(name.substr(0, dot)) != plat::text::Upper1252(row.name)) continue;
      std::filesystem::copy_file(e.path(), twin / e.path().filename(), ec);
      if (ec) break;
    }
    if (ec) {
      out.error = row.name + ": twin";
      return out;
    }
    std::string twin_folder = dos_folder;
    twin_folder.resize(twin_folder.size() - 1);  // the closing "\"
    twin_folder += "2\\";
    out.registry.push_back({row.name, row.key_count, twin_folder});
    out.twin = row.name;
  }
  return out;
}

}  // namespace juv::sqlexport::testing
