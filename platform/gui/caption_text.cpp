#include "platform/gui/caption_text.h"

namespace plat::gui {

std::string StaticShownText(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(caption[i]);
  }
  return out;
}

std::string TildeShownText(std::string_view caption) {
  std::string out(caption);
  if (const size_t tilde = out.find('~'); tilde != std::string::npos) out.erase(tilde, 1);
  return out;
}

}  // namespace plat::gui
