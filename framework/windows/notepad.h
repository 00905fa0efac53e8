#pragma once
// The notepad (JUV_DUMMY_MEMOEDIT): a free-standing text window for notes,
// filled with the clipboard's text when it opens. The note can be saved to
// the workstation's one note file "InputSafe\Tonvera_Notizzettel.txt" below
// the workstation home, loaded from it again (JUV_DUMMY_MEMOLADEN) and the
// file deleted. Any number of notepads may be open; all share that file.
// A notepad is modeless, not in the window registry, and lives on the
// program's event loop until it is closed (free_windows.h).
//
// Thread safety: UI thread only.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dialogs/juv_push_button.h"
#include "framework/input/juv_get_dialog.h"
#include "framework/input/linked_controls.h"
#include "platform/base/value.h"

namespace juv {

// The note file of this workstation.
std::string NotizSpeicher();

// Writes the note as it stands (no line end added), creating the folder
// InputSafe when it is missing. A note that cannot be written is reported
// with the file name and the reason; false then, and nothing else changes.
[[nodiscard]] bool SaveNote(std::string_view file, std::string_view text);

class NotepadWindow : public JUVGetDialog {
 public:
  using JUVGetDialog::JUVGetDialog;

  // The buttons' actions.
  void SaveAndClose();
  void DeleteNote();

  std::string cNotizSpeicher;
  plat::Value cMemo = std::string();  // linked to the memo field
  JUV_MLE* oMLE = nullptr;
  JUVPushButton* oSave = nullptr;
  JUVPushButton* oLoad = nullptr;
  JUVPushButton* oClose = nullptr;
  JUVPushButton* oDelete = nullptr;
};

// Opens a notepad. `position`: the window's lower-left corner on the
// desktop in screen pixels; none or {0, 0}: at the upper right of the main
// window (of the desktop when the main window is not maximised). Returns the
// window, which the free-window list keeps.
NotepadWindow* JUV_DUMMY_MEMOEDIT(std::optional<std::array<int, 2>> position = std::nullopt);

// Shows the note file's lines in `memo`, each followed by CR LF; without a
// file says so and leaves the memo as it is.
void JUV_DUMMY_MEMOLADEN(std::string_view file, JUV_MLE* memo);

}  // namespace juv
