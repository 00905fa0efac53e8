#pragma once
// The Vienna jobs of the menu "Quistar ZIVO" bound to the program: the AKM
// statement supplement window (QW_Import_Erganz, registry row
// "AKM_AbrechnungsImport").
//
// Thread safety: UI thread only.

namespace juv {

void QW_Import_Erganz();

// Makes the windows runnable from the menu under the names its items call.
void RegisterQuistarZivoFunctions();

}  // namespace juv
