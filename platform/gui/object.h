#pragma once
// The base of every window and control: a tree of objects (parent, owner,
// children in creation order) over Qt widgets that exist between Create and
// Destroy.
//
// Construction is two-step, as the system expects: the constructor records
// parent, owner, position, size, presentation and visibility; Create builds
// the widget (REQUIRES: the parent is created). Destroy removes the widget of
// the object and of its children; the objects stay and may be created again.
//
// Ownership: an object made with a parent belongs to that parent, must come
// from `new`, and is deleted with it (or earlier by `delete`, which takes it
// out of the tree). A top-level window (parent null: the desktop) belongs to
// whoever made it.
//
// Coordinates: pixels from the lower-left corner of the parent's drawing
// area, y upward; a position is the lower-left corner of the object. They are
// turned into Qt's top-left coordinates only when the widget is placed, and
// an object keeps its distance to the parent's bottom edge when the parent is
// resized.
//
// Events: HandleEvent turns an event number into a call of the handler
// method of the same meaning (Keyboard, SetInputFocus, Close, ...); each base
// handler calls the callable in the callback slot of that name, which code
// may read, replace and put back.
//
// Thread safety: UI thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

class QWidget;

namespace plat::gui {

class Dialog;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Presentation parameters given at construction.
struct Presentation {
  std::optional<int> fg_color;  // palette numbers (palette.h)
  std::optional<int> bg_color;
  std::string font;  // compound name such as "8.Arial"
};

class Object;
// A callback slot's callable: the two event parameters and the object.
// Keyboard callables answer a logical: true when they took the key.
using Callback =
    std::function<plat::Value(const plat::Value& mp1, const plat::Value& mp2, Object* self)>;

enum class Slot {
  kClose,
  kSetInputFocus,
  kKillInputFocus,
  kSetDisplayFocus,
  kKillDisplayFocus,
  kKeyboard,
  kActivate,
  kSelected,
  kItemMarked,
  kItemSelected,
  kTabActivate,
  kMotion,
  kLbDown,
  kLbUp,
  kLbDblClick,
  kRbDown,
  kRbUp,
  kRbClick,
  kResize,
  kCount,
};

class Object {
 public:
  Object(Object* parent, Object* owner, Point position, Size size, Presentation presentation = {},
         bool visible = true);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // REQUIRES: the parent is created (or there is none).
  virtual void Create();
  virtual void Destroy();
  bool created() const { return widget_ != nullptr; }

  Object* parent() const { return parent_; }
  // The owner defaults to the parent.
  Object* owner() const { return owner_ != nullptr ? owner_ : parent_; }
  void SetOwner(Object* owner) { owner_ = owner; }
  const std::vector<Object*>& children() const { return children_; }
  // The window this object lies on: itself when it is a window.
  Dialog* window();

  void Show();
  void Hide();
  bool visible() const { return visible_; }
  void Enable();
  void Disable();
  bool enabled() const { return enabled_; }

  Point position() const { return position_; }
  virtual Size size() const { return size_; }
  void SetPosition(Point position);
  virtual void SetSize(Size size);
  // The size children are placed in (the drawing area's for a window).
  virtual Size ClientSize() const;

  // A text (code page 1252) or a picture's resource number.
  const plat::Value& caption() const { return caption_; }
  virtual void SetCaption(const plat::Value& caption);

  void SetColorFG(int color);
  void SetColorBG(int color);
  std::optional<int> color_fg() const { return presentation_.fg_color; }
  std::optional<int> color_bg() const { return presentation_.bg_color; }
  // Font by compound name ("8.Arial", "13.Arial bold"); false for a name
  // that cannot be read.
  [[nodiscard]] bool SetFontCompoundName(std::string_view name);
  const std::string& font_compound_name() const { return presentation_.font; }

  plat::Value cargo;      // free for the program
  bool tab_stop = false;  // read by the system's focus order; Qt's Tab chain is off

  const Callback& slot(Slot which) const { return slots_[static_cast<size_t>(which)]; }
  void SetSlot(Slot which, Callback callback) {
    slots_[static_cast<size_t>(which)] = std::move(callback);
  }

  bool HasInputFocus() const;

  // What shows beside the mouse when it rests on the object (code page
  // 1252; "" shows nothing).
  void SetToolTip(std::string_view text);
  const std::string& tool_tip() const { return tool_tip_; }

  // Calls the handler of `event`.
  virtual void HandleEvent(int event, const plat::Value& mp1, const plat::Value& mp2);
  // Handlers: each calls its slot. Keyboard goes on to the default handling
  // unless the slot answered true.
  virtual void Keyboard(int key);
  virtual void SetInputFocus();
  virtual void KillInputFocus();
  virtual void SetDisplayFocus();
  virtual void KillDisplayFocus();
  virtual void Close();
  virtual void Activate();
  virtual void TabActivate();
  virtual void ItemMarked();
  virtual void ItemSelected(const plat::Value& item);
  // Mouse handlers; `at` is {x, y} from the object's lower-left corner.
  virtual void Motion(const plat::Value& at);
  virtual void LbDown(const plat::Value& at);
  virtual void LbUp(const plat::Value& at);
  virtual void LbDblClick(const plat::Value& at);
  virtual void RbDown(const plat::Value& at);
  virtual void RbUp(const plat::Value& at);
  virtual void RbClick(const plat::Value& at);
  virtual void Resize(const plat::Value& old_size, const plat::Value& new_size);

  // Qt side, for this module only.
  QWidget* widget() const { return widget_; }
  virtual QWidget* ChildHost() const { return widget_; }
  // Places the widget from the logical position and size.
  virtual void PlaceWidget();

 protected:
  // Makes the widget inside `host` (null: a top-level window).
  virtual QWidget* MakeWidget(QWidget* host);
  // Shows the caption on the widget.
  virtual void ApplyCaption() {}
  // Gives the widget the enabled state and the visibility.
  virtual void ApplyEnabled();
  virtual void ApplyVisible();
  // A key nobody took: a control lets its widget type it, and what the widget
  // does not consume goes on to the window's Keyboard.
  virtual void DefaultKeyboard(int key);
  // Lets the widget handle the key as if typed, and nothing else; true when
  // it consumed the key. For controls that apply some keys themselves.
  bool ReplayToWidget(int key);
  plat::Value CallSlot(Slot which, const plat::Value& mp1 = {}, const plat::Value& mp2 = {});
  // The widget that gets typed keys (a combo box's edit line, for instance).
  virtual QWidget* KeyWidget() const { return widget_; }
  void ApplyPresentation();
  // The bottom edge of the parent's client area in Qt coordinates.
  int ParentClientHeight() const;

  QWidget* widget_ = nullptr;
  Point position_;
  Size size_;
  Presentation presentation_;
  bool visible_ = true;

 private:
  void DestroyWidgets();

  Object* parent_ = nullptr;
  Object* owner_ = nullptr;
  std::vector<Object*> children_;
  plat::Value caption_;
  std::string tool_tip_;
  bool enabled_ = true;
  std::array<Callback, static_cast<size_t>(Slot::kCount)> slots_;
};

// The plain container: a dialog's drawing area, a panel.
class DrawingArea : public Object {
 public:
  using Object::Object;
};

}  // namespace plat::gui
