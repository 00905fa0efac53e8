#include "framework/util/sql_text.h"

#include "platform/text/case_1252.h"

namespace juv {
namespace {

constexpr std::string_view kOperatorWords[] = {"AND", "NOT", "OR"};

std::string_view SqlTrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Quotes every operator word that stands between two blanks. The blank after
// a word may be the one before the next, so "AND AND" quotes both: an
// unquoted second one would be left as an operator without an operand.
std::string QuoteOperatorWords(std::string_view framed) {
  std::string out;
  out.reserve(framed.size() + 8);
  size_t i = 0;
  while (i < framed.size()) {
    bool quoted = false;
    if (framed[i] == ' ') {
      for (const std::string_view word : kOperatorWords) {
        const std::string_view rest = framed.substr(i + 1);
        if (rest.starts_with(word) && rest.size() > word.size() && rest[word.size()] == ' ') {
          out += " \"";
          out.append(word);
          out += '"';
          i += 1 + word.size();  // the blank behind stays for the next word
          quoted = true;
          break;
        }
      }
    }
    if (!quoted) out += framed[i++];
  }
  return out;
}

}  // namespace

std::string JUV_CLEANSTRINGFORSQLSEARCH(std::string_view text, bool wildcards) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined += text[i];
  }
  const std::string framed = " " + plat::text::Upper1252(SqlTrimBlanks(joined)) + " ";
  std::string out(SqlTrimBlanks(QuoteOperatorWords(framed)));
  if (wildcards && !out.empty()) {
    if (out.front() != '*') out.insert(out.begin(), '*');
    if (out.back() != '*') out += '*';
  }
  return out;
}

std::string JUV_DATE_TO_SQLFORMAT(plat::Date date) {
  std::string dtos = date.Dtos();
  std::string out = dtos.substr(0, 4) + "-" + dtos.substr(4, 2) + "-" + dtos.substr(6, 2);
  for (char& c : out) {
    if (c == ' ') c = '0';
  }
  return out;
}

}  // namespace juv
