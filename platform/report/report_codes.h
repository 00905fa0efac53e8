#pragma once
// The numbers the report engine and its callers share: results, value types,
// project types, print modes and the option numbers this engine acts on.
// Results: 0 success, kCancelled when the user cancelled, kPageFull when the
// page is full; every other failure is one of our own negative codes below
// (docs/report-format.md lists them for form writers).

namespace plat::report {

inline constexpr int kOk = 0;
inline constexpr int kCancelled = -99;    // the user cancelled (dialog, progress box)
inline constexpr int kPageFull = -998;    // the row or the list's end needs a new page

// Our own failures.
inline constexpr int kErrBadJob = -1;         // no open job with this handle
inline constexpr int kErrNotStarted = -2;     // print call without a started print
inline constexpr int kErrBadArgument = -3;    // an argument out of its range
inline constexpr int kErrNoForm = -10;        // the form file is missing or unreadable
inline constexpr int kErrBadForm = -11;       // the form file does not follow the format
inline constexpr int kErrWrite = -12;         // an output file could not be written
inline constexpr int kErrPrinter = -13;       // the printer could not be opened
inline constexpr int kErrNotSupported = -14;  // a setting this engine does not offer
inline constexpr int kErrMail = -15;          // the exported file could not be mailed
inline constexpr int kErrStorage = -16;       // a preview file could not be read or merged
inline constexpr int kErrBadStorage = -17;    // no open storage with this handle
inline constexpr int kErrTooLarge = -18;      // an object larger than a whole page

// Value types of variables and fields.
inline constexpr long kLlText = 268435456;    // LL_TEXT
inline constexpr long kLlNumeric = 134217728; // LL_NUMERIC
inline constexpr long kLlRtf = 16777216;      // LL_RTF

// Project types; the file choice adds kAllowNewFile.
inline constexpr int kProjectLabel = 1;
inline constexpr int kProjectList = 2;
inline constexpr int kProjectCard = 3;
inline constexpr int kAllowNewFile = 32768;

// Print modes of LlPrintStart / LlPrintWithBoxStart.
inline constexpr int kModePrinter = 256;
inline constexpr int kModePreview = 512;
inline constexpr int kModeExport = 2048;  // the user chooses, or "PDF" quietly

// Option strings.
inline constexpr int kOptStrPreviewName = 46;   // name of the preview file
inline constexpr int kOptStrPreviewName2 = 27;  // also renames it
inline constexpr int kOptStrSavePath = 28;      // folder and name the preview offers to save as
inline constexpr int kPrnOptStrExport = 2;      // LlPrintSetOptionString: export target

// Print option: hide (ignore) the copies entry of the print-options dialog.
inline constexpr int kPrnOptCopies = 0;
inline constexpr long kPrnOptCopiesHidden = -32768;

}  // namespace plat::report
