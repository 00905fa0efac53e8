#pragma once
// Tab pages. Pages of one parent share their place; each keeps its tab
// visible beside the others, in the order the pages were made.
// Thread safety: UI thread only.

#include "platform/gui/object.h"

namespace plat::gui {

class TabPage : public Object {
 public:
  TabPage(Object* parent, Object* owner, Point position, Size size, Presentation presentation = {},
          bool visible = true);
  ~TabPage() override;
  int tab_height = 20;
  // Where the tab starts and ends along the page's top edge, in percent of
  // the page's width from the left and from the right. Both 0: the tabs
  // stand side by side, each as wide as its caption.
  int tab_pre_offset = 0;
  int tab_post_offset = 0;
  void Minimize();
  void Maximize();
  bool minimized() const { return minimized_; }
  void Create() override;
  void Destroy() override;
  void PlaceWidget() override;
  Size ClientSize() const override;
  // Without a tabActivate callable a page comes to the front when its tab is
  // clicked.
  void TabActivate() override;

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
  // A minimized page's body stays hidden; its tab shows with the page.
  void ApplyVisible() override;

 private:
  // A child of the parent's widget, not of the page's: Qt may delete it with
  // the parent's widget, and then it turns null (see MakeWidget).
  QWidget* tab_ = nullptr;
  bool minimized_ = true;
};

// Whether the object and every container above it are shown (a control on a
// minimized tab page is not).
bool IsShowing(const Object* object);

}  // namespace plat::gui
