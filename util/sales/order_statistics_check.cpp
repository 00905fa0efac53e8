#include "util/sales/order_statistics_check.h"

#include <cmath>
#include <memory>

#include "framework/access/record_primitives.h"
#include "framework/base/busy_light.h"
#include "framework/base/meldung.h"
#include "framework/base/public_vars.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "platform/xbase/transform.h"
#include "util/batch/job_run.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

constexpr char kReport[] = R"(C:\Temp\CHK_VAUFT1_VSTATE.txt)";
constexpr char kVertrieb[] = R"(\ABTVERT\DATEN\)";

WorkArea* OrderStatisticsCheckFind(std::string_view alias) {
  return plat::table::CurrentTableContext().Find(alias);
}

plat::Value Get(WorkArea& area, std::string_view field) {
  plat::Result<plat::Value> v = area.Get(field);
  return v.ok() ? *v : plat::Value();
}
std::string OrderStatisticsCheckText(WorkArea& area, std::string_view field) {
  const plat::Value v = Get(area, field);
  return v.IsChar() ? v.AsString() : std::string();
}
double Number(WorkArea& area, std::string_view field) {
  const plat::Value v = Get(area, field);
  return v.IsNumeric() ? v.AsNumber() : 0;
}
plat::Date OrderStatisticsCheckDatum(WorkArea& area, std::string_view field) {
  const plat::Value v = Get(area, field);
  return v.IsDate() ? v.AsDate() : plat::Date();
}

// Stored text against expected text; the widths of the two tables may
// differ, trailing blanks do not count.
bool Differs(const std::string& stored, const std::string& expected) {
  return xb::Trim(stored) != xb::Trim(expected);
}
// Amounts are stored with at most two decimals.
bool Differs(double stored, double expected) {
  return std::llround(stored * 100) != std::llround(expected * 100);
}

std::string Betrag(double n) { return xb::Transform(plat::Value(n), "@E 999,999.99"); }
std::string Anzahl(double n) { return xb::Transform(plat::Value(n), "@E 999,999"); }

}  // namespace

JobSpec ChkVauft1VstateSpec() {
  JobSpec description;
  description.prompt.lines = {"Prüfung VSTATE nach VAUFT1",
                              "YV-Version - sollte aber überall klappen.",
                              "(geht nix kaputt, wenn die Version nicht stimmt.)",
                              "Tonvera=" + PublicVars().Tonvera, "Start?"};
  description.prompt.buttons = {{10, "~Ja"}, {27, "~Nein"}};
  description.prompt.real_key = 10;
  description.tables = {
      {"VAUFT0", "VAUFT0", {"VAUFT0K1", "VAUFT0K2"}, "READONLY", kVertrieb},
      {"VAUFT1", "VAUFT1", {"VAUFT1K1"}, "READONLY", kVertrieb},
      {"VSTATE", "VSTATE", {"VSTATEK1", "VSTATEK2", "VSTATEK3", "VSTATEK4"}, "READONLY", kVertrieb},
      {"STEXTE", "STEXTE", {"STEXTEK1"}, "READONLY", R"(\ALLGEM\DATEN\)"}};
  description.report.path = kReport;
  description.report.header = {"Auftrag",    "-Art",         "Position",     "Datum",
                               "RechnungNr", "RechnungDat",  "Lieferschein", "PosArt",
                               "Artikelnr",  "AnzBerechnet", "Partie",       "Bemerkung"};
  description.report.quoted_header = true;
  description.report.manner = DeleteManner::kReplaceAfterAsking;
  description.report.counter_lines = false;
  description.counter_labels = {"Sätze gelesen", "Fehler entdeckt"};
  description.end.lines_before = {};
  description.end.file_label = "Protokoll: ";
  description.end.lines_after = {"Ende der Verarbeitung"};
  return description;
}

void CHK_VAUFT1_VSTATE_Class::Verarbeitung() {
  codes.JUV_Init();
  WorkArea& kopf = Area("VAUFT0");
  if (!kopf.SetOrder(1).ok()) return;
  for (plat::Status s = kopf.GoTop(); s.ok() && !kopf.eof();) {
    const plat::table::RecNo recno = kopf.recno();
    ++aCounter[0];
    if (VSTATE_Check(OrderStatisticsCheckText(kopf, "AUFTRAG"), "VAUFT0", "VSTATE")) ++aCounter[1];
    if (aCounter[0] % 50 == 0) {
      Ampel("ROT", std::to_string(aCounter[0]) + "/" + std::to_string(aCounter[1]));
    }
    // The check seeks in other tables only, but stay on the safe side.
    if (!kopf.SetOrder(1).ok() || !kopf.Goto(recno).ok()) break;
    s = kopf.Skip(1);
  }
}

