#include "framework/windows/info_box.h"

#include "framework/base/public_vars.h"
#include "framework/windows/window_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/palette.h"
#include "platform/gui/pictures.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

using plat::gui::Object;
using plat::gui::Point;
using plat::gui::Size;

void Create(std::unique_ptr<PermBox>& box, const std::vector<std::string>& lines,
            const std::optional<std::string>& title) {
  using namespace plat::gui;
  const PublicVariables& pv = PublicVars();
  const int n = static_cast<int>(lines.size());
  double height = 70 + (n > 1 ? 16.0 * n : 20.0);
  const std::optional<double> plus = FensterPlus();
  height += plus.value_or(0);
  const int width = SizeBlock(310);
  // The extra height counts twice: once scaled, once as it is.
  const int scaled_height = SizeBlock(height) + static_cast<int>(plus.value_or(0));
  const Size client{width, scaled_height};
  const Size outer{client.width + kNominalFrame.width, client.height + kNominalFrame.height};

  JUVDialog* main = MainWindowObject();
  Object* owner = main != nullptr ? main->drawing_area() : nullptr;
  Size area{1024, 768};
  Point at{0, 0};
  if (main != nullptr && main->created()) {
    area = main->ClientSize();
    at = main->position();
  }
  box = std::make_unique<PermBox>(
      nullptr, owner,
      Point{(area.width - outer.width) / 2 + at.x, (area.height - outer.height) / 2 + at.y},
      outer);
  box->SetIcon(kPictureWindowIcon);
  box->SetButtons(false, false);
  box->SetTaskList(true);
  box->SetTitle(title.value_or(" Infobox"));
  box->SetBorder(kBorderNormal);
  box->Create({.size_block = false});
  box->SetModalState(kModeless);
  box->Show();
  Object* drawing = box->drawing_area();
  (void)drawing->SetFontCompoundName(pv.JUVFont);
  int k = 1;
  for (int i = n; i >= 1; --i, ++k) {
    auto* label = new STD_QpStatic(drawing, nullptr, {SizeBlock(10), SizeBlock(22 + 16 * k)},
                                   {width - SizeBlock(20), SizeBlock(16)});
    label->options = kTextCenter;
    // The line as it is: not folded as SetCaption would.
    label->Static::SetCaption(lines[i - 1]);
    label->Create();
    box->labels.push_back(label);
  }
  box->Show();
  (void)SetAppFocus(box.get());
}

void Show(PermBox& box, const std::vector<std::string>& lines) {
  size_t k = 1;
  for (size_t i = lines.size(); i >= 1; --i, ++k) {
    if (box.labels.size() >= k) box.labels[k - 1]->SetCaption(plat::xbase::AllTrim(lines[i - 1]));
  }
  box.Show();
}

}  // namespace

void JUV_PERMBOX(std::string_view mode, std::unique_ptr<PermBox>& box,
                 const std::vector<std::string>& lines, std::optional<std::string> title) {
  if (mode == "CREATE") {
    Create(box, lines, title);
  } else if (mode == "SHOW") {
    if (box != nullptr) Show(*box, lines);
  } else if (mode == "DESTROY") {
    if (box == nullptr) return;
    box->Destroy();
    box.reset();
  }
}

void BITTEWARTEN(bool show) {
  using namespace plat::gui;
  JUVDialog* main = MainWindowObject();
  if (main == nullptr || !main->created()) return;
  if (main->oWaitWindow == nullptr) {
    const PublicVariables& pv = PublicVars();
    const auto& desk = pv.DeskTopSize;
    Size reference = desk[0] > 0 ? Size{desk[0], desk[1]} : Size{1024, 768};
    if (main->frame_state() == kFrameMaximized) reference = main->size();
    const Size size{SizeBlock(140), SizeBlock(30)};
    // The main window's drawing area owns it until the program ends.
    auto* wait = new JUVDialog(main->drawing_area(), nullptr,
                               Point{(reference.width - size.width) / 2,
                                     (reference.height - size.height) / 2},
                               size, {}, false);
    main->oWaitWindow = wait;
    wait->SetIcon(kPictureWindowIcon);
    wait->SetButtons(false, false);
    wait->SetBorder(kBorderThin);  // no title bar
    wait->Create({.size_block = true});
    auto* text = new STD_QpStatic(wait->drawing_area(), nullptr, {0, 0}, size);
    text->options = kTextCenter | kTextVCenter;
    text->clip_siblings = true;
    text->SetCaption(std::string("Bitte warten..."));
    text->Create();
    text->SetColorFG(kColorDarkRed);
    (void)text->SetFontCompoundName(pv.JUVFont + " bold italic");
  }
  auto* wait = static_cast<Dialog*>(main->oWaitWindow);
  if (show) {
    wait->Show();
    wait->ToFront();
  } else {
    wait->Hide();
  }
}

}  // namespace juv
