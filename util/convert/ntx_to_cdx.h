#pragma once
// The NTX-to-CDX converter: rebuilds every registered table of the running
// installation (the target tree) from a second data tree (the source tree)
// whose tables carry numbered NTX index files: same structure, same records
// with their deleted marks, DBT memos as FPT memos, and one CDX file whose
// tags "<TABLE>K1", "<TABLE>K2", ... carry the key expressions of the NTX
// files found, in their order, each with the FOR condition, UNIQUE and
// DESCENDING of its NTX file. An order whose tag would hold other records
// than its NTX file does (one that missed changes, a unique order whose
// first record of a key took another key) is named and its table is not
// converted, as is one the table layer cannot follow and one that holds a
// record under another key than the one made here (compared first, as a
// rebuild compares: WorkArea::CompareOrders).
//
// The source tree is only read. A target is built under temporary names
// beside the old one, checked (records, deleted marks, every field's bytes
// and every record's memos equal to the source: a number keeps its digits
// and a blank one stays blank) and renamed over it while the old table is
// held EXCLUSIVE, in an order that leaves whichever DBF stands with its own
// files (table_swap.h); the old target's memo files of either kind, CDX and
// NTX files are set aside and removed once the new DBF is in place. Each
// swap is written down first; a run, after its start question, finishes or
// undoes any swap of a table that a kill interrupted.
// Any failure (a memo that cannot be carried too, named by record and
// field) leaves the old target and counts a table error. A row whose
// source and target are the same file is refused.
//
// A table that is not converted is noted as left out of the run
// (framework/base/left_out.h); a declined start question is a declined job.
//
// Before the run a dry pass lists what would be done in
// "C:\Temp\JUV_NTX_to_CDX.txt" and changes nothing.
//
// Knows no window: progress goes through a callback, questions through MELDUNG.
// Thread safety: the UI thread, on its own work areas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/access/table_registry.h"

namespace juv::convert {

inline constexpr char kNtxToCdxReport[] = R"(C:\Temp\JUV_NTX_to_CDX.txt)";

// The root of a tree named by its "Tonvera.ini": upper-cased, every
// "TONVERA.INI" removed, trimmed ("E:\ALT\Tonvera.ini" -> "E:\ALT\").
std::string TreeRoot(std::string_view ini_input);

// What one registry row becomes.
struct CdxTag {
  int ntx_number = 0;  // the NTX file it comes from
  std::string ntx_file;
  int order = 0;  // its number in the source's order list
  std::string tag;
  std::string key_expression;
  std::string for_expression;  // empty when none
  bool unique = false;
  bool descending = false;
};
struct NtxToCdxTable {
  TableRegistryRow row;
  std::string source_file;
  std::string target_file;
  std::string error;  // why the table is refused; empty when it is not
  unsigned long records = 0;
  std::vector<CdxTag> tags;
  bool replaces = false;  // a target table exists
};
struct NtxToCdxPlan {
  std::vector<NtxToCdxTable> tables;
  int replaced = 0;
  unsigned long records = 0;
};

// The dry pass over every registry row: opens each source read-only, reads
// its record count and the key expressions of its NTX files.
NtxToCdxPlan PlanNtxToCdx(std::string_view source_root, std::string_view target_root);
// The dry pass's report (owner-only; replaces an old one). False after a
// message when it could not be written.
[[nodiscard]] bool WriteNtxToCdxReport(const NtxToCdxPlan& plan,
                                       const std::string& path = kNtxToCdxReport);

struct NtxToCdxCounts {
  int converted = 0;
  int errors = 0;
  unsigned long records = 0;
};

// The run: every registry row in order; `progress` gets the progress text.
NtxToCdxCounts RunNtxToCdx(std::string_view source_root, std::string_view target_root,
                           const std::function<void(const std::string&)>& progress = {});

// Start_Konvertieren without its window: the checks (plain message boxes),
// `store_inputs` (CARGOSPEICHERN), the dry pass and its report, the start
// question (only the special-functions key starts), the run and its end
// message. False when nothing was converted.
bool StartNtxToCdx(std::string_view source_input, std::string_view target_input,
                   const std::function<void()>& store_inputs,
                   const std::function<void(const std::string&)>& progress = {});

}  // namespace juv::convert
