#pragma once
// The table engines of the program and the string conventions of a thread.
//
// DBESYS, run once at start after the configuration is loaded, sets the main
// thread's collation and date format and makes the engines available:
// DBFDBE and NTXDBE (components of DBFNTX), DELDBE and SDFDBE always; ADSDBE
// when the server or a local server is configured; FOXDBE and CDXDBE
// (components of FOXCDX) when lFOXDBE_Laden is set. Each failure shows a
// plain message box and the start goes on; a failed ADSDBE switches the
// server off (lADS_Datenbank false) for the rest of the run.
//
// JUV_ANSI_SETLEXRULE installs, for the calling thread only, the rule by
// which texts compare when the tables hold ANSI text: umlauts, ß and the
// accented a and e compare as letter sequences (Müller as Mueller, Ärger as
// AZ3rger, Straße as Strasse), "&", "$" and "§" as ".".
//
// Thread safety: DBESYS runs on the main thread before other threads start;
// EngineAvailable may be called from any thread afterwards. The lexical
// rule is the calling thread's own.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace juv {

// Loads single engines and builds compound ones. The program's loader knows
// the engines this table layer serves; tests put in one that fails.
class EngineLoader {
 public:
  virtual ~EngineLoader() = default;
  virtual bool Load(std::string_view engine, bool hidden) = 0;
  // REQUIRES: both components were loaded.
  virtual bool Build(std::string_view compound, std::string_view table_component,
                     std::string_view index_component) = 0;
};

// The loader of the engines this program's table layer serves.
EngineLoader& BuiltInEngineLoader();

void DBESYS();
void DBESYS(EngineLoader& loader);

// True when `engine` ("DBFNTX", "FOXCDX", "ADSDBE", "DELDBE", "SDFDBE", any
// case) can be used for an open. Before DBESYS has run, every engine the
// table layer serves counts as available.
bool EngineAvailable(std::string_view engine);

// The date format DBESYS handed to the server client ("DD.MM.YYYY").
std::string ServerDateFormat();

// Forgets what DBESYS set up, for a test; restores it when the scope ends.
class EngineSetScope {
 public:
  EngineSetScope();
  ~EngineSetScope();
  EngineSetScope(const EngineSetScope&) = delete;
  EngineSetScope& operator=(const EngineSetScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;  // the engine set before the scope
};

// The lexical replacement rule of the calling thread.
struct LexRule {
  std::vector<std::pair<char, std::string>> pairs;  // {character, replacement}
  bool on = false;
};

void JUV_ANSI_SETLEXRULE();
const LexRule& CurrentLexRule();

// `text` as the calling thread's rule compares it: every listed character
// replaced, when the rule is switched on; otherwise unchanged.
std::string LexicalForm(std::string_view text);
// <0, 0, >0 by the byte values of both lexical forms.
int LexicalCompare(std::string_view left, std::string_view right);

}  // namespace juv
