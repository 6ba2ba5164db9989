/*
 * Times convertFrame on one fixed pseudo-random screen, with the output buffer allocated
 * beforehand so the loop measures conversion alone.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace {

// One whole screen through the colour selection, as the window does for
// every changed frame.
void convertScreen(benchmark::State& state) {
  using namespace zq::host;
  std::vector<std::uint8_t> pixels(screenWidth * screenHeight);
  std::uint32_t seed = 12345;
  for (auto& p : pixels) {
    seed = seed * 1103515245U + 12345U;
    // The low bits of this generator repeat after a few steps, so bits 16 and 17 are taken; the
    // mask keeps every pixel within the four colours.
    p = static_cast<std::uint8_t>((seed >> 16U) & 3U);
  }
  const std::array<Rgb, 4> colours = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF},
                                      Rgb{0xAA, 0xAA, 0xAA}};
  std::vector<std::uint32_t> out(pixels.size());
  for (auto _ : state) {
    convertFrame(pixels, colours, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(convertScreen);

}  // namespace
