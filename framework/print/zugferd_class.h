#pragma once
// JUV_Zugferd_Class: the e-invoice of a print job. It builds the XML part of
// a ZUGFeRD 2.1 / Factur-X EXTENDED invoice as "factur-x.xml" in the
// workstation's temp folder and hands it to the report engine, whose PDF
// export embeds it (a hybrid e-invoice, PDF/A-3).
//
// One invoice, in this order: Create_XML_Objekt (document head, data
// cleared); fill the members, Add_ZF_Position / Add_ZF_Summe and fill the
// new last row; Set_XML_Individuals (the body, from ZFDATA, SLAND, SKUND,
// RKUND, STEXTE, FBJOUR and VAUFT0, open under these aliases);
// Write_XML_File; print (the list run calls Set_ZF_PDF_Parameter);
// Destroy_XML_Objekt.
//
// Methods that can fail answer false and put a text into `cMeldung` that
// begins with ":" and the method's name; they show no box of their own.
//
// Thread safety: one object belongs to the thread that prints with it.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/print/tonvera_sc_standards.h"
#include "framework/print/zf_values.h"
#include "framework/print/zf_xml.h"
#include "platform/base/date.h"

namespace juv {

class DruckStandard;

// One invoice line; the numbers in the comments are the row positions.
struct ZfPosition {
  std::vector<std::string> aNotizen;  // 1 notes of the line
  std::string cArtikelNr;             // 2 the seller's article number
  std::string cName;                  // 3 product name
  std::string cBeschreibung;          // 4 description
  double nWert = 0;                   // 5 kept for callers
  std::string cEinheit;               // 6 the system's unit text
  double nRabattProzent = 0;          // 7 discount percentage (set by the body)
  double nBruttoPreis = 0;            // 8 unit price before the line discount
  double nMenge = 0;                  // 9 billed quantity
  double nFreiMenge = 0;              // 10 charge-free quantity
  double nUStSatz = 0;                // 11 VAT rate in percent
  std::string cBefreiungsgrund;       // 12 VAT exemption reason
  std::string cKategorie;             // 13 VAT category code
  double nNetto = 0;                  // 14 net amount after the line discount
  double nRabattBetrag = 0;           // 15 discount amount (set by the body)
  double nNettoPreis = 0;             // 16 net unit price (set by the body)
};

// The invoice's own total per VAT rate.
struct ZfSumme {
  double nNetto = 0;
  double nUStSatz = 0;
  double nUSt = 0;
  double nWert4 = 0;  // kept for callers
  double nWert5 = 0;
};

// Accumulated allowance ("false") or charge ("true"); the first four are the key.
// Reason, percentage and basis are written when set (the document discount).
struct ZfZuAbschlag {
  std::string cChargeIndicator;
  double nUStSatz = 0;
  std::string cTypCode;
  std::string cKategorie;
  double nBetrag = 0;
  std::string cGrund;
  double nProzent = 0;
  double nBasis = 0;
};

// VAT breakdown row; category and rate are the key.
struct ZfVatKategorie {
  double nBasis = 0;
  double nUStSatz = 0;
  double nUSt = 0;
  std::string cKategorie;
  std::string cBefreiungsgrund;
};

struct ZfKommentar {
  std::string cSubjectCode;  // may be empty
  std::string cText;
};

// A trade party: identifier, name, three address lines, postcode, town,
// ISO country code, VAT identification number, tax number.
struct ZfAdresse {
  std::string cID, cName, cZeile1, cZeile2, cZeile3, cPLZ, cOrt, cLand, cUStID, cSteuerNr;
};

// A bank account that receives the payment.
struct ZfBankKonto {
  std::string cIBAN, cName, cBIC;
};

// A trade party with what the invoice may say about it; `cWo` names the
// record it comes from, for messages.
struct ZfPartei {
  ZfAdresse adr;
  std::string cRegister;  // commercial register number and court
  std::string cKontakt, cTelefon, cFax, cMail;
  std::string cRegion;
  std::vector<ZfBankKonto> aKonten;
  std::string cWo;
};

// What a payment type means for the invoice.
struct ZfZahlart {
  std::string cArt;          // 1 keyword: "STD", "EINZUG", "KARTE", ... or "UNGÜLTIG"
  std::string cTextDE;       // 2
  std::string cTextEN;       // 3
  std::string cMeansCode;    // 4 UNTDID 4461
  std::string cBankName;     // 5 the buyer's bank (direct debit)
  std::string cIBAN;         // 6 the buyer's IBAN (direct debit)
  std::string cKarte;        // 7 last four characters of the card
  std::string cInhaber;      // 8 card or account holder
  std::string cText;         // 9 both texts joined
  std::string cHinweis;      // why the type could not be read; empty when it could
};

// A VAT category code and the text that explains it.
struct ZfUStKategorie {
  std::string cCode;
  std::string cText;
};

class JUV_Zugferd_Class : public Tonvera_SC_Standards {
 public:
  JUV_Zugferd_Class();
  ~JUV_Zugferd_Class() override;
  JUV_Zugferd_Class(const JUV_Zugferd_Class&) = delete;
  JUV_Zugferd_Class& operator=(const JUV_Zugferd_Class&) = delete;

