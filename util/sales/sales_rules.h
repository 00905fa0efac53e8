#pragma once
// Vl_Vertrieb_Funktionen: the sales-rules class. Its methods work on the
// caller's open work areas (VAUFT0 through the alias given, VAUFT1, STEXTE,
// SKUND, SLAND, VARTIK, VRABAT, FBEKTT, VORMER as each method names) and
// leave the work area they last searched selected.
//
// Money is summed in whole cents: every stored amount has two decimals, so
// the sums are exact and only the net computed back from a gross sum is
// rounded, once, by adding 0.5 (or -0.5) and cutting off the fraction.
//
// The methods take no record locks on existing records: a caller locks the
// order header before a method writes it. A data error that a method cannot
// resolve is shown with the error picture and ends the program.
//
// Thread safety: the thread that owns the work areas.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "platform/base/value.h"
#include "util/sales/sales_codes.h"

namespace juv {

// Payment terms: kind of payment, net days, discount days, discount percent.
struct ZahlArtBedingungen {
  std::string cArt = "UNGÜLTIG";
  double nNettoTage = 0;
  double nSkontoTage = 0;
  double nSkonto = 0;
};

class Vl_Vertrieb_Funktionen : public SalesCodes {
 public:
  // Reads the code lists (STEXTE must be open) and returns the instance.
  Vl_Vertrieb_Funktionen& JUV_Init() {
    SalesCodes::JUV_Init();
    return *this;
  }
  void destroy() {}

  // New header numbered one above the last (asks first unless `ask` is
  // false); false when declined. Takes the file lock of the header table
  // from reading the last number until the append is done, so that two
  // workstations never get one number.
  [[nodiscard]] bool Auftrag_Neu(std::string_view alias, bool ask = true);
  // New line of `auftrag`, numbered `position` or one above the order's
  // last; false when the order already has line 999.
  [[nodiscard]] bool Position_Neu(std::string_view alias, std::string_view auftrag,
                                  int position = 0);

  [[nodiscard]] bool MwStBerechnung_fuer_Konto(std::string_view konto);
  std::string FindMwStKz(double rate, bool quit_without_code);
  double Get_MwStProzent(std::string_view code);
  static double Get_NettoBetrag(double brutto, double rate);

  ZahlArtBedingungen ZahlArtRead(std::string_view code,
                                 std::optional<std::string_view> konto = std::nullopt);
  std::string ZahlArt_Ersatz(std::string_view code, std::string_view rules);

  void Versand_Berechnen(std::string_view alias, std::optional<double> netto = std::nullopt);
  // The tariff hook: net shipping for a recipient and weight (none yet).
  virtual double OLB_Versandkosten(std::string_view konto, double gewicht);
  virtual ~Vl_Vertrieb_Funktionen() = default;
  Vl_Vertrieb_Funktionen& AuftragsSummenBerechnen(std::string_view auftrag, std::string_view alias,
                                                  bool versand,
                                                  std::optional<double> netto = std::nullopt);

  std::string Get_ErloesKonto(std::string_view alias, std::string_view typ, double rate);

  // Keeps the back order of one order line in step with its VORMERKER flag
  // ("CHECK") or removes it ("LÖSCHEN"). Leaves `vormer` selected.
  void Vormerker_Action(std::string_view action, std::string_view vormer, std::string_view kopf,
                        std::string_view zeile, std::string_view auftrag,
                        std::string_view position);

  // Rebuilds the statistics rows of the order in `statistik` from its lines;
  // rows of lines that no longer qualify are deleted with a warning.
  Vl_Vertrieb_Funktionen& VSTATE_Schreiben(std::string_view auftrag, std::string_view kopf,
                                           std::string_view statistik);
  // Books the difference between the new quantities and the line's stored
  // ones into the article's stock and totals. REQUIRES: article locked.
  Vl_Vertrieb_Funktionen& Update_ArtikelBestand(double menge, double partie, std::string_view zeile,
                                                std::string_view artikel);

  double Rabattermittlung(std::string_view artikelnr, std::string_view konto,
                          std::string_view auftragsart, double menge);

  // The article number with every character but 32..126 and Ä, Ö, Ü left
  // out (two tones for each), padded to its length.
  std::string ArtikelNr_Formatieren(std::string_view artikelnr);
  // Asks whether a past invoice date is kept; today's button sets RGDAT of
  // the header to today. REQUIRES: the header locked by the caller.
  void Confirm_RgDat(std::string_view kopf, plat::Date rgdat);

  // Whether the payment type of the header under `kopf` fits its order kind
  // and the invoice recipient's account (SKUND). With `update`, a passed
  // check writes RGDAT = `rgdat` and the two due dates when they differ.
  // REQUIRES: the header locked by the caller.
  [[nodiscard]] bool VAUFT0_Check_Update_Zahlungsart(std::string_view kopf, bool meldungen,
                                                     bool update, plat::Date rgdat);

  // Standard forms and copies of the four documents from SMEMO PAR/VFR by
  // order kind and recipient language; `datum` (none: today) for planned
  // documents without a date. False when the memo is missing (nothing
  // changed). REQUIRES: header locked, on order `auftrag`.
  bool FormularStandards(std::string_view auftrag, std::string_view kopf,
                         std::optional<plat::Date> datum = std::nullopt);
  // One pending form print in `vauftf` per document type with copies, none
  // for a type without. `datum` (none or empty: today) is the due date
  // unless `daten_behalten` and the header has a date for the type.
  Vl_Vertrieb_Funktionen& FormularBereitstellung(std::string_view auftrag, std::string_view kopf,
                                                 std::string_view vauftf,
                                                 std::optional<plat::Date> datum = std::nullopt,
                                                 bool daten_behalten = false);
  // "WRITE" (pending, due `datum`), "DELETE" or "UPDATE" (printed) the form
  // print of `auftrag` and `typ`; any other action ends the program.
  void VAUFTF_SchreibenLoeschen(std::string_view vauftf, std::string_view auftrag,
                                std::string_view typ, std::string_view action,
                                plat::Date datum = plat::Date());
};

// The language letter ("D", "F", "E") of an account's documents.
std::string GETSPRACHE(std::string_view konto);

}  // namespace juv
