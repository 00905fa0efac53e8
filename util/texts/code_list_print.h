#pragma once
// The print of one kind of the standard-text editor.
// It comes with the report projects of the code-list print; until then
// it says so and does nothing else.
//
// Thread safety: UI thread only.

namespace juv {

class STEXTE_JUVGetDialog;

// Drucken: the codes of the kind shown, through a report project.
void StexteDrucken(STEXTE_JUVGetDialog& form);

}  // namespace juv
