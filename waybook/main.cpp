#include <cstdio>

int main() {
  std::puts("waybook");
  return 0;
}
