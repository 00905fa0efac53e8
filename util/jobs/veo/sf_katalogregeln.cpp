#include "util/jobs/veo/sf_katalogregeln.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv::veo {
namespace {

namespace xb = plat::xbase;

constexpr int kSfKatalogregelnKatalogBreite = 15;
constexpr char kNichtMoeglich[] = "Trackzuordnung ist nicht möglich für: ";

// The built-in rows, in the file's own form, so that the file can say all
// that they say.
constexpr const char* kBuiltIn[] = {
    R"("5URB"|exakt|"5URB"+6-8 > 10|ja|V1)",
    R"("DWEL"|exakt|"DWEL"+6-8 > 10|ja|V2)",
    R"("DRIMPHX"|egal|8="_": "DRIMPHX "+9-11 > 13; "DRIMPHX "+8-10 > 12|ja|-)",
    R"("WOX"|exakt|8-9="TK": "WOX"+4-6 > 10; "WOX"+4-6 > 8|nein|-)",
    R"("ZUB"|exakt|"ZUB"+4-6 > 8|nein|-)",
    R"("MORLI"|exakt|1-8 > 10|ja|-)",
    R"("BEX"|exakt|8="_": 1-7 > 9; 1-6 > 8|nein|-)",
    R"("TUSK"|exakt|5="V": 1-8 > 10; 1-7 > 9|ja|-)",
    R"("KRV"|exakt|8="-": "KRV"+5-7 > 9; 1-6 > 8|nein|V4)",
    R"("RUVE"|exakt|1-7 > 9|nein|-)",
    R"("GLEM"|exakt|5="_": "GLEM"+6-9 > 11; 10="-": 1-9 > 11; 1-8 > 10|nein|-)",
    R"("FASU"|exakt|"FASU "+6-8 > 10|ja|-)",
    R"("Fasu"|exakt|"FASU "+5-7 > 9|nein|-)",
    R"("QT00"|exakt|8="-": 1-7 > 8 !; 1-6 > 8|ja|-)",
    R"("YAV"|exakt|8="_","-": 1-7 > 9; 1-6 > 8|ja|-)",
    R"("KAL5"|exakt|"KALM"+4-6 > 8|nein|-)",
    R"("KALM"|egal|"KALM"+6-8 > 10|ja|-)",
};

bool SfKatalogregelnBeginsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Characters from-to (1-based) of `text`; empty beyond its end.
std::string Chars(std::string_view text, int from, int to) {
  if (from < 1 || to < from || static_cast<size_t>(from) > text.size()) return {};
  return std::string(text.substr(from - 1, to - from + 1));
}

std::string From(std::string_view text, int from) {
  if (from < 1 || static_cast<size_t>(from) > text.size()) return {};
  return std::string(text.substr(from - 1));
}

// Splits at `sep` outside double quotes; the parts keep their blanks.
std::vector<std::string> SplitOutsideQuotes(std::string_view text, char sep) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == sep && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::optional<std::string> Quoted(std::string_view text) {
  const std::string t = xb::AllTrim(text);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::nullopt;
  const std::string inner = t.substr(1, t.size() - 2);
  if (inner.find('"') != std::string::npos) return std::nullopt;
  return inner;
}

std::optional<int> Number(std::string_view text) {
  const std::string t = xb::AllTrim(text);
  if (t.empty() || t.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

// "s-e" or "s".
std::optional<std::pair<int, int>> Range(std::string_view text) {
  const std::string t = xb::AllTrim(text);
  const size_t dash = t.find('-');
  if (dash == std::string::npos) {
    std::optional<int> n = Number(t);
    if (!n) return std::nullopt;
    return std::make_pair(*n, *n);
  }
  std::optional<int> from = Number(t.substr(0, dash));
  std::optional<int> to = Number(t.substr(dash + 1));
  if (!from || !to || *to < *from) return std::nullopt;
  return std::make_pair(*from, *to);
}

std::optional<CatalogLayout> ParseLayout(std::string_view text) {
  CatalogLayout layout;
  std::string body(text);
  // A condition ends at the first ':' outside quotes.
  std::vector<std::string> cond = SplitOutsideQuotes(text, ':');
  if (cond.size() > 2) return std::nullopt;
  if (cond.size() == 2) {
    const size_t eq = cond[0].find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::optional<std::pair<int, int>> range = Range(cond[0].substr(0, eq));
    if (!range) return std::nullopt;
    layout.cond_from = range->first;
    layout.cond_to = range->second;
    for (const std::string& alt : SplitOutsideQuotes(cond[0].substr(eq + 1), ',')) {
      std::optional<std::string> q = Quoted(alt);
      if (!q || q->empty()) return std::nullopt;
      layout.cond_texts.push_back(*q);
    }
    body = cond[1];
  }
  std::vector<std::string> parts = SplitOutsideQuotes(body, '>');
  if (parts.size() != 2) return std::nullopt;
  for (const std::string& piece : SplitOutsideQuotes(parts[0], '+')) {
    if (std::optional<std::string> q = Quoted(piece)) {
      if (q->empty()) return std::nullopt;
      layout.catalog.push_back({.text = *q});
    } else if (std::optional<std::pair<int, int>> range = Range(piece)) {
      layout.catalog.push_back({.from = range->first, .to = range->second});
    } else {
      return std::nullopt;
    }
  }
  std::string track = xb::AllTrim(parts[1]);
  if (!track.empty() && track.back() == '!') {
    layout.not_assignable = true;
    track = xb::AllTrim(track.substr(0, track.size() - 1));
  }
  std::optional<int> from = Number(track);
  if (!from) return std::nullopt;
  layout.track_from = *from;
  return layout;
}

void NichtZuordenbar(TrackDerivation& d) {
  d.track = "999";
  d.info += kNichtMoeglich + xb::AllTrim(d.catalog);
}

void ApplyVersion(VersionRule rule, TrackDerivation& d) {
  const std::string t = d.track;
  switch (rule) {
    case VersionRule::kNone:
      return;
    case VersionRule::kV1:
      if (Chars(d.track, 3, 3) == ".") {
        d.version = Chars(d.track, 4, 4);
        d.track = Chars(d.track, 1, 2);
      }
      if (Chars(d.track, 4, 4) == ".") {
        d.version = Chars(d.track, 5, 5);
        d.track = Chars(d.track, 1, 3);
      }
      return;
    case VersionRule::kV2:
      if (Chars(t, 3, 3) == ".") {
        d.version = Chars(t, 4, 4);
        d.track = Chars(t, 1, 2);
      } else {
        d.version = Chars(t, 5, 5);
        d.track = Chars(t, 1, 3);
      }
      return;
    case VersionRule::kV3:
      if (Chars(t, 4, 4) == ".") {
        d.version = Chars(t, 5, 6);
        d.track = Chars(t, 1, 3);
      }
      return;
    case VersionRule::kV4:
      if (Chars(t, 4, 4) == ".") d.version = Chars(t, 5, 5);
      return;
    case VersionRule::kV5:
      if (Chars(t, 4, 4) == ".") {
        d.version = Chars(t, 5, 5);
        d.track = Chars(t, 1, 3);
      }
      return;
  }
}

std::string Digits(double value, int width) { return xb::StrZero(std::trunc(value), width); }

// The special handling of single catalogues, by the catalogue text.
void Special(TrackDerivation& d) {
  const std::string& k = d.catalog;
  for (const char* c : {"ZUB014", "TUSKV019", "TUSKV020", "TUSKV021"}) {
    if (Contains(k, c)) d.running_number = true;
  }
  for (int n = 120; n <= 126; ++n) {
    if (Contains(k, "KRV" + std::to_string(n))) d.running_number = true;
  }
  if (Contains(k, "KRV020") || Contains(k, "KRV021")) NichtZuordenbar(d);
  for (const char* c : {"QT0001", "QT0004", "QT0005", "QT0006", "QT0020"}) {
    if (SfKatalogregelnBeginsWith(k, c)) NichtZuordenbar(d);
  }
  if (SfKatalogregelnBeginsWith(k, "BEX002")) {
    const double n = NumericValue(d.track);
    if (n >= 1 && n <= 25) {
      d.catalog = "BEX002A";
      if (n == 14) d.version = "05";
    } else if (n >= 26 && n <= 65) {
      d.catalog = "BEX002B";
    } else if (n >= 66 && n <= 82) {
      d.catalog = "BEX002C";
    } else if (n >= 83 && n <= 108) {
      d.catalog = "BEX002D";
    }
  }
  if (SfKatalogregelnBeginsWith(k, "BEX004A") || SfKatalogregelnBeginsWith(k, "BEX004B")) {
    const std::string letter = Chars(d.track, 4, 4);
    const int p = letter.empty() ? 0 : xb::At(letter, "ABCDEFGHIJKLM");
    if (p > 0) {
      const bool b15 = SfKatalogregelnBeginsWith(k, "BEX004B") && NumericValue(d.track) == 15;
      d.version = xb::StrZero(b15 ? p : p - 1, 2);
    } else {
      d.track = "999";
      d.info = "Track/Version-Ermittlung gescheitert (ABC-Versionsangabe) hinter Tracknummer";
    }
  }
  if (SfKatalogregelnBeginsWith(k, "QT0030")) {
    static constexpr std::pair<const char*, int> kOffsets[] = {
        {"02", 29},  {"03", 48},  {"04", 66},  {"05", 98}, {"06", 110},
        {"07", 122}, {"08", 129}, {"09", 144}, {"10", 170}};
    const std::string cd = Chars(d.track, 1, 2);
    const std::string on_cd = Chars(d.track, 4, 5);
    if (cd == "01") {
      d.track = on_cd;
    } else {
      for (const auto& [name, offset] : kOffsets) {
        if (cd == name) d.track = Digits(NumericValue(on_cd) + offset, 3);
      }
    }
  }
  if (SfKatalogregelnBeginsWith(k, "KALM525")) {
    static constexpr std::pair<const char*, const char*> kNeu[] = {
        {"046", "101"}, {"047", "102"}, {"048", "103"}, {"049", "104"}};
    for (const auto& [alt, neu] : kNeu) {
      if (SfKatalogregelnBeginsWith(d.track, alt)) {
        d.track = neu;
        break;
      }
    }
  }
  if (SfKatalogregelnBeginsWith(k, "YAV045") && NumericValue(d.track) == 12) {
    d.version = "01";
  } else if (SfKatalogregelnBeginsWith(k, "YAV049")) {
    if (Chars(d.track, 4, 4) == ".") d.version = From(d.track, 5);
  } else if (SfKatalogregelnBeginsWith(k, "YAV055")) {
    d.running_number = true;
  }
}

}  // namespace

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double value = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      digits = true;
    }
  }
  return digits ? value : 0;
}

