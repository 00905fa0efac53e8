#pragma once
// DruckStandard: the base of every print job. One object is one job: its
// folders and form, the open engine job, the output options, the blocks that
// walk the job's records and write a CSV side file, and the copy counters.
// The class supplies the print runs (list, label), the designer call, the
// accumulated preview and helpers; what is printed comes from the subclass
// through the hooks (DefineVariablen, DefineFelder, Des_DefineFelder,
// GetHWND) and the record blocks. Every engine call goes through
// engine_binding.h.
//
// Paths go whole to the engine; no run changes the process's current folder.
//
// Thread safety: a print job belongs to the thread that runs it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/print/engine_binding.h"
#include "framework/print/zugferd_class.h"
#include "platform/base/secret.h"
#include "platform/base/value.h"

namespace juv {

// The arguments of SET_SMTP_Parameter, in their order.
struct SmtpParameter {
  std::string cTo;               // recipients, "," or ";" between them
  std::string cFrom;             // sender address
  std::string cBCC;              // blind-copy recipients
  std::string cLogonName;
  bool lSecure1 = false;         // secure connection "1"
  bool lSecure2 = false;         // secure connection "2" (wins over "1")
  std::string cServer;
  std::string cPort;
  std::string cUser;
  plat::Secret cPassword;
  bool lPOPBeforeSMTP = false;
  std::string cSenderName;
  std::string cSubject;
  std::string cBody;
  bool lOhneDialog = false;      // send without the engine's mail dialog
  bool lHTML = false;            // the body is HTML (also found by its "<HTML>" tag)
  std::optional<std::vector<std::string>> aAnhaenge;  // further files to attach
};

// Every print job holds an e-invoice document (JUV_Zugferd_Class).
class DruckStandard : public JUV_Zugferd_Class {
 public:
  DruckStandard() = default;
  DruckStandard(const DruckStandard&) = delete;
  DruckStandard& operator=(const DruckStandard&) = delete;
  ~DruckStandard() override = default;

  std::optional<int> hJob;         // the open engine job; nullopt while none is open
  plat::Value lDruck_Briefkopf;    // logical: print the letterhead
  plat::Value nDrStd_Kopie_Nr;     // nExemplar_Aktuell - 1 (-1 for the archive PDF)

  // Folders (system paths), forms and options of the job.
  std::string cPrinterPath;        // engine printer settings and the job's preview files
  std::string cFRMPath;            // the forms
  std::string cFRM_Maske;          // form name or mask below cFRMPath ("Kennzeichen_*.lst")
  std::string cFRM_Standard;       // the job's standard form
  std::string cFRM_STEXTE_Kz;      // kept for subclasses; no run reads it
  std::string BoxTitle;            // title of the engine's progress box
  std::string c_DR_STD_EMailAdresse;      // option string 24
  std::string c_DR_STD_PreviewDateiName;  // replaces the run's preview name (46, 27)
  std::string c_DR_STD_PreviewPfad;       // save folder the preview offers (28)
  std::string c_DR_STD_ExportFormats;     // option string 47
  std::vector<std::string> aLLProtokollZeilen;  // trace of SET_SMTP_Parameter

  // Messages of the last list run, in the order they arose.
  std::vector<std::string> aDruckausgabe_Fehler_Info;
  // Record blocks: go to the first / next record; true when there is none.
  std::function<bool()> bStartRecord;
  std::function<bool()> bNextRecord;
  std::function<void()> bSet_LL_BoxText;  // optional, after each record of the list run

  // CSV side file, written while the list run prints copy 1.
  bool l_DRSTD_CSV_Ausgabe = false;
  std::function<void()> bCSV_Ausgabe_Anlage;
  std::function<void()> bCSV_Satz_Schreiben;
  std::function<void()> bCSV_Ausgabe_Close;

  bool l_ZUGFeRD_Ausgabe = false;  // the archive PDF carries the e-invoice part

  // Accumulated preview: the list run appends its preview to cPV_Path + cPV_File.
  bool lPreviewKumulieren = false;
  std::string cPV_Path;
  std::string cPV_File;

  // Copies: 0 the archive PDF, 1 the first print, 2 and up further copies.
  int nExemplar_Aktuell = 0;
  bool lAuto_Archivierung = false;
  std::optional<std::string> cAuto_PDF_Name_Archivierung;
  std::optional<std::string> cAuto_PDF_Pfad_Archivierung;

  // Hooks. DefineVariablen defines the job's variables through XDefData
  // (field flag false), passing the designer flag on; DefineFelder the
  // fields of the current record (mode "START" once after the first record
  // was reached); Des_DefineFelder the fields for the designer. GetHWND
  // answers the window that owns the engine's boxes (null: the desktop).
  virtual void DefineVariablen(bool lDesigner) {}
  virtual void DefineFelder(bool lDesigner, std::string_view cModus = {}) {}
  virtual void Des_DefineFelder() {}
  virtual EngineOwner GetHWND() const { return nullptr; }

  // Sets the preview and export options of the open job; may replace
  // `cPreviewName`, which the caller then uses for the preview.
  void SetDivOptions(std::string& cPreviewName);

