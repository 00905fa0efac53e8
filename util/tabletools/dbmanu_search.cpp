#include "util/tabletools/dbmanu_search.h"

#include <algorithm>
#include <optional>

#include "framework/access/table_registry.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/util/file_names.h"
#include "platform/base/thread_settings.h"
#include "platform/os/file_ops.h"
#include "platform/text/cp1252.h"
#include "platform/table/work_area.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/tabletools/dbmanu_area.h"
#include "util/tabletools/dbmanu_fields.h"
#include "util/tabletools/dbmanu_keys.h"
#include "util/tabletools/dbmanu_seams.h"
#include "util/tabletools/typed_path.h"

namespace juv::dbmanu {
namespace xb = plat::xbase;

namespace {

constexpr int kChoiceRowsMax = 20;
const std::vector<MessageButton> kYesNo = {{10, "~Ja"}, {27, "~Nein"}};

// The value of the last search as the continue offer shows it.
std::string SearchText(const plat::Value& v) {
  if (v.IsChar()) return v.AsString();
  if (v.IsDate()) return xb::Transform(v, "@D");
  if (v.IsNumeric()) return xb::Transform(v, "@E 9999,999.9999");
  return {};
}

bool Matches(const plat::Value& v, const plat::Value& x) {
  if (v.IsChar()) return x.IsChar() && xb::At(x.AsString(), xb::Upper(v.AsString())) > 0;
  if (v.IsNumeric()) return x.IsNumeric() && v.AsNumber() == x.AsNumber();
  if (v.IsDate()) return x.IsDate() && v.AsDate() == x.AsDate();
  return false;
}

// The value an empty record of `feld` holds: what the search asks from when
// no record is current.
plat::Value EmptyValue(const Feld& feld) {
  switch (feld.type) {
    case 'C':
      return plat::Value(std::string(static_cast<size_t>(std::max(0, feld.length)), ' '));
    case 'D':
      return plat::Value(plat::Date());
    case 'N':
      return plat::Value(0.0);
    case 'L':
      return plat::Value(false);
    default:
      return plat::Value(std::string());
  }
}

// Asks for the value to look for in `feld`, starting from the current one;
// nullopt stops the search.
std::optional<plat::Value> AskSearchValue(DbManuState& s, const Feld& feld,
                                          const plat::Value& current) {
  const std::string title = "Volltextsuche in " + feld.name;
  switch (feld.type) {
    case 'M': {
      if (s.hooks.window_enabled) s.hooks.window_enabled(false);
      const std::string text =
          MemoShow({.title = "Volltextsuche in: " + feld.name,
                    .info_lines = {{"Volltextsuche in: " + feld.name}},
                    .rows = 15,
                    .cMemo = current.IsChar() ? current.AsString() : std::string(),
                    .width = 400,
                    .edit = true});
      if (s.hooks.window_enabled) s.hooks.window_enabled(true);
      const std::string x = xb::Upper(xb::AllTrim(text));
      if (x.empty()) return std::nullopt;
      return plat::Value(x);
    }
    case 'D': {
      const plat::Value answer = JUV_CD_INPUT({.lines = {title},
                                               .label = "Suche:",
                                               .xInputVar = current,
                                               .title = title,
                                               .fixed_font = true});
      if (!answer.IsDate()) return std::nullopt;
      return answer;
    }
    case 'C': {
      const plat::Value answer =
          JUV_CD_INPUT({.lines = {title}, .label = "Suche:", .xInputVar = current, .title = title});
      if (!answer.IsChar()) return std::nullopt;
      const std::string x = xb::Upper(xb::AllTrim(answer.AsString()));
      if (x.empty()) return std::nullopt;
      return plat::Value(x);
    }
    case 'N': {
      std::string picture = "@E " + std::string(std::max(0, feld.length - 3), '9');
      picture += feld.decimals > 0 ? "." + std::string(feld.decimals, '9') : std::string("9");
      const plat::Value answer = JUV_CD_INPUT({.lines = {title},
                                               .label = "Suche:",
                                               .xInputVar = current,
                                               .title = title,
                                               .picture = picture,
                                               .fixed_font = true});
      if (!answer.IsNumeric()) return std::nullopt;
      return answer;
    }
    default:
      return current;
  }
}

void SetPath(DbManuState& s, const std::string& path) {
  s.cPfad = path;
  Redraw(s);
}

}  // namespace

std::string HistoryName(const std::string& path) {
  const size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return "???";
  const std::string name = xb::StrTran(xb::Upper(xb::AllTrim(path.substr(slash + 1))), ".DBF");
  return xb::PadR(name, 6);
}

int Wahl_Datensatz(DbManuState& s) {
  if (s.OpenMode == "CLOSE") {
    (void)MELDUNG({.lines = {"Keine Datei geöffnet!", "Auskunft nicht möglich..."},
                   .picture = kPictureError});
    return 0;
  }
  const int k = s.Datei_STD_Key;
  if (k == 0) {
    (void)MELDUNG({.lines = {"Kein Schlüssel aktiviert!", "Auskunft nicht möglich..."},
                   .picture = kPictureError});
    return 0;
  }
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (area == nullptr || k > area->order_count()) return 0;
  if (const plat::table::KeptOrder* kept = area->KeptOrderAt(k)) {
    (void)MELDUNG({.lines = {"Index hier nicht zu pflegen:",
                             plat::text::Utf8ToCp1252(kept->name + ": " + kept->why,
                                                      plat::text::BadUtf8::kKeepByte),
                             "Auskunft nicht möglich..."},
                   .picture = kPictureError});
    return 0;
  }
  const plat::table::RecNo r = area->recno();
  const plat::table::KeySpec key_spec = area->OrderAt(k).key_spec;
  // A text key as the order holds it (its length cuts the typed start);
  // other keys as their value's text, typed back into a value below.
  std::string x;
  if (key_spec.type == 'C') {
    const int before = area->order();
    if (area->SetOrder(k).ok()) {
      const plat::Result<std::string> key = area->KeyValue();
      if (key.ok()) x = *key;
    }
    (void)area->SetOrder(before);
  } else {
    // Padded: the pre-search field takes no more than its start value's length.
    x = xb::PadR(KeyText(KeyExpressionValue(*area, k), key_spec), KeyInputLength(key_spec));
  }
  KeyLookup lookup{.alias = s.cDateiAlias,
                   .order = k,
                   .key_expression = area->OrderAt(k).key.text(),
                   .start_key = x};
  plat::Value start;
  for (;;) {
    const std::optional<std::string> typed = PreSearchWindow(lookup);
    if (!typed) return 0;
    if (key_spec.type == 'C') {
      // At the end of the file there is no key to take the length from.
      start = xb::PadR(*typed, x.empty() ? key_spec.length : static_cast<int>(x.size()));
      break;
    }
    const TypedKey key = KeyFromInput(*typed, key_spec);
    if (key.value) {
      start = key.value->IsNil() ? plat::Value(std::string(1, '\0')) : *key.value;
      break;
    }
    (void)MELDUNG({.lines = key.message, .picture = kPictureError});
    // Asked again, with the input to correct.
    lookup.start_key =
        xb::PadR(*typed, std::max(KeyInputLength(key_spec), static_cast<int>(typed->size())));
  }
  plat::CurrentSettings().deleted_hidden = false;
  int chosen = 0;
  try {
    chosen = PickRecord(lookup, start);
  } catch (...) {
    plat::CurrentSettings().deleted_hidden = true;
    throw;
  }
  plat::CurrentSettings().deleted_hidden = true;
  SelectArea(s);
  area = Area(s);
  if (area != nullptr) {
    (void)area->Goto(chosen > 0 ? static_cast<plat::table::RecNo>(chosen) : r);
  }
  ShowStatics(s, "SATZ");
  return chosen;
}

int FeldAuswahl(DbManuState& s) {
  if (s.aFelder.empty()) {
    (void)MELDUNG({.lines = {"Nanu? Keine Felder in ::aFelder..."}});
    return 0;
  }
  FensterChoiceArgs args;
  args.cTitle = "Bitte wählen:";
  int nr = 0;
  for (const Feld& f : s.aFelder) {
    args.aChoiceAr.push_back({plat::Value(++nr), plat::Value(f.name),
                              plat::Value(std::string(1, f.type)), plat::Value(f.length),
                              plat::Value(f.decimals)});
  }
  args.aUeberschrift = {"Nr", "Feldname", "Typ", "Länge", "Nk"};
  args.aColumns = {{3, true}, {23, true}, {3, true}, {3, true}, {3, true}};
  args.nZeilen = std::min(static_cast<int>(s.aFelder.size()) + 1, kChoiceRowsMax);
  args.nStart = std::max(1, s.nAktFirstFeld);
  args.cNumMaske = "999";
  return std::max(0, Choice(args));
}

void Volltext_Suche(DbManuState& s) {
  bool fresh = true;
  bool stop = false;
  int f = 0;
  plat::Value x;
  if (!s.cLastSearch_Feld.empty() && !s.xLastSearch_Item.IsNil()) {
    const int key = MELDUNG(
        {.lines = {"Weiter suchen in:", "Feld: " + s.cLastSearch_Feld,
                   "nach: " + SearchText(s.xLastSearch_Item), "...oder neue Suche starten?"},
         .buttons = {{10, "~Weiter suchen"}, {27, "~Neue Suche"}},
         .picture = kPictureQuestion});
    if (key == 10) {
      for (size_t i = 0; i < s.aFelder.size(); ++i) {
        if (s.aFelder[i].name == s.cLastSearch_Feld) {
          f = static_cast<int>(i) + 1;
          break;
        }
      }
      if (f > 0) {
        x = s.xLastSearch_Item;
        fresh = false;
      } else {
        (void)MELDUNG(
            {.lines = {"Feldname in offener Datei nicht gefunden!!"}, .picture = kPictureError});
      }
    }
  }
  if (fresh) {
    f = FeldAuswahl(s);
    if (f == 0) return;
  }
  const Feld feld = s.aFelder[f - 1];
  SelectArea(s);
  plat::table::WorkArea* area = Area(s);
  if (area == nullptr) return;
  if (fresh) {
    const plat::Result<plat::Value> current =
        area->eof() ? plat::Result<plat::Value>(EmptyValue(feld)) : area->Get(feld.name);
    const std::optional<plat::Value> asked =
        AskSearchValue(s, feld, current.ok() ? *current : EmptyValue(feld));
    if (!asked) return;
    x = *asked;
  }
  s.xLastSearch_Item = x;
  s.cLastSearch_Feld = feld.name;

  Ampel("ROT", "Suche...");
  Status(s, "Abbruch mit Esc");
  long c = 0;
  SelectArea(s);
  area = Area(s);
  // Where the pointer goes back to when nothing (more) is found: the record
  // the search started on, or its last hit; never the end of the table.
  plat::table::RecNo keep = area->recno();
  while (!stop) {
    bool found = false;
    while (!found && !area->eof() && !stop) {
      ++c;
      if (c % 100 == 0) {
        Ampel("ROT", "Suche..." + xb::AllTrim(xb::Transform(plat::Value(double(c)), "@E 999,999")));
        if (EscPressed() && MELDUNG({.lines = {"Esc gedrückt: Suche abbrechen?"},
                                     .buttons = kYesNo,
                                     .picture = kPictureQuestion}) == 10) {
          stop = true;
        }
      }
      if (!area->Skip(1).ok()) break;
      if (area->eof()) break;
      const plat::Result<plat::Value> v = area->Get(feld.name);
      found = v.ok() && Matches(*v, x);
    }
    if (area->eof()) {
      (void)area->Goto(keep);
      (void)MELDUNG({.lines = {"Keine (weiteren) Treffer!"}, .picture = kPictureInfo});
      stop = true;
    } else if (found) {
      keep = area->recno();
      if (s.nAktFirstFeld < f - 9) {
        s.nAktFirstFeld = f;
        for (int i = 0; i < 5 && s.nAktFirstFeld > 1; ++i) --s.nAktFirstFeld;
      }
      ShowStatics(s, "SATZ");
      if (MELDUNG({.lines = {"Treffer gefunden - weiter suchen?"},
                   .buttons = kYesNo,
                   .picture = kPictureQuestion,
                   .position = std::array<int, 2>{200, 100}}) != 10) {
        stop = true;
      }
    } else {
      stop = true;  // a failed skip: nothing more to read
    }
  }
  Status(s, "");
  Ampel("GRÜN");
  ShowStatics(s, "SATZ");
}

bool Wahl_Datei(DbManuState& s) {
  std::string start = PublicVars().Tonvera + R"(\*.dbf)";
  if (!xb::AllTrim(s.cPfad).empty()) {
    start = TakenPath(s.cPfad);
    const size_t slash = LastSeparator(start);
    if (slash != std::string::npos) start.resize(slash);
    if (start.empty() || (start.back() != '\\' && start.back() != '/')) start += '\\';
  }
  const std::optional<std::string> chosen =
      GETFILENAME(start, std::string_view("Verzeichnis/Datei wählen "), {{"DBF-Dateien", "*.DBF"}});
  if (!chosen || chosen->empty() || !plat::os::FileExists(*chosen)) return false;
  // Taken as chosen: a host file system tells "rbet.dbf" from "RBET.DBF".
  const std::string name = TakenPath(*chosen);
  if (FindExtension(name, ".DBF") != std::string::npos) {
    SetPath(s, xb::PadR(name, std::max<int>(kPathLength, name.size())));
  }
  return true;
}

bool HistoryWahl(DbManuState& s) {
  // Only tables that are there: the history (a new user's default one
  // included) may name tables of another installation or ones since
  // deleted. They stay in the history, for a drive may come back.
  std::vector<std::string> offered;
  for (const std::string& path : s.aDateinamen) {
    if (plat::os::FileExists(path)) offered.push_back(path);
  }
  if (offered.empty()) {
    (void)MELDUNG({.lines = {"Keine Vorschläge gefunden..."}});
    return false;
  }
  FensterChoiceArgs args;
  args.cTitle = "Bitte wählen:";
  for (const std::string& path : offered) {
    args.aChoiceAr.push_back({plat::Value(HistoryName(path)), plat::Value(path)});
  }
  args.aUeberschrift = {"Datei", "Pfad/Datei"};
  args.aColumns = {{6, true}, {60}};
  args.nZeilen = std::min(static_cast<int>(offered.size()) + 1, kChoiceRowsMax);
  args.nStart = 1;
  const int n = Choice(args);
  if (n <= 0 || static_cast<size_t>(n) > offered.size()) return false;
  // Padded to the field, never cut: a path longer than the field's text
  // before would name another file.
  const std::string& chosen = offered[n - 1];
  SetPath(s, xb::PadR(chosen,
                      std::max(static_cast<int>(s.cPfad.size()), static_cast<int>(chosen.size()))));
  return true;
}

bool Def_Wahl(DbManuState& s) {
  const std::vector<TableRegistryRow> registry = aJUVTables();
  if (registry.empty()) {
    (void)MELDUNG({.lines = {"Keine Einträge aus TONVERA.INI gelesen!",
                             "Tonvera-Verzeichnis:", PublicVars().Tonvera}});
    return false;
  }
  FensterChoiceArgs args;
  args.cTitle = "Bitte wählen (laut TONVERA.INI):";
  int start = 1;
  const std::string path = xb::Upper(s.cPfad);
  for (size_t i = 0; i < registry.size(); ++i) {
    const TableRegistryRow& row = registry[i];
    args.aChoiceAr.push_back(
        {plat::Value(row.name), plat::Value(row.key_count), plat::Value(row.folder)});
    const std::string name = xb::Upper(xb::AllTrim(row.name));
    if (!name.empty() && xb::At(name, path) > 0) start = static_cast<int>(i) + 1;
  }
  args.aUeberschrift = {"Datei", "Keys", "Pfad"};
  args.aColumns = {{6, true}, {3, true}, {60}};
  args.nZeilen = std::min(static_cast<int>(registry.size()) + 1, kChoiceRowsMax);
  args.nStart = start;
  args.cNumMaske = "999";
  const int n = Choice(args);
  if (n <= 0) return false;
  const TableRegistryRow& row = registry[n - 1];
  SetPath(s, xb::AllTrim(row.folder) + xb::AllTrim(row.name) + ".DBF");
  return true;
}

}  // namespace juv::dbmanu
