#include "framework/input/input_trace.h"

#include <mutex>

#include "framework/base/main_window_config.h"
#include "platform/xbase/number_format.h"

namespace juv {

namespace {
std::mutex g_mutex;
InputTraceFn g_writer;  // guarded by g_mutex
}  // namespace

void SetInputTestProtokoll(InputTraceFn writer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_writer = std::move(writer);
}

bool InputTraceOn() { return oMainWindow().lTestProtokoll; }

void InputTrace(std::string_view text, plat::gui::Object* object) {
  if (!InputTraceOn()) return;
  InputTraceFn writer;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    writer = g_writer;
  }
  if (writer) writer(text, object);
}

std::string TraceNumber(double n) { return plat::xbase::Str(n); }

}  // namespace juv
