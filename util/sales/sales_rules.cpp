#include "util/sales/sales_rules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/main_window_config.h"
#include "framework/base/meldung.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"

namespace juv {
namespace {

constexpr long long kLetzteAuftragsnummer = 9999999;  // exclusive bound
constexpr int kLetztePosition = 999;

plat::table::WorkArea& SalesRulesAreaOf(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) {
    MELDUNG({.lines = {"Datei nicht geöffnet: " + std::string(alias), "Abbruch!"},
             .picture = kPictureError});
    QuitFailing();
  }
  return *area;
}

void Select(std::string_view alias) { (void)plat::table::CurrentTableContext().Select(alias); }

std::string SalesRulesText(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = SalesRulesAreaOf(alias).Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

double SalesRulesNumber(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = SalesRulesAreaOf(alias).Get(field);
  return v.ok() && v->IsNumeric() ? v->AsNumber() : 0;
}

// A stored two-decimal amount as whole cents.
long long Cents(double amount) { return std::llround(amount * 100); }

void SalesRulesPut(std::string_view alias, std::string_view field, const plat::Value& value) {
  if (!SalesRulesAreaOf(alias).Put(field, value).ok()) {
    MELDUNG({.lines = {"Fehler beim Schreiben: " + std::string(alias) + "->" + std::string(field),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

void SalesRulesCommit(std::string_view alias) {
  Select(alias);
  if (!SalesRulesAreaOf(alias).Commit().ok()) {
    MELDUNG({.lines = {"Fehler beim Speichern: " + std::string(alias),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

[[noreturn]] void SalesRulesFatal(std::vector<std::string> lines, int picture = kPictureError) {
  MELDUNG({.lines = std::move(lines), .picture = picture});
  QuitFailing();
}

bool AtEnd(std::string_view alias) { return SalesRulesAreaOf(alias).eof(); }

void SkipOrder1(std::string_view alias) {
  Select(alias);
  (void)SalesRulesAreaOf(alias).SetOrder(1);
  (void)SalesRulesAreaOf(alias).Skip(1);
}

// net = INT(gross x 10000 / (100 + rate) + r) / 100, on the gross in cents.
long long NetCentsOfGross(long long gross_cents, double rate) {
  const double r = gross_cents < 0 ? -0.5 : 0.5;
  return static_cast<long long>(
      std::trunc(static_cast<double>(gross_cents) * 100.0 / (100 + rate) + r));
}

std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The text behind `keyword` up to the first blank; nullopt without a blank.
std::optional<std::string> ValueToBlank(std::string_view text, size_t behind) {
  const size_t blank = text.find(' ', behind);
  if (blank == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(behind, blank - behind));
}

// The file lock for numbering. Another workstation holds it only for one
// append, so a few quiet attempts come first; then the user decides.
[[nodiscard]] bool LockTable(plat::table::WorkArea& area, std::string_view alias) {
  constexpr int kQuietAttempts = 200;
  for (int attempt = 1;; ++attempt) {
    plat::Result<bool> locked = area.LockFile();
    if (locked.ok() && *locked) return true;
    if (attempt < kQuietAttempts) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (MELDUNG(
            {.lines = {"Konflikt DateiSperre(" + std::string(alias) + ")!",
                       "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
             .buttons = {{kKeyReturn, "~OK"}, {kKeyEsc, "~Abbruch"}},
             .picture = kPictureWarning}) != kKeyReturn) {
      return false;
    }
    attempt = 0;
  }
}

}  // namespace

// ---- new orders and positions ---------------------------------------------

bool Vl_Vertrieb_Funktionen::Auftrag_Neu(std::string_view alias, bool ask) {
  if (ask && MELDUNG({.lines = {"Neuen Auftrag anlegen?"},
                      .buttons = {{kKeyReturn, "~Ja"}, {kKeyEsc, "~Nein"}},
                      .picture = kPictureQuestion}) != kKeyReturn) {
    return false;
  }
  plat::table::WorkArea& area = SalesRulesAreaOf(alias);
  Select(alias);
  // Held from reading the last number to the append: nobody else can take it.
  if (!LockTable(area, alias)) return false;
  struct Release {
    plat::table::WorkArea& area;
    ~Release() { (void)area.Unlock(); }
  };
  std::string nummer = "0000001";
  {
    Release release{area};
    (void)area.SetOrder(1);
    (void)area.GoBottom();
    if (!area.eof()) {
      const long long next =
          static_cast<long long>(plat::xbase::Val(SalesRulesText(alias, "AUFTRAG"))) + 1;
      if (next >= kLetzteAuftragsnummer) {
        MELDUNG({.lines = {"Keine Nummern mehr frei: bitte Service anfordern! ABBRUCH"}});
        QuitFailing();
      }
      nummer = plat::xbase::StrZero(static_cast<double>(next), 7);
    }
    if (!area.AppendBlank().ok()) {
      SalesRulesFatal(
          {"FEHLER SatzNeu(" + std::string(alias) + ")!", "bitte Service anfordern! ABBRUCH!"},
          kPictureNone);
    }
    SalesRulesPut(alias, "AUFTRAG", nummer);
    SalesRulesPut(alias, "AUFTRDAT", plat::os::Today());
    SalesRulesPut(alias, "KDBESTNR", "Daten übernommen");
    SalesRulesPut(alias, "WAEHRUNG", oMainWindow().cWaehrung);
    SalesRulesPut(alias, "PORT_ID", oMainWindow().PORT_ID);
    SalesRulesPut(alias, "BAGABR", "N");
    SalesRulesPut(alias, "MWSTBER", "N");
    SalesRulesCommit(alias);
  }
  // The file lock went with the release; the new record stays locked for
  // the caller, as an append through SATZNEU leaves it.
  (void)area.LockRecord();
  return true;
}

bool Vl_Vertrieb_Funktionen::Position_Neu(std::string_view alias, std::string_view auftrag,
                                          int position) {
  plat::table::WorkArea& area = SalesRulesAreaOf(alias);
  Select(alias);
  if (!LockTable(area, alias)) return false;
  struct Release {
    plat::table::WorkArea& area;
    ~Release() { (void)area.Unlock(); }
  };
  std::string nummer;
  {
    Release release{area};
    if (position != 0) {
      nummer = plat::xbase::StrZero(position, 3);
      if (LESEN(alias, 1, std::string(auftrag) + nummer)) {
        SalesRulesFatal({"Programmfehler!",
                         "Position soll beu erzeugt werden, existiert aber schon.",
                         "Auftrag/Position: " + std::string(auftrag) + "/" + nummer,
                         "Abbruch - bitte Service anfordern!"});
      }
    } else {
      (void)LESEN(alias, 1, std::string(auftrag) + std::string(1, '\xFE'));
      if (area.eof()) {
        (void)area.GoBottom();
      } else {
        (void)area.Skip(-1);
      }
      int next = 1;
      if (!area.bof() && !area.eof() && SalesRulesText(alias, "AUFTRAG") == auftrag) {
        const int last = static_cast<int>(plat::xbase::Val(SalesRulesText(alias, "POSITION")));
        if (last >= kLetztePosition) {
          MELDUNG({.lines = {"Fehler!", "Das Programm versucht eine neue Position anzulegen,",
                             "der Auftrag enthält aber schon 999 Positionen!"},
                   .picture = kPictureWarning});
          return false;
        }
        next = last + 1;
      }
      nummer = plat::xbase::StrZero(next, 3);
    }
    Select(alias);
    if (!area.AppendBlank().ok()) {
      SalesRulesFatal(
          {"FEHLER SatzNeu(" + std::string(alias) + ")!", "bitte Service anfordern! ABBRUCH!"},
          kPictureNone);
    }
    SalesRulesPut(alias, "AUFTRAG", std::string(auftrag));
    SalesRulesPut(alias, "POSITION", nummer);
    SalesRulesCommit(alias);
  }
  (void)area.LockRecord();
  return true;
}

// ---- VAT ------------------------------------------------------------------

bool Vl_Vertrieb_Funktionen::MwStBerechnung_fuer_Konto(std::string_view konto) {
  if (!LESEN("SKUND", 1, std::string(konto))) return true;
  const std::string kfz = SalesRulesText("SKUND", "KFZ");
  if (kfz == "   ") return true;
  if (!LESEN("SLAND", 1, kfz)) {
    SalesRulesFatal({"Unbekanntes KFZ-Kz in Anschrift: " + SalesRulesText("SKUND", "KONTO") + "!",
                     "Bitte korrigieren - Abbruch!"});
  }
  if (SalesRulesText("SLAND", "EUMITGL") != "J") return false;
  return plat::xbase::AllTrim(SalesRulesText("SKUND", "USTID")).empty();
}

double Vl_Vertrieb_Funktionen::Get_MwStProzent(std::string_view code) {
  if (!LESEN("STEXTE", 1, "MWS" + std::string(code))) {
    std::string auftrag;
    if (plat::table::CurrentTableContext().Find("VAUFT0") != nullptr)
      auftrag = SalesRulesText("VAUFT0", "AUFTRAG");
    SalesRulesFatal({"Daten-Fehler: MwSt-Kz ungültig: >" + std::string(code) + "<!",
                     "Bitte Software-Service anfordern!", "Auftrag: " + auftrag,
                     "Das Programm bricht ab..."});
  }
  std::string bez = SalesRulesText("STEXTE", "BEZ");
  for (char& c : bez) {
    if (c == ',') c = '.';
  }
  return plat::xbase::Val(bez);
}

double Vl_Vertrieb_Funktionen::Get_NettoBetrag(double brutto, double rate) {
  if (!(rate > 0 && rate < 100)) return brutto;
  const double r = brutto < 0 ? -0.5 : 0.5;
  return std::trunc(brutto / (100 + rate) * 10000 + r) / 100;
}

std::string Vl_Vertrieb_Funktionen::FindMwStKz(double rate, bool quit_without_code) {
  (void)LESEN("STEXTE", 1, "MWS");
  while (!AtEnd("STEXTE") && SalesRulesText("STEXTE", "ART") == "MWS") {
    if (plat::xbase::Val(SalesRulesText("STEXTE", "BEZ").substr(0, 5)) == rate)
      return SalesRulesText("STEXTE", "KZ");
    SkipOrder1("STEXTE");
  }
  if (quit_without_code) {
    SalesRulesFatal({"Daten-Fehler: kein MwSt-Kz mit MwSt-Satz:" +
                         plat::xbase::Transform(plat::Value(rate), "@E 999.99") + " % gefunden!",
                     "Bitte Software-Service anfordern!", "Das Programm bricht ab..."});
  }
  return "   ";
}

// ---- order totals and shipping --------------------------------------------

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::AuftragsSummenBerechnen(
    std::string_view auftrag, std::string_view alias, bool versand, std::optional<double> netto) {
  const std::string aktiv = SalesRulesText(alias, "AUFTRAG");
  if (aktiv != auftrag) {
    SalesRulesFatal({"Fehlerhafter Aufruf ::AuftragsSummenBerechnen()",
                     "Auftragsnummer stimmt nicht mit aktivem Satz überein:",
                     "Auftrag: " + std::string(auftrag), "aktiv: " + aktiv,
                     "Datei: " + std::string(alias), "Abbruch!"});
  }
  if (netto) {
    Versand_Berechnen(alias, netto);
  } else if (versand) {
    Versand_Berechnen(alias);
  }

  struct Gruppe {
    std::string kz;
    double satz = 0;
    long long netto = 0;
    long long mwst = 0;
    long long brutto = 0;
    bool frei() const { return kz == "   " && satz == 0; }
  };
  Gruppe gruppen[2];
  gruppen[0].kz = Pad(SalesRulesText(alias, "VSMWSTKZ"), 3);
  gruppen[0].satz = SalesRulesNumber(alias, "VSMWSTSATZ");
  gruppen[0].netto = Cents(SalesRulesNumber(alias, "VSNETTO"));
  gruppen[0].brutto = Cents(SalesRulesNumber(alias, "VSBRUTTO"));
  gruppen[0].mwst = gruppen[0].brutto - gruppen[0].netto;
  gruppen[1].kz = "   ";

  double gewicht = 0;
  int anzahl = 0;
  const std::string key = SalesRulesText(alias, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && SalesRulesText("VAUFT1", "AUFTRAG") == key) {
    const std::string kz = Pad(SalesRulesText("VAUFT1", "MWSTKZ"), 3);
    const double satz = SalesRulesNumber("VAUFT1", "MWSTPROZ");
    Gruppe* gruppe = nullptr;
    for (Gruppe& g : gruppen) {
      if (g.kz == kz && g.satz == satz) {
        gruppe = &g;
        break;
      }
      if (g.frei()) {
        g.kz = kz;
        g.satz = satz;
        gruppe = &g;
        break;
      }
    }
    if (gruppe == nullptr) {
      SalesRulesFatal(
          {"*** Schwerwiegender Datenfehler ***",
           "In der Rechnung tauchen mehr als 2 MwSt-Sätze/-Kz auf.",
           "Das deutet auf falsche Stammdaten (Artikel) hin,",
           "oder Sie haben manuell zu viele MwSt-Sätze eingegeben.",
           "Fehler aufgetreten bei Position: " + SalesRulesText("VAUFT1", "POSITION"),
           "MwSt-Kz/-Satz     >" + kz + "< " + plat::xbase::Str(satz, 6, 2),
           "MwSt-Kz/-Satz (1) >" + gruppen[0].kz + "< " + plat::xbase::Str(gruppen[0].satz, 6, 2),
           "MwSt-Kz/-Satz (2) >" + gruppen[1].kz + "< " + plat::xbase::Str(gruppen[1].satz, 6, 2),
           "Bitte Service anfordern!", "Das Programm bricht ab..."});
    }
    const long long net = Cents(SalesRulesNumber("VAUFT1", "SUMNET"));
    const long long brut = Cents(SalesRulesNumber("VAUFT1", "SUMBRUT"));
    gruppe->netto += net;
    gruppe->mwst += brut - net;
    gruppe->brutto += brut;
    gewicht += SalesRulesNumber("VAUFT1", "GEWICHT");
    ++anzahl;
    SkipOrder1("VAUFT1");
  }

  SalesRulesPut(alias, "GEWICHT", gewicht);
  SalesRulesPut(alias, "ANZPOS", anzahl);
  long long abs[2];
  long long summe = 0;
  long long gerechnet = 0;
  for (int i = 0; i < 2; ++i) {
    const long long net = NetCentsOfGross(gruppen[i].brutto, gruppen[i].satz);
    abs[i] = gruppen[i].brutto - net;
    const std::string n = std::to_string(i + 1);
    SalesRulesPut(alias, "SUMNET" + n, static_cast<double>(net) / 100);
    SalesRulesPut(alias, "MWSTKZ" + n, gruppen[i].kz);
    SalesRulesPut(alias, "MWSTSATZ" + n, gruppen[i].satz);
    SalesRulesPut(alias, "MWSTABS" + n, static_cast<double>(abs[i]) / 100);
    summe += gruppen[i].brutto;
    gerechnet += gruppen[i].netto + abs[i];
  }
  SalesRulesPut(alias, "SUMBRUT", static_cast<double>(summe) / 100);
  SalesRulesPut(alias, "RUNDDIFF", static_cast<double>(summe - gerechnet) / 100);
  SalesRulesCommit(alias);
  return *this;
}

double Vl_Vertrieb_Funktionen::OLB_Versandkosten(std::string_view /*konto*/, double /*gewicht*/) {
  return 0;
}

void Vl_Vertrieb_Funktionen::Versand_Berechnen(std::string_view alias,
                                               std::optional<double> netto) {
  AuftragsArt_Init(SalesRulesText(alias, "AUFTRART"));
  auto schreiben = [&](const std::string& konto, long long brutto, long long net,
                       const std::string& kz, double satz) {
    SalesRulesPut(alias, "VSKONTO", Pad(konto, 10));
    SalesRulesPut(alias, "VSBRUTTO", static_cast<double>(brutto) / 100);
    SalesRulesPut(alias, "VSNETTO", static_cast<double>(net) / 100);
    SalesRulesPut(alias, "VSMWSTKZ", Pad(kz, 3));
    SalesRulesPut(alias, "VSMWSTSATZ", satz);
    SalesRulesCommit(alias);
  };
  if (!AuftArt(kAuftArtFakt).AsLogical()) {
    schreiben("", 0, 0, "   ", 0);
    return;
  }
  long long betrag = 0;
  bool rechnen = false;
  if (netto) {
    betrag = Cents(*netto);
  } else if (AuftArt(kAuftArtAuto).AsLogical()) {
    // The stored net, so that a second call gives the same amounts.
    betrag = Cents(SalesRulesNumber(alias, "VSNETTO"));
  } else if (AuftArt(kAuftArtVorzeichen).AsNumber() == -1) {
    betrag = 0;
  } else {
    rechnen = true;
  }

  struct Zeile {
    std::string kz;
    long long netto;
  };
  std::vector<Zeile> mwst;
  long long brutto_summe = 0;
  const std::string key = SalesRulesText(alias, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && SalesRulesText("VAUFT1", "AUFTRAG") == key) {
    brutto_summe += Cents(SalesRulesNumber("VAUFT1", "SUMBRUT"));
    const std::string kz = SalesRulesText("VAUFT1", "MWSTKZ");
    const long long net = Cents(SalesRulesNumber("VAUFT1", "SUMNET"));
    bool gefunden = false;
    for (Zeile& z : mwst) {
      if (z.kz == kz) {
        z.netto += net;
        gefunden = true;
        break;
      }
    }
    if (!gefunden) mwst.push_back({kz, net});
    SkipOrder1("VAUFT1");
  }

  if (rechnen) {
    double grenze = 999999;
    plat::Result<plat::Value> lieferweg = SalesRulesAreaOf(alias).Get("LIEFERWEG");
    if (lieferweg.ok() && lieferweg->IsChar() &&
        LESEN("STEXTE", 1, "LFW" + lieferweg->AsString())) {
      const std::string bez2 = SalesRulesText("STEXTE", "BEZ2");
      const size_t at = bez2.find("FREI>");
      if (at != std::string::npos) {
        size_t end = at + 5;
        while (end < bez2.size() && ((bez2[end] >= '0' && bez2[end] <= '9') || bez2[end] == '.'))
          ++end;
        const double limit = plat::xbase::Val(bez2.substr(at + 5, end - at - 5));
        if (limit < grenze) grenze = limit;
      }
    }
    if (brutto_summe < Cents(grenze)) {
      betrag = Cents(
          OLB_Versandkosten(SalesRulesText(alias, "RGEMPF"), SalesRulesNumber(alias, "GEWICHT")));
    }
  }

  const std::string vs_kz = SalesRulesText(alias, "VSMWSTKZ");
  if (mwst.empty() && LESEN("STEXTE", 1, "MWS" + vs_kz)) mwst.push_back({vs_kz, 0});
  if (betrag != 0 && mwst.empty()) {
    if (SalesRulesText(alias, "MWSTBER") == "J") {
      if (!LESEN("STEXTE", 1, "MWSE07")) {
        SalesRulesFatal({"Ungültiges MwSt-Kennzeichen ermässigter Satz!", "MwSt-Kz: E07",
                         "Programm bricht ab - bitte Service anfordern..."});
      }
      if (!LESEN("STEXTE", 1, "MWSV19")) {
        SalesRulesFatal({"Ungültiges MwSt-Kennzeichen voller Satz!", "MwSt-Kz: V19",
                         "Programm bricht ab - bitte Service anfordern..."});
      }
      const int key_code =
          MELDUNG({.lines = {"Berechnung Versandkosten ohne Positionen:",
                             "Soll der ermäßigte oder volle MwSt-Satz berechnet werden?"},
                   .buttons = {{kKeyReturn, "~Ermäßigt"}, {10, "~Voll"}},
                   .picture = kPictureQuestion});
      mwst.push_back({key_code == 10 ? "V19" : "E07", 0});
    } else {
      const std::string ohne = oMainWindow().cMwStKz_Ohne;
      if (!LESEN("STEXTE", 1, "MWS" + ohne)) {
        SalesRulesFatal({"Ungültiges MwSt-Kennzeichen 'ohne Steuer'!", "MwSt-Kz: " + ohne,
                         "Programm bricht ab - bitte Service anfordern..."});
      }
      mwst.push_back({ohne, 0});
    }
  }

  std::string konto;
  std::string kz = "   ";
  double satz = 0;
  long long net = 0;
  long long brutto = 0;
  if (betrag != 0) {
    const Zeile* groesste = &mwst.front();
    for (const Zeile& z : mwst) {
      if (z.netto > groesste->netto) groesste = &z;
    }
    kz = groesste->kz;
    satz = Get_MwStProzent(kz);
    net = betrag;
    // INT(net x (100 + rate) + 0.5) / 100 on the net in cents.
    brutto =
        static_cast<long long>(std::trunc(static_cast<double>(net) * (100 + satz) / 100 + 0.5));
    konto = Get_ErloesKonto(alias, "VERSAND   ", satz);
    if (plat::xbase::AllTrim(konto).empty()) {
      SalesRulesFatal({"Fehler beim Ermitteln des Versandkontos!", "MwSt-Kz: " + kz,
                       "Programm bricht ab - bitte Service anfordern..."});
    }
  }
  schreiben(konto, brutto, net, kz, satz);
}

std::string Vl_Vertrieb_Funktionen::Get_ErloesKonto(std::string_view alias, std::string_view typ,
                                                    double rate) {
  if (!LESEN("FBEKTT", 1, std::string(typ))) {
    SalesRulesFatal({"Daten-/Programmfehler Get_ErloesKonto():",
                     "Erlöskonten-Typ unbekannt: " + std::string(typ),
                     "Bitte Service anfordern - Abbruch!"});
  }
  const std::string rgempf = SalesRulesText(alias, "RGEMPF");
  if (!LESEN("SKUND", 1, rgempf)) SalesRulesFatal({"Konto: " + rgempf + " nicht gefunden...."});
  const std::string kfz = SalesRulesText("SKUND", "KFZ");
  std::string prefix = "INL_";
  if (kfz != "   ") {
    if (!LESEN("SLAND", 1, kfz)) {
      SalesRulesFatal({"Länderkennzeichen Konto: " + rgempf + " ungültig!", "KFZ-Kz: >" + kfz + "<",
                       "Erlöskonto kann nicht ermittelt werden!", "Abbruch - bitte korrigieren!"});
    }
    prefix = SalesRulesText("SLAND", "EUMITGL") == "J" ? "EU_" : "NONEG_";
  }
  const std::string column = prefix + plat::xbase::StrZero(std::round(rate * 100), 4);
  static const char* const kColumns[] = {"INL_0700", "INL_1900", "EU_0000",
                                         "EU_0700",  "EU_1900",  "NONEG_0000"};
  bool bekannt = false;
  for (const char* c : kColumns) bekannt = bekannt || column == c;
  if (!bekannt) return "9999999999";
  return SalesRulesText("FBEKTT", column);
}

// ---- payment terms ----------------------------------------------------------

ZahlArtBedingungen Vl_Vertrieb_Funktionen::ZahlArtRead(std::string_view code,
                                                       std::optional<std::string_view> konto) {
  ZahlArtBedingungen b;
  if (!LESEN("STEXTE", 1, "ZAZ" + std::string(code))) return b;
  const std::string bez2 = SalesRulesText("STEXTE", "BEZ2");
  const size_t art = bez2.find("ART=");
  if (art == std::string::npos) {
    MELDUNG({.lines = {"Zahlungsart: " + std::string(code) + " ART-Eintrag fehlt in STEXTE..."}});
    return b;
  }
  static const char* const kArten[] = {
      "BAG", "STD", "EINZUG", "NN", "GUTSCHRIFT", "BEZAHLT", "GUTSCHRIFT/BAG", "KARTE", "PAYPAL"};
  const std::optional<std::string> wert = ValueToBlank(plat::xbase::Upper(bez2), art + 4);
  bool gueltig = false;
  if (wert) {
    const std::string trimmed = plat::xbase::AllTrim(*wert);
    for (const char* a : kArten) gueltig = gueltig || trimmed == a;
  }
  if (!gueltig) {
    MELDUNG(
        {.lines = {"Zahlungsart: " + std::string(code) + " ART-Eintrag fehlerhaft in STEXTE..."}});
    return b;
  }
  b.cArt = plat::xbase::AllTrim(*wert);
  auto number = [&](std::string_view keyword, bool comma, double& out) {
    const size_t at = bez2.find(keyword);
    if (at == std::string::npos) return;
    std::optional<std::string> v = ValueToBlank(bez2, at + keyword.size());
    if (!v || v->empty()) return;
    if (comma) {
      for (char& c : *v) {
        if (c == ',') c = '.';
      }
    }
    out = plat::xbase::Val(*v);
  };
  number("NETTOTAGE=", false, b.nNettoTage);
  number("SKONTOTAGE=", false, b.nSkontoTage);
  number("SKONTO=", true, b.nSkonto);

  if (bez2.find("[VARIABEL]") != std::string::npos && konto) {
    auto take = [&] {
      b.nNettoTage = SalesRulesNumber("SKUND", "ZAHLNETTO");
      b.nSkontoTage = SalesRulesNumber("SKUND", "ZAHLSKTAG");
      b.nSkonto = SalesRulesNumber("SKUND", "ZAHLSKPROZ");
    };
    plat::table::WorkArea& skund = SalesRulesAreaOf("SKUND");
    if (SalesRulesText("SKUND", "KONTO") == *konto) {
      take();
    } else {
      const plat::table::RecNo former = skund.recno();
      if (LESEN("SKUND", 1, std::string(*konto))) take();
      Select("SKUND");
      (void)skund.Goto(former);
    }
  }

  const size_t fix = bez2.find("FIXTAG=");
  if (fix != std::string::npos) {
    // Any day past 31 is the month's last; a longer number must not
    // overflow the conversion.
    const int tag =
        static_cast<int>(std::clamp(plat::xbase::Val(bez2.substr(fix + 7)), -1.0, 99.0));
    const plat::Date heute = plat::os::Today();
    int monat = heute.month();
    int jahr = heute.year();
    if (heute.day() >= tag) {
      if (++monat > 12) {
        monat = 1;
        ++jahr;
      }
    }
    // A day the month lacks is that month's last day.
    const plat::Date erster = plat::Date::FromYmd(jahr, monat, 1);
    const plat::Date naechster =
        monat == 12 ? plat::Date::FromYmd(jahr + 1, 1, 1) : plat::Date::FromYmd(jahr, monat + 1, 1);
    const int letzter = naechster - erster;
    const plat::Date faellig = plat::Date::FromYmd(jahr, monat, std::clamp(tag, 1, letzter));
    b.nNettoTage = faellig - heute;
    b.nSkontoTage = b.nNettoTage;
  }
  return b;
}

std::string Vl_Vertrieb_Funktionen::ZahlArt_Ersatz(std::string_view code, std::string_view rules) {
  const std::string result(code);
  const std::string gesucht = plat::xbase::AllTrim(code);
  if (gesucht.empty() || !LESEN("STEXTE", 1, "ZAZ" + std::string(rules))) return result;
  const std::string bez2 = SalesRulesText("STEXTE", "BEZ2");
  const size_t at = bez2.find(gesucht + "->");
  if (at == std::string::npos) return result;
  const std::optional<std::string> ziel = ValueToBlank(bez2, at + gesucht.size() + 2);
  if (ziel) {
    const std::string padded = Pad(*ziel, 3);
    if (LESEN("STEXTE", 1, "ZAZ" + padded)) return padded;
  }
  MELDUNG({.lines = {"Fehler in der Verschlüsselung für den Ersatz einer",
                     "(vorgeschriebenen) Zahlungsart in der Zahlungsart " + result,
                     plat::xbase::AllTrim(bez2), "Bitte Service informieren!"},
           .picture = kPictureError});
  return result;
}

// ---- back orders ------------------------------------------------------------

void Vl_Vertrieb_Funktionen::Vormerker_Action(std::string_view action, std::string_view vormer,
                                              std::string_view kopf, std::string_view zeile,
                                              std::string_view auftrag, std::string_view position) {
  const bool check = action == "CHECK";
  if (!check && action != "LÖSCHEN") {
    SalesRulesFatal({"Programmfehler: Falscher Aufruf Vormerker_Action()",
                     "cAction= " + std::string(action), "Auftrag/Position ungleich -  Abbruch!"});
  }
  const bool gefunden = LESEN(vormer, 1, std::string(auftrag) + std::string(position));
  if (gefunden) {
    Select(vormer);
    while (!SATZSPERRE(vormer)) {
      MELDUNG(
          {.lines = {"Konflikt SatzSperre(" + std::string(vormer) + ")!",
                     "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
           .picture = kPictureWarning});
    }
  }
  auto loeschen = [&] {
    Select(vormer);
    (void)SalesRulesAreaOf(vormer).Delete();
    if (!CommitAndUnlock(vormer)) {
      SalesRulesFatal(
          {"Fehler beim Speichern: " + std::string(vormer), "Abbruch - bitte Service anfordern!"});
    }
  };
  if (!check) {
    if (gefunden) loeschen();
    return;
  }
  if (SalesRulesText(kopf, "AUFTRAG") != auftrag || SalesRulesText(zeile, "POSITION") != position) {
    if (gefunden) (void)SalesRulesAreaOf(vormer).Unlock();
    SalesRulesFatal({"Programmfehler: Falscher Aufruf Vormerker_Action()",
                     "Auftrag/Position ungleich -  Abbruch!"});
  }
  if (SalesRulesText(zeile, "VORMERKER") == "J") {
    if (!gefunden && !SATZNEU(vormer)) {
      SalesRulesFatal({"Fehler SatzNeu(" + std::string(vormer) + ")",
                       "Abbruch - bitte sofoert Service anfordern!"});
    }
    Select(vormer);
    SalesRulesPut(vormer, "AUFTRAG", std::string(auftrag));
    SalesRulesPut(vormer, "POSITION", std::string(position));
    SalesRulesPut(vormer, "RGEMPF", SalesRulesText(kopf, "RGEMPF"));
    SalesRulesPut(vormer, "ARTIKELNR", SalesRulesText(zeile, "ARTIKELNR"));
    SalesRulesPut(vormer, "MENGEBEREC", SalesRulesNumber(zeile, "MENGEBEREC"));
    SalesRulesPut(vormer, "PARTIE", SalesRulesText(zeile, "PARTIE"));
    SalesRulesPut(vormer, "AUFTRART", SalesRulesText(kopf, "AUFTRART"));
    if (!CommitAndUnlock(vormer)) {
      SalesRulesFatal(
          {"Fehler beim Speichern: " + std::string(vormer), "Abbruch - bitte Service anfordern!"});
    }
  } else if (gefunden) {
    loeschen();
  }
  Select(vormer);
}

// ---- statistics and stock --------------------------------------------------

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::VSTATE_Schreiben(std::string_view auftrag,
                                                                 std::string_view kopf,
                                                                 std::string_view statistik) {
  if (SalesRulesText(kopf, "AUFTRAG") != auftrag) {
    SalesRulesFatal({"Programmfehler!", "Aufruf Vl_Vertrieb_Funktionen:VSTATE_Schreiben() bei ",
                     "falsch positioniertem Auftrag - Abbruch!",
                     "Auftrag Soll: " + std::string(auftrag),
                     "Auftrag Ist: " + SalesRulesText(kopf, "AUFTRAG")});
  }
  const bool ampel = !oMainWindow().lBusy;
  if (ampel) Ampel("ROT", "VSTATE...");
  AuftragsArt_Init(SalesRulesText(kopf, "AUFTRART"));
  const double vorzeichen = AuftArt(kAuftArtVorzeichen).AsNumber();
  // Locks the row `key` the area stands on; false when it went meanwhile
  // (the seek for it then stands on the next row, which is not this one).
  auto sperren = [&](const std::string& key) {
    while (!SATZSPERRE(statistik)) {
      MELDUNG(
          {.lines = {"Konflikt SatzSperre(" + std::string(statistik) + ")!",
                     "Bitte klicken Sie so oft OK, bis diese Meldung nicht", "mehr erscheint..."},
           .picture = kPictureInfo});
      if (!LESEN(statistik, 1, key)) return false;
    }
    return true;
  };
  plat::Result<plat::Value> rgdat = SalesRulesAreaOf(kopf).Get("RGDAT");
  const bool berechnet = rgdat.ok() && rgdat->IsDate() && !rgdat->AsDate().empty();
  const plat::Value datum = berechnet ? *rgdat : *SalesRulesAreaOf(kopf).Get("LSDAT");

  std::string geschrieben;
  int gelaufen = 0;
  const std::string key = SalesRulesText(kopf, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && SalesRulesText("VAUFT1", "AUFTRAG") == key) {
    const std::string position = SalesRulesText("VAUFT1", "POSITION");
    Ampel("ROT", "VSTATE..." + position);
    PositionsArt_Init(SalesRulesText("VAUFT1", "POSART"));
    const bool lager = SalesRulesText("VAUFT1", "LAGERBEW") == "J";
    const double sumnet = SalesRulesNumber("VAUFT1", "SUMNET");
    if (lager || (berechnet && sumnet != 0)) {
      geschrieben += position + "/";
      if ((!LESEN(statistik, 1, key + position) || !sperren(key + position)) &&
          !SATZNEU(statistik)) {
        SalesRulesFatal({"Fehler SatzNeu(" + std::string(statistik) + ")!",
                         "Abbruch - bitte Service anfordern!"},
                        kPictureWarning);
      }
      double frei = SalesRulesNumber("VAUFT1", "PARTIE");
      double berec = SalesRulesNumber("VAUFT1", "MENGEBEREC");
      if (PosArt(kPosArtVerkauf).AsNumber() == 0) {
        frei += berec;
        berec = 0;
      }
      if (!lager) frei = berec = 0;
      SalesRulesPut(statistik, "AUFTRAG", key);
      SalesRulesPut(statistik, "POSITION", position);
      SalesRulesPut(statistik, "RGEMPF", *SalesRulesAreaOf(kopf).Get("RGEMPF"));
      SalesRulesPut(statistik, "RGNR", *SalesRulesAreaOf(kopf).Get("RGNR"));
      SalesRulesPut(statistik, "ARTIKELNR", *SalesRulesAreaOf("VAUFT1").Get("ARTIKELNR"));
      SalesRulesPut(statistik, "RGDAT", datum);
      SalesRulesPut(statistik, "VKPREIS", *SalesRulesAreaOf("VAUFT1").Get("VKPREIS"));
      SalesRulesPut(statistik, "SUMNET", sumnet * vorzeichen);
      SalesRulesPut(statistik, "RABATT", *SalesRulesAreaOf("VAUFT1").Get("RABATT"));
      SalesRulesPut(statistik, "REISERAB", *SalesRulesAreaOf(kopf).Get("REISERAB"));
      SalesRulesPut(statistik, "ANZBEREC", berec * vorzeichen);
      SalesRulesPut(statistik, "ANZFREI", frei * vorzeichen);
      SalesRulesPut(statistik, "SCHWUND_JN", PosArt(kPosArtSchwund).AsNumber() != 0 ? "J" : "N");
      SalesRulesPut(statistik, "WERBUNG_JN", PosArt(kPosArtWerbung).AsNumber() != 0 ? "J" : "N");
      if (gelaufen % 10 == 0) SalesRulesCommit(statistik);
    }
    ++gelaufen;
    SkipOrder1("VAUFT1");
  }
  SalesRulesCommit(statistik);

  (void)LESEN(statistik, 1, key);
  while (!AtEnd(statistik) && SalesRulesText(statistik, "AUFTRAG") == key) {
    const std::string position = SalesRulesText(statistik, "POSITION");
    if (geschrieben.find(position + "/") == std::string::npos) {
      MELDUNG({.lines = {"MANIPULATION! Position: " + position + " wird aus E-Statistik gelöscht!",
                         "Bitte Service informieren!"},
               .picture = kPictureWarning});
      if (!sperren(key + position)) continue;
      (void)SalesRulesAreaOf(statistik).Delete();
      SalesRulesCommit(statistik);
    }
    SkipOrder1(statistik);
  }
  SalesRulesCommit(statistik);
  (void)SalesRulesAreaOf(statistik).Unlock();
  if (ampel) Ampel("GRÜN");
  return *this;
}

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::Update_ArtikelBestand(double menge, double partie,
                                                                      std::string_view zeile,
                                                                      std::string_view artikel) {
  if (SalesRulesText(artikel, "ARTIKELNR") != SalesRulesText(zeile, "ARTIKELNR")) {
    SalesRulesFatal({"Programmfehler!",
                     "Aufruf Vl_Vertrieb_Funktionen:Update_ArtikelBestand() bei ",
                     "falsch positioniertem Artikel - Abbruch!"});
  }
  const std::string lager = "BESTAND_" + plat::xbase::AllTrim(SalesRulesText(zeile, "LAGER_NR"));
  PositionsArt_Init(SalesRulesText(zeile, "POSART"));
  const double d_berec = menge - SalesRulesNumber(zeile, "MENGEBEREC");
  const double d_frei = partie - SalesRulesNumber(zeile, "PARTIE");
  if (SalesRulesText(zeile, "LAGERBEW") != "J") return *this;
  const double l = PosArt(kPosArtLager).AsNumber();
  const double v = PosArt(kPosArtVerkauf).AsNumber();
  const double f = PosArt(kPosArtFreiEx).AsNumber();
  const double w = PosArt(kPosArtWerbung).AsNumber();
  const double sw = PosArt(kPosArtSchwund).AsNumber();
  auto add = [&](const std::string& field, double amount) {
    SalesRulesPut(artikel, field, SalesRulesNumber(artikel, field) + amount);
  };
  double gebucht = d_berec * l;
  add(lager, d_berec * l);
  add("GESVERKAUF", d_berec * v);
  add("GESFREIEX", d_berec * f);
  add("GESSCHWUND", d_berec * sw);
  add("GESWERBUNG", d_berec * w);
  if (v != 0) {
    add("GESFREIEX", d_frei * v);
    if (sw == 1) {
      add("GESSCHWUND", -d_frei * v);
    } else {
      add(lager, d_frei * l);
      gebucht += d_frei * l;
    }
  }
  SalesRulesCommit(artikel);
  const double bestand = SalesRulesNumber(artikel, lager);
  if (bestand < 0 && gebucht < 0) {
    MELDUNG({.lines = {"ACHTUNG: Der Lagerbestand Artikel: " + SalesRulesText(artikel, "ARTIKELNR"),
                       "ist im Minus!",
                       "Aktueller Bestand: " +
                           plat::xbase::Transform(plat::Value(bestand), "@E 9999,999") + " Ex.",
                       "Jetzt abgebucht: " +
                           plat::xbase::Transform(plat::Value(-gebucht), "@E 9999,999") + " Ex."}});
  }
  return *this;
}

// ---- discounts and language -------------------------------------------------

double Vl_Vertrieb_Funktionen::Rabattermittlung(std::string_view artikelnr, std::string_view konto,
                                                std::string_view auftragsart, double menge) {
  if (!LESEN("SKUND", 1, std::string(konto))) return 0;
  if (!LESEN("VARTIK", 1, std::string(artikelnr))) return 0;
  const std::string kdgr = SalesRulesText("SKUND", "KDGR");
  if (!LESEN("VRABAT", 1, "2" + std::string(artikelnr) + kdgr) &&
      !LESEN("VRABAT", 1,
             "1" + SalesRulesText("VARTIK", "RABATTGR") + kdgr + std::string(7, ' '))) {
    return 0;
  }
  const double normal = SalesRulesNumber("VRABAT", "RABNORMAL");
  const double normal2 = SalesRulesNumber("VRABAT", "RABNORMA2");
  const double nmenge = SalesRulesNumber("VRABAT", "RABNMENGE");
  const double reise = SalesRulesNumber("VRABAT", "RABREISE");
  const double reise2 = SalesRulesNumber("VRABAT", "RABREISE2");
  const double rmenge = SalesRulesNumber("VRABAT", "RABRMENGE");
  AuftragsArt_Init(auftragsart);
  double rabatt = 0;
  if (AuftArt(kAuftArtReise).AsLogical()) {
    rabatt = rmenge != 0 && rmenge <= menge ? reise2 : reise;
  } else {
    rabatt = nmenge != 0 && nmenge <= menge ? normal2 : normal;
  }
  if (AuftArt(kAuftArtNova).AsLogical()) {
    rabatt = rabatt + (100 - rabatt) * (oMainWindow().nNOVA_ZusatzRabatt / 100);
    rabatt = std::trunc(rabatt * 100 + 0.5) / 100;
  }
  return rabatt;
}

std::string GETSPRACHE(std::string_view konto) {
  const std::string alias = std::string(konto) < "5000000" ? "SKUND" : "RKUND";
  if (SalesRulesText(alias, "KONTO") != konto && !LESEN(alias, 1, std::string(konto))) return "D";
  const std::string kfz = SalesRulesText(alias, "KFZ");
  if (kfz == "   " || kfz == "A  " || kfz == "CH ") return "D";
  if (kfz == "F  ") return "F";
  return "E";
}

}  // namespace juv
