#include "framework/access/engines.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/base/thread_settings.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

struct EngineEntry {
  const char* name;
  bool hidden;  // a component only, never chosen by itself
};

// Loaded in this order at every start.
constexpr EngineEntry kAlwaysLoaded[] = {
    {"DBFDBE", true}, {"NTXDBE", true}, {"DELDBE", false}, {"SDFDBE", false}};

struct CompoundEntry {
  const char* name;
  int table_component;  // 1-based positions in kAlwaysLoaded
  int index_component;
};
constexpr CompoundEntry kAlwaysBuilt[] = {{"DBFNTX", 1, 2}};

// Engines the table layer serves, single ones and compounds.
constexpr const char* kServedEngines[] = {"DBFDBE", "NTXDBE", "DELDBE", "SDFDBE", "DBFNTX",
                                          "ADSDBE", "FOXDBE", "CDXDBE", "FOXCDX"};

struct EngineSet {
  std::mutex mutex;
  bool set_up = false;              // guarded by mutex
  std::set<std::string> available;  // guarded by mutex
  std::string server_date_format;   // guarded by mutex
};

EngineSet& TheEngineSet() {
  static EngineSet set;
  return set;
}

bool IsServed(std::string_view name) {
  return std::find(std::begin(kServedEngines), std::end(kServedEngines), name) !=
         std::end(kServedEngines);
}

class ServedEngineLoader : public EngineLoader {
 public:
  bool Load(std::string_view engine, bool) override { return IsServed(engine); }
  bool Build(std::string_view compound, std::string_view, std::string_view) override {
    return IsServed(compound);
  }
};

// What DBESYS makes available, kept apart from the shared set until the end.
class Loading {
 public:
  explicit Loading(EngineLoader& loader) : loader_(loader) {}

  bool Load(std::string_view engine, bool hidden) {
    if (!loader_.Load(engine, hidden)) return false;
    loaded_.insert(std::string(engine));
    return true;
  }
  bool Build(std::string_view compound, std::string_view table, std::string_view index) {
    if (!loaded_.count(std::string(table)) || !loaded_.count(std::string(index))) return false;
    if (!loader_.Build(compound, table, index)) return false;
    loaded_.insert(std::string(compound));
    return true;
  }
  std::set<std::string> Take() { return std::move(loaded_); }

 private:
  EngineLoader& loader_;
  std::set<std::string> loaded_;
};

const std::vector<std::pair<char, std::string>>& AnsiLexPairs() {
  // ä and Ä sort after á/à as "az3", unlike ö and ü; é and è as "ez1"/"ez2".
  static const std::vector<std::pair<char, std::string>> pairs = {
      {'\xFC', "ue"},  {'\xF6', "oe"},  {'\xE1', "az1"}, {'\xE0', "az2"}, {'\xE9', "ez1"},
      {'\xE8', "ez2"}, {'\xE4', "az3"}, {'\xDF', "ss"},  {'\xDC', "UE"},  {'\xD6', "OE"},
      {'\xC1', "AZ1"}, {'\xC0', "AZ2"}, {'\xC4', "AZ3"}, {'\xC9', "EZ1"}, {'\xC8', "EZ2"},
      {'&', "."},      {'$', "."},      {'\xA7', "."},
  };
  return pairs;
}

LexRule& ThreadLexRule() {
  thread_local LexRule rule;
  return rule;
}

}  // namespace

EngineLoader& BuiltInEngineLoader() {
  static ServedEngineLoader loader;
  return loader;
}

void DBESYS() { DBESYS(BuiltInEngineLoader()); }

void DBESYS(EngineLoader& loader) {
  plat::ThreadSettings& settings = plat::CurrentSettings();
  settings.collation = 1;
  settings.date_format = settings.century ? "dd.mm.yyyy" : "dd.mm.yy";
  const std::string server_date_format = settings.century ? "DD.MM.YYYY" : "DD.MM.YY";

  Loading loading(loader);
  for (const EngineEntry& e : kAlwaysLoaded) {
    if (!loading.Load(e.name, e.hidden)) MsgBox(std::string("Fehler beim Laden der ") + e.name);
  }
  for (const CompoundEntry& c : kAlwaysBuilt) {
    if (!loading.Build(c.name, kAlwaysLoaded[c.table_component - 1].name,
                       kAlwaysLoaded[c.index_component - 1].name)) {
      MsgBox(std::string("Fehler Create ") + c.name);
    }
  }
  MainWindowConfig& config = oMainWindow();
  if (config.lADS_Datenbank || !config.cADS_Local_Server.empty()) {
    if (!loading.Load("ADSDBE", false)) {
      MsgBox("Fehler beim Laden der ADSDBE");
      // Paths under a local server still ask for the engine and fail there.
      config.lADS_Datenbank = false;
    }
  }
  if (config.lFOXDBE_Laden) {
    if (!loading.Load("FOXDBE", true)) MsgBox("Database-Engine FOXDBE nicht geladen");
    if (!loading.Load("CDXDBE", true)) MsgBox("Database-Engine CDXDBE nicht geladen");
    if (!loading.Build("FOXCDX", "FOXDBE", "CDXDBE")) {
      MsgBox("FOXCDX Database-Engine;konnte nicht erzeugt werden");
    }
  }

  EngineSet& set = TheEngineSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  set.available = loading.Take();
  set.server_date_format = server_date_format;
  set.set_up = true;
}

bool EngineAvailable(std::string_view engine) {
  const std::string name = plat::xbase::Upper(engine);
  EngineSet& set = TheEngineSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  if (!set.set_up) return IsServed(name);
  return set.available.count(name) > 0;
}

std::string ServerDateFormat() {
  EngineSet& set = TheEngineSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  return set.server_date_format;
}

struct EngineSetScope::Saved {
  bool set_up;
  std::set<std::string> available;
  std::string server_date_format;
};

EngineSetScope::EngineSetScope() {
  EngineSet& set = TheEngineSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  saved_ = std::make_unique<Saved>(
      Saved{set.set_up, std::move(set.available), std::move(set.server_date_format)});
  set.set_up = false;
  set.available.clear();
  set.server_date_format.clear();
}

EngineSetScope::~EngineSetScope() {
  EngineSet& set = TheEngineSet();
  std::lock_guard<std::mutex> lock(set.mutex);
  set.set_up = saved_->set_up;
  set.available = std::move(saved_->available);
  set.server_date_format = std::move(saved_->server_date_format);
}

void JUV_ANSI_SETLEXRULE() {
  LexRule& rule = ThreadLexRule();
  rule.pairs = AnsiLexPairs();
  rule.on = true;
}

const LexRule& CurrentLexRule() { return ThreadLexRule(); }

std::string LexicalForm(std::string_view text) {
  const LexRule& rule = ThreadLexRule();
  if (!rule.on) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto it = std::find_if(rule.pairs.begin(), rule.pairs.end(),
                           [c](const auto& pair) { return pair.first == c; });
    if (it == rule.pairs.end()) {
      out += c;
    } else {
      out += it->second;
    }
  }
  return out;
}

int LexicalCompare(std::string_view left, std::string_view right) {
  const std::string a = LexicalForm(left);
  const std::string b = LexicalForm(right);
  // Byte values, not the signed chars of std::string::compare's traits.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace juv
