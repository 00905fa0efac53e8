#include "framework/windows/free_windows.h"

#include <algorithm>

namespace juv {
namespace {

std::vector<std::unique_ptr<plat::gui::Dialog>>& Kept() {
  // Never destroyed: windows still open end with the program, not in the
  // static destructors after the event queue has gone.
  static auto* kept = new std::vector<std::unique_ptr<plat::gui::Dialog>>;
  return *kept;
}

}  // namespace

plat::gui::Dialog* KeepFreeWindow(std::unique_ptr<plat::gui::Dialog> window) {
  auto& kept = Kept();
  std::erase_if(kept, [](const auto& w) { return !w->created(); });
  kept.push_back(std::move(window));
  return kept.back().get();
}

std::vector<plat::gui::Dialog*> OpenFreeWindows() {
  std::vector<plat::gui::Dialog*> open;
  for (const auto& w : Kept()) {
    if (w->created()) open.push_back(w.get());
  }
  return open;
}

void CloseFreeWindows() {
  // Taken out first: a window's destruction may open or close another.
  std::vector<std::unique_ptr<plat::gui::Dialog>> kept = std::move(Kept());
  Kept().clear();
  for (auto& w : kept) {
    if (w->created()) w->Destroy();
  }
}

}  // namespace juv
