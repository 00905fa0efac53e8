#pragma once
// The bulk converters and cleaners of the menu "Specials" bound to their
// window registry rows: WIN_DBF_TO_TXT (item 1), WIN_TXT_TO_DBF (item 2),
// JUV_NTX_TO_CDX (item 3), WIN_KILL_CHR236_INMEMO (item 6, sharing the
// export's row) and the job U_KILL_CHR10_INCHARS (item 7). Each window
// opens once; a second call brings it to the front.
//
// Thread safety: UI thread only.

namespace juv {

void WIN_DBF_TO_TXT();
void WIN_TXT_TO_DBF();
void WIN_KILL_CHR236_INMEMO();
void JUV_NTX_TO_CDX();

// Makes all five runnable from the menu.
void RegisterConvertWindows();

}  // namespace juv
