#pragma once
// VEO_DEL_GEMA_FASSUNG_000: every SMATGM row whose version reads as 0 gets
// "001", or is deleted where its work already has that number with "001";
// a work whose standard number is that number with a version reading as 0
// gets "001" first. Report: C:\Temp\Korrektur_SMATGM_000er.txt.
//
// The rows are collected in a first pass and changed in a second, so a row
// that moves in order 1 neither hides a neighbour nor is visited twice, and
// a blank and a "000" row of one number are both dealt with in one run.
// "~Test" writes the report and changes nothing; the real run needs the
// service confirmation. Each row is locked, written and committed on its
// own, the work before its row, so a run broken off in the middle leaves
// consistent records and a second run finishes the work.
//
// Thread safety: UI thread.

#include "util/batch/batch_job.h"
#include "util/batch/job_outcome.h"

namespace juv {

JobSpec VeoDelGemaFassung000Spec();
JobOutcome VEO_DEL_GEMA_FASSUNG_000();

}  // namespace juv
