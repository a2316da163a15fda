// bench_bare_walk <folder>...: the bare walk of bare_walk.h as a program of its own, so a
// benchmark can time it started the way the programs it is compared with are started. It
// links nothing but the C++ runtime. Prints the entries and allocated bytes it counted.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bare_walk.h"

int main(int argc, char** argv) {
  const bench::BareTotal total = bench::bareWalk(std::vector<std::string>(argv + 1, argv + argc));
  std::printf("%lld %lld\n", static_cast<long long>(total.entries),
              static_cast<long long>(total.allocated));
  return 0;
}
