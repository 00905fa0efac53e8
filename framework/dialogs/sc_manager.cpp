#include "framework/dialogs/sc_manager.h"

#include <algorithm>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/text/case_1252.h"

namespace juv {
namespace {

using plat::gui::Object;

constexpr int kAltFunctionKeyBase = plat::gui::kKeyAlt + plat::gui::FunctionKey(1);  // 327792
constexpr int kAltBase = plat::gui::kKeyAlt + plat::gui::kKeyVirtual;                // 327680

void PostActivate(Object* control) {
  plat::gui::PostAppEvent(plat::gui::kEventActivate, {}, {}, control);
}

// xBase Val on the text after "F": leading blanks, then digits.
int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 1000; ++i) {
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

std::optional<int> ShortcutKeyOfCaption(const plat::Value& caption) {
  if (!caption.IsChar()) return std::nullopt;
  const std::string& text = caption.AsString();
  const size_t tilde = text.find('~');
  if (tilde == std::string::npos) return std::nullopt;
  const std::string_view rest = std::string_view(text).substr(tilde + 1);
  if (rest.size() > 1 && rest[0] == 'F') {
    const int n = LeadingNumber(rest.substr(1));
    if (n >= 1 && n <= 12) return kAltFunctionKeyBase + n - 1;
  }
  if (rest.empty()) return kAltBase;  // a "~" at the end marks nothing, code 0
  return kAltBase + static_cast<unsigned char>(plat::text::UpperByte1252(rest[0]));
}

std::optional<int> SCManager::CreateShortCut(Object* control) const {
  return ShortcutKeyOfCaption(control->caption());
}

SCManager& SCManager::InitShortCuts(Object* parent) {
  using namespace plat::gui;
  const std::vector<Object*> children = parent->children();  // read once
  const size_t n = children.size();
  for (size_t i = 0; i < n; ++i) {
    Object* c = children[i];
    if (auto* label = dynamic_cast<Static*>(c)) {
      if (label->type == kStaticText) {
        const std::optional<int> key = CreateShortCut(c);
        if (key && i + 1 < n) {
          Object* target = children[i + 1];
          auto* field = dynamic_cast<ForcedFocusField*>(target);
          if (dynamic_cast<LineEdit*>(target) != nullptr && field != nullptr) {
            AddShortCut(*key, target, [field](Object* t) { field->JUV_ForceFokus(t); });
          } else {
            AddShortCut(*key, target, [](Object* t) { SetAppFocus(t); });
          }
        }
      }
    } else if (dynamic_cast<PushButton*>(c) != nullptr) {
      // Every button that shows is in the Tab order: the keyboard reaches
      // what the mouse does. One of no size is a hidden key of the window.
      if (c->size().width > 0 && c->size().height > 0) c->tab_stop = true;
      if (const std::optional<int> key = CreateShortCut(c)) {
        AddShortCut(*key, c, [](Object* b) {
          SetAppFocus(b);
          PostActivate(b);
        });
      }
      aSpecials.push_back({kKeyReturn, c, [](Object* b) { PostActivate(b); }});
    } else if (auto* radio = dynamic_cast<RadioButton*>(c)) {
      if (const std::optional<int> key = CreateShortCut(c)) {
        AddShortCut(*key, c, [radio](Object* b) {
          SetAppFocus(b);
          ENABLERADIOBUTTON(radio);
          PostActivate(b);
        });
      }
    } else if (auto* box = dynamic_cast<CheckBox*>(c)) {
      if (const std::optional<int> key = CreateShortCut(c)) {
        AddShortCut(*key, c, [box](Object* b) {
          SetAppFocus(b);
          if (box->three_state) {
            box->SetValue(box->value() + 1 > 2 ? 0 : box->value() + 1);
          } else {
            box->SetValue(box->value() == 0 ? 1 : 0);
          }
          PostActivate(b);
        });
      }
    } else if (dynamic_cast<TabPage*>(c) != nullptr) {
      if (const std::optional<int> key = CreateShortCut(c)) {
        AddShortCut(*key, c, [](Object* page) {
          SetAppFocus(page);
          PostAppEvent(kEventTabActivate, {}, {}, page);
        });
      }
    } else if (auto* bar = dynamic_cast<MenuBar*>(c)) {
      menu_bar_ = bar;
    } else if (dynamic_cast<LineEdit*>(c) != nullptr) {
      // Return in a field moves on as Tab does.
      aSpecials.push_back(
          {kKeyReturn, c, [](Object* field) { PostAppEvent(kEventKeyboard, kKeyTab, {}, field); }});
    }
    if (!c->children().empty()) InitShortCuts(c);
  }
  return *this;
}

bool SCManager::HandleShortcut(int nKey) {
  for (const Row& row : aSpecials) {
    if (row.key == nKey && row.control->HasInputFocus()) {
      row.action(row.control);
      return true;
    }
  }
  for (const Row& row : aShortCuts) {
    if (row.key == nKey && plat::gui::IsShowing(row.control) && row.control->enabled()) {
      // A copy: the action may add rows.
      const Row chosen = row;
      chosen.action(chosen.control);
      return true;
    }
  }
  return menu_bar_ != nullptr && menu_bar_->HandleKey(nKey);
}

bool SCManager::AddShortCut(int nKey, Object* control, ShortcutAction action) {
  aShortCuts.push_back({nKey, control, std::move(action)});
  return true;
}

Object* SCManager::GetShortCut(int nKey) const {
  for (const Row& row : aShortCuts) {
    if (row.key == nKey) return row.control;
  }
  return nullptr;
}

void ENABLERADIOBUTTON(plat::gui::RadioButton* button) {
  // Only the button's own group: another group of the same parent keeps its
  // choice.
  std::vector<plat::gui::RadioButton*> group = button->GroupMates();
  group.push_back(button);
  for (Object* child : button->parent()->children()) {
    auto* radio = dynamic_cast<plat::gui::RadioButton*>(child);
    if (radio != nullptr && radio->checked() &&
        std::find(group.begin(), group.end(), radio) != group.end()) {
      radio->SetChecked(false);
      break;
    }
  }
  button->SetChecked(true);
}

}  // namespace juv
