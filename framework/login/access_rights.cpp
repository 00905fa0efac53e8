#include "framework/login/access_rights.h"

#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "framework/login/employees.h"
#include "framework/login/login.h"
#include "platform/table/table_context.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::xbase::AllTrim;
using plat::xbase::PadR;

constexpr int kKeyLength = 3;

plat::table::WorkArea* Area(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

int ProgIdWidth() {
  if (plat::table::WorkArea* srecht = Area("SRECHT")) {
    for (const plat::table::FieldDescriptor& f : srecht->header().fields) {
      if (f.name == "PROG_ID") return f.length;
    }
  }
  return 0;
}

bool SeekRight(std::string_view right) { return LESEN("SRECHT", 1, PadR(right, ProgIdWidth())); }

plat::Value RightField(std::string_view field) {
  plat::table::WorkArea* srecht = Area("SRECHT");
  if (srecht == nullptr) return {};
  plat::Result<plat::Value> value = srecht->Get(field);
  return value.ok() ? *value : plat::Value();
}

// User_Name from the current employee row, or empty; then the identity rule.
void SetName(bool found) {
  oMainWindow().User_Name = found ? CurrentEmployeeName() : std::string();
  ApplyIdentityRule();
}

}  // namespace

bool Zugangsberechtigung(std::string_view right, const plat::Value& show_refusal) {
  MainWindowConfig& w = oMainWindow();
  if (!w.lCheckZugangsberechtigung) return true;
  const bool show = !show_refusal.IsLogical() || show_refusal.AsLogical();
  AnzeigeBenutzer();

  if (!SeekRight(right)) {
    Zugang_Neueintrag(right);
    if (!SeekRight(right)) {
      MELDUNG({.lines = {"Fehler beim Neueintrag der Zugriffsrechte!", "Fenstername:",
                         std::string(right), "Bitte Service informieren - Abbruch!"},
               .picture = kPictureError});
      APPQUIT();
    }
  }
  // Read the row now: the log-in below moves no SRECHT pointer, but reads
  // are cheaper than reasoning about it.
  const std::string password_duty = AllTrim(
      RightField("PW_PFLICHT").IsChar() ? RightField("PW_PFLICHT").AsString() : std::string());
  const plat::Value access = RightField("ZUGRIFF");
  const std::string list = RightField("RECHTE").IsChar() ? RightField("RECHTE").AsString() : "";

  bool logged_in_now = false;
  if (!SeekEmployee(w.User_ID)) {
    Zugang_Authentifizierung();
    if (!SeekEmployee(w.User_ID)) {
      SetName(false);
      return false;
    }
    logged_in_now = true;
  }
  SetName(true);

  if (password_duty == "J" && !logged_in_now) {
    Zugang_Authentifizierung();
    if (!SeekEmployee(w.User_ID)) {
      SetName(false);
      return false;
    }
    SetName(true);
  }

  const double value = access.IsNumeric() ? access.AsNumber() : -1;
  if (value == static_cast<double>(Zugang_NumCode(right, "ALLE"))) return true;
  if (value != static_cast<double>(Zugang_NumCode(right, "XXX"))) {
    // Damaged: granting would open a restricted module to everybody.
    MELDUNG({.lines = {"Achtung Zugriffsrechte müssen korigiert werden!", "Fenstername:",
                       std::string(right), "Durch die Umstellung auf einen anderen Zeichensatz ist",
                       "die Verschlüsselung der Rechte 'beschädigt' worden.",
                       "Das Modul ist bis zur Korrektur gesperrt. Bitte Service informieren!"},
             .picture = kPictureError});
    return static_cast<bool>(w.lSuperUser);
  }

  for (;;) {
    if (Zugang_ID_Pruefung(list)) return true;
    if (!show) return false;
    const std::string name = SeekEmployee(w.User_ID) ? CurrentEmployeeName() : std::string();
    const int answer = MELDUNG(
        {.lines = {"Sie sind nicht in der Liste der berechtigten Mitarbeiter für dieses",
                   "Modul eingetragen:", std::string(right),
                   "Sie sind angemeldet als: " + w.User_ID + " " + name,
                   "Falls das nicht Ihr Name ist, können Sie sich im Menü 'Datei' erneut anmelden.",
                   "Wenn Sie das Modul benötigen, wenden Sie sich bitte an den Admin!",
                   "Möchten Sie sich unter einem anderen Namen anmelden?"},
         .buttons = {{kKeyEsc, "~Nein"}, {kKeyReturn, "~Ja"}},
         .title = " Zugriff verweigert!",
         .picture = kPictureError});
    if (answer != kKeyReturn) return false;
    Zugang_Authentifizierung();
  }
}

void Zugang_Neueintrag(std::string_view right) {
  if (!oMainWindow().lCheckZugangsberechtigung) return;
  plat::table::TableContext& context = plat::table::CurrentTableContext();
  const int selected = context.current();
  if (!JUV_USE("SRECHT", "SRECHT_S", {"SRECHTK1"}, "SHARED",
               PublicVars().Tonvera + R"(\ALLGEM\DATEN\)")) {
    MELDUNG({.lines = {"Fehler Neueintrag Fenster/Zugangsprüfung:", std::string(right),
                       "Bitte Service informieren!"}});
    (void)context.Select(selected);
    return;
  }
  struct Close {
    plat::table::TableContext& context;
    int selected;
    ~Close() {
      CloseAlias("SRECHT_S");
      (void)context.Select(selected);
    }
  } close{context, selected};
  const long long check = Zugang_NumCode(right, "ALLE");
  const std::string list = FillerText(kRightsListLength);
  AppendOrQuit("SRECHT_S");
  plat::table::WorkArea* area = context.Find("SRECHT_S");
  bool ok = area->Put("PROG_ID", plat::Value(std::string(right))).ok();
  ok = ok && area->Put("ZUGRIFF", plat::Value(static_cast<double>(check))).ok();
  ok = ok && area->Put("RECHTE", plat::Value(list)).ok();
  ok = ok && area->Put("PW_PFLICHT", plat::Value("N")).ok();
  if (!CommitAndUnlock("SRECHT_S") || !ok) {
    MELDUNG({.lines = {"Fehler Neueintrag Fenster/Zugangsprüfung:", std::string(right),
                       "Bitte Service informieren!"}});
  }
}

bool Zugang_ID_Pruefung(std::string_view list) {
  const std::string key = Zugang_GetUserKey(PadR(oMainWindow().User_ID, kKeyLength));
  if (key == "+++") return false;  // no employee row: no list can name him
  for (int k = 1; k <= kRightsSlots; ++k) {
    const size_t start = static_cast<size_t>(4 * k) - 1;  // position 4k, 1-based
    if (start + kKeyLength > list.size()) return false;
    if (list.compare(start, kKeyLength, key) == 0) return true;
  }
  return false;
}

}  // namespace juv
