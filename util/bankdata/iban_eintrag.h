#pragma once
// JUV_IBAN_Eintrag: completes the bank connections of the account tables.
// For every account with a German bank code and account number it computes
// the IBAN where none is stored, replaces a stored German (or blank-country)
// IBAN whose check digits are wrong, and takes the BIC from SBLZ for an
// account without IBAN. Every finding and change goes into
// C:\Temp\JUV_IBAN_Eintrag.txt.
//
// The accounts come from SKUND (or VKUND in its place, when VKUND.DBF is
// there) and RKUND, both SHARED: each changed account is locked, written,
// committed and unlocked at once, so other workstations wait for one
// record only. An account is worked out again once its lock is had, from
// the record as it is then on disk. An invalid foreign IBAN is reported and left alone; a BIC
// equal to the stored one is neither written nor counted.
//
// Service-only: the start prompt must be answered with the special-functions
// key. Thread safety: UI thread.

#include "util/batch/job_outcome.h"

namespace juv {

JobOutcome JUV_IBAN_Eintrag();

}  // namespace juv
