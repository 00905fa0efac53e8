#pragma once
// The error log's entry for the end of a run that was no clean one, in one
// form for every program and driver, so that the service reads the same
// status wherever it looks:
//  "Programm mit Fehler beendet (Status n)", then the reason's lines, each
//  indented by two blanks;
//  "Programm beendet, Daten ausgelassen: n (Status 5)", then the first
//  reasons as LeftOutLines gives them.
// A run writes at most one; EndEntryWritten tells a driver that ends the run
// after the program whether the program has written it already.
//
// Thread safety: any thread; the mark is process-wide, one run at a time.

#include <cstddef>
#include <string>
#include <vector>

#include "framework/base/left_out.h"

namespace juv {

std::vector<std::string> FailingEndEntry(int status, const std::vector<std::string>& reason);
std::vector<std::string> LeftOutEndEntry(const LeftOutNote& note);

// Writes `lines` as one entry of the error log file, past the error-log
// mirror, then hands its first `mirrored` lines to the mirror (if one is set):
// what a reader of standard error has not seen yet. Marks the end as logged.
void WriteEndEntry(const std::vector<std::string>& lines, size_t mirrored);

bool EndEntryWritten();
// A new run: no end logged.
void ForgetEndEntry();

}  // namespace juv
