// Whole games played by the autopilot on the headless host: the time of
// the first 16 games after start-up, the time of a game, the passes of the
// round loop per second, and the heap blocks taken inside the passes (which
// should be none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "board/board.h"
#include "play/game.h"
#include "play/play.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/sound.h"

namespace {
// Every heap block the bench binary takes; only read around the passes.
std::atomic<long> heapBlocks{0};
}  // namespace

// The replaced operators take their blocks from malloc, so free is right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++heapBlocks;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

using zq::play::Stage;

std::unique_ptr<zq::Game> preparedGame() {
  auto g = std::make_unique<zq::Game>();
  zq::services::enableButtons(g->m);
  zq::services::setScreenMode(g->m);
  auto& s = g->state;
  s.palette = 1;
  s.joyCentreX = 50;
  s.joyCentreY = 50;
  s.keyUpRight = '8';
  s.keyUpLeft = '7';
  s.keyDownLeft = '4';
  s.keyDownRight = '5';
  zq::services::setColours(g->m, 0, 1);
  zq::board::readBoardTables(*g);
  zq::board::drawPieces(*g);
  zq::services::playMusic(g->m, "mbt250l16");
  g->tiles[0].leftColour = 3;
  g->tiles[0].rightColour = 3;
  g->tiles[0].topColour = 3;
  return g;
}

struct GameCount {
  long passes = 0;
  long blocksInPasses = 0;  // passes that go on with the round
  long endingPasses = 0;    // a fall, capture or won round, with its prompt
  long blocksInEndingPasses = 0;
  std::chrono::nanoseconds inPasses{0};  // time of the passes that go on
};

// One game that plays itself, from the round 1 screen back to the menu. The
// start of play is run as its two halves so that the passes can be counted.
GameCount playOneGame(zq::Game& g) {
  GameCount count;
  g.state.demoMode = true;
  Stage stage = zq::play::startGame(g);
  while (stage != Stage::mainMenu) {
    switch (stage) {
      case Stage::roundSetUp:
        stage = zq::play::roundSetUp(g);
        break;
      case Stage::startPlay:
        if (!zq::play::setUpPlay(g)) {
          stage = Stage::gameOver;
          break;
        }
        for (;;) {
          long before = heapBlocks;
          auto started = std::chrono::steady_clock::now();
          auto next = zq::play::roundPass(g);
          auto took = std::chrono::steady_clock::now() - started;
          if (next) {
            ++count.endingPasses;
            count.blocksInEndingPasses += heapBlocks - before;
            stage = *next;
            break;
          }
          ++count.passes;
          count.blocksInPasses += heapBlocks - before;
          count.inPasses += took;
        }
        break;
      case Stage::roundAdvance:
        stage = zq::play::roundAdvance(g);
        break;
      case Stage::gameOver:
        stage = zq::play::gameOver(g);
        break;
      default:
        stage = Stage::mainMenu;
        break;
    }
  }
  return count;
}

// Each run plays the same games: the first ones after start-up, from a
// fresh game context whose making is not timed.
constexpr int gamesPerRun = 16;

void autopilotGames(benchmark::State& state) {
  GameCount total;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = preparedGame();
    state.ResumeTiming();
    for (int i = 0; i < gamesPerRun; ++i) {
      GameCount c = playOneGame(*g);
      total.passes += c.passes;
      total.blocksInPasses += c.blocksInPasses;
      total.endingPasses += c.endingPasses;
      total.blocksInEndingPasses += c.blocksInEndingPasses;
      total.inPasses += c.inPasses;
    }
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  auto all = static_cast<double>(total.passes + total.endingPasses);
  state.counters["passes_per_s"] = benchmark::Counter(all, benchmark::Counter::kIsRate);
  state.counters["passes_per_game"] =
      benchmark::Counter(all / gamesPerRun, benchmark::Counter::kAvgIterations);
  state.counters["time_per_game"] = benchmark::Counter(
      gamesPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["heap_blocks_per_pass"] =
      static_cast<double>(total.blocksInPasses) / static_cast<double>(total.passes);
  state.counters["us_per_pass"] =
      std::chrono::duration<double, std::micro>(total.inPasses).count() /
      static_cast<double>(total.passes);
  state.counters["heap_blocks_per_ending_pass"] =
      static_cast<double>(total.blocksInEndingPasses) / static_cast<double>(total.endingPasses);
}

BENCHMARK(autopilotGames)->Name("AutopilotGame")->Unit(benchmark::kMillisecond);

}  // namespace
