// The passes of the round loop take nothing from the heap: not the ordinary
// ones with their landings, jumps and the moves of the snake and the fruit,
// nor those that end a turn with a fall or a capture and the prompt after
// it, nor a won round with its flashing board and the intermission; and a
// whole game that plays itself takes nothing from start to end.

#include <gtest/gtest.h>

#include <optional>

#include "../support/game_fixture.h"
#include "../support/heap_count.h"

namespace zq {
namespace {

using play::Stage;

// What a run of passes went through, and the blocks its passes took.
struct PassTally {
  int passes = 0;
  int landings = 0;
  int snakeMoves = 0;
  int fruitMoves = 0;
  int turnsEnded = 0;
  long blocks = 0;  // in the passes that went on with the round
  long blocksEndingTurns = 0;
};

// One pass, counted; a pass that ends the turn is counted apart.
std::optional<Stage> countedPass(Game& g, PassTally& t) {
  const play::GameState& s = g.state;
  const int hero = s.heroTile;
  const int snake = s.snakeTile;
  const int fruit = s.fruitTile;
  std::optional<Stage> next;
  long taken = 0;
  {
    testing::HeapWindow window;
    next = play::roundPass(g);
    taken = window.taken();
  }
  if (next) {
    ++t.turnsEnded;
    t.blocksEndingTurns += taken;
    return next;
  }
  ++t.passes;
  t.blocks += taken;
  if (s.heroTile != hero) ++t.landings;
  if (snake != 0 && s.snakeTile != snake) ++t.snakeMoves;
  if (fruit != 0 && s.fruitTile != fruit) ++t.fruitMoves;
  return next;
}

// The autopilot plays `passes` passes of rounds from `firstRound` on; a lost
// turn sends the next hero out, and a lost game starts the next round
// afresh. The work between turns is not counted here.
PassTally autopilotPasses(int firstRound, int rounds, int passesPerRound) {
  PassTally t;
  auto g = testing::newGame();
  for (int round = firstRound; round < firstRound + rounds; ++round) {
    testing::beginRound(*g, round);
    g->state.demoMode = true;
    for (int k = 0; k < passesPerRound; ++k) {
      std::optional<Stage> next = countedPass(*g, t);
      if (!next) continue;
      if (*next == Stage::roundAdvance) break;
      g->state.playersLeft = 3;  // the round goes on to the end of the run
      g->state.demoMode = true;
      if (*next == Stage::roundSetUp) play::roundSetUp(*g);
      play::setUpPlay(*g);
    }
  }
  return t;
}

TEST(HeapInPasses, AutopilotRoundsTakeNoBlockInAnyPass) {
  struct Case {
    int firstRound;
    int rounds;
  };
  // The rule groups of the tiles: one landing, two landings, the sides too.
  for (const Case& c : {Case{1, 3}, Case{4, 2}, Case{6, 3}}) {
    SCOPED_TRACE("rounds from " + std::to_string(c.firstRound));
    PassTally t = autopilotPasses(c.firstRound, c.rounds, 200);
    EXPECT_GE(t.passes, 300);
    EXPECT_GE(t.landings, 100);
    EXPECT_GE(t.snakeMoves, 10);
    EXPECT_GE(t.fruitMoves, 50);
    EXPECT_EQ(t.blocks, 0) << "over " << t.passes << " passes";
  }
}

TEST(HeapInPasses, TurnsEndedByFallsAndCapturesTakeNoBlockWithTheirPrompts) {
  PassTally t = autopilotPasses(1, 6, 300);
  ASSERT_GT(t.turnsEnded, 3) << "the autopilot loses a few heroes";
  EXPECT_EQ(t.blocksEndingTurns, 0) << "over " << t.turnsEnded << " turns";
}

TEST(HeapInPasses, AWholeGameThatPlaysItselfTakesNoBlockFromItsFirstScreenToItsEnd) {
  auto g = testing::newGame();
  g->state.demoMode = true;
  int startsOfPlay = 0;
  long taken = 0;
  {
    testing::HeapWindow window;
    Stage stage = play::startGame(*g);
    while (stage != Stage::mainMenu) {
      switch (stage) {
        case Stage::roundSetUp:
          stage = play::roundSetUp(*g);
          break;
        case Stage::startPlay:
          ++startsOfPlay;
          stage = play::startPlay(*g);
          break;
        case Stage::roundAdvance:
          stage = play::roundAdvance(*g);
          break;
        case Stage::gameOver:
          stage = play::gameOver(*g);
          break;
        default:
          stage = Stage::mainMenu;
          break;
      }
    }
    taken = window.taken();
  }
  EXPECT_GE(startsOfPlay, 3) << "every hero of the game was sent out";
  EXPECT_EQ(taken, 0);
}

TEST(HeapInPasses, KeysArrivingDuringPlayTakeNoBlock) {
  auto g = testing::newGame();
  testing::beginRound(*g, 1);
  testing::keepPiecesAway(*g);
  // A lost turn would wait for the space bar: the clock stops it instead.
  g->m.clock.untilUs = g->m.clock.nowUs + 120'000'000;
  // The player hops between tiles 1 and 3 for a while, a key every 700 ms
  // (a pass of round 1 takes about 550 ms); now and then a key comes twice
  // at once, the second read as a repeat.
  for (int k = 0; k < 80; ++k) {
    const char* key = k % 2 == 0 ? "5" : "7";
    testing::pressAfter(*g, 700 * (k + 1), key);
    if (k % 10 == 9) testing::pressAfter(*g, 700 * (k + 1), key);
  }
  PassTally t;
  const auto& replay = g->m.recording.replay;
  while (!replay.finished()) {
    if (countedPass(*g, t)) break;
  }
  EXPECT_TRUE(replay.finished()) << "the turn ended early";
  EXPECT_GE(t.landings, 60);
  EXPECT_EQ(t.blocks, 0) << "over " << t.passes << " passes";
}

TEST(HeapInPasses, AWonRoundFlashesAndShowsTheNextRoundWithoutTakingABlock) {
  auto g = testing::newGame();
  testing::beginRound(*g, 2);
  testing::keepPiecesAway(*g);
  // Every tile but tile 3 is finished; landing there twice wins the round.
  for (int n = 1; n <= board::tileCount; ++n) g->tiles[n].topColour = n == 3 ? 0 : 3;
  g->state.tilesDone = board::tileCount - 1;
  PassTally t;
  std::optional<Stage> next;
  for (const char* key : {"5", "7", "5"}) {
    ASSERT_FALSE(next) << "the round ended early";
    g->m.keyboard.queue.push_back(key);
    next = countedPass(*g, t);
  }
  ASSERT_EQ(next, Stage::roundAdvance);
  g->state.demoMode = true;  // the prompt and the intermission go on by themselves
  long taken = 0;
  {
    testing::HeapWindow window;
    Stage stage = play::roundAdvance(*g);
    if (stage == Stage::roundSetUp) stage = play::roundSetUp(*g);
    if (stage == Stage::startPlay) play::setUpPlay(*g);
    taken = window.taken();
  }
  EXPECT_EQ(g->state.round, 3);
  EXPECT_EQ(t.landings, 2);
  EXPECT_EQ(t.blocks + t.blocksEndingTurns, 0) << "the landings and the flashing board";
  EXPECT_EQ(taken, 0) << "the prompt, the intermission and the next start of play";
}

}  // namespace
}  // namespace zq
