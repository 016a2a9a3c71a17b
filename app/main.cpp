// nrw: placeholder entry point until the command-line host lands.
#include <cstdio>

int main() {
  std::fputs("nrw: not built yet\n", stderr);
  return 1;
}
