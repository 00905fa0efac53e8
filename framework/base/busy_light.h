#pragma once
// The main window's busy light and status line, through the responder.
//
// Ampel("ROT", hint): busy; the hint becomes the light's text, or the text
// shown before stays when no hint is given. Ampel("GRÜN"): idle; the hint is
// cleared. Nested "ROT" calls are not counted: the first "GRÜN" turns the
// light green. The mode is compared in upper case; other modes change nothing.
// oMainWindow().lBusy mirrors the light and may be read from any thread.
//
// Thread safety: callable from any thread (the start-up, the log-in and the
// refresh threads switch the light).

#include <optional>
#include <string>
#include <string_view>

namespace juv {

void Ampel(std::string_view mode, std::optional<std::string_view> hint = std::nullopt);

// The hint text the light shows now.
std::string AmpelHint();

// Shows `text` in the main window's status line; the empty text clears it.
void SetMeldeZeile(std::string_view text);

// Tells whoever watches the run that work goes on although nothing is shown
// (a running transfer). Changes nothing on screen.
void StillBusy();

}  // namespace juv
