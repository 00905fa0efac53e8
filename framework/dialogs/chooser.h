#pragma once
// The two-list chooser: a modal window in which the user shares text items
// between two lists side by side. The left list holds the chosen items,
// whose order may matter; the right one the rest. Marked items move across
// with the arrow buttons or a double click, and, when the left list is not
// kept sorted ("NOSORT"), up and down within it. "~OK" or Return writes both
// lists into the two members of the calling window that the caller named;
// any other way out (Esc, Alt+F4, the close button) leaves them as they were.
//
// The moves are plain functions over item lists and marked positions, so
// they are tested without a window; the window only shows them.
//
// Thread safety: UI thread only. DOPPEL_AUSWAHL_FENSTER runs an event loop of
// its own, nested in the caller's, until the chooser's own window is closed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/juv_push_button.h"
#include "platform/gui/controls.h"

namespace juv {

using ItemList = std::vector<std::string>;

// A window whose text-list members the chooser reads and replaces by name.
class ListMembers {
 public:
  virtual ~ListMembers() = default;
  // The member of that name; null when the window has none.
  virtual ItemList* ListMember(std::string_view name) = 0;
};

// Moves the items at the marked positions (from 1) of `from` to the end of
// `to`, last position first, and removes them from `from`.
void MoveMarkedItems(ItemList& from, std::vector<int> marked, ItemList& to);
// Sorts in ascending byte order of the texts.
void SortItems(ItemList& items);
// Moves each marked item one place up (down); an item already at the top
// (bottom) stays. Returns the positions to mark afterwards: those the moved
// items reached, not those of items that stayed.
std::vector<int> MoveMarkedUp(ItemList& items, std::vector<int> marked);
std::vector<int> MoveMarkedDown(ItemList& items, std::vector<int> marked);

inline constexpr plat::gui::Size kChooserDefaultListSize{170, 200};

// The size of each list: none gives the default and reads no parameter; a
// given size is raised to at least 100 by 140, and a "MEMO_ZEILEN" between 16
// and 49 raises the height to that many rows of 14 (at most 26 rows when the
// application window is at most 900 high).
plat::gui::Size ChooserListSize(std::optional<plat::gui::Size> given,
                                std::optional<double> memo_zeilen, int app_height);

struct DoppelAuswahlArgs {
  plat::gui::Dialog* caller = nullptr;  // must be a ListMembers
  std::optional<std::string> title{};   // none: "Doppel_Auswahl_Fenster()"
  std::string caLinks{};                // the caller's member of the left items
  std::string caRechts{};
  std::string cLinks{};  // headings
  std::string cRechts{};
  std::function<void()> after_close{};  // run once the window is gone, confirmed or not
  std::optional<plat::gui::Size> list_size{};
  std::string options{};  // "NOSORT" in any case: the left list keeps its order
};

class Doppel_Auswahl_Fenster_JUVGetDialog : public JUVDialog {
 public:
  Doppel_Auswahl_Fenster_JUVGetDialog(plat::gui::Object* parent, plat::gui::Object* owner,
                                      std::optional<plat::gui::Point> position,
                                      std::optional<plat::gui::Size> size);

  // The base creation, then lists, buttons, headings and the shortcuts.
  void Create() override;
  void Def_Eingabe();
  void Def_Buttons();
  void Def_Statics();
  // "LINKS-RECHTS", "RECHTS-LINKS", "LINKS-OBEN" or "LINKS-UNTEN".
  void Item_Move(std::string_view cAction);
  // Writes both lists into the caller's members and closes the window.
  void Speichern();
  void Keyboard(int key) override;

  ListMembers* oCallWindow = nullptr;
  std::vector<JUVPushButton*> JUV_PushButtons;
  int yStartPos = 20;
  int nxListBox = kChooserDefaultListSize.width;
  int nyListBox = kChooserDefaultListSize.height;
  plat::gui::ListBox* oListBoxLinks = nullptr;
  plat::gui::ListBox* oListBoxRechts = nullptr;
  std::string caLinks;
  std::string caRechts;
  std::string cLinks;
  std::string cRechts;
  bool lAutoSortieren = true;

 private:
  plat::gui::ListBox* MakeList(int x, const ItemList& items, const char* on_select);
  void MakeButton(int x, int y, int width, const plat::Value& caption, bool tab_stop,
                  const char* tip, std::function<void()> action);
};

// Opens the chooser on the caller's two members and returns when it is
// closed. A caller without one of the named members gets a programming-error
// message, and the chooser is not shown.
void DOPPEL_AUSWAHL_FENSTER(const DoppelAuswahlArgs& args);

}  // namespace juv
