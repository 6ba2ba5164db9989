#include <benchmark/benchmark.h>

#include <memory>

#include "services/machine.h"

namespace zq::services {
namespace {

constexpr const char* cubeOutline =
    "c3;m-15,+7;m+0,+7;m+15,+7;m+15,-7;m+0,-7;m-15,-7;m-15,+7;m+15,+7;m+0,+7;m+0,-7;m+15,-7;"
    "m-15,-7";

// One fill of a cube's top face, the board's most frequent fill.
void paintCubeFace(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  setScreenMode(*m);
  drawCommands(*m, "bm150,25");
  drawCommands(*m, cubeOutline);
  int colour = 1;
  for (auto _ : state) {
    paintRegion(*m, 150, 27, colour, 3);
    colour = 3 - colour;  // alternate 1 and 2 so every fill repaints the face
  }
  benchmark::DoNotOptimize(m->screen.pixels.data());
}
BENCHMARK(paintCubeFace);

// The largest fill there is: the whole clear screen.
void paintWholeScreen(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  setScreenMode(*m);
  int colour = 1;
  for (auto _ : state) {
    paintRegion(*m, 160, 100, colour, 3);
    colour = 3 - colour;
  }
  benchmark::DoNotOptimize(m->screen.pixels.data());
}
BENCHMARK(paintWholeScreen);

SpriteImage capturedFigure(Machine& m) {
  drawCircle(m, 150, 155, 12, 3, 1.0);
  paintRegion(m, 150, 155, 1, 3);
  drawLine(m, 135, 140, 165, 171, 2);
  SpriteImage image{};
  captureImage(m, 135, 140, 165, 171, image);
  return image;
}

// One exclusive-or placement of a 31 x 32 sprite, as every move of a piece
// does: from the rows the image keeps unpacked.
void placeSprite(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  setScreenMode(*m);
  SpriteImage image = capturedFigure(*m);
  for (auto _ : state) {
    placeImage(*m, 100, 60, image);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(m->screen.pixels.data());
}
BENCHMARK(placeSprite);

// The same placement from the image's bytes, taken apart pixel by pixel.
void placeSpriteFromBytes(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  setScreenMode(*m);
  SpriteImage image = capturedFigure(*m);
  for (auto _ : state) {
    placeImage(*m, 100, 60, image.bytes());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(m->screen.pixels.data());
}
BENCHMARK(placeSpriteFromBytes);

}  // namespace
}  // namespace zq::services
