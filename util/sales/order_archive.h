#pragma once
// The sales-order archiving run: finished orders up to a chosen number move
// from VAUFT0, VAUFT1, VSTATE and VORMER into their twins XAUFT0, XAUFT1,
// XSTATE and XORMER, the eight tables are packed, and STEXTE PAR/VSA records
// when the archive was made and where the live statistics begin.
//
// An order moves whole or not at all. Its records are appended to the twins
// first, the header (XAUFT0) last: a header in XAUFT0 is the mark that the
// whole order is there. Only then are the live records deleted, the header
// first. So after a failure at any point:
//  - header live, not in XAUFT0: twin records of the order are leftovers
//    and are removed (from the twins' ends, where a broken run left them);
//  - header in XAUFT0: the order is archived; live records left over are
//    deleted.
// Archiv_Bereinigen does exactly that and runs before every run.
//
// REQUIRES: the eight tables open EXCLUSIVE, VAUFTF open, STEXTE_S open
// SHARED, each under its name.
// Thread safety: the thread that owns the work areas.

#include <array>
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

// Moves the order of the current VAUFT0 header (see above).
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

}  // namespace juv
