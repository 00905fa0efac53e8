#pragma once
// JUV_MASKE: turns a form's mask rows into its labelled controls. Each row
// names a value and where it goes; the builder makes the value's control (an
// input field in the fixed-pitch or the program font, a memo or a check box),
// a right-aligned label left of fields and memos, links the control to the
// row's value and stores the control back into the row. The form keeps
// working with the rows: it reads and changes `value`, calls the control's
// SetData and GetData, and keeps its side label in `side_label`.
//
// Controls are children of the owner's drawing area (or of the tab page),
// made in row order with each label just before its control, so the field
// controller's focus order and the shortcut manager's label pairs follow
// the rows. A row whose `control` is set is not built again, only refreshed.
//
// Layout numbers are design values (pixels at size factor 1; lower-left
// corners, y upward) and are scaled one by one.
//
// Lifetime: the links point into the rows; the rows (a deque, so appending
// keeps them in place) must outlive the controls.
// Thread safety: UI thread only.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/value.h"
#include "platform/gui/object.h"

namespace juv {

// One mask row. Values keep their run-time type: a position "of another
// type" counts as absent, as forms rely on.
struct MaskRow {
  plat::Value value{};        // the data; "<JUV-MEMO>:<width>" asks for a memo
  plat::Value x{};            // the control's left edge
  plat::Value y{};            // the bottom edge of the line; a memo grows down from it
  plat::Value length{};       // characters of a field, lines of a memo
  plat::Value picture{};      // a field's picture, a memo's font
  plat::Value label{};        // label left of a field or memo; a check box's caption
  plat::Value label_width{};  // the label's width; a check box's own width when above 0
  plat::Value enabled{};      // a logical enables or disables after creation
  plat::gui::Object* side_label = nullptr;  // the form's, never touched here
  plat::gui::Object* control = nullptr;     // set by the builder
  // A field's check on leaving, a memo's focus loss, a check box's click and
  // focus loss.
  std::function<bool()> action{};
  plat::Value fixed_pitch{};  // true: an input field in the fixed-pitch font
  plat::Value tip{};          // tip text for the status line
  // How many positions the row has (13 to 22); the ones below exist only in
  // rows that long.
  int positions = 15;
  plat::Value display_width{};  // 16: a number, or false for no tab stop
  plat::Value hidden{};         // 17: true hides a text as it is typed
  plat::Value tab_stop{};       // 18: false is the only way off in long rows
  plat::Value bold{};           // 19
  plat::Value color{};          // 20: the label's foreground
  plat::Value min_date{};       // 21
  plat::Value max_date{};       // 22
};

using MaskRows = std::deque<MaskRow>;

enum class MaskKind { kNone, kFixedField, kMemo, kField, kCheckBox };

inline constexpr char kMemoMarker[] = "<JUV-MEMO>:";
inline constexpr int kMaskLineHeight = 17;
inline constexpr int kMaskLabelGap = 5;
inline constexpr int kCheckBoxBareWidth = 14;

// Which control a row asks for.
MaskKind KindOfRow(const MaskRow& row);
// The first position a row of this kind needs a number in and lacks, if any.
std::optional<int> MissingNumber(const MaskRow& row, MaskKind kind);
// Whether the row's control is in the focus order.
bool RowTabStop(const MaskRow& row, MaskKind kind);

struct MaskRect {
  plat::gui::Point position{};
  plat::gui::Size size{};
  bool operator==(const MaskRect&) const = default;
};
// The control's place in screen pixels, and its label's when it has one.
struct MaskGeometry {
  MaskRect control{};
  std::optional<MaskRect> label{};
};
// REQUIRES: MissingNumber(row, kind) is none and kind is not kNone.
MaskGeometry RowGeometry(const MaskRow& row, MaskKind kind);

// Builds the controls of `rows` on `owner` (a dialog window or a tab page).
// Another owner, or no rows, is the programmer's error: a message, and the
// program ends. A row lacking a number it needs is reported by name and
// skipped.
void JUV_MASKE(plat::gui::Object* owner, MaskRows* rows);

}  // namespace juv
