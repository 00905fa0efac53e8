#pragma once
// FSDialog: a small top-level window without title bar that shows the
// progress of a long piece of work: a first line and, below it, either a
// second line (kind "TEXT") or a bar of 20 cells of 5 % each (kind
// "PROZENT"). While it exists its owner shows the hourglass; when it goes,
// the owner comes back to the front with the focus.
//
// Thread safety: UI thread only; the window has no event loop of its own.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/juv_dialog.h"
#include "framework/dialogs/std_qp_static.h"
#include "platform/gui/dialog.h"

namespace juv {

inline constexpr int kProgressCells = 20;

// Cells filled for `done` of `total`: one per full 5 %; a total of 0 is 0 %.
int ProgressCells(double done, double total);

class FSDialog : public plat::gui::Dialog {
 public:
  // `kind` is "TEXT" or "PROZENT" in any case; any other kind is a
  // programming error: it is reported and the program ends (APPQUIT).
  // `reference`: the window the progress window is centred in; `scale`
  // turns layout numbers into pixels (the size block when empty).
  static std::unique_ptr<FSDialog> New(plat::gui::Object* parent, plat::gui::Object* owner,
                                       const plat::gui::Object* reference, const SizeBlockFn& scale,
                                       std::string_view text, std::string_view kind);
  ~FSDialog() override;

  // A text goes into the second line, {done, total} fills the bar; then the
  // window is shown. A text on a bar window and a bar on a text window
  // change nothing.
  FSDialog& Update(const plat::Value& value);
  // Gives the owner its pointer back, destroys the window and brings the
  // owner to the front with the focus.
  void Destroy() override;

  STD_QpStatic* oStatic1 = nullptr;
  STD_QpStatic* oStatic2 = nullptr;
  std::vector<STD_QpStatic*> aStaticsGraph;
  plat::gui::Object* oWinOwner = nullptr;
  int filled_cells() const { return filled_; }

 private:
  FSDialog(plat::gui::Point position, plat::gui::Size size);
  int filled_ = 0;
  bool ended_ = false;
};

}  // namespace juv
