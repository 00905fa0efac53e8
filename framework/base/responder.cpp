#include "framework/base/responder.h"

#include <atomic>

#include "framework/base/unattended_responder.h"

namespace juv {
namespace {

// Until the programs set their own, nothing may block and nothing may be
// lost: messages go to standard error.
Responder& DefaultResponder() {
  static UnattendedResponder responder(UnattendedResponder::ToStandardError());
  return responder;
}

std::atomic<Responder*> g_current{nullptr};

}  // namespace

Responder& CurrentResponder() {
  Responder* current = g_current.load();
  return current != nullptr ? *current : DefaultResponder();
}

void SetCurrentResponder(Responder* responder) { g_current.store(responder); }

ResponderScope::ResponderScope(Responder& responder) : previous_(g_current.exchange(&responder)) {}

ResponderScope::~ResponderScope() { g_current.store(previous_); }

}  // namespace juv
