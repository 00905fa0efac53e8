#pragma once
// The sequences an order's keys may follow: the bytes' own order, or the
// German sequence of the tables' code page (Windows 1252 or OEM 850/858), in
// which every byte has one place of 256 and a key sorts by the places of its
// bytes, first byte first. ASCII keeps its order; each umlaut and ß follows
// its letter (A Ä B, a ä b, O Ö P, s ß t, U Ü V, u ü v), as the files of the
// other program show (testdata/foreign-keys-4). Its UPPER() maps a-z and
// the three lower-case umlauts only.
// Pure tables; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::table {

enum class CodePage { k1252, k850 };

// Which sequence an order follows. kBytes and kGerman are the two the engine
// follows; kUnknown is an order whose entries have not been looked at.
enum class Collation : uint8_t { kUnknown, kBytes, kGerman };

struct GermanSequence {
  std::array<uint8_t, 256> place;  // place[byte]: its place in the sequence
  std::array<uint8_t, 256> byte;   // byte[place]: the byte at that place
  std::array<uint8_t, 256> upper;  // UPPER() of a byte
};

const GermanSequence& German(CodePage page);

// `key` with each byte replaced by its place (ToPlaces) or back (ToBytes):
// keys in places compare by their bytes as the keys compare in the sequence.
void ToPlaces(const GermanSequence& seq, std::string& key);
void ToBytes(const GermanSequence& seq, std::string& key);
void ToPlaces(const GermanSequence& seq, uint8_t* key, size_t n);
void ToBytes(const GermanSequence& seq, uint8_t* key, size_t n);

// <0, 0, >0 as `a` sorts before, with or after `b` in the sequence, by the
// first differing byte of their common length.
int CompareGerman(const GermanSequence& seq, std::string_view a, std::string_view b);

// UPPER() of a text as the other program computes it under that code page.
std::string GermanUpper(CodePage page, std::string_view text);

}  // namespace plat::table
