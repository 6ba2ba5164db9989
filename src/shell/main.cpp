#include <cstdio>

int main() {
  std::puts("zq");
  return 0;
}
