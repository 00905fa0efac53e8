#pragma once
// The page view of the preview windows.

#include <QPdfView>

namespace plat::report {

// Lets `view` render its pages in the UI thread. In its own render thread it
// leaves that thread behind when it goes (Qt stops it but never deletes it:
// one thread object per window closed); a page of a form or list renders
// quickly enough in the UI thread.
void RenderInUiThread(QPdfView* view);

}  // namespace plat::report
