#include "framework/lookup/standard_lookups.h"

#include <mutex>
#include <string>

#include "framework/lookup/lookup_registry.h"
#include "framework/lookup/sland_auskunft.h"
#include "framework/lookup/stexte_auskunft.h"

namespace juv {
namespace {

std::string TextOf(const plat::Value& value) {
  return value.IsChar() ? value.AsString() : std::string();
}

}  // namespace

void RegisterStandardLookups() {
  RegisterLookup("SLAND_Auskunft", [](plat::Value& value, const std::string&) {
    std::string kfz = TextOf(value);
    const int chosen = SLAND_AUSKUNFT(kfz, std::nullopt, 0, kfz);
    if (chosen != 0) value = kfz;
    return chosen;
  });
  RegisterLookup("STEXTE_Wahl", [](plat::Value& value, const std::string& kind) {
    std::string code = TextOf(value);
    const int chosen = STEXTE_WAHL(kind, code);
    if (chosen != 0) value = code;
    return chosen;
  });
}

void EnsureStandardLookups() {
  static std::once_flag once;
  std::call_once(once, RegisterStandardLookups);
}

}  // namespace juv
