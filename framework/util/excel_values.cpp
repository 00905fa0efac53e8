#include "framework/util/excel_values.h"

#include <algorithm>

#include "platform/xbase/compare.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::StrTran;

constexpr char kSoftReturn = '\x8D';  // 141, the soft return of OEM memo text
constexpr std::string_view kCrLf = "\r\n";
constexpr int kNumberWidth = 12;

// Every line break (CR LF, a lone CR, a lone LF) to `replacement`, in one
// pass, so a break string that itself holds CR or LF is not broken again.
std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.append(replacement);
    } else if (c == '\n') {
      out.append(replacement);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool Kept(const std::vector<std::string>& kept_signs, std::string_view sign) {
  return std::find(kept_signs.begin(), kept_signs.end(), sign) != kept_signs.end();
}

// Breaks the text into lines of at most `width` characters at blanks (a word
// longer than the width is cut), keeping the forced breaks; the lines are
// joined by the break string.
std::string Wrap(std::string_view text, std::string_view break_string, int width) {
  const size_t w = static_cast<size_t>(width);
  std::string rest = StrTran(text, break_string, "\t");  // tabs mark the forced breaks
  std::string result;
  while (rest.size() > w) {
    std::string piece;
    const size_t tab = rest.find('\t');
    if (tab != std::string::npos && tab <= w) {
      piece = rest.substr(0, tab);
      rest = AllTrim(std::string_view(rest).substr(tab + 1));
    } else {
      piece = rest.substr(0, w);
      const size_t blank = piece.rfind(' ');
      if (blank != std::string::npos) piece.resize(blank);
      rest = AllTrim(std::string_view(rest).substr(piece.size()));
    }
    if (!result.empty()) result.append(break_string);
    result.append(piece);
  }
  if (!rest.empty()) {
    if (!result.empty()) result.append(break_string);
    result.append(AllTrim(StrTran(rest, "\t", break_string)));
  }
  return result;
}

std::string TypeForMessage(const plat::Value& v) {
  switch (v.type()) {
    case 'C':
    case 'M':
      return v.AsString();
    case 'N':
      return AllTrim(plat::xbase::Str(v.AsNumber()));
    case 'D':
      return plat::xbase::Dtoc(v.AsDate());
    case 'L':
      return v.AsLogical() ? ".T." : ".F.";
    case 'A':
      return "{...}";
    default:
      return "NIL";
  }
}

}  // namespace

std::string ONE_LINE_TEXT(std::string_view text, std::string_view replacement) {
  std::string s = AllTrim(text);
  std::replace(s.begin(), s.end(), kSoftReturn, '\r');
  return ReplaceLineBreaks(s, replacement);
}

std::string STRING_TO_EXCELFORMAT(std::string_view text, const ExcelTextOptions& options) {
  return STRING_TO_EXCELFORMAT(text, options, GetCharsetSettings());
}

std::string STRING_TO_EXCELFORMAT(std::string_view text, const ExcelTextOptions& options,
                                  const CharsetSettings& charset) {
  const std::string& brk = options.break_string;
  std::string s = ONE_LINE_TEXT(text, brk);
  std::replace(s.begin(), s.end(), '"', '\'');
  s = StrTran(s, "\t", "   ");
  if (!Kept(options.kept_signs, "-")) std::replace(s.begin(), s.end(), '-', '_');
  if (!Kept(options.kept_signs, "+")) std::replace(s.begin(), s.end(), '+', '_');
  const bool blank_break = !brk.empty() && brk.front() == ' ';
  if (!blank_break && options.wrap_width > 0) s = Wrap(s, brk, options.wrap_width);
  if (options.convert_to_ansi) s = CONV_BEDINGT_TOANSICP(s, charset);
  return s;
}

