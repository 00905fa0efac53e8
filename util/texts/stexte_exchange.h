#pragma once
// The standard-text exchange file: one kind of STEXTE (its head record and
// its codes in key order) as JUV_STEXTE_<kind>.TXT in the workstation's temp
// folder, a blank in the kind written as "!". One line per record, CR LF
// between the lines and none after the last:
//   ART(3) FE KZ(3) FE BEZ(b) FE BEZ2(c) FE
// with b and c the widths of BEZ and BEZ2 in the table at hand, every field
// at full width, no conversion of the bytes.
//
// The import checks the whole file before it writes anything: a line of the
// wrong length or without its separators, a first line that is not the
// kind's head record, or a later line of another kind refuses the file.
//
// REQUIRES: STEXTE (read alias) and STEXTE_S (write alias) open in the
// calling thread's table context, soft seek on and deleted records hidden.
// Thread safety: UI thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/windows/choice_window.h"
#include "platform/gui/object.h"

namespace juv {

inline constexpr char kExchangeSeparator = '\xFE';
inline constexpr char kBlankStandIn = '!';  // Blank_Ersatz

// "JUV_STEXTE_VL!.TXT" for the kind "VL ".
std::string ExchangeFileName(std::string_view kind);
// The kind a file name stands for ("VL " for "JUV_STEXTE_VL!.TXT", any case);
// empty when the name is no exchange file name.
std::string ExchangeFileKind(std::string_view file_name);

// The line of the current record of `alias`.
std::string ExchangeLine(std::string_view alias);

// The first faulty line of a file of `kind` (from 1) and what is wrong with
// it; line 0 when every line is right.
struct ExchangeFault {
  int line = 0;
  bool wrong_kind = false;  // else a separator or the length
};
ExchangeFault CheckExchangeLines(const std::vector<std::string>& lines, std::string_view kind,
                                 int bez_width, int bez2_width);

// Writes the kind shown in the editor to its exchange file.
void STEXTE_Export(std::string_view kind);

// Offers the exchange files of the temp folder and imports the chosen one.
// `locked_kinds` need the special-functions key code also when the kind is
// free (`permitted`: given already in this window; set when given now).
// `choose` shows the file list (JUV_FENSTERCHOICE when empty).
struct ImportOptions {
  plat::gui::Object* owner = nullptr;
  std::vector<std::string> locked_kinds{};
  bool* permitted = nullptr;
  std::function<int(FensterChoiceArgs&)> choose{};
};
void STEXTE_Import(const ImportOptions& options);

}  // namespace juv
