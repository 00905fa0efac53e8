#include "util/jobs/service/demo_preparation.h"

#include "framework/access/record_primitives.h"
#include "framework/access/table_open.h"
#include "framework/base/app_quit.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "util/batch/job_outcome.h"

namespace juv {
namespace {

namespace table = plat::table;
using plat::Value;

const std::string kCrLf = "\r\n";
constexpr char kBlank[] = "";
constexpr char kDemoDaten[] = "DEMO-Daten!";

// Closes the tables of a run however it ends; a finished run closes them
// itself in its closing order first.
class OpenTables {
 public:
  OpenTables() = default;
  ~OpenTables() {
    for (auto it = aliases_.rbegin(); it != aliases_.rend(); ++it) CloseAlias(*it);
  }
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;
  void Add(const std::string& alias) { aliases_.push_back(alias); }
  void Close(const std::string& alias) {
    CloseAlias(alias);
    std::erase(aliases_, alias);
  }

 private:
  std::vector<std::string> aliases_;
};

[[noreturn]] void Abbruch(const std::string& zeile) {
  MELDUNG({.lines = {zeile}, .picture = kPictureError});
  NoteJobOutcome(JobOutcome::kFailed);
  APPQUIT();
}

table::WorkArea& AreaOf(const std::string& alias) {
  table::WorkArea* area = table::CurrentTableContext().Find(alias);
  if (area == nullptr) Abbruch("Tabelle " + alias + " nicht geöffnet - Abbruch!");
  return *area;
}

std::string KontoZeile(const std::string& konto) {
  return "Konto " + konto + " nicht vorhanden - Abbruch!";
}
std::string SatzZeile(const std::string& konto, const std::string& tabelle) {
  return "Konto " + konto + " / " + tabelle + " nicht vorhanden - Abbruch!";
}

using Felder = std::vector<std::pair<std::string, Value>>;

void Kontakt(Felder& f, const DemoKontakt& k) {
  f.push_back({"TELEFON", k.telefon});
  f.push_back({"FAX", k.fax});
  f.push_back({"EMAIL", k.email});
  f.push_back({"HOMEPAGE", k.homepage});
}

void Bank(Felder& f, const DemoBank& b) {
  f.push_back({"BANKBLZ", b.blz});
  f.push_back({"BANKNAME", b.name});
  f.push_back({"BANKKTO", b.konto});
}

void Anschrift(Felder& f, const DemoKontakt& k) {
  f.push_back({"STR", k.strasse});
  f.push_back({"PLZ", k.plz});
  f.push_back({"ORT", k.ort});
  f.push_back({"KFZ", "   "});
}

// A customer account of SKUND.
DemoSchritt Kunde(const std::string& konto, const DemoKontakt& k, const std::string& suffix,
                  const std::string& info, const std::string& kart) {
  Felder f = {{"KURZ", k.kurz + suffix},
              {"NAME1", k.name},
              {"NAME2", "Musikalienhandel"},
              {"NAME3", kBlank},
              {"NAME4", kBlank}};
  Anschrift(f, k);
  f.insert(f.end(), {{"INFO", info},
                     {"KART", kart},
                     {"KDGR", kart},
                     {"VERTRETER", "   "},
                     {"VERTPROV", 0},
                     {"BAGMITGL", "N"},
                     {"BAGNR", "     "},
                     {"BAGLIMIT", 0}});
  Bank(f, k.bank1);
  Kontakt(f, k);
  return {.konto = DemoKontoSchreiben{"SKUND", konto, KontoZeile(konto), std::move(f)}};
}

// A participant account of RKUND; `extra` are the fields only this
// account gets.
DemoSchritt Rechteinhaber(const std::string& konto, const DemoKontakt& k, const std::string& kurz,
                          const std::string& name2, const std::string& info,
                          const std::string& kart, plat::Date geboren, const DemoBank& bank,
                          const Felder& extra) {
  Felder f = {
      {"KURZ", kurz}, {"NAME1", k.name}, {"NAME2", name2}, {"NAME3", kBlank}, {"NAME4", kBlank}};
  Anschrift(f, k);
  f.insert(f.end(), {{"INFO", info},
                     {"KART", kart},
                     {"FRMNAME", k.name},
                     {"ABRTEXT", kBlank},
                     {"GEBOREN", geboren},
                     {"GESTORBEN", plat::Date()}});
  Kontakt(f, k);
  Bank(f, bank);
  f.push_back({"STEUERNR", k.steuernr});
  f.insert(f.end(), extra.begin(), extra.end());
  return {.konto = DemoKontoSchreiben{"RKUND", konto, KontoZeile(konto), std::move(f)}};
}

std::string UeberweisungsText() {
  return "Wir überweisen den Auszahlungsbetrag auf Ihr Konto:" + kCrLf + "Konto-Nr.: <KONTO>" +
         kCrLf + "bei <BANKNAME/TRIM> BLZ: <BLZ>";
}

// The balance texts and amounts 0 and 1 as given, 2 to 9 blank and 0.
void Salden(Felder& f, const std::string& text0, double sum0, const std::string& text1,
            double sum1) {
  f.push_back({"SAL_TXT_0", text0});
  f.push_back({"SAL_SUM_0", sum0});
  f.push_back({"SAL_TXT_1", text1});
  f.push_back({"SAL_SUM_1", sum1});
  for (int i = 2; i <= 9; ++i) f.push_back({"SAL_TXT_" + std::to_string(i), kBlank});
  for (int i = 2; i <= 9; ++i) f.push_back({"SAL_SUM_" + std::to_string(i), 0});
}

void Periode(Felder& f, plat::Date heute) {
  const int jahr = heute.year() - 1;
  f.push_back({"ANZMON", 12});
  f.push_back({"ABDATVON", plat::Date::FromYmd(jahr, 1, 1)});
  f.push_back({"ABDATBIS", plat::Date::FromYmd(jahr, 12, 31)});
}

DemoSchritt Einstellung(const std::string& alias, const std::string& konto, Felder f) {
  return {.konto = DemoKontoSchreiben{alias, konto, SatzZeile(konto, alias), std::move(f)}};
}

DemoSchritt Pass(DemoPass pass) { return {.konto = std::nullopt, .pass = pass}; }

DemoVariante Brel(const DemoKontakt& k, plat::Date heute) {
  Felder asbet = {{"MWSTBER", "0"},
                  {"ZAHLART", "UE "},
                  {"EINKOST", 20},
                  {"NEGSAL_NET", 50},
                  {"NEGSALDO", 100},
                  {"ABRTEXT",
                   "Manueller Erläuterungstext zur Abrechnung, der auf dem Endblatt der "
                   "Abrechnung erscheint."},
                  {"VERLAG", k.verlag},
                  {"EKST_KZ", "E"}};
  Salden(asbet, "Kurzhinweis (Saldoerläuterung/netto)", 50, "Kurzhinweis (Saldoerläuterung/brutto)",
         100);
  Periode(asbet, heute);
  Felder vartas = {{"MWSTBER", "0"},
                   {"ZAHLART", "UE "},
                   {"EINKOST", 15},
                   {"SALDO_NET", 50},
                   {"SALDO", 100},
                   {"ABRTEXT_1",
                    "Manueller Erläuterungstext (1) zur Abrechnung, der auf dem Endblatt der "
                    "Abrechnung erscheint."},
                   {"ABRTEXT_2",
                    "Manueller Erläuterungstext (2) zur Abrechnung, der auf dem Endblatt der "
                    "Abrechnung erscheint."},
                   {"EKST_KZ", "E"}};
  Periode(vartas, heute);
  Felder ab;
  for (const char* name : {"AB_NAME_1", "AB_NAME_2", "AB_NAME_3", "AB_NAME_4", "AB_KTO",
                           "AB_KTO_INH", "AB_KFZ", "AB_IBAN"}) {
    ab.push_back({name, kBlank});
  }
  ab.insert(ab.begin(), {"KTO_INH", k.name});
  return {
      .tabellen = {"RBET01", "RBET", "RKUND", "ASBET", "SKUND", "VARTAU", "VARTAS", "VSTATM"},
      .schritte = {Rechteinhaber("5020827", k, k.kurz + " (LIZENZEN)", k.firma, kDemoDaten, "KOM",
                                 plat::Date(), k.bank2, ab),
                   Einstellung("ASBET", "5020827", asbet), Pass(DemoPass::kAnteilFest),
                   Pass(DemoPass::kBeteiligung),
                   Kunde("1000105", k, "", "Allgemeine Info zum Konto", "11 "),
                   Rechteinhaber("5020138", k, k.kurz + " (VERTRIEB)", "Autorenkonto", kBlank,
                                 "91 ", k.geboren, k.bank1,
                                 {{"GEMAAKTNR", kBlank}, {"KTO_INH", k.name}, {"USTID", kBlank}}),
                   Einstellung("VARTAS", "5020138", vartas), Pass(DemoPass::kArtikelTantieme),
                   Pass(DemoPass::kStatistik)},
      .schliessen = {"ASBET", "RKUND", "RBET", "RBET01", "SKUND", "VARTAU", "VARTAS", "VSTATM"}};
}

DemoVariante Zelmora(const DemoKontakt& k) {
  return {.tabellen = {"SKUND", "VSTATM"},
          .schritte = {Kunde("1001247", k, " VERTRIEB", kBlank, "MH "),
                       Kunde("1006288", k, " LIZENZEN", kBlank, "MH "), Pass(DemoPass::kStatistik)},
          .schliessen = {"SKUND", "VSTATM"}};
}

DemoVariante Quistar(const DemoKontakt& k) {
  Felder asbet = {{"MWSTBER", "2"},
                  {"EINKOST", 15},
                  {"NEGSAL_NET", 50},
                  {"NEGSALDO", 100},
                  {"ABRTEXT", UeberweisungsText()},
                  {"VERLAG", "RM "},
                  {"EKST_KZ", "E"}};
  Salden(asbet, "Kurzhinweis (Saldoerläuterung-1)", 30, "Kurzhinweis (Saldoerläuterung-2)", 70);
  const Felder vartas = {{"MWSTBER", "2"},     {"ZAHLART", "UE "}, {"EINKOST", 20},
                         {"SALDO_NET", 100},   {"SALDO", 0},       {"ABRTEXT_1", kBlank},
                         {"ABRTEXT_2", kBlank}};
  return {
      .tabellen = {"RBET01", "RBET", "RKUND", "ASBET", "SKUND", "VARTAU", "VSTATM", "VARTAS"},
      .schritte = {Rechteinhaber("5000152", k, k.kurz + " VERTRIEB", "(VERTRIEB)", kDemoDaten,
                                 "AUT", plat::Date(), k.bank2, {}),
                   Rechteinhaber("5000001", k, k.kurz + " LIZENZ", "(Lizenzen)", kDemoDaten, "AUT",
                                 plat::Date(), k.bank2, {}),
                   Einstellung("ASBET", "5000001", asbet), Pass(DemoPass::kAnteilZyklisch),
                   Pass(DemoPass::kBeteiligung), Einstellung("VARTAS", "5000152", vartas),
                   Kunde("1002111", k, " VERTRIEB", kBlank, "MH ")},
      .schliessen = {"ASBET", "RKUND", "RBET", "RBET01", "SKUND", "VARTAU", "VSTATM", "VARTAS"}};
}

DemoVariante Zorquist(const DemoKontakt& k) {
  const Felder asbet = {{"MWSTBER", "2"},
                        {"EINKOST", 20},
                        {"NEGSAL_NET", 500},
                        {"NEGSALDO", 1000},
                        {"ABRTEXT", UeberweisungsText()},
                        {"VERLAG", "   "},
                        {"EKST_KZ", "E"}};
  return {.tabellen = {"RBET01", "RBET", "RKUND", "ASBET"},
          .schritte = {Rechteinhaber("7071608", k, k.kurz, k.firma, kBlank, "KOM", plat::Date(),
                                     k.bank1, {}),
                       Einstellung("ASBET", "7071608", asbet), Pass(DemoPass::kAnteilZyklisch),
                       Pass(DemoPass::kBeteiligung)},
          .schliessen = {"ASBET", "RKUND", "RBET", "RBET01"}};
}

void Variante(DemoKunde kunde) {
  ClearJobOutcome();
  const std::string pfad = DemoKontaktPath();
  const DemoKontaktRead read = ReadDemoKontakt(pfad);
  if (!read.kontakt) {
    // Checked before any table is opened: nothing has changed.
    MELDUNG({.lines = {"Demo-Kontaktdaten fehlerhaft - Abbruch!", pfad, read.error},
             .picture = kPictureError});
    NoteJobOutcome(JobOutcome::kFailed);
    return;
  }
  DemoVarianteLaufen(DemoVarianteFuer(kunde, *read.kontakt, plat::os::Today()));
}

}  // namespace

DemoVariante DemoVarianteFuer(DemoKunde kunde, const DemoKontakt& k, plat::Date heute) {
  switch (kunde) {
    case DemoKunde::kBrel:
      return Brel(k, heute);
    case DemoKunde::kZelmora:
      return Zelmora(k);
    case DemoKunde::kQuistar:
      return Quistar(k);
    case DemoKunde::kZorquist:
      return Zorquist(k);
  }
  return {};
}

void DemoVarianteLaufen(const DemoVariante& variante) {
  Ampel("ROT", "Dateien werden eröffnet...");
  OpenTables offen;
  for (const std::string& tabelle : variante.tabellen) {
    if (!JUV_DBF_USE(tabelle, tabelle, "EXCLUSIVE")) {
      Abbruch("Exclusives Open " + tabelle + " fehlgeschlagen - Abbruch!");
    }
    offen.Add(tabelle);
  }
  // Every record and field is found before the first write, so a missing
  // one leaves the tables as they were.
  std::vector<table::RecNo> saetze(variante.schritte.size(), 0);
  for (size_t i = 0; i < variante.schritte.size(); ++i) {
    const DemoSchritt& schritt = variante.schritte[i];
    if (schritt.konto) {
      const DemoKontoSchreiben& konto = *schritt.konto;
      table::WorkArea& area = AreaOf(konto.alias);
      for (const auto& [feld, wert] : konto.felder) {
        if (!area.FieldPosition(feld)) {
          Abbruch("Feld " + konto.alias + "->" + feld + " nicht vorhanden - Abbruch!");
        }
      }
      if (!LESEN(konto.alias, 1, Value(konto.konto))) Abbruch(konto.zeile);
      saetze[i] = area.recno();
    } else {
      const std::string alias(DemoPassTable(schritt.pass));
      const std::vector<std::string> fehlend = FehlendeFelder(schritt.pass, AreaOf(alias));
      if (!fehlend.empty()) {
        Abbruch("Feld " + alias + "->" + fehlend.front() + " nicht vorhanden - Abbruch!");
      }
    }
  }
  DemoPassState state;
  for (size_t i = 0; i < variante.schritte.size(); ++i) {
    const DemoSchritt& schritt = variante.schritte[i];
    if (schritt.konto) {
      const DemoKontoSchreiben& konto = *schritt.konto;
      table::WorkArea& area = AreaOf(konto.alias);
      (void)table::CurrentTableContext().Select(konto.alias);
      plat::Status s = area.Goto(saetze[i]);
      for (const auto& [feld, wert] : konto.felder) {
        if (s.ok()) s = area.Put(feld, wert);
      }
      if (s.ok()) s = area.Commit();
      if (!s.ok()) Abbruch("Fehler beim Schreiben: Konto " + konto.konto + " / " + konto.alias);
    } else {
      const std::string alias(DemoPassTable(schritt.pass));
      (void)table::CurrentTableContext().Select(alias);
      if (!DemoPassLaufen(schritt.pass, AreaOf(alias), state).ok()) {
        Abbruch("Fehler beim Schreiben: " + alias + " - Abbruch!");
      }
    }
  }
  for (const std::string& tabelle : variante.schliessen) offen.Close(tabelle);
  Ampel("GRÜN");
  std::vector<std::string> zeilen = {"Daten verstümmelt!!"};
  if (state.begrenzt > 0) {
    zeilen.push_back("VSTATM: " + std::to_string(state.begrenzt) +
                     " Werte zu groß, auf Höchstwert gesetzt");
  }
  MELDUNG({.lines = zeilen, .picture = kPictureInfo});
  NoteJobOutcome(JobOutcome::kDoneReal);
}

void DEMO_BREL() { Variante(DemoKunde::kBrel); }
void DEMO_ZELMORA() { Variante(DemoKunde::kZelmora); }
void DEMO_QUISTAR() { Variante(DemoKunde::kQuistar); }
void DEMO_ZORQUIST() { Variante(DemoKunde::kZorquist); }

void JUV_UTIL_DEMO() {
  JUV_UTIL_DEMO([](FensterChoiceArgs& args) { return JUV_FENSTERCHOICE(args); });
}

void JUV_UTIL_DEMO(const DemoChooser& choose) {
  ClearJobOutcome();
  const int key = MELDUNG(
      {.lines = {"Datenschreddern für DEMO?", "Tonvera=" + PublicVars().Tonvera, "Service-Start!"},
       .title = "DEMO-Vorbereitung",
       .picture = kPictureQuestion});
  if (key != kKeySpecialFunctions) {
    NoteJobOutcome(JobOutcome::kDeclined);
    return;
  }
  FensterChoiceArgs args{.cTitle = "DEMO-Vorbereitung:",
                         .aChoiceAr = {{Value("Brelvan")},
                                       {Value("Zelmora")},
                                       {Value("Quistar")},
                                       {Value("Zorquist")}},
                         .aUeberschrift = {"Datenbestand"},
                         .aColumns = {{.n = 50}},
                         .nZeilen = 5,
                         .nStart = 1};
  switch (choose(args)) {
    case 1:
      DEMO_BREL();
      break;
    case 2:
      DEMO_ZELMORA();
      break;
    case 3:
      DEMO_QUISTAR();
      break;
    case 4:
      DEMO_ZORQUIST();
      break;
    default:
      NoteJobOutcome(JobOutcome::kDeclined);
      break;
  }
}

}  // namespace juv