std::string NUM_TO_EXCELFORMAT(double value, bool decimal_comma, int decimals) {
  std::string s = plat::xbase::Str(value, kNumberWidth, decimals);
  // A spreadsheet cannot read the runtime's asterisks; give the whole number.
  if (!s.empty() && s.front() == '*') s = plat::xbase::Str(value, 64, decimals);
  s = plat::xbase::LTrim(s);
  if (decimal_comma) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string DATE_TO_EXCELFORMAT(plat::Date date) {
  return date.empty() ? std::string() : plat::xbase::Dtoc(date);
}

double TIME_TO_EXCELFORMAT(std::string_view time_text) {
  std::string rest = AllTrim(time_text);
  // Takes the last ":"-separated part off the rest and returns its value.
  auto take_last = [&rest]() {
    const size_t colon = rest.rfind(':');
    double value;
    if (colon != std::string::npos) {
      value = plat::xbase::Val(std::string_view(rest).substr(colon + 1));
      rest.resize(colon);
    } else {
      value = plat::xbase::Val(rest);
      rest.clear();
    }
    return value;
  };
  const double seconds = take_last();
  const double minutes = take_last();
  const double hours = plat::xbase::Val(rest);
  return (hours + minutes / 60.0 + seconds / 3600.0) / 24.0;
}

plat::Value EXCELTIMEFORMAT_TO_TIMESTRING(double value, const plat::Value& cTyp,
                                          const MeldungHook& meldung) {
  const bool as_text = cTyp.IsChar() && plat::xbase::TextEquals(cTyp.AsString(), "C");
  const bool as_number = cTyp.IsChar() && plat::xbase::TextEquals(cTyp.AsString(), "N");
  if (!as_text && !as_number) {
    meldung({.lines = {"Programmfehler: Aufruf ExcelTimeFormat_To_TimeString() mit",
                       "ungültigem Parameter cTyp: " + TypeForMessage(cTyp),
                       "Gültig wären 'C' oder 'N'"},
             .picture = kPictureError});
    return plat::Value();
  }
  double x = value * 24.0;  // hours
  double minutes = 0;
  double seconds = 0;
  if (plat::xbase::Int(x) >= 1) {
    minutes = plat::xbase::Int(x) * 60;
    x -= plat::xbase::Int(x);
  }
  x *= 60.0;  // minutes
  if (plat::xbase::Int(x) >= 1) {
    minutes += plat::xbase::Int(x);
    x -= plat::xbase::Int(x);
  }
  // 24.99999 seconds of binary noise count as 25.
  const double s = plat::xbase::Int(x * 60.0 + 0.99);
  if (s >= 1) seconds = s;
  const std::string text =
      AllTrim(plat::xbase::Str(minutes)) + ":" + plat::xbase::StrZero(seconds, 2);
  if (as_text) return plat::Value(text);
  return plat::Value(plat::xbase::Val(StrTran(text, ":", ".")));
}

plat::ValueArray& GETCLEANARRAY_FROM_EXCELFORMAT(plat::ValueArray& array) {
  for (plat::Value& element : array) {
    if (element.IsArray()) GETCLEANARRAY_FROM_EXCELFORMAT(element.AsArray());
    if (element.IsChar()) element = GETCLEANSTRING_FROM_EXCELFORMAT(element);
  }
  return array;
}

plat::Value GETCLEANSTRING_FROM_EXCELFORMAT(const plat::Value& value) {
  if (!value.IsChar()) return value;
  std::string cleaned = STRING_OHNE_DOPPELTEANFUEHRUNGSZEICHEN(value.AsString());
  if (value.type() == 'M') return plat::Value::MakeMemo(std::move(cleaned));
  return plat::Value(std::move(cleaned));
}

std::string STRING_OHNE_DOPPELTEANFUEHRUNGSZEICHEN(std::string_view text) {
  if (text.find("\"\"") == std::string_view::npos) return std::string(text);
  std::string s = StrTran(text, "\"\"", "\"");
  if (!s.empty() && s.front() == '"' && s.back() == '"') {
    s = s.size() <= 2 ? std::string() : s.substr(1, s.size() - 2);
  }
  return s;
}

std::string TXT_CSV_CONVERT(std::string_view text) {
  std::string s = AllTrim(text);
  std::replace(s.begin(), s.end(), kSoftReturn, '\r');
  std::replace(s.begin(), s.end(), '"', '\'');
  s = StrTran(s, kCrLf, " ");
  std::replace(s.begin(), s.end(), '\t', ' ');
  return s;
}

}  // namespace juv
