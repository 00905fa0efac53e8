#include "framework/dialogs/juv_push_button.h"

#include <algorithm>
#include <string>

#include "framework/dialogs/juv_dialog.h"
#include "platform/gui/events.h"
#include "platform/gui/runtime.h"

namespace juv {
namespace {

constexpr int kTipHundredths = 300;  // the timer's interval
constexpr double kTipRewriteSeconds = 5;
constexpr double kTipMinAgeSeconds = 1;
constexpr int kStatusLineLevels = 3;

JUVPushButton::Clock& TheClock() {
  static JUVPushButton::Clock clock;
  return clock;
}

double Now() { return TheClock() ? TheClock()() : plat::gui::SecondsOfDay(); }

std::string WithoutAmpersands(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

std::string CaptionText(const plat::gui::Object* o) {
  return o->caption().IsChar() ? o->caption().AsString() : std::string();
}

}  // namespace

JUVPushButton::JUVPushButton(plat::gui::Object* parent, plat::gui::Object* owner,
                             plat::gui::Point position, plat::gui::Size size,
                             plat::gui::Presentation presentation, bool visible)
    : PushButton(parent, owner, position, size, std::move(presentation), visible),
      self_(std::make_shared<JUVPushButton*>(this)) {
  // Motion events come only to objects that listen for them.
  SetSlot(plat::gui::Slot::kMotion,
          [](const plat::Value&, const plat::Value&, plat::gui::Object*) { return plat::Value(); });
}

JUVPushButton::~JUVPushButton() { *self_ = nullptr; }

void JUVPushButton::Create() {
  PushButton::Create();
  ShowTipBeside();
}

void JUVPushButton::Create(bool cursor_keys) {
  l_CursorTasten = cursor_keys;
  Create();
}

void JUVPushButton::ShowTipBeside() {
  // The tip text may be set after the button was made.
  if (caption().IsNumeric()) SetToolTip(TipText.IsChar() ? TipText.AsString() : std::string());
}

JUVPushButton::Clock JUVPushButton::SetClock(Clock clock) {
  std::swap(TheClock(), clock);
  return clock;
}

void JUVPushButton::Motion(const plat::Value& position) {
  if (!TipText.IsChar()) TipText = std::string();
  ShowTipBeside();
  const std::string& tip = TipText.AsString();
  const double now = Now();
  if (nSekunden + kTipRewriteSeconds < now) {
    nSekunden = 0;
  } else if (oZeile != nullptr && !CaptionText(oZeile).starts_with(tip)) {
    nSekunden = 0;  // something else was written into the status line meanwhile
  }
  if (nSekunden == 0) {
    if (oZeile == nullptr) {
      plat::gui::Object* level = parent();
      for (int i = 0; i < kStatusLineLevels && level != nullptr; ++i, level = level->parent()) {
        if (auto* window = dynamic_cast<JUVDialog*>(level)) {
          oZeile = window->MeldeZeile;
          break;
        }
      }
    }
    if (oZeile != nullptr) {
      nSekunden = now;
      std::weak_ptr<JUVPushButton*> weak = self_;
      (void)plat::gui::SetTimerEvent(kTipHundredths, [weak] {
        std::shared_ptr<JUVPushButton*> alive = weak.lock();
        if (alive && *alive != nullptr) {
          (*alive)->ClearText();
        } else {
          (void)plat::gui::SetTimerEvent(0, {});
        }
      });
      oZeile->SetCaption(tip);
    }
  }
  PushButton::Motion(position);
}

void JUVPushButton::ClearText() {
  if (!(nSekunden + kTipMinAgeSeconds < Now())) return;
  const std::string tip = TipText.IsChar() ? TipText.AsString() : std::string();
  if (oZeile != nullptr && WithoutAmpersands(CaptionText(oZeile)) == WithoutAmpersands(tip)) {
    oZeile->SetCaption(std::string());
  }
  nSekunden = 0;
  (void)plat::gui::SetTimerEvent(0, {});
}

void JUVPushButton::RbClick(const plat::Value& position) {
  if (bCodeBlock_RightClick) {
    bCodeBlock_RightClick();
    return;
  }
  PushButton::RbClick(position);
}

}  // namespace juv
