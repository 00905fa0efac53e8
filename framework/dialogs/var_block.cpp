#include "framework/dialogs/var_block.h"

#include <memory>

namespace juv {

namespace {

constexpr char kSoftBreak[] = "\x8D\n";

// The accessor is chosen once, by the type the variable has now: a value
// written later does not turn a plain link into a text link.
plat::gui::DataLink LinkOver(std::shared_ptr<plat::Value> holder, plat::Value* variable) {
  const bool text = variable->IsChar();
  return [holder = std::move(holder), variable, text](const plat::Value* assign) -> plat::Value {
    if (assign != nullptr) {
      *variable = *assign;
      return *variable;
    }
    if (text && variable->IsChar()) {
      std::string shown = SoftBreaksAsBlanks(variable->AsString());
      if (variable->type() == 'M') return plat::Value::MakeMemo(std::move(shown));
      return plat::Value(std::move(shown));
    }
    return *variable;
  };
}

}  // namespace

std::string SoftBreaksAsBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, kSoftBreak) == 0) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

plat::gui::DataLink VARBLOCK(plat::Value& variable) { return LinkOver(nullptr, &variable); }

plat::gui::DataLink VARBLOCK_Copy(plat::Value value) {
  auto holder = std::make_shared<plat::Value>(std::move(value));
  plat::Value* variable = holder.get();
  return LinkOver(std::move(holder), variable);
}

}  // namespace juv
