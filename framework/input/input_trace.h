#pragma once
// Trace lines of the input fields and the field controller for the test
// protocol: written only while oMainWindow().lTestProtokoll is true, through
// the writer the start-up connects (the same kind of writer the window keys
// use).
// Thread safety: the writer is guarded; tracing happens on the UI thread.

#include <functional>
#include <string>
#include <string_view>

namespace plat::gui {
class Object;
}

namespace juv {

using InputTraceFn = std::function<void(std::string_view text, plat::gui::Object* object)>;
void SetInputTestProtokoll(InputTraceFn writer);

// Writes the line when the test protocol is on.
void InputTrace(std::string_view text, plat::gui::Object* object);
bool InputTraceOn();

// A number as the runtime's default conversion writes it (10 places).
std::string TraceNumber(double n);

}  // namespace juv
