#include "util/app/app_start.h"

#include <cstdio>

namespace juv {

int RunJuvUtil(int argc, char** argv) {
  std::puts("JUV_UTIL");
  return 0;
}

}  // namespace juv
