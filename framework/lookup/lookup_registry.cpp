#include "framework/lookup/lookup_registry.h"

#include <map>
#include <mutex>

namespace juv {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, LookupFn, std::less<>> lookups;  // guarded by mutex
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The text without blanks outside double quotes: callers space the forms freely.
std::string Compact(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    out += c;
  }
  return out;
}

std::optional<LookupBlock> Bind(const std::string& name, std::string kind) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.lookups.find(name);
  if (it == registry.lookups.end()) return std::nullopt;
  LookupFn lookup = it->second;
  return LookupBlock([lookup = std::move(lookup), kind = std::move(kind)](plat::Value& value) {
    return lookup(value, kind);
  });
}

}  // namespace

void RegisterLookup(std::string_view name, LookupFn lookup) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (lookup) {
    registry.lookups[std::string(name)] = std::move(lookup);
  } else {
    registry.lookups.erase(std::string(name));
  }
}

std::optional<LookupBlock> CompileLookup(std::string_view text) {
  const std::string compact = Compact(text);
  if (compact == "{|xVar|SLAND_Auskunft(@xVar,,,xVar)}") return Bind("SLAND_Auskunft", "");
  constexpr std::string_view kWahlStart = "{|xVar|STEXTE_Wahl(\"";
  constexpr std::string_view kWahlEnd = "\",@xVar)}";
  if (compact.size() > kWahlStart.size() + kWahlEnd.size() &&
      compact.compare(0, kWahlStart.size(), kWahlStart) == 0 &&
      compact.compare(compact.size() - kWahlEnd.size(), kWahlEnd.size(), kWahlEnd) == 0) {
    std::string kind =
        compact.substr(kWahlStart.size(), compact.size() - kWahlStart.size() - kWahlEnd.size());
    if (kind.find('"') != std::string::npos) return std::nullopt;
    return Bind("STEXTE_Wahl", std::move(kind));
  }
  return std::nullopt;
}

}  // namespace juv
