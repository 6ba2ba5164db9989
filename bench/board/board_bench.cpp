/*
 * Times drawBoard on one prepared game, so table reading and tile colouring stay outside the
 * measured loop.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "board/board.h"
#include "play/game.h"
#include "services/screen.h"

namespace {

// The whole pyramid in mixed colours, as startPlay draws it every turn.
void drawBoardBench(benchmark::State& state) {
  auto g = std::make_unique<zq::Game>();
  zq::services::setScreenMode(g->m);
  zq::board::readBoardTables(*g);
  for (int n = 1; n <= zq::board::tileCount; ++n) {
    auto& t = g->tiles[static_cast<std::size_t>(n)];
    // Three successive values modulo 4 give each tile three different colours: tile 3 gets 3, 0
    // and 1.
    t.leftColour = n % 4;
    t.rightColour = (n + 1) % 4;
    t.topColour = (n + 2) % 4;
  }
  for (auto _ : state) {
    zq::board::drawBoard(*g);
    benchmark::DoNotOptimize(g->m.screen.pixels.data());
  }
}
BENCHMARK(drawBoardBench)->Name("Board/drawBoard");

}  // namespace
