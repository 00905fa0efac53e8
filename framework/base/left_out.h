#pragma once
// Data a run left out of its output. The whole-database runs (SQL export,
// text export and import, rebuild of all indexes), the stock exchange and
// the DIO import note each table, record, stock or file they could not
// carry; the job-test driver and an unattended run then end with a status
// of their own, so a caller can tell a run that went to its end with gaps
// from a clean one and from a failed one. The notes run until the next
// ForgetLeftOut.
//
// What is no such gap: a value the run changed and named in its log (a
// date written as NULL, a character as its look-alike), a statement left
// out only because what it names is absent, a table the user chose to
// leave out.
//
// Thread safety: any thread; the notes are process-wide, one run at a time.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace juv {

// Exit status of a run that went to its end but left data out: neither 0
// (done) nor 1 (failed).
inline constexpr int kLeftOutExitStatus = 5;
// Reasons kept for the report; later ones only count.
inline constexpr size_t kLeftOutReasonsKept = 5;

struct LeftOutNote {
  long count = 0;                    // items left out
  long notes = 0;                    // NoteLeftOut calls that counted
  std::vector<std::string> reasons;  // the first kLeftOutReasonsKept reasons, in order
};

// Notes `count` items left out for `reason`, one line in the system's words
// ("Fehler beim Konvertieren: STEXTE"). A count below 1 notes nothing.
void NoteLeftOut(std::string_view reason, long count = 1);
LeftOutNote LeftOutSoFar();
// A new run: nothing noted.
void ForgetLeftOut();

// The report of `note`: "Daten ausgelassen: <count>", then each reason kept
// indented by two blanks, then "  ... und <n> weitere" for the reasons not kept.
std::vector<std::string> LeftOutLines(const LeftOutNote& note);

}  // namespace juv
