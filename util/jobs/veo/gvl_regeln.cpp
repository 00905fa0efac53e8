#include "util/jobs/veo/gvl_regeln.h"

#include <cctype>

#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"

namespace juv::veo {
namespace {

namespace xb = plat::xbase;

bool Beginnt(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Catalogue, track and version before, between and after the first two points.
void Punkte(std::string_view reference, std::string& katalog, std::string& track,
            std::string& version) {
  const size_t first = reference.find('.');
  if (first == std::string_view::npos) return;
  katalog = std::string(reference.substr(0, first));
  const std::string_view rest = reference.substr(first + 1);
  const size_t second = rest.find('.');
  if (second == std::string_view::npos) return;
  track = std::string(rest.substr(0, second));
  version = std::string(rest.substr(second + 1));
}

// "VARN" with a number of 124 or less right after it gets its blank back.
std::string VarnMitBlank(const std::string& katalog) {
  if (Beginnt(katalog, "VARN") && xb::SubStr(katalog, 5, 1) != " " &&
      xb::Val(xb::SubStr(katalog, 5, 3)) <= 124) {
    return "VARN " + xb::SubStr(katalog, 5);
  }
  return katalog;
}

}  // namespace

GvlSchluessel Normalisiert(std::string_view katalog, std::string_view track,
                           std::string_view version) {
  return {.katalog = xb::PadR(xb::Upper(xb::AllTrim(katalog)), 15),
          .track = xb::StrZero(xb::Val(xb::AllTrim(track)), 3),
          .version = xb::StrZero(xb::Val(xb::AllTrim(version)), 2)};
}

GvlSchluessel GvlExportReferenz(std::string_view reference) {
  struct Ignoriert {
    const char* prefix;
    const char* label;
  };
  static constexpr Ignoriert kIgnoriert[] = {{"UKA", "UKA"}, {"TEQ", "TEQ"}, {"OZBAT", "OZBAT"},
                                             {"MYL", "MYL"}, {"FAW", "FAW"}, {"YQ", "YQ"}};
  std::string katalog;
  std::string track;
  std::string version;
  std::string status;
  bool matched = false;
  for (const Ignoriert& rule : kIgnoriert) {
    if (!Beginnt(reference, rule.prefix)) continue;
    katalog = std::string(rule.label) + "-ignore!";
    status = std::string(rule.label) + " ignoriert!";
    matched = true;
    break;
  }
  if (matched) {
  } else if (Beginnt(reference, "GOR_GOR_")) {
    katalog = "GOR" + xb::SubStr(reference, 9, 4);
    track = xb::SubStr(reference, 14, 3);
    version = "00";
  } else if (Beginnt(reference, "KET_NUB_")) {
    katalog = "NUB" + xb::StrZero(xb::Val(xb::SubStr(reference, 9, 4)), 2);
    track = xb::SubStr(reference, xb::Rat("_", reference) + 1, 3);
    version = "00";
  } else {
    Punkte(reference, katalog, track, version);
  }
  if (Beginnt(katalog, "DWOL ")) katalog = "DWOL" + xb::SubStr(katalog, 6);
  katalog = VarnMitBlank(katalog);
  if (Beginnt(katalog, "VQI ")) katalog = "VQI" + xb::SubStr(katalog, 5);
  if (Beginnt(katalog, "KIRF ")) katalog = "KIRF" + xb::SubStr(katalog, 6);
  GvlSchluessel key = Normalisiert(katalog, track, version);
  key.status = status;
  return key;
}

std::string LabelPraefix(std::string_view katalog_part) {
  std::string katalog = VarnMitBlank(std::string(katalog_part));
  // Prefixes whose last sign goes.
  static constexpr const char* kOhneZeichen[] = {"BELQ-", "7OLT-", "KIRF ", "DWOL ", "TAZU-",
                                                 "NOBR-", "GEXS-", "FYR-",  "O&U-",  "VQI "};
  for (const char* prefix : kOhneZeichen) {
    const std::string_view p(prefix);
    if (Beginnt(katalog, p))
      katalog = std::string(p.substr(0, p.size() - 1)) + katalog.substr(p.size());
  }
  if (Beginnt(katalog, "BX-") && xb::AllTrim(katalog).size() == 5) {
    katalog = "BX0" + katalog.substr(3);
  }
  return katalog;
}

GvlSchluessel GvlAbrechnungReferenz(std::string_view reference) {
  std::string katalog;
  std::string track;
  std::string version;
  std::string status;
  if (Beginnt(reference, "---")) {
    katalog = "-ignore!";
    status = "UKA ignoriert!";
  } else {
    Punkte(reference, katalog, track, version);
  }
  GvlSchluessel key = Normalisiert(LabelPraefix(katalog), track, version);
  key.status = status;
  return key;
}

std::string GvlNummer(std::string_view cell) { return xb::StrZero(xb::Val(xb::AllTrim(cell)), 11); }

bool GvlNummerFehlerhaft(std::string_view cell) {
  const std::string t = xb::AllTrim(cell);
  if (t.size() > 11) return true;
  for (unsigned char c : t) {
    if (!std::isdigit(c)) return true;
  }
  return false;
}

bool IsrcFehlerhaft(std::string_view field) {
  const std::string t = xb::StrTran(xb::AllTrim(field), "-");
  if (t.empty()) return false;
  if (t.size() != 12) return true;
  for (unsigned char c : t) {
    if (!std::isalnum(c)) return true;
  }
  return false;
}

std::string Gezeigt(std::string_view text) {
  std::string shown(text.substr(0, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return shown;
}

}  // namespace juv::veo
