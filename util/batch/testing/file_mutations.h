#pragma once
// Seeded mutations of an input file for the importers' robustness tests:
// each call applies one to four changes of the kinds that real broken files
// show (bytes changed, lines cut, doubled or dropped, TABs removed or added,
// CR-only line ends, a UTF-16LE byte-order mark, one very long line). Tests
// print the seed so that a failing case can be replayed.
//
// Thread safety: none; one generator per test.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace juv {

// The file's lines with their line ends, so that joining gives it back.
inline std::vector<std::string> SplitKeepingEnds(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    const size_t stop = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

inline std::string MutateFile(std::string bytes, std::mt19937& rng) {
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes; ++i) {
    std::vector<std::string> lines = SplitKeepingEnds(bytes);
    const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    const size_t line = lines.empty() ? 0 : rng() % lines.size();
    switch (rng() % 10) {
      case 0:  // a byte changed
        if (!bytes.empty()) bytes[at] = static_cast<char>(rng() % 256);
        continue;
      case 1:  // the file cut anywhere
        bytes.resize(at);
        continue;
      case 2:  // a line cut short
        if (!lines.empty()) lines[line].resize(rng() % (lines[line].size() + 1));
        break;
      case 3:  // a line doubled
        if (!lines.empty()) lines.insert(lines.begin() + line, lines[line]);
        break;
      case 4:  // a line dropped
        if (!lines.empty()) lines.erase(lines.begin() + line);
        break;
      case 5: {  // a TAB removed
        const size_t tab = bytes.find('\t', at);
        if (tab != std::string::npos) bytes.erase(tab, 1);
        continue;
      }
      case 6:  // a TAB added
        bytes.insert(at, 1, '\t');
        continue;
      case 7: {  // CR-only line ends
        std::string out;
        for (char c : bytes) {
          if (c != '\n')
            out += c;
          else if (out.empty() || out.back() != '\r')
            out += '\r';
        }
        bytes = out;
        continue;
      }
      case 8:  // a UTF-16LE byte-order mark in front
        bytes.insert(0, "\xFF\xFE");
        continue;
      default:  // one line of a megabyte
        bytes.insert(at, std::string(1 << 20, 'A' + static_cast<char>(rng() % 26)));
        continue;
    }
    bytes.clear();
    for (const std::string& l : lines) bytes += l;
  }
  return bytes;
}

}  // namespace juv
