#pragma once
// Searching arrays of rows (each row an array of column values).
// Thread safety: plain functions; the ordinary comparison reads the calling
// thread's settings.

#include "platform/base/value.h"

namespace juv {

// The number (1-based) of the first row whose cell in `column` (1-based)
// has the type of `sought` and equals it: a text cell equals when it begins
// with the sought text (an empty sought text matches every text cell);
// numbers, dates and logicals compare by value. Elements that are no arrays,
// and rows too short for the column, are passed over. 0 when none matches.
int JUV_SCAN_SUBARRAY(const plat::ValueArray& rows, const plat::Value& sought, int column);

}  // namespace juv
