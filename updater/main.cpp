#include <cstdio>

int main() {
  std::puts("JUV_UPD");
  return 0;
}
