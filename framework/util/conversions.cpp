#include "framework/util/conversions.h"

#include "framework/base/main_window_config.h"
#include "platform/text/cp1252.h"

namespace juv {
namespace {

constexpr char kNoBreakSpace = '\xA0';
constexpr char kVerticalTab = '\x0B';

struct HtmlReference {
  std::string_view name;
  std::string_view text;
};

// Longer references before their prefixes: "&#xD;&#xA;" is one line end.
constexpr HtmlReference kHtmlReferences[] = {
    {"&Auml;", "Ä"},    {"&auml;", "ä"},     {"&Euml;", "Ë"},     {"&euml;", "ë"},
    {"&iuml;", "ï"},    {"&Ouml;", "Ö"},     {"&ouml;", "ö"},     {"&Uuml;", "Ü"},
    {"&uuml;", "ü"},    {"&yuml;", "ÿ"},     {"&nbsp;", " "},     {"&amp;", "&"},
    {"&szlig;", "ß"},   {"&copy;", "©"},     {"&reg;", "®"},      {"&middot;", "·"},
    {"&laquo;", "«"},   {"&raquo;", "»"},    {"&iexcl;", "¡"},    {"&iquest;", "¿"},
    {"&sect;", "§"},    {"&cent;", "¢"},     {"&euro;", "€"},     {"&pound;", "£"},
    {"&yen;", "¥"},     {"&dollar;", "$"},   {"&gt;", ">"},       {"&lt;", "<"},
    {"&quot;", "\""},   {"&#37;", "%"},      {"&#xD;&#xA;", "\r\n"},
    {"&#xD;", "\r\n"},  {"&#xA;", "\r\n"},
};

}  // namespace

// The main window's members are the one record of the tables' code page:
// the index keys (through the thread set-up) and every conversion here read
// the same two members, so they cannot disagree.
void SetCharsetSettings(const CharsetSettings& settings) {
  MainWindowConfig& config = oMainWindow();
  config.lCharset_ANSI = settings.lCharset_ANSI;
  config.cAnsiWaehrung = std::string(1, settings.cAnsiWaehrung);
}

CharsetSettings GetCharsetSettings() {
  const MainWindowConfig& config = oMainWindow();
  const std::string& euro = config.cAnsiWaehrung;
  return {.lCharset_ANSI = config.lCharset_ANSI,
          .cAnsiWaehrung = euro.empty() ? (config.lCharset_ANSI ? '\x80' : plat::text::kOem858Euro)
                                        : euro.front()};
}

std::string CONV_BEDINGT_TOANSICP(std::string_view text) {
  return CONV_BEDINGT_TOANSICP(text, GetCharsetSettings());
}

std::string CONV_BEDINGT_TOANSICP(std::string_view text, const CharsetSettings& settings) {
  if (settings.lCharset_ANSI) return std::string(text);
  return plat::text::Oem858ToCp1252(text);
}

std::string CONV_BEDINGT_TOOEMCP(std::string_view text) {
  return CONV_BEDINGT_TOOEMCP(text, GetCharsetSettings());
}

std::string CONV_BEDINGT_TOOEMCP(std::string_view text, const CharsetSettings& settings) {
  if (settings.lCharset_ANSI) return std::string(text);
  return plat::text::Cp1252ToOem858(text);
}

std::string JUV_CONVERT_TO_UTF8(std::string_view text) {
  return JUV_CONVERT_TO_UTF8(text, GetCharsetSettings());
}

std::string JUV_CONVERT_TO_UTF8(std::string_view text, const CharsetSettings& settings) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'') {
      out += "\\'";
    } else if (c == settings.cAnsiWaehrung) {
      plat::text::AppendUtf8(out, U'\u20AC');
    } else if (c == kVerticalTab) {
      out += "[0B]";
    } else if (c == kNoBreakSpace) {
      out += ' ';
    } else {
      plat::text::AppendUtf8(out, plat::text::Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::string JUV_CONVERT_FROM_UTF8(std::string_view text) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return plat::text::Utf8ToCp1252(text, plat::text::BadUtf8::kKeepByte);
}

std::string JUV_CONVERT_FROM_UTF16LE_TO_ANSI(std::string_view content) {
  if (!plat::text::HasUtf16LeBom(content)) return std::string(content);
  return plat::text::Utf16LeToCp1252(content);
}

std::string JUV_CONVERT_FROM_HTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    i = amp;
    const std::string_view rest = text.substr(i);
    const HtmlReference* found = nullptr;
    for (const HtmlReference& ref : kHtmlReferences) {
      if (rest.starts_with(ref.name)) {
        found = &ref;
        break;
      }
    }
    if (found == nullptr) {
      out += '&';
      ++i;
    } else {
      out.append(found->text);
      i += found->name.size();
    }
  }
  return out;
}

}  // namespace juv