void CHK_VAUFT1_VSTATE_Class::Befund(std::string_view bemerkung, bool ohne_zeile) {
  befund_ = true;
  WorkArea& kopf = Area("VAUFT0");
  WorkArea& zeile = Area("VAUFT1");
  const bool zeile_da = !ohne_zeile && !zeile.eof();
  auto zeilen_text = [&](const char* field) {
    return zeile_da ? String_TO_ExcelFormat(OrderStatisticsCheckText(zeile, field)) : std::string();
  };
  auto zeilen_zahl = [&](const char* field) {
    return zeile_da ? xb::AllTrim(xb::Str(Number(zeile, field), 7, 0)) : std::string();
  };
  const bool rechnung = xb::Val(OrderStatisticsCheckText(kopf, "RGNR")) != 0;
  const bool lieferschein = OrderStatisticsCheckText(kopf, "LSGEDRUCKT") == "J";
  const std::string values[] = {
      zeilen_text("AUFTRAG"),
      String_TO_ExcelFormat(OrderStatisticsCheckText(kopf, "AUFTRART")),
      zeilen_text("POSITION"),
      String_TO_ExcelFormat(xb::Dtoc(OrderStatisticsCheckDatum(kopf, "AUFTRDAT"))),
      String_TO_ExcelFormat(OrderStatisticsCheckText(kopf, "RGNR")),
      rechnung ? String_TO_ExcelFormat(xb::Dtoc(OrderStatisticsCheckDatum(kopf, "RGDAT")))
               : std::string(),
      lieferschein ? String_TO_ExcelFormat(xb::Dtoc(OrderStatisticsCheckDatum(kopf, "LSDAT")))
                   : std::string(),
      zeilen_text("POSART"),
      zeilen_text("ARTIKELNR"),
      zeilen_zahl("MENGEBEREC"),
      zeilen_zahl("PARTIE"),
      String_TO_ExcelFormat(bemerkung)};
  std::string line;
  for (const std::string& v : values) line += (line.empty() ? "\"" : "\t\"") + v + "\"";
  Protokoll("WRITE", line);
}

