// The document side of the sales rules: article-number cleaning, the past
// invoice date question, the payment-type check of a header and the
// standard forms with their pending form prints.
#include <array>
#include <string>
#include <vector>

#include "framework/access/record_primitives.h"
#include "framework/base/meldung.h"
#include "framework/util/sound.h"
#include "platform/os/clock.h"
#include "platform/table/table_context.h"
#include "platform/table/work_area.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text_functions.h"
#include "util/sales/sales_rules.h"

namespace juv {
namespace {

namespace xb = plat::xbase;
using plat::table::WorkArea;

WorkArea& AreaOf(std::string_view alias) {
  WorkArea* area = plat::table::CurrentTableContext().Find(alias);
  if (area == nullptr) {
    MELDUNG({.lines = {"Datei nicht geöffnet: " + std::string(alias), "Abbruch!"},
             .picture = kPictureError});
    QuitFailing();
  }
  return *area;
}

plat::Value SalesDocumentsGet(std::string_view alias, std::string_view field) {
  plat::Result<plat::Value> v = AreaOf(alias).Get(field);
  return v.ok() ? *v : plat::Value();
}
std::string SalesDocumentsText(std::string_view alias, std::string_view field) {
  const plat::Value v = SalesDocumentsGet(alias, field);
  return v.IsChar() ? v.AsString() : std::string();
}
double SalesDocumentsNumber(std::string_view alias, std::string_view field) {
  const plat::Value v = SalesDocumentsGet(alias, field);
  return v.IsNumeric() ? v.AsNumber() : 0;
}
plat::Date SalesDocumentsDatum(std::string_view alias, std::string_view field) {
  const plat::Value v = SalesDocumentsGet(alias, field);
  return v.IsDate() ? v.AsDate() : plat::Date();
}

void Put(std::string_view alias, std::string_view field, const plat::Value& value) {
  if (!AreaOf(alias).Put(field, value).ok()) {
    MELDUNG({.lines = {"Fehler beim Schreiben: " + std::string(alias) + "->" + std::string(field),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

void Commit(std::string_view alias) {
  (void)plat::table::CurrentTableContext().Select(alias);
  if (!AreaOf(alias).Commit().ok()) {
    MELDUNG({.lines = {"Fehler beim Speichern: " + std::string(alias),
                       "Abbruch - bitte Service anfordern!"},
             .picture = kPictureError});
    QuitFailing();
  }
}

bool Blank(const std::string& text) { return xb::AllTrim(text).empty(); }

// Plays tones through the player the window layer installed, if any.
void Toene(std::initializer_list<Tone> tones) {
  TonePlayer player = SetTonePlayer({});
  (void)SetTonePlayer(player);
  if (!player) return;
  for (const Tone& tone : tones) player(tone);
}

// The four documents of an order: type, its header fields, whose language.
struct Beleg {
  const char* typ;
  const char* formular;
  const char* anzahl;
  const char* datum;
  bool rechnung;  // the invoice recipient's language, else the delivery recipient's
};
constexpr Beleg kBelege[] = {{"AK", "AKFRM", "AKANZ", "AKDAT", false},
                             {"LS", "LSFRM", "LSANZ", "LSDAT", false},
                             {"RG", "RGFRM", "RGANZ", "RGDAT", true},
                             {"PR", "PRFRM", "PRANZ", "PRDAT", true}};

void AufrufPruefen(std::string_view methode, std::string_view auftrag, std::string_view kopf) {
  const std::string aktiv = SalesDocumentsText(kopf, "AUFTRAG");
  if (aktiv == auftrag) return;
  MELDUNG({.lines = {"Fehlerhafter Aufruf ::" + std::string(methode) + "()",
                     "Auftragsnummer stimmt nicht mit aktivem Satz überein:",
                     "Auftrag: " + std::string(auftrag), "aktiv: " + aktiv,
                     "Datei: " + std::string(kopf), "Abbruch!"},
           .picture = kPictureError});
  QuitFailing();
}

}  // namespace

std::string Vl_Vertrieb_Funktionen::ArtikelNr_Formatieren(std::string_view artikelnr) {
  std::string result;
  for (const char c : artikelnr) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 32 && u <= 126) || u == 196 || u == 214 || u == 220) {
      result += c;
    } else {
      Toene({{400, 1}, {200, 2}});
    }
  }
  return xb::PadR(result, static_cast<int>(artikelnr.size()));
}

void Vl_Vertrieb_Funktionen::Confirm_RgDat(std::string_view kopf, plat::Date rgdat) {
  const plat::Date heute = plat::os::Today();
  const int key = MELDUNG(
      {.lines = {"Achtung: das Rechnungsdatum liegt in der Vergangenheit!",
                 "Möchten Sie wirklich die Rechnung mit Datum: " + xb::Dtoc(rgdat),
                 "drucken, oder vielleicht doch das heutige Datum verwenden?", "Bitte wählen:"},
       .buttons = {{13, xb::Dtoc(heute)}, {10, xb::Dtoc(rgdat)}},
       .picture = kPictureWarning});
  if (key != 13) return;
  (void)plat::table::CurrentTableContext().Select(kopf);
  Put(kopf, "RGDAT", plat::Value(heute));
  Commit(kopf);
}

bool Vl_Vertrieb_Funktionen::VAUFT0_Check_Update_Zahlungsart(std::string_view kopf, bool meldungen,
                                                             bool update, plat::Date rgdat) {
  const std::string auftrag = SalesDocumentsText(kopf, "AUFTRAG");
  const std::string rgempf = SalesDocumentsText(kopf, "RGEMPF");
  const std::string art = ZahlArtRead(SalesDocumentsText(kopf, "ZAHLART"), rgempf).cArt;
  if (!LESEN("SKUND", 1, rgempf)) return false;
  AuftragsArt_Init(SalesDocumentsText(kopf, "AUFTRART"));

  bool ok = true;
  auto fehler = [&](std::vector<std::string> lines) {
    ok = false;
    if (!meldungen) return;
    std::vector<std::string> all = {"Die Prüfung der Zahlungsart ergab einen Fehler:",
                                    "Auftrag: " + auftrag, "Kunde: " + rgempf};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("Bitte korrigieren!");
    MELDUNG({.lines = std::move(all), .picture = kPictureError});
  };

  const bool gutschrift = art == "GUTSCHRIFT" || art == "GUTSCHRIFT/BAG";
  if (AuftArt(kAuftArtFakt).IsLogical() && AuftArt(kAuftArtFakt).AsLogical()) {
    if (AuftArt(kAuftArtVorzeichen).AsNumber() < 0) {
      if (!gutschrift)
        fehler({"Für die Gutschrift ist keine Gutschrifts-Zahlungsart", "ausgewählt!"});
    } else if (gutschrift) {
      fehler({"Für die Rechnung ist eine Gutschrifts-Zahlungsart", "ausgewählt!"});
    }
  }
  if (art == "GUTSCHRIFT/BAG" || art == "BAG") {
    if (SalesDocumentsText("SKUND", "BAGMITGL") != "J")
      fehler({"BAG-Zahlungsart gewählt, aber kein BAG-Kunde!"});
  } else if (art == "EINZUG") {
    if (Blank(SalesDocumentsText("SKUND", "BANKBLZ")) ||
        Blank(SalesDocumentsText("SKUND", "BANKNAME")) ||
        Blank(SalesDocumentsText("SKUND", "BANKKTO"))) {
      fehler({"Bankeinzug gewählt, aber kein Konto hinterlegt!"});
    }
  } else if (art == "KARTE") {
    const std::string jjmm = SalesDocumentsText("SKUND", "KK_JJMM");
    bool gueltig = !Blank(SalesDocumentsText("SKUND", "KK_FIRMA")) &&
                   !Blank(SalesDocumentsText("SKUND", "KK_NR")) && !Blank(jjmm);
    if (gueltig) {
      const plat::Date heute = plat::os::Today();
      const int jahr = 2000 + static_cast<int>(xb::Val(xb::SubStr(jjmm, 1, 2)));
      const int monat = static_cast<int>(xb::Val(xb::SubStr(jjmm, 3, 2)));
      gueltig = !(jahr < heute.year() || (jahr == heute.year() && monat < heute.month()));
    }
    if (!gueltig) {
      fehler({"Kartenzahlung gewählt, aber keine gültigen Kreditkarten-", "Daten hinterlegt!"});
    }
  }

  if (update && ok) {
    const plat::Date netto = rgdat + static_cast<int>(SalesDocumentsNumber(kopf, "ZAHLNETTO"));
    const plat::Date skonto = rgdat + static_cast<int>(SalesDocumentsNumber(kopf, "ZAHLSKTAG"));
    if (SalesDocumentsDatum(kopf, "RGDAT") != rgdat ||
        SalesDocumentsDatum(kopf, "ZAHLDAT") != netto ||
        SalesDocumentsDatum(kopf, "ZAHLDATSK") != skonto) {
      Put(kopf, "RGDAT", plat::Value(rgdat));
      Put(kopf, "ZAHLDAT", plat::Value(netto));
      Put(kopf, "ZAHLDATSK", plat::Value(skonto));
      Commit(kopf);
    }
  }
  return ok;
}

bool Vl_Vertrieb_Funktionen::FormularStandards(std::string_view auftrag, std::string_view kopf,
                                               std::optional<plat::Date> datum) {
  AufrufPruefen("FormularStandards", auftrag, kopf);
  if (!LESEN("SMEMO", 1, "PARVFR")) {
    MELDUNG({.lines = {"Parameter-Fehler (Formular-Standards) SMEMO/PAR/VFR!",
                       "Keine Formularstandards definiert!", "Bitte Service anfordern!"},
             .picture = kPictureInfo});
    return false;
  }
  const std::string memo = SalesDocumentsGet("SMEMO", "BEZMEMO").AsString();
  const plat::Date planung = datum.value_or(plat::os::Today());
  auto sprache = [](const std::string& konto) { return GETSPRACHE(konto) == "D" ? "D" : "E"; };
  const std::string sprache_rg = sprache(SalesDocumentsText(kopf, "RGEMPF"));
  const std::string sprache_lf = sprache(SalesDocumentsText(kopf, "LFEMPF"));
  const std::string art = SalesDocumentsText(kopf, "AUFTRART");

  for (const Beleg& beleg : kBelege) {
    const std::string& sp = beleg.rechnung ? sprache_rg : sprache_lf;
    const std::string typ = std::string("-") + beleg.typ + "-";
    const std::string keys[] = {art + typ + sp + "=", art + typ + "X=", "XXX" + typ + sp + "=",
                                "XXX" + typ + "X="};
    std::string wert;
    bool gefunden = false;
    std::string letzter;
    for (const std::string& key : keys) {
      letzter = key;
      const size_t at = memo.find(key);
      if (at == std::string::npos || at + key.size() >= memo.size()) continue;
      wert = memo.substr(at + key.size());
      const size_t ende = wert.find('<');
      gefunden = ende != std::string::npos;
      if (gefunden) wert.resize(ende);
      break;
    }
    gefunden = gefunden && !wert.empty();
    if (!gefunden) {
      MELDUNG({.lines = {"Achtung Datenfehler!",
                         "Es sind kein Standardformular für den Eintrag: " + letzter,
                         "in den Standard-MEMOs (PAR/VFR) gefunden worden!",
                         "Bitte Service anfordern und Formulare manuelle wählen!"},
               .picture = kPictureWarning});
      // No standard form: an empty name and no copies, so no print is planned.
      Put(kopf, beleg.formular, plat::Value(std::string()));
      Put(kopf, beleg.anzahl, plat::Value(0.0));
      continue;
    }
    double anzahl = 1;
    if (const size_t sperre = wert.find("/SPERRE"); sperre != std::string::npos) {
      anzahl = 0;
      wert.erase(sperre, 7);
    }
    if (const size_t anz = wert.find("/ANZ="); anz != std::string::npos) {
      anzahl = xb::Val(wert.substr(anz + 5, 2));
      wert.resize(anz);
    }
    Put(kopf, beleg.formular, plat::Value(xb::AllTrim(wert)));
    Put(kopf, beleg.anzahl, plat::Value(anzahl));
    if (anzahl != 0 && SalesDocumentsDatum(kopf, beleg.datum).empty()) {
      Put(kopf, beleg.datum, plat::Value(planung));
    }
  }
  Commit(kopf);
  return true;
}

Vl_Vertrieb_Funktionen& Vl_Vertrieb_Funktionen::FormularBereitstellung(
    std::string_view auftrag, std::string_view kopf, std::string_view vauftf,
    std::optional<plat::Date> datum, bool daten_behalten) {
  AufrufPruefen("FormularBereitstellung", auftrag, kopf);
  const plat::Date heute = plat::os::Today();
  const plat::Date soll = datum && !datum->empty() ? *datum : heute;
  for (const Beleg& beleg : kBelege) {
    if (SalesDocumentsNumber(kopf, beleg.anzahl) == 0) {
      VAUFTF_SchreibenLoeschen(vauftf, auftrag, beleg.typ, "DELETE");
      continue;
    }
    if (std::string_view(beleg.typ) == "RG") {
      const plat::Date rgdat = SalesDocumentsDatum(kopf, "RGDAT");
      if (xb::Val(SalesDocumentsText(kopf, "RGNR")) == 0 && !rgdat.empty() && rgdat < heute) {
        Confirm_RgDat(kopf, rgdat);
      }
    }
    const plat::Date eigenes = SalesDocumentsDatum(kopf, beleg.datum);
    VAUFTF_SchreibenLoeschen(vauftf, auftrag, beleg.typ, "WRITE",
                             daten_behalten && !eigenes.empty() ? eigenes : soll);
  }
  Commit(vauftf);
  return *this;
}

void Vl_Vertrieb_Funktionen::VAUFTF_SchreibenLoeschen(std::string_view vauftf,
                                                      std::string_view auftrag,
                                                      std::string_view typ, std::string_view action,
                                                      plat::Date datum) {
  if (action != "WRITE" && action != "DELETE" && action != "UPDATE") {
    MELDUNG({.lines = {"::VAUFTF_SchreibenLoeschen() mit falschem Parameter: " +
                       std::string(action) + " Abbruch!"}});
    QuitFailing();
  }
  const bool gefunden = LESEN(vauftf, 1, std::string(auftrag) + std::string(typ));
  if (gefunden) {
    while (!SATZSPERRE(vauftf, false)) {
      MELDUNG(
          {.lines = {"Konflikt SatzSperre(" + std::string(vauftf) + ")!",
                     "Bitte klicken Sie so oft OK, bis diese Meldung", "nicht mehr erscheint..."},
           .picture = kPictureWarning});
    }
  }
  WorkArea& area = AreaOf(vauftf);
  if (action == "WRITE") {
    if (!gefunden && !SATZNEU(vauftf)) {
      MELDUNG(
          {.lines = {"Fehler SatzNeu(VAUFTF), Auftrag: " + std::string(auftrag) + " Abbruch!!!"}});
      QuitFailing();
    }
    Put(vauftf, "AUFTRAG", plat::Value(std::string(auftrag)));
    Put(vauftf, "DAT_SOLL", plat::Value(datum));
    Put(vauftf, "FRM_TYP", plat::Value(std::string(typ)));
    Put(vauftf, "GEDRUCKT", plat::Value(std::string("N")));
  } else if (!gefunden) {
    return;
  } else if (action == "DELETE") {
    (void)area.Delete();
  } else {
    Put(vauftf, "GEDRUCKT", plat::Value(std::string("J")));
  }
  Commit(vauftf);
  (void)area.Unlock();
}

}  // namespace juv
