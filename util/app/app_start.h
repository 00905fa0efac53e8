#pragma once
// Start of JUV_UTIL: the start hooks in their order, then the event loop.

namespace juv {

// Returns the program's exit status.
int RunJuvUtil(int argc, char** argv);

}  // namespace juv
