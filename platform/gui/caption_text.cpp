#include "platform/gui/caption_text.h"

namespace plat::gui {

namespace {

// The shown text, and where its shortcut letter stands (npos: none).
std::string CaptionShown(std::string_view caption, size_t* shortcut) {
  std::string out;
  out.reserve(caption.size());
  *shortcut = std::string::npos;
  bool marked = false;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    if (caption[i] == '~' && !marked && i + 1 < caption.size()) {
      marked = true;
      *shortcut = out.size();
      continue;
    }
    out.push_back(caption[i]);
  }
  return out;
}

}  // namespace

std::string StaticShownText(std::string_view caption) {
  size_t shortcut;
  return CaptionShown(caption, &shortcut);
}

size_t StaticShortcutPosition(std::string_view caption) {
  size_t shortcut;
  (void)CaptionShown(caption, &shortcut);
  return shortcut;
}

}  // namespace plat::gui
