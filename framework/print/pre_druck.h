#pragma once
// JUV_PRE_DRUCK: the choice a print window asks for before it prints: which
// form of a forms folder (the files matching a mask), how many, how many
// copies, whether to choose the printer, print to the preview and print the
// letterhead. The dialog shows the printer and port the chosen form prints
// to. Nothing is printed here.
//
// The steps without a window (form list, descriptions, printer probe,
// preview proposal) are plain functions below; the dialog only shows them.
//
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// The result record; the empty form name means: print nothing.
struct PreDruckErgebnis {
  std::string cFormular;      // file name as listed in the forms folder
  int nAnzahl = 0;            // "An~zahl:"
  bool lDruckerwahl = false;  // "Drucker aus~wählen"
  bool lPreview = false;      // "Druck mit ~Voransicht"
  bool lEchtDruck = false;    // false for a test print
  bool lBriefkopf = false;    // "Brief~kopf drucken"
  int nKopien = 0;            // "Anzahl Kopien:"
  bool operator==(const PreDruckErgebnis&) const = default;
};

// The arguments, by position; absent ones take the defaults given here.
struct PreDruckArgs {
  std::string cFrmPfad;                          // forms folder
  std::string cFrmMaske;                         // ends in ".LST", ".LBL" or ".CRD"
  std::string cPrinterPfad;                      // engine printer settings
  std::function<void(int job)> bLL_Block;        // defines what the form needs; none: no probe
  std::string cAlias;                            // open code list describing the forms
  std::string cArt;                              // its kind; also in the title
  std::string cTitel = "Druckeinstellungen";
  int nAnzahl = 1;
  std::string cAktivFrm = " NOCH ERMITTELN !!! ";  // form to preselect
  bool lChangePrinter = true;
  bool lWithPreview = true;
  bool lTestDruckButton = false;
  bool lAnzAenderbar = true;
  bool lFrmAenderbar = true;
  bool lPreviewVorschlag = false;
  std::optional<bool> lBriefkopf_Druck;          // none: unticked and fixed
  std::optional<int> nKopieAnzahl;               // none: 0 and fixed
  std::optional<bool> nKopieAnzahlAenderbar;     // none: true when copies are given
};

PreDruckErgebnis JUV_PRE_DRUCK(const PreDruckArgs& args);

// Engine project type of a mask or file name: 2 ".LST", 1 ".LBL", 3 ".CRD"
// (any case); 0 for anything else.
int PreDruckProjektTyp(std::string_view name);

// The forms matching the mask, sorted; working copies ("_KOPIE", exactly
// in upper case) only with the parameter FORMULARAUSWAHL_MIT_AUTOKOPIE.
std::vector<std::string> PreDruckFormulare(std::string_view folder, std::string_view mask);

// The names shown for the forms: the descriptions (BEZ2) of the code list's
// records of kind `art` whose BEZ names a form, " [Auto-Kopie]" after the
// description for its working copy; other forms by their file name.
std::vector<std::string> PreDruckAnzeigeNamen(const std::vector<std::string>& files,
                                              std::string_view alias, std::string_view art);

// Printer and port of a form as the printer display shows them; nullopt
// when the display keeps its texts (a message said why).
struct DruckerAnzeige {
  std::string printer;
  std::string port;
  bool operator==(const DruckerAnzeige&) const = default;
};
std::optional<DruckerAnzeige> PreDruckDrucker(std::string_view frm_pfad, std::string_view file,
                                              std::string_view printer_pfad,
                                              const std::function<void(int)>& block);

// The preview proposal of a folder and mask in the workstation's proposal
// file: "READ" turns `flag` on when proposed; "WRITE" remembers or forgets
// it. A file that cannot be written is reported and left as it was.
bool ReadWrite_Preview_Vorschlag(std::string_view mode, bool flag, std::string_view frm_pfad,
                                 std::string_view mask);
// Where the proposals are kept.
std::string PreviewVorschlagDatei();

}  // namespace juv