  std::unique_ptr<ZfXml> oXML;  // empty until Create_XML_Objekt
  std::string cXML_Pfad;
  std::string cXML_Dateiname;
  std::string cXML_ConformanceLevel;
  std::string cXML_ZF_Version;
  std::string cZUGFeRD_PDF_File;
  bool lZF_Rabatte_Auf_Positionsebene_Ausgeben = true;
  std::string cZF_RechnungNr;
  std::string cZF_TypDokument;  // "RECHNUNG", "GUTSCHRIFT", "STORNO", "TANTIEME"
  std::string cZF_Verlag_Aussteller;
  std::string cZF_Konto_Empfaenger;
  std::string cZF_Konto_LieferEmpf;
  std::string cZF_Zahlung_ArtKz;
  std::string cZF_BestellKz_Kunde;
  std::string cZF_RabattGrund;
  // The invoice a credit note or reversal refers to (number and date).
  std::string cZF_Bezug_RechnungNr;
  plat::Date dZF_Bezug_RechnungDatum;
  double nZF_Rabattsatz = 0;
  double nZF_RabattBasisBetrag = 0;
  plat::Date dZF_RechnungDatum;
  plat::Date dZF_Zahlung_Ziel;
  double nZF_Zahlung_Tage = 0;
  plat::Date dZF_LieferDatum;
  std::array<plat::Date, 2> aZF_Rechnungsperiode;
  int nZF_Nachkommastellen_Pos = 4;
  double nZF_Zahlung_SkontoTage = 0;
  double nZF_Zahlung_SkontoProzent = 0;
  std::vector<ZfKommentar> aZF_Kommentare;
  std::vector<ZfPosition> aZF_Positionen;
  std::vector<ZfSumme> aZF_TotalSummen;
  bool lZF_Empf_Inland = false;
  bool lZF_Empf_EU = false;
  bool lZF_Empf_Drittland = false;
  std::vector<std::string> aZF_Attachments;
  std::string cZF_KontoAlias;
  std::vector<std::string> aZF_Adresse_Aussteller;  // kept for callers
  std::vector<std::string> aZF_Adresse_Empfaenger;
  std::vector<ZfZuAbschlag> aZF_TotalZuAbschlaege;
  std::vector<ZfVatKategorie> aZF_Total_VAT_KAT_Summen;

  // Lifecycle and file.
  [[nodiscard]] bool Create_XML_Objekt(std::string& cMeldung);
  [[nodiscard]] bool Destroy_XML_Objekt(std::optional<bool> lWrite, std::string& cMeldung);
  [[nodiscard]] bool Write_XML_File(std::string& cMeldung);
  void Set_XML_Standards();
  JUV_Zugferd_Class& ClearAll_ZF_Vars();

  // The body of the document. False, with the cause in `cMeldung`, when the
  // issue date or number is empty, the document kind unknown, there is no
  // line, a party is missing or incomplete (the publisher code not in ZFDATA,
  // an account not in its table, a name, a country, a VAT number the tax
  // categories need), a reversal names no invoice, or a total differs from
  // the lines by more than rounding; a payment type that could not be read
  // is named in `cMeldung` while the answer stays true. Seller and buyer of
  // a royalty statement ("TANTIEME", self-billed) are the author and the
  // publisher; a credit note ("GUTSCHRIFT") carries positive amounts.
  [[nodiscard]] bool Set_XML_Individuals(std::string& cMeldung);
  JUV_Zugferd_Class& Set_XML_StdAdresse(std::string_view cKonto, std::string_view cPrefix);

