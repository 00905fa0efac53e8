#pragma once
// DruckStandard: the base of every print job. This part holds the members
// the report values read and the methods that define report variables and
// fields, prepare values for side outputs and keep working copies of forms;
// the print runs, hooks and the other members come with the print runs.
//
// Thread safety: a print job belongs to the thread that runs it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/value.h"

namespace juv {

class DruckStandard {
 public:
  DruckStandard() = default;
  DruckStandard(const DruckStandard&) = delete;
  DruckStandard& operator=(const DruckStandard&) = delete;
  virtual ~DruckStandard() = default;

  std::optional<int> hJob;         // the open engine job; nullopt while none is open
  plat::Value lDruck_Briefkopf;    // logical: print the letterhead
  plat::Value nDrStd_Kopie_Nr;     // number of the copy being printed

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

  // Defines the nineteen standard variables (or fields, with lFeld) every
  // form may use. Leaves the code list STEXTE selected when it looked there.
  void Define_Var_Feld_Standard(std::optional<int> job, bool lDurchreichen, bool lFeld);
};

// Get_Kopie_Formular for callers without a print job: a name that holds
// "_KOPIE" (upper case) comes back as given, trimmed but not padded.
std::string GET_NON_CLASS_KOPIE_FORMULAR(std::string_view cPfad, std::string_view cName,
                                         const plat::Value& cExtension);

}  // namespace juv
