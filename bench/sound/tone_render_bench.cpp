#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "host/tone_render.h"

namespace {

// One audio buffer of 512 frames, as the callback renders it, through the
// game's notes and their silences.
void renderBuffer(benchmark::State& state) {
  using zq::host::Tone;
  const std::array<Tone, 4> tune = {Tone{1976, 29}, Tone{0, 4}, Tone{622, 29}, Tone{0, 4}};
  zq::host::ToneRenderer renderer;
  std::size_t next = 0;
  std::array<float, 512> buffer{};
  for (auto _ : state) {
    renderer.render(buffer, [&](Tone& t) {
      t = tune[next++ % tune.size()];
      return true;
    });
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(renderBuffer)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
