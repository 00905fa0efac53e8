#pragma once
// The call chain: the routines of the system that are active on this thread,
// each with the source line it is at, for the system log, the test protocol
// and the crash log. One guard per routine that matters:
//
//   bool LESEN(...) {
//     CallGuard call("LESEN", __LINE__);
//     ...
//     call.Line(__LINE__);   // before a step whose failure should name its line
//   }
//
// Thread safety: each thread has its own chain; ActiveCallChain reads the
// calling thread's. Guards are destroyed in reverse order of creation, as
// scopes nest, also when a break unwinds through them.

#include <string>
#include <string_view>
#include <vector>

namespace juv {

struct CallFrame {
  std::string name{};
  int line = 0;
  bool operator==(const CallFrame&) const = default;
};

class CallGuard {
 public:
  // REQUIRES: `name` outlives the guard (a literal, as a rule).
  CallGuard(std::string_view name, int line);
  ~CallGuard();
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

  // Updates the line of this guard's frame.
  void Line(int line);

 private:
  size_t depth_;  // this frame's index in the thread's chain
};

// Updates the line of the innermost active routine of this thread, if any.
void SetCallLine(int line);

// The active routines of this thread, innermost first.
std::vector<CallFrame> ActiveCallChain();

}  // namespace juv
