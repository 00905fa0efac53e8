#pragma once
// JUV_BANKDATENLOESCHEN: replaces the bank and card data of every account in
// RKUND, SKUND and VKUND (each when its file exists, EXCLUSIVE) by fixed
// dummy values. A field that holds data gets its dummy value; an empty
// field stays empty. Besides the bank and card fields this also covers the
// stored IBAN and BIC (the IBAN holds the account number) and the
// enciphered card number, which would otherwise outlive the wipe.
//
// A record counts as corrected when a value changed, so a second run
// counts 0. Service-only: the start prompt must be answered with the
// special-functions key. Thread safety: UI thread.

#include <string>

#include "util/batch/job_outcome.h"

namespace juv {

inline constexpr char kDummyBlz[] = "12345678";
inline constexpr char kDummyBankname[] = "Dummy-Bank";
inline constexpr char kDummyKonto[] = "1234567890";
inline constexpr char kDummyKontoinhaber[] = "Kontoinhaber";
inline constexpr char kDummyKarteninhaber[] = "Karteninhaber";
inline constexpr char kDummySwift[] = "DUMMDEFFXXX";

JobOutcome JUV_BANKDATENLOESCHEN();

}  // namespace juv
