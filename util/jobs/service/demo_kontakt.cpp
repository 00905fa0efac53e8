#include "util/jobs/service/demo_kontakt.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/os/file_ops.h"
#include "platform/os/path_map.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

#ifdef JUV_DEMO_DIR
constexpr const char* kDemoKontaktDir = JUV_DEMO_DIR;
#else
constexpr const char* kDemoKontaktDir = "resources/demo";
#endif

constexpr std::string_view kSection = "[DEMO_KONTAKT]";

bool IsDigits(std::string_view s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "dd.mm.yyyy"; the empty date when it is none.
plat::Date DateOf(std::string_view text) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return {};
  const std::string_view d = text.substr(0, 2), m = text.substr(3, 2), y = text.substr(6, 4);
  if (!IsDigits(d, 2) || !IsDigits(m, 2) || !IsDigits(y, 4)) return {};
  return plat::Date::FromYmd(std::stoi(std::string(y)), std::stoi(std::string(m)),
                             std::stoi(std::string(d)));
}

}  // namespace

DemoKontaktRead ParseDemoKontakt(std::string_view ini_text) {
  std::map<std::string, std::string, std::less<>> values;
  bool in_section = false;
  bool seen_section = false;
  size_t start = 0;
  while (start <= ini_text.size()) {
    size_t end = ini_text.find('\n', start);
    if (end == std::string_view::npos) end = ini_text.size();
    std::string line = plat::xbase::AllTrim(ini_text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r')
      line = plat::xbase::AllTrim(line.substr(0, line.size() - 1));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      in_section = plat::xbase::Upper(line) == kSection;
      seen_section = seen_section || in_section;
      continue;
    }
    const size_t eq = line.find('=');
    if (!in_section || eq == std::string::npos) continue;
    values[plat::xbase::Upper(plat::xbase::AllTrim(line.substr(0, eq)))] =
        plat::xbase::AllTrim(line.substr(eq + 1));
  }
  DemoKontaktRead read;
  if (!seen_section) {
    read.error = "Abschnitt " + std::string(kSection) + " fehlt";
    return read;
  }
  DemoKontakt k;
  struct Entry {
    const char* key;
    std::string* target;
  };
  const std::vector<Entry> entries = {
      {"KURZNAME", &k.kurz},
      {"NAME", &k.name},
      {"FIRMA", &k.firma},
      {"STRASSE", &k.strasse},
      {"PLZ", &k.plz},
      {"ORT", &k.ort},
      {"TELEFON", &k.telefon},
      {"FAX", &k.fax},
      {"EMAIL", &k.email},
      {"HOMEPAGE", &k.homepage},
      {"STEUERNR", &k.steuernr},
      {"BANK1_BLZ", &k.bank1.blz},
      {"BANK1_NAME", &k.bank1.name},
      {"BANK1_KONTO", &k.bank1.konto},
      {"BANK2_BLZ", &k.bank2.blz},
      {"BANK2_NAME", &k.bank2.name},
      {"BANK2_KONTO", &k.bank2.konto},
      {"VERLAG", &k.verlag},
  };
  for (const Entry& e : entries) {
    auto it = values.find(e.key);
    if (it == values.end() || it->second.empty()) {
      read.error = "Eintrag fehlt: " + std::string(e.key);
      return read;
    }
    *e.target = it->second;
  }
  for (const DemoBank* bank : {&k.bank1, &k.bank2}) {
    if (!IsDigits(bank->blz, 8)) {
      read.error = "Bankleitzahl nicht achtstellig: " + bank->blz;
      return read;
    }
  }
  if (k.verlag.size() != 3) {
    read.error = "Verlag nicht dreistellig: " + k.verlag;
    return read;
  }
  auto geboren = values.find("GEBOREN");
  if (geboren == values.end() || (k.geboren = DateOf(geboren->second)).empty()) {
    read.error = "Eintrag fehlt: GEBOREN (tt.mm.jjjj)";
    return read;
  }
  read.kontakt = std::move(k);
  return read;
}

std::string DemoKontaktPath() {
  const char* dir = std::getenv("JUV_DEMO_DIR");
  const std::string folder = dir != nullptr && *dir != 0 ? dir : kDemoKontaktDir;
  return plat::os::SystemPath(std::filesystem::path(folder) / "demo_kontakt.ini");
}

DemoKontaktRead ReadDemoKontakt(std::string_view path) {
  plat::os::OsResult<std::string> text = plat::os::ReadWholeFile(path);
  if (!text.ok())
    return {.kontakt = std::nullopt, .error = "Datei nicht lesbar: " + std::string(path)};
  return ParseDemoKontakt(*text);
}

}  // namespace juv
