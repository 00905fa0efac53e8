#pragma once
// What other programs and older tables leave beside a table's memo file,
// drawn at random: a memo file of the other kind under the table's name
// (a DBT beside a FoxPro table's FPT, an FPT beside a dBASE table's DBT),
// longer than the table's own, with other texts at every block its pointers
// may name, or only a header; and the memo file's name in another case than
// the table's ("h10case.dbt" beside "H10CASE.DBF", "H10CAS2.Dbt"). A reader
// must take the memos from the file the table's version byte names, found
// whatever its case. Test code only.

#include <filesystem>
#include <fstream>
#include <string>

#include "util/sqlexport/testing/edge_root.h"

namespace juv::sqlexport::testing {

// A dBASE III DBT: 512-byte blocks, each holding "alt <n>" ended by 0x1A.
inline std::string StaleDbt(size_t blocks) {
  std::string dbt(512, '\0');
  for (size_t block = 1; block < blocks; ++block) {
    std::string text = "alt DBT " + std::to_string(block) + "\x1A\x1A";
    text.resize(512, '\0');
    dbt += text;
  }
  for (int k = 0; k < 4; ++k) dbt[static_cast<size_t>(k)] = static_cast<char>(blocks >> (8 * k));
  return dbt;
}

// An FPT of block size 64 with a text memo "alt <n>" at every block.
inline std::string StaleFpt(size_t blocks) {
  std::string fpt(512, '\0');
  fpt[7] = 64;
  for (size_t block = 8; block < blocks; ++block) {
    const std::string text = "alt FPT " + std::to_string(block);
    std::string b(8, '\0');
    b[3] = 1;
    b[7] = static_cast<char>(text.size());
    b += text;
    b.resize(64, '\0');
    fpt += b;
  }
  for (int k = 0; k < 4; ++k)
    fpt[static_cast<size_t>(3 - k)] = static_cast<char>(blocks >> (8 * k));
  return fpt;
}

inline std::string AsciiCase(std::string name, bool upper) {
  for (char& c : name) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

// Beside the table `dbf` (host path), whose memos are in an FPT (`fpt`) or
// a DBT: now and then a stale file of the other kind, and now and then its
// own memo file renamed to another case. The table's memos stay what they
// were. Answers what it did, for the test's log.
inline std::string AddStrayMemoFiles(const std::filesystem::path& dbf, bool fpt, EdgeRandom& r) {
  std::string done;
  const std::string stem = dbf.stem().string();
  const std::filesystem::path folder = dbf.parent_path();
  if (r.OneIn(2)) {
    const size_t blocks = r.OneIn(3) ? 1 : 64 + r.Below(4000);
    const std::string name = stem + (fpt ? ".dbt" : ".fpt");
    std::ofstream(folder / AsciiCase(name, r.OneIn(2)), std::ios::binary)
        << (fpt ? StaleDbt(blocks) : StaleFpt(blocks));
    done += "stale " + name + "; ";
  }
  std::filesystem::path own;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (AsciiCase(name, true) == AsciiCase(stem + (fpt ? ".fpt" : ".dbt"), true))
      own = entry.path();
  }
  if (!own.empty() && r.OneIn(2)) {
    static const char* kExtensions[] = {".dbt", ".DBT", ".Dbt", ".fpt", ".FPT", ".Fpt"};
    const std::string extension = kExtensions[(fpt ? 3 : 0) + r.Below(3)];
    std::string renamed = stem;
    switch (r.Below(3)) {
      case 0:
        renamed = AsciiCase(stem, false);
        break;
      case 1:
        renamed = AsciiCase(stem, true);
        break;
      default:
        break;
    }
    renamed += extension;
    if (renamed != own.filename().string()) {
      std::filesystem::rename(own, folder / renamed, ec);
      done += "memo file as " + renamed + "; ";
    }
  }
  return done;
}

}  // namespace juv::sqlexport::testing
