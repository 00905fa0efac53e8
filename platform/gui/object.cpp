#include "platform/gui/object.h"

#include <QWidget>
#include <algorithm>

#include "platform/gui/dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/qt_text.h"
#include "platform/gui/ui_thread.h"

namespace plat::gui {

Object::Object(Object* parent, Object* owner, Point position, Size size, Presentation presentation,
               bool visible)
    : position_(position),
      size_(size),
      presentation_(std::move(presentation)),
      visible_(visible),
      parent_(parent),
      owner_(owner) {
  EnsureApplication();
  // Windows live on the UI thread; a worker asks through CallOnUiThread.
  RequireUiThread("Object::Object");
  internal::RegisterObject(this);
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

Object::~Object() {
  RequireUiThread("Object::~Object");
  // Qt events that arrive while the tree comes down must not reach an object
  // that is half gone.
  if (widget_ != nullptr) internal::UnbindWidget(widget_);
  // Children first: each takes itself out of children_.
  while (!children_.empty()) delete children_.back();
  DestroyWidgets();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  internal::ForgetObject(this);
}

void Object::Create() {
  RequireUiThread("Object::Create");
  if (created()) return;
  // Without its parent's widget the object would become a window of its own.
  if (parent_ != nullptr && parent_->ChildHost() == nullptr) return;
  QWidget* host = parent_ != nullptr ? parent_->ChildHost() : nullptr;
  widget_ = MakeWidget(host);
  internal::BindWidget(widget_, this);
  ApplyPresentation();
  ApplyCaption();
  widget_->setContextMenuPolicy(Qt::PreventContextMenu);  // context menus are the program's
  widget_->setMouseTracking(true);  // motion reaches objects with a motion callable
  ApplyEnabled();
  if (!tool_tip_.empty()) widget_->setToolTip(ToQt(tool_tip_));
  PlaceWidget();
  ApplyVisible();
}

void Object::SetToolTip(std::string_view text) {
  RequireUiThread("Object::SetToolTip");
  if (tool_tip_ == text) return;
  tool_tip_ = std::string(text);
  if (widget_ != nullptr) widget_->setToolTip(ToQt(tool_tip_));
}

QWidget* Object::MakeWidget(QWidget* host) {
  auto* w = new QWidget(host);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

void Object::DestroyWidgets() {
  RequireUiThread("Object::DestroyWidgets");
  for (Object* child : children_) child->DestroyWidgets();
  if (widget_ == nullptr) return;
  QWidget* w = widget_;
  widget_ = nullptr;
  internal::UnbindWidget(w);
  w->hide();
  w->deleteLater();
}

void Object::Destroy() {
  RequireUiThread("Object::Destroy");
  DestroyWidgets();
}

Dialog* Object::window() {
  for (Object* o = this; o != nullptr; o = o->parent_) {
    if (auto* d = dynamic_cast<Dialog*>(o)) return d;
  }
  return nullptr;
}

void Object::Show() {
  RequireUiThread("Object::Show");
  visible_ = true;
  if (widget_ != nullptr) ApplyVisible();
}

void Object::Hide() {
  RequireUiThread("Object::Hide");
  visible_ = false;
  if (widget_ != nullptr) ApplyVisible();
}

void Object::ApplyVisible() { widget_->setVisible(visible_); }

void Object::Enable() {
  RequireUiThread("Object::Enable");
  enabled_ = true;
  if (widget_ != nullptr) ApplyEnabled();
}

void Object::Disable() {
  RequireUiThread("Object::Disable");
  enabled_ = false;
  if (widget_ != nullptr) ApplyEnabled();
}

void Object::ApplyEnabled() { widget_->setEnabled(enabled_); }

void Object::SetPosition(Point position) {
  RequireUiThread("Object::SetPosition");
  position_ = position;
  if (widget_ != nullptr) PlaceWidget();
}

void Object::SetSize(Size size) {
  RequireUiThread("Object::SetSize");
  size_ = size;
  if (widget_ != nullptr) PlaceWidget();
}

Size Object::ClientSize() const {
  if (QWidget* host = ChildHost(); host != nullptr) return {host->width(), host->height()};
  return size_;
}

int Object::ParentClientHeight() const {
  return parent_ != nullptr ? parent_->ClientSize().height : 0;
}

void Object::PlaceWidget() {
  if (widget_ == nullptr) return;
  widget_->setGeometry(position_.x, ParentClientHeight() - position_.y - size_.height, size_.width,
                       size_.height);
}

void Object::SetCaption(const plat::Value& caption) {
  RequireUiThread("Object::SetCaption");
  caption_ = caption;
  if (widget_ != nullptr) ApplyCaption();
}

void Object::SetColorFG(int color) {
  RequireUiThread("Object::SetColorFG");
  presentation_.fg_color = color;
  if (widget_ != nullptr) ApplyPresentation();
}

void Object::SetColorBG(int color) {
  RequireUiThread("Object::SetColorBG");
  presentation_.bg_color = color;
  if (widget_ != nullptr) ApplyPresentation();
}

bool Object::SetFontCompoundName(std::string_view name) {
  RequireUiThread("Object::SetFontCompoundName");
  if (!internal::QtFont(name)) return false;
  presentation_.font = std::string(name);
  if (widget_ != nullptr) ApplyPresentation();
  return true;
}

void Object::ApplyPresentation() {
  QPalette palette = widget_->palette();
  if (presentation_.fg_color) {
    if (std::optional<QColor> c = internal::QtColor(*presentation_.fg_color)) {
      palette.setColor(QPalette::WindowText, *c);
      palette.setColor(QPalette::Text, *c);
      palette.setColor(QPalette::ButtonText, *c);
    }
  }
  if (presentation_.bg_color) {
    if (std::optional<QColor> c = internal::QtColor(*presentation_.bg_color)) {
      palette.setColor(QPalette::Window, *c);
      palette.setColor(QPalette::Base, *c);
      palette.setColor(QPalette::Button, *c);
      widget_->setAutoFillBackground(true);
    }
  }
  widget_->setPalette(palette);
  if (!presentation_.font.empty()) {
    if (std::optional<QFont> f = internal::QtFont(presentation_.font)) widget_->setFont(*f);
  }
}

bool Object::HasInputFocus() const { return AppFocus() == this; }

plat::Value Object::CallSlot(Slot which, const plat::Value& mp1, const plat::Value& mp2) {
  // A copy: the callable may replace its own slot while it runs.
  const Callback callback = slot(which);
  if (!callback) return {};
  return callback(mp1, mp2, this);
}

void Object::HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2) {
  switch (event) {
    case kEventKeyboard:
      Keyboard(static_cast<int>(mp1.AsNumber()));
      break;
    case kEventSetInputFocus:
      SetInputFocus();
      break;
    case kEventKillInputFocus:
      KillInputFocus();
      break;
    case kEventSetDisplayFocus:
      SetDisplayFocus();
      break;
    case kEventKillDisplayFocus:
      KillDisplayFocus();
      break;
    case kEventClose:
      Close();
      break;
    case kEventActivate:
      Activate();
      break;
    case kEventTabActivate:
      TabActivate();
      break;
    case kEventItemMarked:
      ItemMarked();
      break;
    case kEventItemSelected:
      ItemSelected(mp1);
      break;
    case kEventMotion:
      Motion(mp1);
      break;
    case kEventLbDown:
      LbDown(mp1);
      break;
    case kEventLbUp:
      LbUp(mp1);
      break;
    case kEventLbDblClick:
      LbDblClick(mp1);
      break;
    case kEventRbDown:
      RbDown(mp1);
      break;
    case kEventRbUp:
      RbUp(mp1);
      break;
    case kEventRbClick:
      RbClick(mp1);
      break;
    case kEventResize:
      Resize(mp1, mp2);
      break;
    default:
      break;
  }
}

void Object::Keyboard(int key) {
  if (slot(Slot::kKeyboard)) {
    const plat::Value taken = CallSlot(Slot::kKeyboard, key);
    if (taken.IsLogical() && taken.AsLogical()) return;
  }
  DefaultKeyboard(key);
}

void Object::DefaultKeyboard(int key) {
  Dialog* win = window();
  if (win == nullptr || win == this) return;
  if (ReplayToWidget(key)) return;
  win->Keyboard(key);
}

bool Object::ReplayToWidget(int key) {
  // Qt's Tab chain is off: Tab and Shift+Tab are the window's to handle.
  if (key == kKeyTab || key == kKeyShiftTab) return false;
  QWidget* target = KeyWidget();
  return target != nullptr && internal::ReplayKey(target, key);
}

void Object::SetInputFocus() {
  RequireUiThread("Object::SetInputFocus");
  CallSlot(Slot::kSetInputFocus);
}
void Object::KillInputFocus() { CallSlot(Slot::kKillInputFocus); }
void Object::SetDisplayFocus() {
  RequireUiThread("Object::SetDisplayFocus");
  CallSlot(Slot::kSetDisplayFocus);
}
void Object::KillDisplayFocus() { CallSlot(Slot::kKillDisplayFocus); }
void Object::Close() { CallSlot(Slot::kClose); }
void Object::Activate() {
  RequireUiThread("Object::Activate");
  CallSlot(Slot::kActivate);
}
void Object::TabActivate() { CallSlot(Slot::kTabActivate); }
void Object::ItemMarked() { CallSlot(Slot::kItemMarked); }
void Object::ItemSelected(const plat::Value& item) { CallSlot(Slot::kItemSelected, item); }
void Object::Motion(const plat::Value& at) { CallSlot(Slot::kMotion, at); }
void Object::LbDown(const plat::Value& at) { CallSlot(Slot::kLbDown, at); }
void Object::LbUp(const plat::Value& at) { CallSlot(Slot::kLbUp, at); }
void Object::LbDblClick(const plat::Value& at) { CallSlot(Slot::kLbDblClick, at); }
void Object::RbDown(const plat::Value& at) { CallSlot(Slot::kRbDown, at); }
void Object::RbUp(const plat::Value& at) { CallSlot(Slot::kRbUp, at); }
void Object::RbClick(const plat::Value& at) { CallSlot(Slot::kRbClick, at); }
void Object::Resize(const plat::Value& old_size, const plat::Value& new_size) {
  RequireUiThread("Object::Resize");
  CallSlot(Slot::kResize, old_size, new_size);
}

}  // namespace plat::gui
