#pragma once
// Moves the values of a data root to the edges of their types, from a seed:
// every field of every table the root's TONVERA.INI lists gets, record by
// record, a value picked from the edges of its type (texts full to the
// width, every byte of code page 1252, control characters, blanks at both
// ends; numbers at full width, negative, overflow stars, bytes that hold no
// number; edge and impossible dates; logical bytes other than T and F;
// empty, large and binary memos). Every table gets a few records more, so
// that the empty tables of a root hold values too; records are deleted at
// random, one table is emptied, and the indexes are rebuilt through the table layer, as the
// program would after another program wrote the values.
//
// Values are written as stored bytes behind the table layer's back, so
// that bytes it would never write itself reach the code that reads them.
// The same seed gives the same root.
//
// Test code only.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_registry.h"
#include "platform/base/value.h"
#include "platform/table/work_area.h"

namespace juv::sqlexport::testing {

struct EdgeRootOptions {
  uint64_t seed = 1;
  // Bytes of the largest memo; the root holds one memo of exactly this size.
  size_t largest_memo = 600000;
  // "TABLE.FIELD" left as they are (card numbers the export refuses in clear).
  std::set<std::string> keep{};
  // Number fields may hold overflow stars, "nan" and "1e99": bytes that a
  // number parser reads as a value no field of that width can hold.
  bool unwritable_numbers = true;
};

struct EdgeRootSummary {
  std::string error;  // empty when every table was done
  int tables = 0;
  long records = 0;
  long deleted = 0;
  std::string empty_table;
  std::string largest_memo;  // "TABLE.FIELD" whose first record holds it
};

// A small random source of its own: the same numbers on every library.
class EdgeRandom {
 public:
  explicit EdgeRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool OneIn(size_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

// The bytes of code page 1252 that stand for a character, control
// characters (below 0x20, DEL) included, NUL not.
inline const std::string& Cp1252Bytes() {
  static const std::string bytes = [] {
    std::string b;
    for (int i = 1; i < 256; ++i) {
      if (i == 0x81 || i == 0x8D || i == 0x8F || i == 0x90 || i == 0x9D) continue;
      b += static_cast<char>(i);
    }
    return b;
  }();
  return bytes;
}

// `text` cut or padded with blanks to `width` bytes.
inline std::string FitWidth(std::string text, int width, bool right_aligned = false) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  if (text.size() >= w) return text.substr(0, w);
  return right_aligned ? std::string(w - text.size(), ' ') + text
                       : text + std::string(w - text.size(), ' ');
}

// The stored bytes of a text field of `width`.
inline std::string EdgeText(EdgeRandom& random, int width) {
  static const std::string kLetters = "abcXYZ019 ";
  static const std::string kGerman = "ÄÖÜäöüß€„“‚‘–…éÿ";
  static const std::string kSql = "'\\`\";--/*\\r\\n%_";
  static const std::string kControls =
      std::string("\t\r\n\x0B\x1A\x01\x7F", 7) + std::string(1, '\0');
  const size_t w = static_cast<size_t>(std::max(width, 0));
  auto fill = [&](const std::string& from) {
    std::string s;
    for (size_t i = 0; i < w; ++i) s += from[random.Below(from.size())];
    return s;
  };
  switch (random.Below(10)) {
    case 0:
      return std::string(w, ' ');
    case 1:
      return fill(Cp1252Bytes());
    case 2: {  // full width with a vertical tab, which the conversion spells out
      std::string s = fill(kLetters + kGerman);
      if (w > 0) s[random.Below(w)] = '\x0B';
      if (w > 0) s[w - 1] = 'z';
      return s;
    }
    case 3:  // blanks at both ends
      return FitWidth(" " + fill(kLetters).substr(0, w / 2) + " ", width);
    case 4:
      return fill(kLetters + kControls);
    case 5:
      return fill(kGerman);
    case 6:
      return fill(kSql + kLetters);
    case 7: {  // a run of the code page's bytes from anywhere
      const std::string& all = Cp1252Bytes();
      const size_t start = random.Below(all.size());
      std::string s;
      for (size_t i = 0; i < w; ++i) s += all[(start + i) % all.size()];
      return s;
    }
    case 8:
      return FitWidth("Wert " + std::to_string(random.Below(1000)), width);
    default:
      return FitWidth(fill(kLetters + kGerman).substr(0, random.Below(w + 1)), width);
  }
}

// The stored bytes of a number field of `width` and `decimals`.
inline std::string EdgeNumber(EdgeRandom& random, int width, int decimals, bool unwritable = true) {
  const int w = std::max(width, 1);
  // Digits before the point that the field holds, with and without a sign.
  const int whole = decimals > 0 ? w - decimals - 1 : w;
  auto number = [&](int digits, bool negative, char digit) {
    std::string s = negative ? "-" : "";
    s += digits > 0 ? std::string(static_cast<size_t>(digits), digit) : "0";
    if (decimals > 0) s += "." + std::string(static_cast<size_t>(decimals), digit);
    return s;
  };
  size_t kind = random.Below(11);
  if (!unwritable && kind >= 5 && kind <= 7) kind = 3;
  switch (kind) {
    case 0:
      return std::string(w, ' ');
    case 1:
      return FitWidth(number(whole, false, '9'), w, true);
    case 2:
      return FitWidth(number(whole - 1, true, '9'), w, true);
    case 3:
      return FitWidth(number(1, false, '0'), w, true);
    case 4: {
      std::string s = std::to_string(random.Below(100000));
      if (static_cast<int>(s.size()) > whole)
        s = s.substr(0, static_cast<size_t>(std::max(whole, 1)));
      if (decimals > 0) s += "." + std::string(static_cast<size_t>(decimals), '5');
      return FitWidth(random.OneIn(2) && static_cast<int>(s.size()) < w ? "-" + s : s, w, true);
    }
    case 5:  // overflow, as other xBase programs write a value too wide
      return std::string(w, '*');
    case 6:
      return FitWidth("nan", w, true);
    case 7:
      return FitWidth("1e99", w, true);
    case 8: {
      static const char* kNoNumbers[] = {"-", ".", "abc", "1-2", "--1", "1.2.3", "0x1F"};
      return FitWidth(kNoNumbers[random.Below(std::size(kNoNumbers))], w, true);
    }
    case 9:  // a number, but not as this program writes it
      return FitWidth(std::to_string(random.Below(10)), w, false);
    default:
      return FitWidth("-0", w, true);
  }
}

inline std::string EdgeDate(EdgeRandom& random) {
  static const char* kDates[] = {"00000000", "19000101", "20380119", "20991231",
                                 "20230231", "        ", "19991301", "ABCDEFGH",
                                 "00010101", "2024 1 5", "20240229", "19700101"};
  return kDates[random.Below(std::size(kDates))];
}

inline std::string EdgeLogical(EdgeRandom& random) {
  static const char kBytes[] = "TFtfYN? x1";
  return std::string(1, kBytes[random.Below(sizeof(kBytes) - 1)]);
}

inline std::string EdgeMemoBytes(EdgeRandom& random, size_t& budget) {
  switch (random.Below(6)) {
    case 0:
      return "";
    case 1:
      return "Zeile 1\r\nZeile 2 ÄÖÜ € \x0B Ende";
    case 2: {  // binary: every byte value
      std::string s;
      const size_t n = 256 + random.Below(2000);
      for (size_t i = 0; i < n; ++i) s += static_cast<char>(random.Below(256));
      return s;
    }
    case 3: {
      if (budget < 70000) return "kurz";
      budget -= 70000;
      std::string s(70000, 'x');
      for (size_t i = 0; i < s.size(); i += 997) s[i] = "\r\näß\x0B'\\"[random.Below(7)];
      return s;
    }
    case 4:
      return std::string(1 + random.Below(40), ' ') + "Blanks" + std::string(5, ' ');
    default:
      return EdgeText(random, static_cast<int>(random.Below(300)));
  }
}

// A memo value; `budget` limits the bytes of large ones. Without the byte
// 0x1A, which ends a DBT memo and which the table layer therefore refuses.
inline std::string EdgeMemo(EdgeRandom& random, size_t& budget) {
  std::string memo = EdgeMemoBytes(random, budget);
  std::replace(memo.begin(), memo.end(), '\x1A', '\x1B');
  return memo;
}

// The largest memo: text with line breaks, umlauts and a vertical tab.
inline std::string LargestMemo(size_t bytes) {
  std::string s;
  s.reserve(bytes);
  const std::string line = "Zeile mit Umlauten äöü ß € und \x0B Tab\r\n";
  while (s.size() + line.size() <= bytes) s += line;
  s += std::string(bytes - s.size(), 'y');
  return s;
}

// A demonstration root made once in this process by `tool`
// (juv_make_demo_root) from the table descriptions in `ddf`, for tests to
// copy: making one takes seconds. Removed when the process ends.
inline std::filesystem::path DemoRootMadeOnce(const std::string& tool, const std::string& ddf) {
  static std::filesystem::path made;
  if (!made.empty() && std::filesystem::exists(made / "root" / "TONVERA.INI")) {
    return made / "root";
  }
  char pattern[] = "/tmp/juvdemo.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  made = pattern;
  const std::string make = "'" + tool + "' '" + (made / "root").string() + "' '" +
                           (made / "c").string() + "' '" + ddf + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return {};
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return made / "root";
}

// A copy of that root at `root` (a folder that does not exist yet).
inline bool CopyDemoRoot(const std::string& tool, const std::string& ddf,
                         const std::filesystem::path& root) {
  const std::filesystem::path made = DemoRootMadeOnce(tool, ddf);
  if (made.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(root.parent_path(), ec);
  std::filesystem::copy(made, root, std::filesystem::copy_options::recursive, ec);
  return !ec;
}

namespace internal {

// The host folder of a registry row read against the marker drive "R:".
inline std::filesystem::path HostFolder(const std::filesystem::path& root,
                                        const std::string& folder) {
  std::string rest = folder.substr(2);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return root / rest;
}

// The file of `name` in `folder`, found regardless of case; empty if none.
inline std::filesystem::path FindFile(const std::filesystem::path& folder,
                                      const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return {};
  auto upper = [](std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
  };
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
  }
  return {};
}

}  // namespace internal

inline EdgeRootSummary MakeEdgeRoot(const std::filesystem::path& root,
                                    const EdgeRootOptions& options) {
  EdgeRootSummary summary;
  std::ifstream ini_file(root / "TONVERA.INI", std::ios::binary);
  const std::string ini(std::istreambuf_iterator<char>(ini_file), {});
  const auto registry = ParseTableSection(ini, "R:");
  if (!registry.ok()) {
    summary.error = "TONVERA.INI: " + registry.status().message();
    return summary;
  }
  EdgeRandom random(options.seed);
  struct Table {
    std::string name;
    std::filesystem::path dbf;
    std::vector<std::filesystem::path> indexes;
  };
  std::vector<Table> tables;
  for (const TableRegistryRow& row : *registry) {
    const std::filesystem::path folder = internal::HostFolder(root, row.folder);
    const std::filesystem::path dbf = internal::FindFile(folder, row.name + ".DBF");
    if (dbf.empty()) continue;
    Table table{row.name, dbf, {}};
    for (const std::string& index : NtxIndexNames(row)) {
      const std::filesystem::path file = internal::FindFile(folder, index + ".NTX");
      if (!file.empty()) table.indexes.push_back(file);
    }
    tables.push_back(std::move(table));
  }
  if (tables.empty()) {
    summary.error = "no table";
    return summary;
  }
  const size_t empty = random.Below(tables.size());
  summary.empty_table = tables[empty].name;
  size_t memo_budget = 400000;
  bool largest_written = false;

  for (size_t t = 0; t < tables.size(); ++t) {
    const Table& table = tables[t];
    auto fail = [&summary, &table](const std::string& what, const plat::Status& s) {
      summary.error = table.name + ": " + what + ": " + s.message();
      return summary;
    };
    std::vector<plat::table::FieldDescriptor> fields;
    uint32_t count = 0;
    {
      plat::table::OpenOptions open;
      open.path = table.dbf;
      open.alias = "EDGE_" + table.name;
      open.mode = plat::table::ShareMode::kShared;
      auto area = plat::table::WorkArea::Open(open);
      if (!area.ok()) return fail("open", area.status());
      fields = (*area)->header().fields;
      (void)(*area)->Close();
    }
    // The fields but memos as stored bytes, first: the table layer then
    // rebuilds the indexes over them.
    {
      std::fstream dbf(table.dbf, std::ios::in | std::ios::out | std::ios::binary);
      unsigned char header[12] = {};
      dbf.read(reinterpret_cast<char*>(header), sizeof(header));
      const uint32_t stored_count =
          header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
      const size_t header_length = header[8] | header[9] << 8;
      const size_t record_length = header[10] | header[11] << 8;
      // A few records more in every table, so that tables the root leaves
      // empty hold values too.
      const uint32_t total = stored_count + static_cast<uint32_t>(1 + random.Below(4));
      std::string record(record_length, ' ');
      for (uint32_t r = 0; r < total; ++r) {
        const std::streamoff at = static_cast<std::streamoff>(header_length + r * record_length);
        if (r < stored_count) {
          dbf.seekg(at);
          dbf.read(record.data(), static_cast<std::streamsize>(record_length));
        } else {
          record.assign(record_length, ' ');
        }
        for (const plat::table::FieldDescriptor& f : fields) {
          if (options.keep.count(table.name + "." + f.name) != 0) continue;
          std::string bytes;
          switch (f.type) {
            case 'C':
              bytes = EdgeText(random, f.length);
              break;
            case 'N':
              bytes = EdgeNumber(random, f.length, f.decimals, options.unwritable_numbers);
              break;
            case 'D':
              bytes = EdgeDate(random);
              break;
            case 'L':
              bytes = EdgeLogical(random);
              break;
            default:
              continue;
          }
          if (bytes.size() != static_cast<size_t>(f.length)) continue;
          record.replace(static_cast<size_t>(f.offset), bytes.size(), bytes);
        }
        dbf.seekp(at);
        dbf.write(record.data(), static_cast<std::streamsize>(record_length));
      }
      // The end mark after the last record, then the count that takes them in.
      dbf.put('\x1A');
      const unsigned char count_bytes[4] = {
          static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
          static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 24)};
      dbf.seekp(4);
      dbf.write(reinterpret_cast<const char*>(count_bytes), sizeof(count_bytes));
      if (!dbf.good()) {
        summary.error = table.name + ": the values could not be written";
        return summary;
      }
    }
    // The indexes rebuilt over those bytes, then memos and deletion marks
    // through the table layer: memo blocks are its business. The bytes went
    // in behind the indexes, whose keys a rebuild would take for another
    // program's: they are marked as missing changes first, and the next
    // open rebuilds them.
    {
      plat::table::OpenOptions open;
      open.path = table.dbf;
      open.alias = "EDGE_" + table.name;
      open.mode = plat::table::ShareMode::kExclusive;
      open.indexes = table.indexes;
      if (!table.indexes.empty()) {
        auto stale = plat::table::WorkArea::Open(open);
        if (!stale.ok()) return fail("open", stale.status());
        for (int i = 1; i <= (*stale)->order_count(); ++i) {
          if ((*stale)->KeptOrderAt(i) != nullptr) continue;
          if (plat::Status s = (*stale)->OrderAt(i).index->MarkStale(); !s.ok()) {
            return fail("mark", s);
          }
        }
        (void)(*stale)->Close();  // marked orders refuse their flush
      }
      auto area = plat::table::WorkArea::Open(open);
      if (!area.ok()) return fail("open", area.status());
      if (t == empty) {
        if (plat::Status s = (*area)->Zap(); !s.ok()) return fail("zap", s);
      } else if (!table.indexes.empty()) {
        if (plat::Status s = (*area)->Reindex(); !s.ok()) return fail("reindex", s);
      }
      count = (*area)->RecordCount().ok() ? *(*area)->RecordCount() : 0;
      for (uint32_t r = 1; r <= count; ++r) {
        if (plat::Status s = (*area)->Goto(r); !s.ok()) return fail("goto", s);
        bool holds_largest = false;
        for (size_t f = 0; f < fields.size(); ++f) {
          if (fields[f].type != 'M') continue;
          if (options.keep.count(table.name + "." + fields[f].name) != 0) continue;
          std::string memo;
          if (!largest_written) {
            memo = LargestMemo(options.largest_memo);
            largest_written = true;
            holds_largest = true;
            summary.largest_memo = table.name + "." + fields[f].name;
          } else {
            memo = EdgeMemo(random, memo_budget);
          }
          const plat::Status s =
              (*area)->Put(static_cast<int>(f) + 1, plat::Value::MakeMemo(std::move(memo)));
          if (!s.ok()) return fail("memo", s);
        }
        // The largest memo stays in a record that the export writes.
        if (random.OneIn(8) && !holds_largest) {
          if (plat::Status s = (*area)->Delete(); !s.ok()) return fail("delete", s);
          ++summary.deleted;
        }
      }
      if (plat::Status s = (*area)->Close(); !s.ok()) return fail("close", s);
    }
    ++summary.tables;
    summary.records += count;
  }
  if (!largest_written) summary.error = "no memo field for the largest memo";
  return summary;
}

// Seeds of the generated roots: JUV_EDGE_SEEDS ("1,2,3" or "1-50") for a
// longer run (bench/edge_roots.sh), else `fallback`.
inline std::vector<uint64_t> EdgeSeeds(const char* fallback) {
  const char* env = std::getenv("JUV_EDGE_SEEDS");
  const std::string text = env != nullptr && *env != '\0' ? env : fallback;
  std::vector<uint64_t> seeds;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, ',');) {
    const size_t dash = part.find('-');
    const uint64_t from = std::stoull(part.substr(0, dash));
    const uint64_t to = dash == std::string::npos ? from : std::stoull(part.substr(dash + 1));
    for (uint64_t seed = from; seed <= to; ++seed) seeds.push_back(seed);
  }
  return seeds;
}

}  // namespace juv::sqlexport::testing
