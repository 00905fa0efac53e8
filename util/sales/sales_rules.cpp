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

plat::table::WorkArea& AreaOf(std::string_view alias) {
  plat::table::WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) {
    MELDUNG({.lines = {"Datei nicht geöffnet: " + std::string(alias), "Abbruch!"},
             .picture = kPictureError});
    QuitFailing();
  }
  return *area;
}

void Select(std::string_view alias) { (void)plat::table::CurrentTableContext().Select(alias); }

std::string Text(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = AreaOf(alias).Get(field);
  return v.ok() && v->IsChar() ? v->AsString() : std::string();
}

double Number(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = AreaOf(alias).Get(field);
  return v.ok() && v->IsNumeric() ? v->AsNumber() : 0;
}

// A stored two-decimal amount as whole cents.
long long Cents(double amount) { return std::llround(amount * 100); }

void Put(std::string_view alias, std::string_view field, const plat::Value& value) {
  if (!AreaOf(alias).Put(field, value).ok()) {
    MELDUNG({.lines = {"Fehler beim Schreiben: " + std::string(alias) + "->" + std::string(field),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

void Commit(std::string_view alias) {
  Select(alias);
  if (!AreaOf(alias).Commit().ok()) {
    MELDUNG({.lines = {"Fehler beim Speichern: " + std::string(alias),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

[[noreturn]] void Fatal(std::vector<std::string> lines, int picture = kPictureError) {
  MELDUNG({.lines = std::move(lines), .picture = picture});
  QuitFailing();
}

bool AtEnd(std::string_view alias) { return AreaOf(alias).eof(); }

void SkipOrder1(std::string_view alias) {
  Select(alias);
  (void)AreaOf(alias).SetOrder(1);
  (void)AreaOf(alias).Skip(1);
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
  plat::table::WorkArea& area = AreaOf(alias);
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
      const long long next = static_cast<long long>(plat::xbase::Val(Text(alias, "AUFTRAG"))) + 1;
      if (next >= kLetzteAuftragsnummer) {
        MELDUNG({.lines = {"Keine Nummern mehr frei: bitte Service anfordern! ABBRUCH"}});
        QuitFailing();
      }
      nummer = plat::xbase::StrZero(static_cast<double>(next), 7);
    }
    if (!area.AppendBlank().ok()) {
      Fatal({"FEHLER SatzNeu(" + std::string(alias) + ")!", "bitte Service anfordern! ABBRUCH!"},
            kPictureNone);
    }
    Put(alias, "AUFTRAG", nummer);
    Put(alias, "AUFTRDAT", plat::os::Today());
    Put(alias, "KDBESTNR", "Daten übernommen");
    Put(alias, "WAEHRUNG", oMainWindow().cWaehrung);
    Put(alias, "PORT_ID", oMainWindow().PORT_ID);
    Put(alias, "BAGABR", "N");
    Put(alias, "MWSTBER", "N");
    Commit(alias);
  }
  // The file lock went with the release; the new record stays locked for
  // the caller, as an append through SATZNEU leaves it.
  (void)area.LockRecord();
  return true;
}

bool Vl_Vertrieb_Funktionen::Position_Neu(std::string_view alias, std::string_view auftrag,
                                          int position) {
  plat::table::WorkArea& area = AreaOf(alias);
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
        Fatal({"Programmfehler!", "Position soll beu erzeugt werden, existiert aber schon.",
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
      if (!area.bof() && !area.eof() && Text(alias, "AUFTRAG") == auftrag) {
        const int last = static_cast<int>(plat::xbase::Val(Text(alias, "POSITION")));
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
      Fatal({"FEHLER SatzNeu(" + std::string(alias) + ")!", "bitte Service anfordern! ABBRUCH!"},
            kPictureNone);
    }
    Put(alias, "AUFTRAG", std::string(auftrag));
    Put(alias, "POSITION", nummer);
    Commit(alias);
  }
  (void)area.LockRecord();
  return true;
}

// ---- VAT ------------------------------------------------------------------

bool Vl_Vertrieb_Funktionen::MwStBerechnung_fuer_Konto(std::string_view konto) {
  if (!LESEN("SKUND", 1, std::string(konto))) return true;
  const std::string kfz = Text("SKUND", "KFZ");
  if (kfz == "   ") return true;
  if (!LESEN("SLAND", 1, kfz)) {
    Fatal({"Unbekanntes KFZ-Kz in Anschrift: " + Text("SKUND", "KONTO") + "!",
           "Bitte korrigieren - Abbruch!"});
  }
  if (Text("SLAND", "EUMITGL") != "J") return false;
  return plat::xbase::AllTrim(Text("SKUND", "USTID")).empty();
}

double Vl_Vertrieb_Funktionen::Get_MwStProzent(std::string_view code) {
  if (!LESEN("STEXTE", 1, "MWS" + std::string(code))) {
    std::string auftrag;
    if (plat::table::CurrentTableContext().Find("VAUFT0") != nullptr)
      auftrag = Text("VAUFT0", "AUFTRAG");
    Fatal({"Daten-Fehler: MwSt-Kz ungültig: >" + std::string(code) + "<!",
           "Bitte Software-Service anfordern!", "Auftrag: " + auftrag,
           "Das Programm bricht ab..."});
  }
  std::string bez = Text("STEXTE", "BEZ");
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
  while (!AtEnd("STEXTE") && Text("STEXTE", "ART") == "MWS") {
    if (plat::xbase::Val(Text("STEXTE", "BEZ").substr(0, 5)) == rate) return Text("STEXTE", "KZ");
    SkipOrder1("STEXTE");
  }
  if (quit_without_code) {
    Fatal({"Daten-Fehler: kein MwSt-Kz mit MwSt-Satz:" +
               plat::xbase::Transform(plat::Value(rate), "@E 999.99") + " % gefunden!",
           "Bitte Software-Service anfordern!", "Das Programm bricht ab..."});
  }
  return "   ";
}

// ---- order totals and shipping --------------------------------------------

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::AuftragsSummenBerechnen(
    std::string_view auftrag, std::string_view alias, bool versand, std::optional<double> netto) {
  const std::string aktiv = Text(alias, "AUFTRAG");
  if (aktiv != auftrag) {
    Fatal({"Fehlerhafter Aufruf ::AuftragsSummenBerechnen()",
           "Auftragsnummer stimmt nicht mit aktivem Satz überein:",
           "Auftrag: " + std::string(auftrag), "aktiv: " + aktiv, "Datei: " + std::string(alias),
           "Abbruch!"});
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
  gruppen[0].kz = Pad(Text(alias, "VSMWSTKZ"), 3);
  gruppen[0].satz = Number(alias, "VSMWSTSATZ");
  gruppen[0].netto = Cents(Number(alias, "VSNETTO"));
  gruppen[0].brutto = Cents(Number(alias, "VSBRUTTO"));
  gruppen[0].mwst = gruppen[0].brutto - gruppen[0].netto;
  gruppen[1].kz = "   ";

  double gewicht = 0;
  int anzahl = 0;
  const std::string key = Text(alias, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && Text("VAUFT1", "AUFTRAG") == key) {
    const std::string kz = Pad(Text("VAUFT1", "MWSTKZ"), 3);
    const double satz = Number("VAUFT1", "MWSTPROZ");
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
      Fatal({"*** Schwerwiegender Datenfehler ***",
             "In der Rechnung tauchen mehr als 2 MwSt-Sätze/-Kz auf.",
             "Das deutet auf falsche Stammdaten (Artikel) hin,",
             "oder Sie haben manuell zu viele MwSt-Sätze eingegeben.",
             "Fehler aufgetreten bei Position: " + Text("VAUFT1", "POSITION"),
             "MwSt-Kz/-Satz     >" + kz + "< " + plat::xbase::Str(satz, 6, 2),
             "MwSt-Kz/-Satz (1) >" + gruppen[0].kz + "< " + plat::xbase::Str(gruppen[0].satz, 6, 2),
             "MwSt-Kz/-Satz (2) >" + gruppen[1].kz + "< " + plat::xbase::Str(gruppen[1].satz, 6, 2),
             "Bitte Service anfordern!", "Das Programm bricht ab..."});
    }
    const long long net = Cents(Number("VAUFT1", "SUMNET"));
    const long long brut = Cents(Number("VAUFT1", "SUMBRUT"));
    gruppe->netto += net;
    gruppe->mwst += brut - net;
    gruppe->brutto += brut;
    gewicht += Number("VAUFT1", "GEWICHT");
    ++anzahl;
    SkipOrder1("VAUFT1");
  }

  Put(alias, "GEWICHT", gewicht);
  Put(alias, "ANZPOS", anzahl);
  long long abs[2];
  long long summe = 0;
  long long gerechnet = 0;
  for (int i = 0; i < 2; ++i) {
    const long long net = NetCentsOfGross(gruppen[i].brutto, gruppen[i].satz);
    abs[i] = gruppen[i].brutto - net;
    const std::string n = std::to_string(i + 1);
    Put(alias, "SUMNET" + n, static_cast<double>(net) / 100);
    Put(alias, "MWSTKZ" + n, gruppen[i].kz);
    Put(alias, "MWSTSATZ" + n, gruppen[i].satz);
    Put(alias, "MWSTABS" + n, static_cast<double>(abs[i]) / 100);
    summe += gruppen[i].brutto;
    gerechnet += gruppen[i].netto + abs[i];
  }
  Put(alias, "SUMBRUT", static_cast<double>(summe) / 100);
  Put(alias, "RUNDDIFF", static_cast<double>(summe - gerechnet) / 100);
  Commit(alias);
  return *this;
}

double Vl_Vertrieb_Funktionen::OLB_Versandkosten(std::string_view /*konto*/, double /*gewicht*/) {
  return 0;
}

void Vl_Vertrieb_Funktionen::Versand_Berechnen(std::string_view alias,
                                               std::optional<double> netto) {
  AuftragsArt_Init(Text(alias, "AUFTRART"));
  auto schreiben = [&](const std::string& konto, long long brutto, long long net,
                       const std::string& kz, double satz) {
    Put(alias, "VSKONTO", Pad(konto, 10));
    Put(alias, "VSBRUTTO", static_cast<double>(brutto) / 100);
    Put(alias, "VSNETTO", static_cast<double>(net) / 100);
    Put(alias, "VSMWSTKZ", Pad(kz, 3));
    Put(alias, "VSMWSTSATZ", satz);
    Commit(alias);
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
    betrag = Cents(Number(alias, "VSNETTO"));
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
  const std::string key = Text(alias, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && Text("VAUFT1", "AUFTRAG") == key) {
    brutto_summe += Cents(Number("VAUFT1", "SUMBRUT"));
    const std::string kz = Text("VAUFT1", "MWSTKZ");
    const long long net = Cents(Number("VAUFT1", "SUMNET"));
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
    plat::Result<plat::Value> lieferweg = AreaOf(alias).Get("LIEFERWEG");
    if (lieferweg.ok() && lieferweg->IsChar() &&
        LESEN("STEXTE", 1, "LFW" + lieferweg->AsString())) {
      const std::string bez2 = Text("STEXTE", "BEZ2");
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
      betrag = Cents(OLB_Versandkosten(Text(alias, "RGEMPF"), Number(alias, "GEWICHT")));
    }
  }

  const std::string vs_kz = Text(alias, "VSMWSTKZ");
  if (mwst.empty() && LESEN("STEXTE", 1, "MWS" + vs_kz)) mwst.push_back({vs_kz, 0});
  if (betrag != 0 && mwst.empty()) {
    if (Text(alias, "MWSTBER") == "J") {
      if (!LESEN("STEXTE", 1, "MWSE07")) {
        Fatal({"Ungültiges MwSt-Kennzeichen ermässigter Satz!", "MwSt-Kz: E07",
               "Programm bricht ab - bitte Service anfordern..."});
      }
      if (!LESEN("STEXTE", 1, "MWSV19")) {
        Fatal({"Ungültiges MwSt-Kennzeichen voller Satz!", "MwSt-Kz: V19",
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
        Fatal({"Ungültiges MwSt-Kennzeichen 'ohne Steuer'!", "MwSt-Kz: " + ohne,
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
      Fatal({"Fehler beim Ermitteln des Versandkontos!", "MwSt-Kz: " + kz,
             "Programm bricht ab - bitte Service anfordern..."});
    }
  }
  schreiben(konto, brutto, net, kz, satz);
}

std::string Vl_Vertrieb_Funktionen::Get_ErloesKonto(std::string_view alias, std::string_view typ,
                                                    double rate) {
  if (!LESEN("FBEKTT", 1, std::string(typ))) {
    Fatal({"Daten-/Programmfehler Get_ErloesKonto():",
           "Erlöskonten-Typ unbekannt: " + std::string(typ), "Bitte Service anfordern - Abbruch!"});
  }
  const std::string rgempf = Text(alias, "RGEMPF");
  if (!LESEN("SKUND", 1, rgempf)) Fatal({"Konto: " + rgempf + " nicht gefunden...."});
  const std::string kfz = Text("SKUND", "KFZ");
  std::string prefix = "INL_";
  if (kfz != "   ") {
    if (!LESEN("SLAND", 1, kfz)) {
      Fatal({"Länderkennzeichen Konto: " + rgempf + " ungültig!", "KFZ-Kz: >" + kfz + "<",
             "Erlöskonto kann nicht ermittelt werden!", "Abbruch - bitte korrigieren!"});
    }
    prefix = Text("SLAND", "EUMITGL") == "J" ? "EU_" : "NONEG_";
  }
  const std::string column = prefix + plat::xbase::StrZero(std::round(rate * 100), 4);
  static const char* const kColumns[] = {"INL_0700", "INL_1900", "EU_0000",
                                         "EU_0700",  "EU_1900",  "NONEG_0000"};
  bool bekannt = false;
  for (const char* c : kColumns) bekannt = bekannt || column == c;
  if (!bekannt) return "9999999999";
  return Text("FBEKTT", column);
}

// ---- payment terms ----------------------------------------------------------

ZahlArtBedingungen Vl_Vertrieb_Funktionen::ZahlArtRead(std::string_view code,
                                                       std::optional<std::string_view> konto) {
  ZahlArtBedingungen b;
  if (!LESEN("STEXTE", 1, "ZAZ" + std::string(code))) return b;
  const std::string bez2 = Text("STEXTE", "BEZ2");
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
      b.nNettoTage = Number("SKUND", "ZAHLNETTO");
      b.nSkontoTage = Number("SKUND", "ZAHLSKTAG");
      b.nSkonto = Number("SKUND", "ZAHLSKPROZ");
    };
    plat::table::WorkArea& skund = AreaOf("SKUND");
    if (Text("SKUND", "KONTO") == *konto) {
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
  const std::string bez2 = Text("STEXTE", "BEZ2");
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
    Fatal({"Programmfehler: Falscher Aufruf Vormerker_Action()", "cAction= " + std::string(action),
           "Auftrag/Position ungleich -  Abbruch!"});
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
    (void)AreaOf(vormer).Delete();
    if (!CommitAndUnlock(vormer)) {
      Fatal(
          {"Fehler beim Speichern: " + std::string(vormer), "Abbruch - bitte Service anfordern!"});
    }
  };
  if (!check) {
    if (gefunden) loeschen();
    return;
  }
  if (Text(kopf, "AUFTRAG") != auftrag || Text(zeile, "POSITION") != position) {
    if (gefunden) (void)AreaOf(vormer).Unlock();
    Fatal({"Programmfehler: Falscher Aufruf Vormerker_Action()",
           "Auftrag/Position ungleich -  Abbruch!"});
  }
  if (Text(zeile, "VORMERKER") == "J") {
    if (!gefunden && !SATZNEU(vormer)) {
      Fatal({"Fehler SatzNeu(" + std::string(vormer) + ")",
             "Abbruch - bitte sofoert Service anfordern!"});
    }
    Select(vormer);
    Put(vormer, "AUFTRAG", std::string(auftrag));
    Put(vormer, "POSITION", std::string(position));
    Put(vormer, "RGEMPF", Text(kopf, "RGEMPF"));
    Put(vormer, "ARTIKELNR", Text(zeile, "ARTIKELNR"));
    Put(vormer, "MENGEBEREC", Number(zeile, "MENGEBEREC"));
    Put(vormer, "PARTIE", Text(zeile, "PARTIE"));
    Put(vormer, "AUFTRART", Text(kopf, "AUFTRART"));
    if (!CommitAndUnlock(vormer)) {
      Fatal(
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
  if (Text(kopf, "AUFTRAG") != auftrag) {
    Fatal({"Programmfehler!", "Aufruf Vl_Vertrieb_Funktionen:VSTATE_Schreiben() bei ",
           "falsch positioniertem Auftrag - Abbruch!", "Auftrag Soll: " + std::string(auftrag),
           "Auftrag Ist: " + Text(kopf, "AUFTRAG")});
  }
  const bool ampel = !oMainWindow().lBusy;
  if (ampel) Ampel("ROT", "VSTATE...");
  AuftragsArt_Init(Text(kopf, "AUFTRART"));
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
  plat::Result<plat::Value> rgdat = AreaOf(kopf).Get("RGDAT");
  const bool berechnet = rgdat.ok() && rgdat->IsDate() && !rgdat->AsDate().empty();
  const plat::Value datum = berechnet ? *rgdat : *AreaOf(kopf).Get("LSDAT");

  std::string geschrieben;
  int gelaufen = 0;
  const std::string key = Text(kopf, "AUFTRAG");
  (void)LESEN("VAUFT1", 1, key);
  while (!AtEnd("VAUFT1") && Text("VAUFT1", "AUFTRAG") == key) {
    const std::string position = Text("VAUFT1", "POSITION");
    Ampel("ROT", "VSTATE..." + position);
    PositionsArt_Init(Text("VAUFT1", "POSART"));
    const bool lager = Text("VAUFT1", "LAGERBEW") == "J";
    const double sumnet = Number("VAUFT1", "SUMNET");
    if (lager || (berechnet && sumnet != 0)) {
      geschrieben += position + "/";
      if ((!LESEN(statistik, 1, key + position) || !sperren(key + position)) &&
          !SATZNEU(statistik)) {
        Fatal({"Fehler SatzNeu(" + std::string(statistik) + ")!",
               "Abbruch - bitte Service anfordern!"},
              kPictureWarning);
      }
      double frei = Number("VAUFT1", "PARTIE");
      double berec = Number("VAUFT1", "MENGEBEREC");
      if (PosArt(kPosArtVerkauf).AsNumber() == 0) {
        frei += berec;
        berec = 0;
      }
      if (!lager) frei = berec = 0;
      Put(statistik, "AUFTRAG", key);
      Put(statistik, "POSITION", position);
      Put(statistik, "RGEMPF", *AreaOf(kopf).Get("RGEMPF"));
      Put(statistik, "RGNR", *AreaOf(kopf).Get("RGNR"));
      Put(statistik, "ARTIKELNR", *AreaOf("VAUFT1").Get("ARTIKELNR"));
      Put(statistik, "RGDAT", datum);
      Put(statistik, "VKPREIS", *AreaOf("VAUFT1").Get("VKPREIS"));
      Put(statistik, "SUMNET", sumnet * vorzeichen);
      Put(statistik, "RABATT", *AreaOf("VAUFT1").Get("RABATT"));
      Put(statistik, "REISERAB", *AreaOf(kopf).Get("REISERAB"));
      Put(statistik, "ANZBEREC", berec * vorzeichen);
      Put(statistik, "ANZFREI", frei * vorzeichen);
      Put(statistik, "SCHWUND_JN", PosArt(kPosArtSchwund).AsNumber() != 0 ? "J" : "N");
      Put(statistik, "WERBUNG_JN", PosArt(kPosArtWerbung).AsNumber() != 0 ? "J" : "N");
      if (gelaufen % 10 == 0) Commit(statistik);
    }
    ++gelaufen;
    SkipOrder1("VAUFT1");
  }
  Commit(statistik);

  (void)LESEN(statistik, 1, key);
  while (!AtEnd(statistik) && Text(statistik, "AUFTRAG") == key) {
    const std::string position = Text(statistik, "POSITION");
    if (geschrieben.find(position + "/") == std::string::npos) {
      MELDUNG({.lines = {"MANIPULATION! Position: " + position + " wird aus E-Statistik gelöscht!",
                         "Bitte Service informieren!"},
               .picture = kPictureWarning});
      if (!sperren(key + position)) continue;
      (void)AreaOf(statistik).Delete();
      Commit(statistik);
    }
    SkipOrder1(statistik);
  }
  Commit(statistik);
  (void)AreaOf(statistik).Unlock();
  if (ampel) Ampel("GRÜN");
  return *this;
}

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::Update_ArtikelBestand(double menge, double partie,
                                                                      std::string_view zeile,
                                                                      std::string_view artikel) {
  if (Text(artikel, "ARTIKELNR") != Text(zeile, "ARTIKELNR")) {
    Fatal({"Programmfehler!", "Aufruf Vl_Vertrieb_Funktionen:Update_ArtikelBestand() bei ",
           "falsch positioniertem Artikel - Abbruch!"});
  }
  const std::string lager = "BESTAND_" + plat::xbase::AllTrim(Text(zeile, "LAGER_NR"));
  PositionsArt_Init(Text(zeile, "POSART"));
  const double d_berec = menge - Number(zeile, "MENGEBEREC");
  const double d_frei = partie - Number(zeile, "PARTIE");
  if (Text(zeile, "LAGERBEW") != "J") return *this;
  const double l = PosArt(kPosArtLager).AsNumber();
  const double v = PosArt(kPosArtVerkauf).AsNumber();
  const double f = PosArt(kPosArtFreiEx).AsNumber();
  const double w = PosArt(kPosArtWerbung).AsNumber();
  const double sw = PosArt(kPosArtSchwund).AsNumber();
  auto add = [&](const std::string& field, double amount) {
    Put(artikel, field, Number(artikel, field) + amount);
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
  Commit(artikel);
  const double bestand = Number(artikel, lager);
  if (bestand < 0 && gebucht < 0) {
    MELDUNG({.lines = {"ACHTUNG: Der Lagerbestand Artikel: " + Text(artikel, "ARTIKELNR"),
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
  const std::string kdgr = Text("SKUND", "KDGR");
  if (!LESEN("VRABAT", 1, "2" + std::string(artikelnr) + kdgr) &&
      !LESEN("VRABAT", 1, "1" + Text("VARTIK", "RABATTGR") + kdgr + std::string(7, ' '))) {
    return 0;
  }
  const double normal = Number("VRABAT", "RABNORMAL");
  const double normal2 = Number("VRABAT", "RABNORMA2");
  const double nmenge = Number("VRABAT", "RABNMENGE");
  const double reise = Number("VRABAT", "RABREISE");
  const double reise2 = Number("VRABAT", "RABREISE2");
  const double rmenge = Number("VRABAT", "RABRMENGE");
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
  if (Text(alias, "KONTO") != konto && !LESEN(alias, 1, std::string(konto))) return "D";
  const std::string kfz = Text(alias, "KFZ");
  if (kfz == "   " || kfz == "A  " || kfz == "CH ") return "D";
  if (kfz == "F  ") return "F";
  return "E";
}

}  // namespace juv
