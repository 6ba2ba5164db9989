#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "host/tone_render.h"

namespace {

// One audio buffer of 512 frames, as the callback renders it, through the
// game's notes and their silences handed over just ahead of the renderer.
void renderBuffer(benchmark::State& state) {
  using zq::host::ToneRenderer;
  struct Note {
    int frequency;
    int units;
  };
  const std::array<Note, 4> tune = {Note{1976, 29}, Note{0, 4}, Note{622, 29}, Note{0, 4}};
  constexpr std::int64_t unit = ToneRenderer::timePerUnit / ToneRenderer::timePerSoundTime;
  constexpr std::int64_t perBuffer =
      512 * ToneRenderer::timePerSample / ToneRenderer::timePerSoundTime;
  ToneRenderer renderer;
  std::int64_t gameNow = 0;
  std::int64_t queueEnd = 0;
  std::size_t next = 0;
  std::array<float, 512> buffer{};
  for (auto _ : state) {
    while (queueEnd < gameNow + 2 * perBuffer) {
      const Note& n = tune[next++ % tune.size()];
      renderer.add({n.frequency, n.units, queueEnd});
      queueEnd += n.units * unit;
    }
    renderer.follow(gameNow);
    renderer.render(buffer);
    gameNow += perBuffer;
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(renderBuffer)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
