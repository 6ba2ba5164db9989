#include <benchmark/benchmark.h>

#include <memory>

#include "services/machine.h"

namespace zq::services {
namespace {

// One poll of the resume prompt that finds nothing: a key read and both
// buttons' held states, on the headless host with no sound queued.
void pollWithNothing(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  enableButtons(*m);
  setScreenMode(*m);
  readKey(*m);  // the cleared screen is presented once
  for (auto _ : state) {
    benchmark::DoNotOptimize(readKey(*m));
    benchmark::DoNotOptimize(readButton(*m, 1));
    benchmark::DoNotOptimize(readButton(*m, 3));
  }
}
BENCHMARK(pollWithNothing);

}  // namespace
}  // namespace zq::services