  // Collectors.
  JUV_Zugferd_Class& Add_ZF_Position();
  JUV_Zugferd_Class& Add_ZF_Summe();
  JUV_Zugferd_Class& Add_ZF_ZuAbschlag(std::string_view cCharge, double nUStSatz,
                                       std::string_view cTypCode, std::string_view cKategorie,
                                       double nBetrag);
  JUV_Zugferd_Class& Add_ZF_Zu_VAT_KAT_Summen(double nBasis, double nUStSatz, double nUSt,
                                              std::string_view cKategorie,
                                              std::string_view cBefreiungsgrund);
  // Settles the VAT breakdown: the basis of each category and rate is its
  // lines less its allowances plus its charges; a difference to the
  // invoice's own net total of a rate of up to 0.01 per line becomes a
  // rounding allowance or charge of that rate; the tax is the basis times
  // the rate, rounded once. False with a message naming the rate and both
  // amounts when a net or tax total differs by more.
  [[nodiscard]] bool Set_ZF_Summenkorrektur(std::string& cMeldung);

  // Parties and look-ups.
  virtual ZfAdresse Get_ZF_Adresse(std::string_view cKonto);
  std::string Get_ZF_USTID(std::string_view cKonto);
  ZfZahlart Get_ZF_Zahlart(std::string_view cCode);
  ZfUStKategorie Get_ZF_USt_Category_Code(std::string_view cKfz, double nUStSatz,
                                          std::optional<bool> lEinkommensteuer);
  std::string Get_ZF_USt_Befreiungsgrund() const;

  // The engine's PDF export parameters of the archive PDF; the e-invoice
  // keys only when this object wrote its XML since Create_XML_Objekt. With
  // `oDruck`, defines "ZUGFeRD_Extended_JN" "J" on the job then. The result
  // of the last engine call.
  int Set_ZF_PDF_Parameter(int nJob, std::string_view cName, std::string_view cRohPfad,
                           std::optional<plat::Date> dArchiv = std::nullopt,
                           DruckStandard* oDruck = nullptr);
  int Add_Optional_XML(int nJob, std::string_view cPfadDoppelt, std::string_view cName);
  // Takes back the copy of the XML that Add_Optional_XML put beside a PDF
  // that was then not written: removed, or the earlier file of that name
  // restored. True when that is done.
  bool Remove_Optional_XML();

 private:
  // A document-level allowance or charge as written: amount in cents, > 0.
  struct DocEntry {
    bool charge = false;
    long long cents = 0;
    double rate = 0;
    std::string type_code, category, reason;
    double percent = 0, basis = 0;
  };

  // Parties.
  [[nodiscard]] bool ReadIssuer(ZfPartei& party, std::string& fehler);
  [[nodiscard]] bool ReadAccount(const std::string& konto, const char* what, ZfPartei& party,
                                 std::string& fehler);
  [[nodiscard]] bool CheckTaxParties(const ZfPartei& seller, const ZfPartei& buyer,
                                     std::string& fehler) const;
  void WriteParty(const std::string& prefix, const ZfPartei& party);
  // Signs of a credit note and the document discount, before the lines.
  void PrepareFigures(bool credit_note);

  // Stages of the body.
  void WriteHeader(const std::string& cName, const std::string& cTypeCode);
  void WriteNotes();
  void WriteLines();
  void WriteAgreement(const ZfPartei& seller, const ZfPartei& buyer);
  void WriteDelivery(const ZfPartei* ship_to);
  [[nodiscard]] bool WriteSettlement(const ZfZahlart& zahlart, const ZfPartei& payee,
                                     std::string& cMeldung);
  void LogCleanedTexts();
  // Writes and remembers failures of the XML layer (a path it refused).
  void Put(const std::string& path, std::string_view text);
  void PutAttr(const std::string& path, std::string_view name, std::string_view value);
  void PutDate(const std::string& path, const plat::Date& date);

  // The file of this object's own Write_XML_File is there.
  bool OwnXmlReady() const;

  bool xml_written_ = false;  // Write_XML_File wrote the file since Create_XML_Objekt
  std::string xml_fault_;     // the first path the XML layer refused
  std::string home_country_ = "DE";  // ISO code of the issuer: a blank KFZ is domestic
  std::vector<DocEntry> doc_entries_;  // set by Set_ZF_Summenkorrektur
  long long line_total_cents_ = 0;     // the lines' net amounts as written
  std::string xml_copy_;               // the copy beside the PDF, while there is one
  std::optional<std::string> xml_copy_before_;  // what that file held before
};

}  // namespace juv
