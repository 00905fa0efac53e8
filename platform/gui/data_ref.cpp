#include "platform/gui/data_ref.h"

#include "platform/gui/ui_thread.h"

namespace plat::gui {

plat::Value DataRef::SetData(std::optional<plat::Value> value) {
  RequireUiThread("DataRef::SetData");
  if (value) {
    buffer_ = std::move(*value);
  } else if (data_link) {
    buffer_ = data_link(nullptr);
  }
  ShowValue(buffer_);
  return buffer_;
}

plat::Value DataRef::GetData() {
  buffer_ = ReadControl();
  if (data_link) data_link(&buffer_);
  return buffer_;
}

}  // namespace plat::gui