std::optional<CatalogRule> ParseCatalogRule(std::string_view line) {
  std::vector<std::string> cols = SplitOutsideQuotes(line, '|');
  if (cols.size() != 5) return std::nullopt;
  CatalogRule rule;
  std::optional<std::string> prefix = Quoted(cols[0]);
  if (!prefix || prefix->empty()) return std::nullopt;
  rule.prefix = *prefix;
  const std::string schreibung = xb::Lower(xb::AllTrim(cols[1]));
  if (schreibung != "exakt" && schreibung != "egal") return std::nullopt;
  rule.any_case = schreibung == "egal";
  if (rule.any_case) rule.prefix = xb::Upper(rule.prefix);
  for (const std::string& text : SplitOutsideQuotes(cols[2], ';')) {
    std::optional<CatalogLayout> layout = ParseLayout(text);
    if (!layout) return std::nullopt;
    rule.layouts.push_back(std::move(*layout));
  }
  // Only the last layout may be without a condition; it must be.
  for (size_t i = 0; i < rule.layouts.size(); ++i) {
    const bool last = i + 1 == rule.layouts.size();
    if (rule.layouts[i].cond_texts.empty() != last) return std::nullopt;
  }
  const std::string tk = xb::Lower(xb::AllTrim(cols[3]));
  if (tk != "ja" && tk != "nein") return std::nullopt;
  rule.remove_tk = tk == "ja";
  const std::string version = xb::Upper(xb::AllTrim(cols[4]));
  static constexpr std::pair<const char*, VersionRule> kRules[] = {
      {"-", VersionRule::kNone}, {"V1", VersionRule::kV1}, {"V2", VersionRule::kV2},
      {"V3", VersionRule::kV3},  {"V4", VersionRule::kV4}, {"V5", VersionRule::kV5}};
  bool known = false;
  for (const auto& [name, value] : kRules) {
    if (version == name) {
      rule.version = value;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  return rule;
}

CatalogRulesLoad ParseCatalogRules(const std::vector<std::string>& lines) {
  CatalogRulesLoad load;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = xb::AllTrim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::optional<CatalogRule> rule = ParseCatalogRule(line);
    if (!rule) {
      load.rules.clear();
      load.bad_line = static_cast<int>(i) + 1;
      load.bad_text = line;
      return load;
    }
    load.rules.push_back(std::move(*rule));
  }
  return load;
}

std::vector<std::string> BuiltInCatalogRuleLines() {
  return std::vector<std::string>(std::begin(kBuiltIn), std::end(kBuiltIn));
}

const std::vector<CatalogRule>& BuiltInCatalogRules() {
  static const std::vector<CatalogRule> rules = [] {
    std::vector<CatalogRule> r;
    for (const char* line : kBuiltIn) r.push_back(*ParseCatalogRule(line));
    return r;
  }();
  return rules;
}

TrackDerivation DeriveTrack(std::string_view name, const std::vector<CatalogRule>& rules) {
  TrackDerivation d;
  const std::string upper = xb::Upper(name);
  const CatalogRule* rule = nullptr;
  for (const CatalogRule& r : rules) {
    if (SfKatalogregelnBeginsWith(r.any_case ? std::string_view(upper) : name, r.prefix)) {
      rule = &r;
      break;
    }
  }
  if (rule == nullptr) return d;
  const CatalogLayout* layout = &rule->layouts.back();
  for (const CatalogLayout& l : rule->layouts) {
    bool holds = l.cond_texts.empty();
    for (const std::string& t : l.cond_texts) {
      holds = holds || Chars(name, l.cond_from, l.cond_to) == t;
    }
    if (holds) {
      layout = &l;
      break;
    }
  }
  for (const CatalogPiece& piece : layout->catalog) {
    d.catalog += piece.from > 0 ? Chars(name, piece.from, piece.to) : piece.text;
  }
  d.track = From(name, layout->track_from);
  // TUSKV names carry their version before the "TK".
  if (SfKatalogregelnBeginsWith(d.catalog, "TUSKV")) ApplyVersion(VersionRule::kV3, d);
  if (rule->remove_tk && SfKatalogregelnBeginsWith(d.track, "TK")) d.track = d.track.substr(2);
  ApplyVersion(rule->version, d);
  if (SfKatalogregelnBeginsWith(d.catalog, "RUVE")) {
    d.track = xb::StrTran(xb::StrTran(d.track, " "), "-");
  }
  if (layout->not_assignable) NichtZuordenbar(d);
  Special(d);
  return d;
}

std::string TrackKey(const TrackDerivation& d) {
  return xb::PadR(d.catalog, kSfKatalogregelnKatalogBreite) + Digits(NumericValue(d.track), 3) +
         Digits(NumericValue(d.version), 2);
}

}  // namespace juv::veo