  // The list run: `cFormular` in `nKopien` copies (after the archive PDF
  // when lAuto_Archivierung), the print-options dialog before the first
  // printed copy with `lDruckerwahl`, to the preview with `lPreview`. The
  // messages go to aDruckausgabe_Fehler_Info; true when no step failed.
  [[nodiscard]] bool JUV_Standard_Listen_Druck(std::string_view cFormular, int nKopien = 1,
                                               bool lDruckerwahl = true, bool lPreview = false);
  // The label run: one job, one label per copy. Shows its messages itself;
  // true when it went through (callers may ignore it).
  bool JUV_Standard_Label_Druck(std::string_view cFormular, int nKopien = 1,
                                bool lDruckerwahl = true, bool lPreview = false);
  // Lets the user choose (or name) a form and opens the designer on it.
  void Layout();

  // Makes the open job send its export by SMTP mail, every value one export
  // parameter; appends its trace to aLLProtokollZeilen (never the account
  // values). The first engine result that is not 0, else 0.
  int SET_SMTP_Parameter(const SmtpParameter& p);

  // The template with the bank placeholders ("<BLZ>", "<KONTO-IBAN>", ...)
  // filled from the account `nKonto` of RKUND; a block "[[...]]" vanishes
  // (with the line break after it) when one of its values is empty. An
  // unknown account returns the template unchanged. RKUND is selected and on
  // its record again afterwards.
  std::string Bankdaten_RKUND_Ersetzen(const plat::Value& nKonto, std::string_view cText);
  // The trimmed text with all but its last four characters as "x".
  std::string GetOnlyLastFourXOther(std::string_view cText) const;

  // The accumulated preview (preview_split.h): move the file aside as the
  // next free part once it is larger than `nLimit` bytes; join the parts
  // into it (and delete them once joined); delete the whole set.
  void Preview_Split_Optional(std::string_view cPfad, std::string_view cDatei, double nLimit);
  void Preview_Split_Zusammensetzen(std::string_view cPfad, std::string_view cDatei);
  void Preview_Split_Loeschen(std::string_view cPfad, std::string_view cDatei);

  // Defines a report field (lFeld true) or variable for the job. Text values
  // (kLlText) lose the soft line breaks of memo text (141 LF becomes one
  // blank) and come from OEM to 1252 when the tables are OEM; values of
  // other types pass unchanged. The engine's answer is not looked at.
  // `lDurchreichen` is passed through by callers and changes nothing.
  void XDefData(bool lFeld, std::optional<int> job, std::string_view cName,
                std::string_view cInhalt, long nTyp, bool lDurchreichen = false);

  // Memo text without its trailing CR LF pairs and blanks (a text of up to
  // two characters stays as it is).
  std::string Kill_cLF_an_MemoEnde(std::string_view text) const;
  // One-line texts for a spreadsheet cell and a CSV field: trimmed, every
  // line break to `replacement` (a text; anything else counts as " "); the
  // cell turns '"' into "'", the CSV field drops '"' and turns ';' into ',';
  // both come from OEM to 1252 when the tables are OEM.
  std::string String_TO_ExcelFormat(std::string_view text,
                                    const plat::Value& replacement = {}) const;
  std::string String_TO_CSV_Format(std::string_view text,
                                   const plat::Value& replacement = {}) const;
  // The number with `decimals` decimals (a number, else 2), a comma when
  // `comma` is logical true.
  std::string Num_TO_ExcelFormat(double number, const plat::Value& comma = {},
                                 const plat::Value& decimals = {}) const;

  // The working copy "<name>_KOPIE" of a list or label form beside it, made
  // or refreshed when the form is newer; its name padded with code 0 to 255.
  // An invalid extension, a missing form or a failed copy ends the program
  // after a message.
  std::string Get_Kopie_Formular(std::string_view cPfad, std::string_view cName,
                                 const plat::Value& cExtension);

  // Defines the twelve "KUNDE_..." fields (variables with lFeld false) of
  // the customer at record `nRecno` of PKUND: account, search term, the
  // address block, info, customer kind and its STEXTE "KDA" name, the block
  // mark and the contact data. PKUND is selected and back on its record
  // afterwards, with order 1.
  void Define_Felder_Allgemein_Kundenstamm(long nRecno, std::optional<int> job,
                                           bool lDurchreichen, bool lFeld = true);

  // Defines how the payer `cKonto` of SKUND pays: EU and domestic flags, VAT
  // id, bank data, the masked card number (never the full one), the flags of
  // the payment type `cZahlArt` from its STEXTE "ZAZ" options, its texts in
  // three languages ("ZAY", "ZAX", or the net-days templates), the due
  // dates and the discount. SKUND is selected and back on its record
  // afterwards.
  void Define_Var_Feld_Zahlungsart(std::optional<int> job, bool lDurchreichen, bool lFeld,
                                   std::string_view cKonto, std::string_view cZahlArt,
                                   double nNettoTage, double nSkontoTage, double nSkontoProzent,
                                   plat::Date dZiel, plat::Date dSkontoZiel);

  // Defines the nineteen standard variables (or fields, with lFeld) every
  // form may use. Leaves the code list STEXTE selected when it looked there.
  void Define_Var_Feld_Standard(std::optional<int> job, bool lDurchreichen, bool lFeld);
};

// A print job with this base has the optional hook JUV_Init, which the
// designer call sends with "DESIGNER"; a job without it gets no call.
class JuvInitHook {
 public:
  virtual ~JuvInitHook() = default;
  virtual void JUV_Init(std::string_view cModus) = 0;
};

// Get_Kopie_Formular for callers without a print job: a name that holds
// "_KOPIE" (upper case) comes back as given, trimmed but not padded.
std::string GET_NON_CLASS_KOPIE_FORMULAR(std::string_view cPfad, std::string_view cName,
                                         const plat::Value& cExtension);

}  // namespace juv
