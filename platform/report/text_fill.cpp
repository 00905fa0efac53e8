#include "platform/report/text_fill.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/gui/qt_text.h"
#include "platform/report/report_codes.h"

namespace plat::report {
namespace {

// "1234.5" with 2 decimals -> "1.234,50".
QString GermanNumber(const std::string& text, int decimals) {
  // from_chars and to_chars: Qt hands the user's locale to the C library, and
  // strtod and printf under a German one read "1234.5" as 1234 and write a comma.
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;  // Str() pads on the left
  if (begin < end && *begin == '+') ++begin;
  double value = 0;
  if (std::from_chars(begin, end, value).ec != std::errc() || !std::isfinite(value)) {
    return gui::ToQt(text);
  }
  char buffer[400];  // the largest double has 309 digits before the point
  const std::to_chars_result written = std::to_chars(
      buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed, decimals);
  if (written.ec != std::errc()) return gui::ToQt(text);
  const std::string_view digits(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t point = digits.find('.');
  const std::string_view integer = digits.substr(0, point);
  const std::string fraction(point == std::string_view::npos ? "" : digits.substr(point + 1));
  std::string whole;
  for (size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) whole.push_back('.');
    whole.push_back(integer[i]);
  }
  std::string out = (value < 0 && std::round(std::abs(value) * std::pow(10, decimals)) != 0)
                        ? "-" + whole
                        : whole;
  if (!fraction.empty()) out += "," + fraction;
  return QString::fromLatin1(out);
}

// "1 Spiel", "3 Spielen": the count trimmed, then the word that fits it.
// `words` is "singular:plural" (UTF-8, from the form).
QString CountedNoun(const std::string& count, std::string_view words) {
  const QString number = gui::ToQt(count).trimmed();
  const size_t colon = words.find(':');
  const std::string_view singular = words.substr(0, colon);
  const std::string_view plural =
      colon == std::string_view::npos ? singular : words.substr(colon + 1);
  bool numeric = false;
  const double n = number.toDouble(&numeric);
  const std::string_view word = numeric && n == 1 ? singular : plural;
  return number + QLatin1Char(' ') +
         QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

QString Formatted(const DefinedValue* value, std::string_view format) {
  if (value == nullptr) return {};
  const std::string plain = value->type == kLlRtf ? RtfToPlain(value->content) : value->content;
  if (format.empty()) return gui::ToQt(plain);
  if (format == "trim") return gui::ToQt(plain).trimmed();
  if (format == "upper") return gui::ToQt(plain).toUpper();
  if (format.size() == 4 && format.starts_with("dec") && format[3] >= '0' && format[3] <= '9') {
    return GermanNumber(plain, format[3] - '0');
  }
  if (format.starts_with("plural:")) return CountedNoun(plain, format.substr(7));
  return gui::ToQt(plain);
}

}  // namespace

const DefinedValue* Values::Find(const std::string& name) const {
  if (fields != nullptr) {
    if (auto it = fields->find(name); it != fields->end()) return &it->second;
  }
  if (variables != nullptr) {
    if (auto it = variables->find(name); it != variables->end()) return &it->second;
  }
  return nullptr;
}

std::vector<std::string> PlaceholderNames(std::string_view utf8) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t open = utf8.find('{', i);
    if (open == std::string_view::npos) break;
    if (open + 1 < utf8.size() && utf8[open + 1] == '{') {
      i = open + 2;
      continue;
    }
    const size_t close = utf8.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view inside = utf8.substr(open + 1, close - open - 1);
    const std::string_view name_utf8 = inside.substr(0, inside.find('|'));
    if (name_utf8 != "PAGE") {
      const std::string name = gui::FromQt(
          QString::fromUtf8(name_utf8.data(), static_cast<qsizetype>(name_utf8.size())));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    i = close + 1;
  }
  return names;
}

QString FillText(std::string_view utf8, const Values& values, int page) {
  QString out;
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t open = utf8.find('{', i);
    if (open == std::string_view::npos) {
      out += QString::fromUtf8(utf8.data() + i, static_cast<qsizetype>(utf8.size() - i));
      break;
    }
    out += QString::fromUtf8(utf8.data() + i, static_cast<qsizetype>(open - i));
    if (open + 1 < utf8.size() && utf8[open + 1] == '{') {
      out += '{';
      i = open + 2;
      continue;
    }
    const size_t close = utf8.find('}', open);
    if (close == std::string_view::npos) {
      out += QString::fromUtf8(utf8.data() + open, static_cast<qsizetype>(utf8.size() - open));
      break;
    }
    const std::string_view inside = utf8.substr(open + 1, close - open - 1);
    const size_t bar = inside.find('|');
    const std::string_view name_utf8 = inside.substr(0, bar);
    const std::string_view format =
        bar == std::string_view::npos ? std::string_view() : inside.substr(bar + 1);
    if (name_utf8 == "PAGE") {
      out += QString::number(page);
    } else {
      // Names are 1252 inside the program; most are ASCII and need no conversion.
      const bool ascii = std::all_of(name_utf8.begin(), name_utf8.end(),
                                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
      const std::string name =
          ascii ? std::string(name_utf8)
                : gui::FromQt(QString::fromUtf8(name_utf8.data(),
                                                static_cast<qsizetype>(name_utf8.size())));
      out += Formatted(values.Find(name), format);
    }
    i = close + 1;
  }
  return out;
}

std::string RtfToPlain(std::string_view rtf) {
  std::string out;
  int depth = 0;
  int skip_depth = -1;  // inside a destination group we do not print
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      if (i + 2 < rtf.size() && rtf[i + 1] == '\\' && rtf[i + 2] == '*' && skip_depth < 0) {
        skip_depth = depth;
      }
      continue;
    }
    if (c == '}') {
      if (depth == skip_depth) skip_depth = -1;
      --depth;
      continue;
    }
    if (c == '\\' && i + 1 < rtf.size()) {
      const char next = rtf[i + 1];
      if (next == '\\' || next == '{' || next == '}') {
        if (skip_depth < 0) out.push_back(next);
        ++i;
        continue;
      }
      if (next == '\'' && i + 3 < rtf.size()) {
        if (skip_depth < 0) {
          const std::string hex(rtf.substr(i + 2, 2));
          out.push_back(static_cast<char>(std::strtol(hex.c_str(), nullptr, 16)));
        }
        i += 3;
        continue;
      }
      size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string_view word = rtf.substr(i + 1, j - i - 1);
      while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) ++j;
      if (j < rtf.size() && rtf[j] == ' ') ++j;
      if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
        skip_depth = depth;
      }
      if (skip_depth < 0 && (word == "par" || word == "line")) out += "\r\n";
      if (skip_depth < 0 && word == "tab") out.push_back('\t');
      i = j - 1;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (skip_depth < 0) out.push_back(c);
  }
  return out;
}

}  // namespace plat::report
