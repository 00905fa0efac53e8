#include "framework/util/memo_helpers.h"

#include <algorithm>

#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

constexpr char kSoftReturnOem = '\x8D';   // 141
constexpr char kSoftReturnAnsi = '\xEC';  // 236
constexpr std::string_view kMemoCrLf = "\r\n";
// Where JUV_MEMO_TO_ARRAY splits; a memo that holds this text is split there too.
constexpr std::string_view kLineBreakMarker = "[Zeilenumbruch-kjscn676239]";

}  // namespace

std::vector<std::string> JUV_MEMO_TO_ARRAY(std::string_view memo) {
  std::string text(memo);
  std::replace(text.begin(), text.end(), kSoftReturnOem, '\r');
  text = plat::xbase::StrTran(text, kMemoCrLf, kLineBreakMarker);
  text = plat::xbase::StrTran(text, "\r", kLineBreakMarker);
  text = plat::xbase::StrTran(text, "\n", kLineBreakMarker);
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t p = rest.find(kLineBreakMarker);
    if (p == std::string_view::npos) {
      lines.emplace_back(rest);
      break;
    }
    lines.emplace_back(rest.substr(0, p));
    rest.remove_prefix(p + kLineBreakMarker.size());
  }
  return lines;
}

std::vector<std::vector<std::string>> JUV_TEXT_TO_MULTIDIMTEXTARRAY(std::string_view text,
                                                                    std::string_view separator,
                                                                    int minimum) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : JUV_MEMO_TO_ARRAY(text)) {
    std::vector<std::string> row;
    std::string_view rest = line;
    while (!rest.empty()) {
      const size_t p = separator.empty() ? std::string_view::npos : rest.find(separator);
      if (p == std::string_view::npos) {
        row.push_back(plat::xbase::AllTrim(rest));
        break;
      }
      row.push_back(plat::xbase::AllTrim(rest.substr(0, p)));
      rest.remove_prefix(p + separator.size());
    }
    while (static_cast<int>(row.size()) < minimum) row.emplace_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> TEXTAUF(std::string_view memo, int width) {
  return TEXTAUF(memo, width, GetCharsetSettings());
}

std::vector<std::string> TEXTAUF(std::string_view memo, int width, const CharsetSettings& charset) {
  std::string text(memo);
  std::replace(text.begin(), text.end(), charset.lCharset_ANSI ? kSoftReturnAnsi : kSoftReturnOem,
               '\r');
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t p = rest.find(kMemoCrLf);
    if (p == std::string_view::npos) {
      lines.emplace_back(rest);
      break;
    }
    lines.emplace_back(rest.substr(0, p));
    rest.remove_prefix(p + kMemoCrLf.size());
  }
  if (width <= 0) return lines;

  const size_t w = static_cast<size_t>(width);
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::string_view left = line;
    while (left.size() > w) {
      const size_t blank = left.substr(0, w).rfind(' ');
      if (blank != std::string_view::npos) {
        wrapped.emplace_back(left.substr(0, blank));
        left.remove_prefix(blank + 1);
      } else {
        wrapped.emplace_back(left.substr(0, w));
        left.remove_prefix(w);
      }
    }
    wrapped.emplace_back(left);
  }
  return wrapped;
}

std::string JUV_ADDSTRINGTOMEMO(std::string_view memo, std::string_view line) {
  std::string out(memo);
  if (!out.empty()) out.append(kMemoCrLf);
  out.append(line);
  return out;
}

}  // namespace juv
