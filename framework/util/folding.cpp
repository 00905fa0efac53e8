#include "framework/util/folding.h"

#include <array>

namespace juv {
namespace {

// Replacement of each folded byte; an empty entry is not folded.
constexpr std::array<std::string_view, 256> MakeFoldTable() {
  std::array<std::string_view, 256> t{};
  struct Fold {
    unsigned char byte;
    std::string_view text;
  };
  constexpr Fold kFolds[] = {
      {0xFC, "ue"}, {0xF6, "oe"}, {0xE4, "ae"}, {0xDC, "UE"}, {0xD6, "OE"}, {0xC4, "AE"},
      {0xDF, "ss"}, {0xD5, "EUR"},  // the OEM euro sign; Õ in 1252 goes with it
      {0xE9, "e"},  {0xE8, "e"},  {0xEA, "e"},  {0xC9, "E"},  {0xC8, "E"},  {0xCA, "E"},
      {0xE1, "a"},  {0xE0, "a"},  {0xE2, "a"},  {0xC1, "A"},  {0xC0, "A"},  {0xC2, "A"},
      {0xB4, "'"},  {0x60, "'"},  {0xC3, "A"},  {0xC5, "A"},  {0xC6, "AE"}, {0xC7, "C"},
      {0xCB, "E"},  {0xCC, "I"},  {0xCD, "I"},  {0xCE, "I"},  {0xCF, "I"},  {0xD0, "D"},
      {0xD1, "N"},  {0xD2, "O"},  {0xD3, "O"},  {0xD4, "O"},  {0xD8, "O"},  {0xD9, "U"},
      {0xDA, "U"},  {0xDB, "U"},  {0xDD, "Y"},  {0xE3, "a"},  {0xE5, "a"},  {0xE6, "ae"},
      {0xE7, "c"},  {0xEB, "e"},  {0xEC, "i"},  {0xED, "i"},  {0xEE, "i"},  {0xEF, "i"},
      {0xF1, "n"},  {0xF2, "o"},  {0xF3, "o"},  {0xF4, "o"},  {0xF5, "o"},  {0xF8, "o"},
      {0xF9, "u"},  {0xFA, "u"},  {0xFB, "u"},  {0xFD, "y"},  {0xFF, "y"},
  };
  for (const Fold& f : kFolds) t[f.byte] = f.text;
  return t;
}

constexpr std::array<std::string_view, 256> kFoldTable = MakeFoldTable();

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Every occurrence of `what`, left to right, without overlap.
void RemoveAll(std::string& s, std::string_view what) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  for (size_t hit = s.find(what); hit != std::string::npos; hit = s.find(what, i)) {
    out.append(s, i, hit - i);
    i = hit + what.size();
  }
  out.append(s, i);
  s = std::move(out);
}

}  // namespace

std::string KILLSONDERZEICHEN(std::string_view text, std::string_view replacement,
                              std::string_view allowed, bool keep_length) {
  // Folds produce ASCII letters and apostrophes only, which no fold touches
  // again, so one pass does what applying the folds one after another would.
  std::string folded;
  folded.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    const std::string_view fold = kFoldTable[static_cast<unsigned char>(c)];
    if (fold.empty()) {
      folded += c;
    } else {
      folded.append(fold);
    }
  }
  std::string out;
  out.reserve(folded.size());
  for (const char c : folded) {
    if (IsAsciiAlnum(c) || allowed.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out.append(replacement);
    }
  }
  if (keep_length) out.resize(text.size(), ' ');
  return out;
}

std::string DEL_WASINKLAMMERNSTEHT(std::string_view text, bool collapse_double_blanks) {
  std::string s(TrimBlanks(text));
  for (size_t open = s.find('('); open != std::string::npos; open = s.find('(')) {
    const size_t close = s.find(')', open);
    if (close == std::string::npos) break;
    const std::string part = s.substr(open, close - open + 1);
    RemoveAll(s, part);
  }
  if (collapse_double_blanks) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i];
      if (s[i] == ' ' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    s = std::move(out);
  }
  return s;
}

}  // namespace juv
