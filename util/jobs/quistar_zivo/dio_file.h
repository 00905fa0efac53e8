#pragma once
// DIO registration and feedback files: fixed-column text, one record per
// line, the record kind in column 32. A start record "0" opens the file, a
// work record "1" opens each work, the records after it ("2" alternative
// title, "4" party, "5" contract dates, "6" territories, "7" remark, "R"
// feedback) fill it, and the next "1" or an end record "9" hands it over.
//
// The whole file is checked before any work of it is handed over: a first
// line that is no start record, a numeric column holding other than digits
// and blanks, a date column that is neither blank, zeros nor a real date, a
// second end record, or a last record that is not an end record refuses the
// whole file (a cut file would otherwise lose its last work without a word,
// and a file of two pasted together hand over a work twice). Kinds the
// reader does not know are skipped.
//
// Thread safety: pure functions.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/util/text_file.h"
#include "platform/base/date.h"

namespace juv {

struct DioBerechtigter {
  std::string rolle;     // role code, "E " the original publisher
  std::string name;      // 45 characters as read
  std::string zusatz;    // columns 103-109, kept as text
  double ar_anteil = 0;  // performing-right share in percent
  double mr_anteil = 0;  // mechanical-right share in percent
};

struct DioVertragsdaten {
  plat::Date beginn;
  std::string text2;
  plat::Date ende;
  std::string text4, text5, text6;
};

// One work as the reader hands it over.
struct DioWerk {
  std::string cCB_WRKNR;                              // former system's work number (10)
  std::string cCB_VERNR;                              // its version (2)
  std::vector<std::string> aTitel;                    // {title type, title of 43 characters}
  std::vector<std::array<std::string, 2>> aAltTitel;  // {title type, title}
  std::vector<DioBerechtigter> aBerechtigte;
  std::vector<DioVertragsdaten> aVertragsdaten;  // none or one (the last "5")
  // Ten territory codes of six characters ("+00401"), then the name.
  std::vector<std::array<std::string, 11>> aVertragsgebiet;
  std::string cDivInfo;  // remarks joined by CR LF
  std::string cR_AKM_Nummer;
  std::string cR_AKM_Version;
  std::string cR_ISWC_nummer;
  plat::Date dR_Registrierung;
};

struct DioDatei {
  // The works in the order they are handed over.
  std::vector<DioWerk> werke;
  // Report lines of a refused file; empty when the file is sound.
  std::vector<std::string> fehler;
};

// The name the job stores as its source: upper case, without ".DAT".
std::string DioQuellName(std::string_view file_name);

// Checks the file `file_name` whole, then hands its works one by one to
// `werk`, so that only one work is held at a time. Returns the report lines
// of a refused file (no work handed over), empty when the file is sound.
std::vector<std::string> ParseDioFile(ImportFile& file, std::string_view file_name,
                                      const std::function<void(const DioWerk&)>& werk);
// The same for lines already held, the works collected.
DioDatei ParseDioFile(const std::vector<std::string>& lines, std::string_view file_name);

}  // namespace juv
