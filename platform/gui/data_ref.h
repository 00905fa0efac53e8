#pragma once
// The data link of the data controls: SetData shows a value (or the linked
// one), GetData takes the shown value back into the edit buffer and writes it
// through the link. Thread safety: UI thread only, like the controls.

#include <functional>
#include <optional>

#include "platform/base/value.h"

namespace plat::gui {

using DataLink = std::function<plat::Value(const plat::Value* assign)>;

class DataRef {
 public:
  virtual ~DataRef() = default;
  DataLink data_link;
  // Shows `value`, or without one the data link's value; answers what is shown.
  plat::Value SetData(std::optional<plat::Value> value = std::nullopt);
  // Reads the control into the edit buffer and writes it through the data link.
  plat::Value GetData();
  const plat::Value& EditBuffer() const { return buffer_; }

 protected:
  virtual plat::Value ReadControl() const = 0;
  virtual void ShowValue(const plat::Value& value) = 0;
  plat::Value buffer_;
};

}  // namespace plat::gui
