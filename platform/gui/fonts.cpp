#include "platform/gui/fonts.h"

#include <array>
#include <utility>

#include "platform/text/cp1252.h"

namespace plat::gui {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string HostFontFamily(std::string_view face) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kFaces = {{
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},
      {"verdana", "Liberation Sans"},
      {"segoe ui", "Liberation Sans"},
      {"courier", "Liberation Mono"},
      {"courier new", "Liberation Mono"},
      {"lucida console", "Liberation Mono"},
      {"times", "Liberation Serif"},
      {"times new roman", "Liberation Serif"},
  }};
  const std::string lower = Lower(Trim(face));
  for (const auto& [windows, host] : kFaces) {
    if (lower == windows) return std::string(host);
  }
  return std::string(Trim(face));
}

int PixelSizeOfPoints(int points) { return (points * kPinnedDpi + 36) / 72; }

std::optional<CompoundFont> ParseFontCompoundName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  CompoundFont font;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    font.points = font.points * 10 + (c - '0');
    if (font.points > 999) return std::nullopt;  // no font is that big; no overflow either
  }
  std::string_view face = Trim(name.substr(dot + 1));
  // Style words stand at the end; a face may itself hold blanks.
  for (;;) {
    const size_t blank = face.rfind(' ');
    if (blank == std::string_view::npos) break;
    const std::string word = Lower(face.substr(blank + 1));
    if (word == "bold" || word == "fett") {
      font.bold = true;
    } else if (word == "italic" || word == "kursiv") {
      font.italic = true;
    } else if (word == "underline" || word == "unterstrichen") {
      font.underline = true;
    } else if (word != "normal" && word != "standard") {
      break;
    }
    face = Trim(face.substr(0, blank));
  }
  if (face.empty() || font.points == 0) return std::nullopt;
  font.family = HostFontFamily(face);
  return font;
}

}  // namespace plat::gui
