#include "platform/gui/tab_page.h"

#include <QFrame>
#include <QToolButton>
#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/pictures.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {

bool IsShowing(const Object* object) {
  for (const Object* o = object; o != nullptr; o = o->parent()) {
    if (!o->visible()) return false;
    if (auto* page = dynamic_cast<const TabPage*>(o);
        page != nullptr && o != object && page->minimized()) {
      return false;
    }
  }
  return true;
}

TabPage::TabPage(Object* parent, Object* owner, Point position, Size size,
                 Presentation presentation, bool visible)
    : Object(parent, owner, position, size, std::move(presentation), visible) {}

TabPage::~TabPage() { delete tab_; }

QWidget* TabPage::MakeWidget(QWidget* host) {
  auto* body = new QFrame(host);
  body->setFrameShape(QFrame::StyledPanel);
  body->setAutoFillBackground(true);
  auto* tab = new QToolButton(host);
  tab->setCheckable(true);
  tab->setFocusPolicy(Qt::NoFocus);
  tab->setAutoRaise(false);
  QObject::connect(tab, &QToolButton::clicked, [this] {
    if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(!minimized_);
    PostAppEvent(kEventTabActivate, {}, {}, this);
  });
  // The tab of a window destroyed before, should Qt not have deleted it yet:
  // one tab per page, and none left to clear tab_ later.
  delete tab_;
  tab_ = tab;
  // The parent's widget takes the tab with it when the window is destroyed;
  // the page may live on and be made again, and must not keep the pointer.
  // The page deletes its tab before it goes, so `this` outlives the call.
  QObject::connect(tab, &QObject::destroyed, [this, tab] {
    if (tab_ == tab) tab_ = nullptr;
  });
  internal::BindWidget(tab_, this);
  return body;
}

void TabPage::Create() {
  RequireUiThread("TabPage::Create");
  if (created()) return;
  Object::Create();
  if (minimized_) {
    Minimize();
  } else {
    Maximize();
  }
}

void TabPage::Destroy() {
  RequireUiThread("TabPage::Destroy");
  delete tab_;
  tab_ = nullptr;
  Object::Destroy();
}

void TabPage::PlaceWidget() {
  if (widget_ == nullptr) return;
  const int top = ParentClientHeight() - position_.y - size_.height;
  widget_->setGeometry(position_.x, top + tab_height, size_.width, size_.height - tab_height);
  // Tabs stand side by side in the order the pages were made.
  int left = position_.x;
  for (Object* sibling : parent()->children()) {
    if (sibling == this) break;
    if (auto* page = dynamic_cast<TabPage*>(sibling); page != nullptr && page->tab_ != nullptr) {
      left += page->tab_->width();
    }
  }
  if (tab_ == nullptr) return;
  if (tab_pre_offset > 0 || tab_post_offset > 0) {
    const int start = position_.x + size_.width * tab_pre_offset / 100;
    const int end = position_.x + size_.width * (100 - tab_post_offset) / 100;
    tab_->setGeometry(start, top, std::max(end - start, 1), tab_height);
    return;
  }
  tab_->adjustSize();
  tab_->setGeometry(left, top, std::max(tab_->width(), 60), tab_height);
}

Size TabPage::ClientSize() const { return {size_.width, size_.height - tab_height}; }

void TabPage::Minimize() {
  RequireUiThread("TabPage::Minimize");
  minimized_ = true;
  if (widget_ != nullptr) ApplyVisible();
  if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(false);
}

void TabPage::Maximize() {
  RequireUiThread("TabPage::Maximize");
  minimized_ = false;
  if (widget_ != nullptr) {
    ApplyVisible();
    widget_->raise();
  }
  if (auto* t = static_cast<QToolButton*>(tab_)) t->setChecked(true);
}

void TabPage::ApplyVisible() {
  widget_->setVisible(visible_ && !minimized_);
  if (tab_ != nullptr) tab_->setVisible(visible_);
}

void TabPage::TabActivate() {
  if (slot(Slot::kTabActivate)) {
    Object::TabActivate();
    return;
  }
  for (Object* sibling : parent()->children()) {
    if (auto* page = dynamic_cast<TabPage*>(sibling); page != nullptr && page != this) {
      page->Minimize();
    }
  }
  Maximize();
}

void TabPage::ApplyCaption() {
  if (auto* t = static_cast<QToolButton*>(tab_)) {
    t->setText(internal::MnemonicText(caption().AsString()));
    PlaceWidget();
  }
}

}  // namespace plat::gui
