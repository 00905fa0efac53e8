#include "framework/base/call_chain.h"

#include <cassert>

namespace juv {
namespace {

struct Frame {
  std::string_view name;
  int line;
};

std::vector<Frame>& Chain() {
  thread_local std::vector<Frame> chain;
  return chain;
}

}  // namespace

CallGuard::CallGuard(std::string_view name, int line) : depth_(Chain().size()) {
  Chain().push_back({name, line});
}

CallGuard::~CallGuard() {
  std::vector<Frame>& chain = Chain();
  assert(chain.size() == depth_ + 1);
  chain.resize(depth_);
}

void CallGuard::Line(int line) { Chain()[depth_].line = line; }

void SetCallLine(int line) {
  std::vector<Frame>& chain = Chain();
  if (!chain.empty()) chain.back().line = line;
}

std::vector<CallFrame> ActiveCallChain() {
  const std::vector<Frame>& chain = Chain();
  std::vector<CallFrame> out;
  out.reserve(chain.size());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out.push_back({std::string(it->name), it->line});
  }
  return out;
}

}  // namespace juv
