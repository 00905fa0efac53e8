#pragma once
// A look at the engine's own windows as a print run opens them: the preview
// and the form editor, each on the screen of its owner. They are Qt dialogs
// of their own, outside the window layer's walk, so this opens each one,
// looks at it as it first shows and closes it again.
//
// Thread safety: UI thread only.

#include <string>
#include <vector>

namespace plat::gui {
class Object;
}

namespace plat::report {

// What of the preview (of a sample page of the form `form`, a host path)
// and of the form editor (on that form) does not fit the free part of the
// screen: a window that leaves no room for the desktop's frame, one that
// lies across the screen's edge, a button out of view. One line per finding
// (UTF-8), naming the window; empty when both fit. `owner` may be null.
std::vector<std::string> EngineWindowFitProblems(const gui::Object* owner, const std::string& form);

}  // namespace plat::report
