#include "framework/dialogs/fs_dialog.h"

#include <cmath>

#include "framework/base/app_quit.h"
#include "framework/base/meldung.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/runtime.h"
#include "platform/text/case_1252.h"

namespace juv {

int ProgressCells(double done, double total) {
  if (total <= 0) return 0;
  const double percent = std::trunc(done / total * 100);
  int cells = 0;
  while (cells < kProgressCells && percent / 5 >= cells + 1) ++cells;
  return cells;
}

FSDialog::FSDialog(plat::gui::Point position, plat::gui::Size size)
    : Dialog(nullptr, nullptr, position, size) {}

std::unique_ptr<FSDialog> FSDialog::New(plat::gui::Object* parent, plat::gui::Object* owner,
                                        const plat::gui::Object* reference,
                                        const SizeBlockFn& scale, std::string_view text,
                                        std::string_view kind) {
  using namespace plat::gui;
  const std::string upper = plat::text::Upper1252(kind);
  const bool bar = upper == "PROZENT";
  if (!bar && upper != "TEXT") {
    (void)MELDUNG(
        {.lines = {"FSDialog:new falscher Parameter cTyp - Abbruch!"}, .picture = kPictureError});
    APPQUIT();
  }
  const SizeBlockFn E = scale ? scale : SizeBlockFn(SizeBlock);
  if (owner == nullptr) owner = parent;
  const Size size{E(155), E(bar ? 35 : 55)};
  const Size ref = reference != nullptr ? reference->size() : Size{};
  const Point position{(ref.width - size.width) / 2, (ref.height - size.height) / 2};

  std::unique_ptr<FSDialog> w(new FSDialog(position, size));
  w->oWinOwner = owner;
  if (owner != nullptr) SetPointer(owner, kPointerHourglass);
  w->SetBorder(kBorderThin);
  w->SetTaskList(false);
  w->Create();
  Object* area = w->drawing_area();
  w->oStatic1 = new STD_QpStatic(area, area, {E(10), E(bar ? 15 : 20)}, {E(135), E(15)});
  w->oStatic1->options = kTextCenter | kTextVCenter;
  w->oStatic1->SetCaption(std::string(text));
  w->oStatic1->Create();
  if (bar) {
    for (int i = 1; i <= kProgressCells; ++i) {
      auto* cell = new STD_QpStatic(area, area, {E(10 + 6 * i), E(5)}, {E(5), E(5)});
      cell->type = kStaticFilledRect;
      cell->SetColorFG(kSysColorWhite);
      cell->SetColorBG(kSysColorWhite);
      cell->Create();
      w->aStaticsGraph.push_back(cell);
    }
  } else {
    w->oStatic2 = new STD_QpStatic(area, area, {E(10), E(5)}, {E(135), E(15)});
    w->oStatic2->options = kTextCenter | kTextVCenter;
    w->oStatic2->SetCaption(std::string());
    w->oStatic2->Create();
  }
  w->Show();
  w->ToFront();
  return w;
}

FSDialog::~FSDialog() {
  if (!ended_ && created()) Destroy();
}

FSDialog& FSDialog::Update(const plat::Value& value) {
  if (value.IsChar() && oStatic2 != nullptr) {
    oStatic2->SetCaption(value.AsString());
  } else if (value.IsArray() && value.AsArray().size() == 2 && !aStaticsGraph.empty()) {
    const int cells = ProgressCells(value.AsArray()[0].AsNumber(), value.AsArray()[1].AsNumber());
    // Cells are only ever filled: a smaller share later leaves the bar as it was.
    for (; filled_ < cells; ++filled_) {
      aStaticsGraph[filled_]->SetColorFG(plat::gui::kColorDarkBlue);
      aStaticsGraph[filled_]->SetColorBG(plat::gui::kColorDarkBlue);
    }
  }
  Show();
  return *this;
}

void FSDialog::Destroy() {
  ended_ = true;
  if (oWinOwner != nullptr) plat::gui::SetPointer(oWinOwner, plat::gui::kPointerDefault);
  Dialog::Destroy();
  if (oWinOwner != nullptr) {
    if (plat::gui::Dialog* owner_window = oWinOwner->window()) owner_window->ToFront();
    plat::gui::SetAppFocus(oWinOwner);
  }
}

}  // namespace juv
