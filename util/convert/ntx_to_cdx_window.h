#pragma once
// The NTX-to-CDX window: the source tree ("Quelle:", its Tonvera.ini, F3 or
// the picture button to choose it) and the target tree ("Ziel:", always the
// running data root's Tonvera.ini, not editable), a progress line and the
// buttons "~Start" and "~Abbrechen". "~Start" checks the inputs, keeps them
// in the input memory file and hands over to StartNtxToCdx (ntx_to_cdx.h).
//
// The program binds NtxToCdxMake to its window registry row
// "Win_NTX_to_CDX" after the opening warning (NtxToCdxWarning).
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

#include "framework/dialogs/juv_push_button.h"
#include "framework/dialogs/std_qp_static.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/juv_maske.h"

namespace juv::convert {

inline constexpr int kNtxToCdxWidth = 550;
inline constexpr int kNtxToCdxHeight = 128;
inline constexpr int kIniInputLength = 100;

class JUV_NTX__to_CDX_JUVGetDialog : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  // F3 in an input opens its file choice; every other key goes to the form.
  void Keyboard(int key) override;

  std::vector<JUVPushButton*> JUV_PushButtons;  // "~Start", "~Abbrechen", the picture button
  std::vector<STD_QpStatic*> JUV_Statics;       // the progress text
  int yStartPos = 76;
  int nFensterBreite = 550;
  MaskRows cargo;  // row 1 source, row 2 target
};

// "Trotzdem loslegen?": true for "~Ja".
[[nodiscard]] bool NtxToCdxWarning();

JUV_NTX__to_CDX_JUVGetDialog* NtxToCdxMake();

// The pieces of the form, for the window and its tests.
bool Check_Input(JUV_NTX__to_CDX_JUVGetDialog& form, int row);
bool Datei_Auswahl(JUV_NTX__to_CDX_JUVGetDialog& form, int row);
void Start_Konvertieren(JUV_NTX__to_CDX_JUVGetDialog& form);
std::string InputMemoryFile();

}  // namespace juv::convert