bool CHK_VAUFT1_VSTATE_Class::VSTATE_Check(std::string_view cAuftrag, std::string_view cAlias0,
                                           std::string_view cAliasState) {
  WorkArea* kopf_area = OrderStatisticsCheckFind(cAlias0);
  WorkArea* state_area = OrderStatisticsCheckFind(cAliasState);
  WorkArea* zeile_area = OrderStatisticsCheckFind("VAUFT1");
  const std::string ist =
      kopf_area != nullptr ? OrderStatisticsCheckText(*kopf_area, "AUFTRAG") : std::string();
  if (kopf_area == nullptr || state_area == nullptr || zeile_area == nullptr || ist != cAuftrag) {
    MELDUNG({.lines = {"Programmfehler: VSTATE_Check() bei falsch positioniertem Auftrag!",
                       "Auftrag Soll: " + std::string(cAuftrag), "Auftrag Ist: " + ist, "Abbruch!"},
             .picture = kPictureError});
    JobQuit();
  }
  WorkArea& kopf = *kopf_area;
  WorkArea& state = *state_area;
  WorkArea& zeile = *zeile_area;
  befund_ = false;

  codes.AuftragsArt_Init(OrderStatisticsCheckText(kopf, "AUFTRART"));
  const double vorzeichen = codes.AuftArt(kAuftArtVorzeichen).AsNumber();
  const plat::Date rgdat = OrderStatisticsCheckDatum(kopf, "RGDAT");
  const plat::Date datum = rgdat.empty() ? OrderStatisticsCheckDatum(kopf, "LSDAT") : rgdat;

  std::string positionen;  // "001/002/": the lines that call for a row
  (void)LESEN("VAUFT1", 1, std::string(cAuftrag));
  while (!zeile.eof() && OrderStatisticsCheckText(zeile, "AUFTRAG") == ist) {
    codes.PositionsArt_Init(OrderStatisticsCheckText(zeile, "POSART"));
    const std::string schwund = codes.PosArt(kPosArtSchwund).AsNumber() != 0 ? "J" : "N";
    const std::string werbung = codes.PosArt(kPosArtWerbung).AsNumber() != 0 ? "J" : "N";
    const bool lager = OrderStatisticsCheckText(zeile, "LAGERBEW") == "J";
    const bool braucht = lager || (!rgdat.empty() && Number(zeile, "SUMNET") != 0);
    if (braucht) {
      const std::string position = OrderStatisticsCheckText(zeile, "POSITION");
      positionen += position + "/";
      if (!LESEN(cAliasState, 1, ist + position)) {
        Befund("Kein VSTATE-Satz eingetragen!");
      } else {
        double frei = Number(zeile, "PARTIE");
        double berechnet = Number(zeile, "MENGEBEREC");
        if (codes.PosArt(kPosArtVerkauf).AsNumber() == 0) {
          frei += berechnet;
          berechnet = 0;
        }
        if (OrderStatisticsCheckText(zeile, "LAGERBEW") == "N") {
          frei = 0;
          berechnet = 0;
        }
        const double netto = Number(zeile, "SUMNET") * vorzeichen;
        frei *= vorzeichen;
        berechnet *= vorzeichen;

        auto text = [&](const char* field, const std::string& expected, const char* label) {
          const std::string stored = OrderStatisticsCheckText(state, field);
          if (Differs(stored, expected)) Befund(label + stored + " " + expected);
        };
        auto zahl = [&](const char* field, double expected, const char* label, bool betrag) {
          const double stored = Number(state, field);
          if (!Differs(stored, expected)) return;
          Befund(label + (betrag ? Betrag(stored) : Anzahl(stored)) + " " +
                 (betrag ? Betrag(expected) : Anzahl(expected)));
        };
        text("RGEMPF", OrderStatisticsCheckText(kopf, "RGEMPF"),
             "Abweichender Rechnungsempfänger: ");
        text("RGNR", OrderStatisticsCheckText(kopf, "RGNR"), "Abweichende Rechnungsnummer: ");
        text("ARTIKELNR", OrderStatisticsCheckText(zeile, "ARTIKELNR"),
             "Abweichende Artikelnummer: ");
        const plat::Date gespeichert = OrderStatisticsCheckDatum(state, "RGDAT");
        const int monat_gespeichert = gespeichert.empty() ? 0 : gespeichert.month();
        const int monat = datum.empty() ? 0 : datum.month();
        if (monat_gespeichert != monat) {
          Befund("Abweichendes Rechnungsdatum: " + xb::Dtoc(gespeichert) + " " + xb::Dtoc(datum));
        }
        zahl("VKPREIS", Number(zeile, "VKPREIS"), "Abweichender VK-Preis: ", true);
        zahl("SUMNET", netto, "Abweichende Summe: ", true);
        zahl("RABATT", Number(zeile, "RABATT"), "Abweichender Rabatt: ", true);
        zahl("REISERAB", Number(kopf, "REISERAB"), "Abweichender Sonderrabatt: ", true);
        zahl("ANZBEREC", berechnet, "Abweichende Anzahl Berechnet: ", false);
        zahl("ANZFREI", frei, "Abweichende Freiex.: ", false);
        if (!datum.empty() && datum.year() > 2007) {
          text("SCHWUND_JN", schwund, "Abweichender Merker Schwund: ");
          text("WERBUNG_JN", werbung, "Abweichender Merker Werbung: ");
        }
      }
    }
    if (!zeile.SetOrder(1).ok() || !zeile.Skip(1).ok()) break;
  }

  (void)LESEN(cAliasState, 1, ist);
  while (!state.eof() && OrderStatisticsCheckText(state, "AUFTRAG") == ist) {
    const std::string position = OrderStatisticsCheckText(state, "POSITION");
    if (positionen.find(position + "/") == std::string::npos) {
      Befund("VSTATE-Satz ohne VAUFT1-Satz!!!" + OrderStatisticsCheckText(state, "AUFTRAG") + " " +
                 position,
             true);
    }
    if (!state.Skip(1).ok()) break;
  }
  return befund_;
}

JobOutcome CHK_VAUFT1_VSTATE() {
  const JobSpec description = ChkVauft1VstateSpec();
  return RunBatchJob(description, [description] {
    return std::make_unique<CHK_VAUFT1_VSTATE_Class>(description);
  });
}

}  // namespace juv
