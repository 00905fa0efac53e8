#include "platform/report/pdf_view.h"

#include <QPdfPageRenderer>

namespace plat::report {

void RenderInUiThread(QPdfView* view) {
  for (QPdfPageRenderer* renderer : view->findChildren<QPdfPageRenderer*>()) {
    renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
  }
}

}  // namespace plat::report
