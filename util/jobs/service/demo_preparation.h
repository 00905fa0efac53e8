#pragma once
// The demo preparation ("~Datei", "DEMO Vorbereitung"): after the service
// key on its question, the user picks one of four customer databases and
// that customer's variant overwrites a few accounts with the demo contact
// data, gives statement settings fixed values and distorts the figures of
// whole tables, in place, under the data root.
//
// A variant opens all its tables EXCLUSIVE and finds every account and
// settings record it will write before it writes anything: a table that
// does not open, a record or field that is missing, changes nothing and
// ends the program after its line. The passes are in demo_passes.h.
//
// Thread safety: UI thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/choice_window.h"
#include "platform/base/value.h"
#include "util/jobs/service/demo_kontakt.h"
#include "util/jobs/service/demo_passes.h"

namespace juv {

// Shows the choice list and answers the row chosen (1 to 4), 0 for none.
using DemoChooser = std::function<int(FensterChoiceArgs& args)>;

// The question, the choice (the standard choice list) and the variant.
void JUV_UTIL_DEMO();
void JUV_UTIL_DEMO(const DemoChooser& choose);

void DEMO_BREL();
void DEMO_ZELMORA();
void DEMO_QUISTAR();
void DEMO_ZORQUIST();

// One account or settings record to overwrite: sought in order 1 of
// `alias` with `konto`; `zeile` is the line shown when it is missing.
struct DemoKontoSchreiben {
  std::string alias;
  std::string konto;
  std::string zeile;
  std::vector<std::pair<std::string, plat::Value>> felder;
};

// One step of a variant: an account write, or else a pass.
struct DemoSchritt {
  std::optional<DemoKontoSchreiben> konto;
  DemoPass pass = DemoPass::kStatistik;
};

struct DemoVariante {
  std::vector<std::string> tabellen;  // opened EXCLUSIVE, in this order
  std::vector<DemoSchritt> schritte;
  std::vector<std::string> schliessen;  // closing order
};

enum class DemoKunde { kBrel, kZelmora, kQuistar, kZorquist };

// The variant of `kunde` with the contact data `k` and the statement period
// of the calendar year before `heute`.
DemoVariante DemoVarianteFuer(DemoKunde kunde, const DemoKontakt& k, plat::Date heute);

// Runs a variant: opens, checks, writes, closes, the closing message.
void DemoVarianteLaufen(const DemoVariante& variante);

}  // namespace juv
