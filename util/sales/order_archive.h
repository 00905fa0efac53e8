#pragma once
// The sales-order archiving run: finished orders up to a chosen number move
// from VAUFT0, VAUFT1, VSTATE and VORMER into their twins XAUFT0, XAUFT1,
// XSTATE and XORMER, the eight tables are packed, and STEXTE PAR/VSA records
// when the archive was made and where the live statistics begin.
//
// An order moves whole or not at all. Orders move in batches (up to a few
// thousand), in three steps, each flushed to disk before the next begins:
//  1. the lines and their satellites (XSTATE, XORMER, XAUFT1) of every order
//     of the batch are appended, each order's written to the file before the
//     next order's, so that a failed append shows at its order;
//  2. the headers are appended to XAUFT0: a header in XAUFT0 is the mark that
//     the whole order is there;
//  3. the live records are deleted, each order's header first.
// So after a break at any point, a power loss included:
//  - header live, not in XAUFT0: twin records of the order are leftovers and
//    are removed (from the twins' ends, where the broken batch left them);
//  - header in XAUFT0: the order is archived; live records left over are
//    deleted (they belong to the last batch), unless one of them differs
//    from every copy: changed since, the order stays, with a message.
// Archiv_Bereinigen does exactly that and runs before every run. A failed
// append ends the run: the orders of the batch before the failed one are
// finished, the copies of the failed one and of later ones are taken back.
//
// REQUIRES: the eight tables open EXCLUSIVE, VAUFTF open, STEXTE_S open
// SHARED, each under its name.
// Thread safety: the thread that owns the work areas.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/date.h"

namespace juv {

struct ArchivStand {
  // Moved records: 1 headers, 2 lines, 3 statistics rows, 4 back orders.
  std::array<long, 4> ARC_Counter{};
  plat::Date dStatistik_Start;  // found once per window, kept afterwards
};

// Field-by-field comparison of each live table with its twin; a difference
// shows the message and ends the program with a failing status.
void FormatCheck();

// Whether the order of the current VAUFT0 header may be archived.
// `vormerker_loeschen`: back orders do not keep an order.
[[nodiscard]] bool IstArchivierbar(bool vormerker_loeschen);

// Moves the order of the current VAUFT0 header (see above), as a batch of one.
void Auftrag_Loeschen(ArchivStand& stand);

// Repairs what a run broken in the middle of an order left behind.
void Archiv_Bereinigen();

// The run up to order `bis`: false when the number is not an order or the
// user said no; otherwise archives, packs and writes the archive record.
// `fortschritt` refreshes the progress display: at each header while the
// count of moved headers is a multiple of 10, and once after the walk, with
// VAUFT0 on the header in work.
[[nodiscard]] bool Start_Archivierung(std::string_view bis, bool vormerker_loeschen,
                                      ArchivStand& stand,
                                      const std::function<void()>& fortschritt = {});

// Test seam: orders per batch (0: the usual number), and a call after each
// step of a batch: `schritt` 1 after order `i`'s satellite copies, 2 after
// the satellites' flush, 3 after the header copy of order `i`, 4 after the
// headers' flush, 5 after order `i`'s live deletes, 6 after the live tables'
// flush (`i` counts from 0 within the batch).
void SetArchivTestSeam(size_t stapel, std::function<void(int schritt, size_t i)> nach_schritt = {});

}  // namespace juv
