// One present of the window, picture and all, at the default window size
// (960 x 720 on a 1280 x 1024 desktop), each frame wholly changed: the way
// zq draws now (on the processor, into the window's surface), the other
// way tried (one pass of the renderer), the way it drew before (a
// whole-pixel pass into a render target, then the smoothed copy), and the
// reference, a 320 x 200 texture streamed to a window of its size.
// CPU time is the whole process's, the renderer's threads included. Needs
// a display (Xvfb will do); without one they are skipped.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/sdl_parts.h"

namespace {

using zq::host::Rgb;
using zq::host::screenHeight;
using zq::host::screenWidth;

const std::array<Rgb, 4> colours = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF},
                                    Rgb{0xAA, 0xAA, 0xAA}};

// Two frames to alternate, so that every present carries a changed picture.
std::array<std::vector<std::uint8_t>, 2> frames() {
  std::array<std::vector<std::uint8_t>, 2> f;
  for (std::size_t k = 0; k < f.size(); ++k) {
    f[k].resize(static_cast<std::size_t>(screenWidth) * screenHeight);
    for (std::size_t i = 0; i < f[k].size(); ++i) {
      f[k][i] = static_cast<std::uint8_t>((i / 7 + i / screenWidth / 5 + k) % 4);
    }
  }
  return f;
}

struct Window {
  Window(benchmark::State& state, int w, int h, bool withRenderer = true) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError("no display");
      return;
    }
    window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (window == nullptr) {
      state.SkipWithError("no window");
      return;
    }
    if (!withRenderer) return;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) state.SkipWithError("no renderer");
  }
  ~Window() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

// Every present is timed alike: milliseconds, the process's CPU time (the
// display's own threads count), medians of five runs.
void asPresents(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

// As zq draws: the picture made on the processor into the window's own
// surface (every row changed, the worst case).
void presentPicture(benchmark::State& state) {
  // As the window sets it on X11: the surface sent as shared memory.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Window w(state, 960, 720, false);
  if (w.window == nullptr) return;
  zq::host::sdl::WindowPicture picture(w.window, false);
  const auto f = frames();
  std::size_t n = 0;
  for (auto _ : state) picture.show(f[n++ % 2], colours);
}
BENCHMARK(presentPicture)->Apply(asPresents);

// The other way tried: the frame enlarged by whole pixels on the processor
// into a streaming texture, smoothed to its place in the renderer's one
// pass (the rows that changed uploaded alone; here every row changes).
void presentOnePass(benchmark::State& state) {
  Window w(state, 960, 720);
  if (w.renderer == nullptr) return;
  constexpr int k = 4;
  SDL_Texture* big =
      SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        screenWidth * k, screenHeight * k);
  SDL_SetTextureScaleMode(big, SDL_ScaleModeLinear);
  const auto f = frames();
  std::vector<std::uint32_t> words(f[0].size());
  const SDL_Rect dest{0, 0, 960, 720};
  std::size_t n = 0;
  for (auto _ : state) {
    zq::host::convertFrame(f[n++ % 2], colours, words);
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(big, nullptr, &texels, &pitch) != 0) break;
    for (int y = 0; y < screenHeight * k; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint32_t* from = words.data() + static_cast<std::size_t>(y / k) * screenWidth;
      for (int x = 0; x < screenWidth * k; ++x) row[x] = from[x / k];
    }
    SDL_UnlockTexture(big);
    SDL_RenderCopy(w.renderer, big, nullptr, &dest);
    SDL_RenderPresent(w.renderer);
  }
  SDL_DestroyTexture(big);
}
BENCHMARK(presentOnePass)->Apply(asPresents);

// As the window drew before: the frame uploaded at 320 x 200, blown up by
// whole pixels in a render-target pass, then smoothed to its place.
void presentThroughRenderTarget(benchmark::State& state) {
  Window w(state, 960, 720);
  if (w.renderer == nullptr) return;
  SDL_Texture* frame = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
  SDL_Texture* scaled =
      SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        screenWidth * 4, screenHeight * 4);
  SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
  const auto f = frames();
  std::vector<std::uint32_t> words(f[0].size());
  const SDL_Rect dest{0, 0, 960, 720};
  std::size_t n = 0;
  for (auto _ : state) {
    zq::host::convertFrame(f[n++ % 2], colours, words);
    SDL_UpdateTexture(frame, nullptr, words.data(), screenWidth * 4);
    SDL_SetRenderTarget(w.renderer, scaled);
    SDL_RenderCopy(w.renderer, frame, nullptr, nullptr);
    SDL_SetRenderTarget(w.renderer, nullptr);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, scaled, nullptr, &dest);
    SDL_RenderPresent(w.renderer);
  }
  SDL_DestroyTexture(scaled);
  SDL_DestroyTexture(frame);
}
BENCHMARK(presentThroughRenderTarget)->Apply(asPresents);

// The reference: 320 x 200 streamed to a window of that size.
void presentReference(benchmark::State& state) {
  Window w(state, screenWidth, screenHeight);
  if (w.renderer == nullptr) return;
  SDL_Texture* frame = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
  const auto f = frames();
  std::vector<std::uint32_t> words(f[0].size());
  std::size_t n = 0;
  for (auto _ : state) {
    zq::host::convertFrame(f[n++ % 2], colours, words);
    SDL_UpdateTexture(frame, nullptr, words.data(), screenWidth * 4);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, frame, nullptr, nullptr);
    SDL_RenderPresent(w.renderer);
  }
  SDL_DestroyTexture(frame);
}
BENCHMARK(presentReference)->Apply(asPresents);

}  // namespace
