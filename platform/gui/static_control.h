#pragma once
// The static control: text, group box, picture (by resource number) or a
// rectangle filled with the foreground colour. A text caption shows by the
// Windows rule for "&" ("&&" shows one "&"). Thread safety: UI thread only.

#include <string>

#include "platform/gui/object.h"

namespace plat::gui {

// Static types and text options.
inline constexpr int kStaticText = 1;
inline constexpr int kStaticGroupBox = 2;
inline constexpr int kStaticBitmap = 5;
inline constexpr int kStaticFilledRect = 7;  // filled with the foreground colour
inline constexpr int kTextCenter = 1;
inline constexpr int kTextRight = 2;
inline constexpr int kTextVCenter = 4;
inline constexpr int kTextBottom = 8;
inline constexpr int kTextWordBreak = 16;

class Static : public Object {
 public:
  using Object::Object;
  int type = kStaticText;  // REQUIRES: set before Create
  int options = 0;
  bool clip_siblings = false;
  // The caption as shown: "&&" shows as "&".
  std::string ShownText() const;

 protected:
  QWidget* MakeWidget(QWidget* host) override;
  void ApplyCaption() override;
};

}  // namespace plat::gui
