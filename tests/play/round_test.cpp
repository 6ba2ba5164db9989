// A round as the player sees it: landings recolouring tiles, captures, the
// snake's arrival, the reserve column and the values each round brings.

#include <gtest/gtest.h>

#include <vector>

#include "../support/game_fixture.h"
#include "services/errors.h"

namespace zq {
namespace {

using play::Stage;
using Faces = std::array<int, 3>;  // left, right, top

struct LandingCase {
  int round;
  std::vector<Faces> afterEachLanding;  // the tile's faces after landing 1, 2, ...
  int points;                           // earned by the landing that finishes it
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << "round " << c.round; }

class TileRules : public ::testing::TestWithParam<LandingCase> {};

// The hero goes back and forth between tiles 1 and 3; every landing on tile 3
// must take it one step further, and only the finishing one scores.
TEST_P(TileRules, EachLandingTakesTheTileOneStepAndOnlyTheLastScores) {
  const LandingCase& c = GetParam();
  auto g = testing::newGame();
  testing::beginRound(*g, c.round);
  testing::keepPiecesAway(*g);
  bool finished = false;
  for (std::size_t k = 0; k < c.afterEachLanding.size(); ++k) {
    SCOPED_TRACE("landing " + std::to_string(k + 1));
    // The way back lands on tile 1, which can score as well, so score and count are read afresh
    // before each jump to tile 3. In round 1 tile 3 pays 10 and tile 1 pays 10; the second landing
    // on tile 3 starts from 20 and must add nothing.
    int scoreBefore = g->state.score;
    int doneBefore = g->state.tilesDone;
    g->m.keyboard.queue.push_back("5");  // down-right: tile 1 to tile 3
    ASSERT_EQ(play::roundPass(*g), std::nullopt);
    ASSERT_EQ(g->state.heroTile, 3);
    EXPECT_EQ(testing::storedFaces(*g, 3), c.afterEachLanding[k]);
    // A top face of 3 marks the finished tile. It counts once: each list ends with a repeated row,
    // where the tile is finished already and neither the score nor the count may rise.
    bool finishesNow = !finished && c.afterEachLanding[k][2] == 3;
    EXPECT_EQ(g->state.score - scoreBefore, finishesNow ? c.points : 0);
    EXPECT_EQ(g->state.tilesDone - doneBefore, finishesNow ? 1 : 0);
    // A finished tile matches no rule: the landing stays waiting for one.
    EXPECT_EQ(g->state.heroLanded, finished);
    finished = finished || finishesNow;

    g->m.keyboard.queue.push_back("7");  // up-left: back to tile 1
    ASSERT_EQ(play::roundPass(*g), std::nullopt);
    ASSERT_EQ(g->state.heroTile, 1);
    // Read only now that the hero is back on tile 1 and no longer covers the picture of tile 3.
    EXPECT_EQ(testing::shownFaces(*g, 3), c.afterEachLanding[k]) << "the picture follows the tile";
  }
  EXPECT_TRUE(finished);
}

// The points are 10 for each landing a tile needs: one in round 1, two in rounds 2 and 3, three in
// 4 and 5, four from 6 on. Round 300 must follow the same rule as round 6.
INSTANTIATE_TEST_SUITE_P(
    EveryRoundGroup, TileRules,
    ::testing::Values(LandingCase{1, {{0, 0, 3}, {0, 0, 3}}, 10},
                      LandingCase{2, {{0, 0, 1}, {0, 0, 3}, {0, 0, 3}}, 20},
                      LandingCase{3, {{0, 0, 1}, {0, 0, 3}, {0, 0, 3}}, 20},
                      LandingCase{4, {{2, 2, 0}, {2, 2, 1}, {2, 2, 3}, {2, 2, 3}}, 30},
                      LandingCase{5, {{2, 2, 0}, {2, 2, 1}, {2, 2, 3}, {2, 2, 3}}, 30},
                      LandingCase{6, {{2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 3, 3}, {3, 3, 3}}, 40},
                      LandingCase{7, {{2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 3, 3}, {3, 3, 3}}, 40},
                      LandingCase{
                          300, {{2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 3, 3}, {3, 3, 3}}, 40}),
    [](const auto& info) { return "Round" + std::to_string(info.param.round); });

TEST(Score, StopsAtTheLargestCounterValueInsteadOfWrapping) {
  auto g = testing::newGame();
  testing::beginRound(*g, 6);
  testing::keepPiecesAway(*g);
  // The finishing landing of round 6 is worth 40, which is 25 more than the room left.
  g->state.score = play::counterMax - 15;
  g->tiles[3].leftColour = 3;  // one landing from finished
  g->tiles[3].rightColour = 3;
  g->tiles[3].topColour = 1;
  g->m.keyboard.queue.push_back("5");
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->tiles[3].topColour, 3);
  EXPECT_EQ(g->state.score, play::counterMax);
}

struct CaptureCase {
  const char* name;
  bool snake;  // otherwise the fruit waits there
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class JumpOntoAPiece : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(JumpOntoAPiece, EndsTheTurnWithTheTileUnchanged) {
  auto g = testing::newGame();
  testing::beginRound(*g, 1);
  testing::keepPiecesAway(*g);
  if (GetParam().snake) {
    testing::putSnakeOn(*g, 3);
  } else {
    testing::putFruitOn(*g, 3);
  }
  int players = g->state.playersLeft;
  g->m.keyboard.queue.push_back("5");
  // The space comes five seconds after the 5, so the pass takes the 5 as its jump and the space is
  // left for the prompt that ends the turn.
  testing::pressAfter(*g, 5000, "space");
  EXPECT_EQ(play::roundPass(*g), Stage::startPlay);
  EXPECT_EQ(g->state.heroTile, 3) << "the jump is completed first";
  EXPECT_EQ(testing::storedFaces(*g, 3), (Faces{0, 0, 0}));
  EXPECT_EQ(g->state.score, 0);
  EXPECT_EQ(g->state.tilesDone, 0);
  EXPECT_EQ(g->state.playersLeft, players);
  // The next start of play takes the next hero out of the reserve.
  ASSERT_TRUE(play::setUpPlay(*g));
  EXPECT_EQ(g->state.playersLeft, players - 1);
  EXPECT_EQ(g->state.heroTile, 1);
}

INSTANTIATE_TEST_SUITE_P(SnakeOrFruit, JumpOntoAPiece,
                         ::testing::Values(CaptureCase{"Snake", true}, CaptureCase{"Fruit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pass on which the snake came onto tile 13, or 0 within `passes`.
int entryPass(Game& g, int passes) {
  // A result of -1 means the turn ended before the snake came, so a caller that asks for a pass
  // above 0 fails on it. Otherwise the result is the game's own passCount, which starts again with
  // each turn, and not the number of passes run here.
  for (int p = 1; p <= passes; ++p) {
    if (play::roundPass(g)) return -1;
    if (g.state.snakeTile != 0) return g.state.passCount;
  }
  return 0;
}

TEST(SnakeEntry, WaitsForTheRoundsTilesAndPasses) {
  struct Case {
    int round;
    int tilesDone;
    int earliestPass;  // 0: never within the run
  };
  // Round 1 asks for 5 tiles and 15 passes, round 2 for 2 tiles and 5 passes, round 4 for neither.
  // One tile short means never, however many passes go by.
  for (Case c : {Case{1, 4, 0}, Case{1, 5, 15}, Case{2, 1, 0}, Case{2, 2, 5}, Case{4, 0, 1}}) {
    SCOPED_TRACE("round " + std::to_string(c.round) + ", tiles done " +
                 std::to_string(c.tilesDone));
    auto g = testing::newGame();
    testing::beginRound(*g, c.round);
    // A fruit starts on a number above the threshold and the generator stays below 1, so 2 keeps
    // the fruit away.
    g->state.fruitThreshold = 2.0F;
    g->state.tilesDone = c.tilesDone;
    int pass = entryPass(*g, 400);
    if (c.earliestPass == 0) {
      EXPECT_EQ(pass, 0);
      continue;
    }
    ASSERT_GT(pass, 0) << "with 14 in 100 a pass the snake comes within 400 passes";
    EXPECT_GE(pass, c.earliestPass);
    EXPECT_EQ(g->state.snakeTile, 13);
    EXPECT_EQ(g->state.snakeX, 135);
    EXPECT_EQ(g->state.snakeY, 64);
  }
}

TEST(SnakeEntry, ComesOnTheFirstPassWhenItsNumberIsDrawnAndMovesAnIntervalLater) {
  auto g = testing::newGame();
  testing::beginRound(*g, 4);
  g->state.fruitThreshold = 2.0F;
  // The entry's number is the first drawn in a pass without input.
  for (std::uint32_t x = 1;; ++x) {
    // Tries the generator's states from 1 upwards until one gives a first number above 0.86, the
    // bound a number must pass to bring the snake in.
    if (testing::drawsFrom(x, 1)[0] > 0.86F) {
      g->m.random.x = x;
      break;
    }
  }
  ASSERT_EQ(entryPass(*g, 1), 1);
  int interval = g->state.snakeMoveInterval;
  ASSERT_EQ(interval, 6);
  // The interval counts from the entry: in on pass 1, still on tile 13 through pass 6, moved on
  // pass 7.
  for (int p = 2; p <= 1 + interval; ++p) {
    SCOPED_TRACE("pass " + std::to_string(p));
    ASSERT_EQ(play::roundPass(*g), std::nullopt);
    EXPECT_EQ(g->state.snakeTile == 13, p < 1 + interval);
  }
  EXPECT_EQ(g->state.lastSnakeMove, 1 + interval);
}

TEST(SnakeEntry, PassCountStartsAgainAfterEveryLossWhileTilesDoneStays) {
  auto g = testing::newGame();
  testing::beginRound(*g, 1);
  g->state.tilesDone = 6;
  g->state.fruitThreshold = 2.0F;
  // Nine passes are fewer than the 15 that round 1 asks for, so the snake cannot have come
  // although 6 tiles are done. If the count went on after the fall, the snake could come well
  // before the fifteenth pass of the new turn.
  for (int p = 0; p < 9; ++p) ASSERT_EQ(play::roundPass(*g), std::nullopt);
  g->m.keyboard.queue.push_back("8");  // up-right from the apex: a fall
  testing::pressAfter(*g, 5000, "space");
  ASSERT_EQ(play::roundPass(*g), Stage::startPlay);
  ASSERT_TRUE(play::setUpPlay(*g));
  EXPECT_EQ(g->state.passCount, 0);
  EXPECT_EQ(g->state.tilesDone, 6);
  EXPECT_GE(entryPass(*g, 400), 15);
}

TEST(Snake, KeepsItsPaceAfterThePassCountHasStopped) {
  auto g = testing::newGame();
  testing::beginRound(*g, 3);
  g->state.fruitThreshold = 2.0F;
  testing::putSnakeOn(*g, 25);
  g->state.snakeMoveInterval = 3;
  // The count reaches its limit on pass 4 and stays there. The snake moves on pass 3, at
  // counterMax - 1, so a plain difference of counts would stick at 1 and never reach the interval
  // of 3. The moves on passes 6, 9 and 12 show that the pace is kept. Four moves from the bottom
  // row cannot reach the hero on the apex, so no capture cuts the run short.
  g->state.passCount = play::counterMax - 4;
  g->state.lastSnakeMove = g->state.passCount;
  std::vector<int> movedOn;
  for (int p = 1; p <= 12; ++p) {
    int before = g->state.snakeTile;
    ASSERT_EQ(play::roundPass(*g), std::nullopt);
    if (g->state.snakeTile != before) movedOn.push_back(p);
  }
  EXPECT_EQ(g->state.passCount, play::counterMax);
  EXPECT_EQ(movedOn, (std::vector<int>{3, 6, 9, 12}));
}

TEST(ReserveColumn, ShowsThePlayersLeftAndNeverMoreThanSeven) {
  struct Case {
    int playersLeft;
    int shown;
  };
  // The start of play takes one hero out, and the rest is cut to seven: 3 leaves 2, 8 leaves 7,
  // and 9 would leave 8 but is stored as 7.
  for (Case c : {Case{1, 0}, Case{3, 2}, Case{8, 7}, Case{9, 7}, Case{14, 7}}) {
    SCOPED_TRACE("players left " + std::to_string(c.playersLeft));
    auto g = testing::newGame();
    testing::beginRound(*g, 1, c.playersLeft);
    EXPECT_EQ(g->state.playersLeft, c.shown);
    auto expected = testing::newGame();
    for (int k = 1; k <= c.shown; ++k) services::placeImage(expected->m, 5, 20 * k, g->heroImage);
    for (int y = 8; y < 200; ++y) {
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(services::pixelAt(g->m.screen, x, y), services::pixelAt(expected->m.screen, x, y))
            << "at " << x << "," << y;
      }
    }
  }
}

// Every pixel right of the reserve column and below the text row.
std::vector<int> pyramidArea(const Game& g) {
  std::vector<int> out;
  for (int y = 8; y < 200; ++y) {
    for (int x = 40; x < 320; ++x) out.push_back(services::pixelAt(g.m.screen, x, y));
  }
  return out;
}

// With the pieces taken off again where they must stand, the pyramid alone
// is left: the hero on the apex, the snake waiting below the pyramid and,
// once it has come in, on tile 13 with nothing left below.
TEST(StartOfPlay, HeroOnTheApexAndTheSnakeWaitingBelowThePyramidUntilItComesIn) {
  auto pyramid = testing::newGame();
  board::drawBoard(*pyramid);
  auto g = testing::newGame();
  testing::beginRound(*g, 4);
  g->state.fruitThreshold = 2.0F;
  auto atStart = testing::newGame();
  atStart->m.screen = g->m.screen;
  // Drawing an image a second time at the same place takes it off again. A piece standing anywhere
  // else would leave two figures on the board instead of none.
  services::placeImage(atStart->m, 135, 8, g->heroImage);
  services::placeImage(atStart->m, 135, 140, g->snakeImage);
  EXPECT_EQ(pyramidArea(*atStart), pyramidArea(*pyramid));

  g->m.random.x = testing::stateGiving(0.875F);  // the entry's number, above 0.86
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  ASSERT_EQ(g->state.snakeTile, 13);
  services::placeImage(g->m, 135, 8, g->heroImage);
  services::placeImage(g->m, 135, 64, g->snakeImage);
  EXPECT_EQ(pyramidArea(*g), pyramidArea(*pyramid));
}

TEST(ReserveColumn, TheLastHeroGoneEndsTheGameAtTheNextStart) {
  auto g = testing::newGame();
  // The only hero goes out at the start of play, so the reserve is empty when he falls. heroFall
  // still asks for startPlay, and it is startPlay that ends the game.
  testing::beginRound(*g, 1, 1);
  EXPECT_EQ(g->state.playersLeft, 0);
  testing::pressAfter(*g, 1, "space");
  ASSERT_EQ(play::heroFall(*g, 'L'), Stage::startPlay);
  EXPECT_EQ(play::startPlay(*g), Stage::gameOver);
}

TEST(RoundTable, EveryRoundFromSixOnUsesTheLastRow) {
  struct Case {
    int round;
    board::RoundRow row;
  };
  // A row gives the tiles done and the passes gone by before the snake may come, then the passes
  // between its moves, then the delay of a pass.
  for (Case c : {Case{1, {5, 15, 10, 1000}}, Case{2, {2, 5, 7, 850}}, Case{5, {0, 0, 5, 400}},
                 Case{6, {0, 0, 4, 250}}, Case{7, {0, 0, 4, 250}}, Case{300, {0, 0, 4, 250}}}) {
    SCOPED_TRACE("round " + std::to_string(c.round));
    auto g = testing::newGame();
    testing::beginRound(*g, c.round);
    EXPECT_EQ(g->state.snakeMinTiles, c.row.snakeMinTiles);
    EXPECT_EQ(g->state.snakeMinPasses, c.row.snakeMinPasses);
    EXPECT_EQ(g->state.snakeMoveInterval, c.row.snakeMoveInterval);
    EXPECT_EQ(g->state.passDelay, c.row.passDelay);
  }
}

// Plays the prompts of a game through: each new round's two prompts.
void advanceRounds(Game& g, int rounds) {
  // One space for each round answers the prompt of roundAdvance. roundSetUp is not run here, so a
  // caller that wants a board to play on must run it afterwards, with a space of its own.
  for (int i = 0; i < rounds; ++i) {
    g.m.keyboard.queue.push_back(" ");
    ASSERT_EQ(play::roundAdvance(g), Stage::roundSetUp);
  }
}

TEST(NewGame, StartsRoundOneWithFreshValuesWhateverTheLastGameLeft) {
  auto g = testing::newGame();
  testing::beginRound(*g, 9, 5);
  g->state.score = 777;
  g->tiles[7].topColour = 3;
  g->state.tilesDone = 12;
  ASSERT_EQ(play::startGame(*g), Stage::roundSetUp);
  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::roundSetUp(*g), Stage::startPlay);
  EXPECT_EQ(g->state.round, 1);
  EXPECT_EQ(g->state.score, 0);
  EXPECT_EQ(g->state.playersLeft, 3);
  EXPECT_EQ(g->state.fruitThreshold, 0.95F);
  EXPECT_EQ(g->state.tilesDone, 0);
  EXPECT_EQ(g->state.passDelay, 1000);
  for (int n = 1; n <= board::tileCount; ++n)
    EXPECT_EQ(testing::storedFaces(*g, n), (Faces{0, 0, 0}));
  EXPECT_EQ(testing::storedFaces(*g, 0), (Faces{3, 3, 3})) << "off the board reads as finished";
}

TEST(FruitThreshold, FallsBelowZeroAtRoundTwentyAndAFruitThenStartsAtOnce) {
  auto g = testing::newGame();
  ASSERT_EQ(play::startGame(*g), Stage::roundSetUp);
  // The threshold starts at 0.95 and falls by 0.05 a round, so 18 steps leave 0.05. One more step
  // would give 0 in exact arithmetic, but the rounding of the float steps leaves it less than a
  // millionth below, so even a drawn number of 0 would lie above it.
  advanceRounds(*g, 18);
  ASSERT_EQ(g->state.round, 19);
  EXPECT_GT(g->state.fruitThreshold, 0.0F);
  EXPECT_NEAR(g->state.fruitThreshold, 0.05F, 1e-6F);
  advanceRounds(*g, 1);
  ASSERT_EQ(g->state.round, 20);
  EXPECT_LT(g->state.fruitThreshold, 0.0F);
  EXPECT_GT(g->state.fruitThreshold, -1e-6F);
  EXPECT_EQ(g->state.playersLeft, 3 + 2 * 19);

  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::roundSetUp(*g), Stage::startPlay);
  ASSERT_TRUE(play::setUpPlay(*g));
  // More tiles than the 28 on the board, so the snake stays out.
  g->state.snakeMinTiles = 99;
  // No fruit starts while the hero is on the apex, so he has to leave it first; the fruit then
  // comes in this same pass.
  g->m.keyboard.queue.push_back("4");  // down-left, off the apex
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->state.fruitTile, 1) << "no number is too small to start a fruit from round 20";
}

TEST(Fruit, NeverStartsWhileTheHeroStandsOnTheApex) {
  auto g = testing::newGame();
  testing::beginRound(*g, 1);
  g->state.snakeMinTiles = 99;
  g->state.fruitThreshold = -1.0F;
  for (int p = 0; p < 30; ++p) ASSERT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->state.fruitTile, 0);
}

TEST(Fruit, RollsOneRowAPassAndLeavesTheBoardOnTheSeventh) {
  auto g = testing::newGame();
  testing::beginRound(*g, 1);
  testing::keepPiecesAway(*g);
  g->m.keyboard.queue.push_back("4");
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  ASSERT_EQ(g->state.heroTile, 2);
  testing::putFruitOn(*g, 1);
  // Its first roll must go right, away from the hero: a number of 0.5 or less.
  for (std::uint32_t x = 1;; ++x) {
    // Going right takes the fruit to tile 3, beside the hero on tile 2. From there each roll leads
    // further down, so the two never meet.
    if (testing::drawsFrom(x, 1)[0] <= 0.5F) {
      g->m.random.x = x;
      break;
    }
  }
  std::vector<int> heights;
  for (int p = 0; p < 7; ++p) {
    ASSERT_EQ(play::roundPass(*g), std::nullopt);
    // The heights are 14 apart, from 22 in row 2 to 92 in row 7; 0 stands for a fruit that is
    // gone.
    heights.push_back(g->state.fruitTile == 0 ? 0 : g->state.fruitY);
  }
  EXPECT_EQ(heights, (std::vector<int>{22, 36, 50, 64, 78, 92, 0}));
}

// A hero away from the apex, in a round where a fruit starts on every pass.
std::unique_ptr<Game> heroOnTileFive() {
  auto g = testing::newGame();
  testing::beginRound(*g, 20);
  testing::keepPiecesAway(*g);
  g->m.keyboard.queue.push_back("5");
  EXPECT_EQ(play::roundPass(*g), std::nullopt);
  g->m.keyboard.queue.push_back("4");
  EXPECT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->state.heroTile, 5);
  // Lowered only after the two jumps, 1 to 3 and 3 to 5, so that no fruit starts during them. From
  // here on any number drawn lies above it.
  g->state.fruitThreshold = -1.0F;
  return g;
}

TEST(Fruit, LeavingTheBoardMakesRoomForANewOneInTheSamePass) {
  auto g = heroOnTileFive();
  testing::putFruitOn(*g, 25);
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->state.fruitTile, 1);
  EXPECT_EQ(g->state.fruitY, 8);
}

TEST(Fruit, StartingOnTheSnakeKnocksItOffAtOnce) {
  auto g = heroOnTileFive();
  testing::putSnakeOn(*g, 1);
  // With its last move set to now and 100 passes to the next, the snake is still on the apex when
  // the fruit starts there.
  g->state.lastSnakeMove = g->state.passCount;
  g->state.snakeMoveInterval = 100;
  int score = g->state.score;
  g->m.keyboard.queue.push_back(" ");  // not a jump: read by the pass, then the prompt's
  testing::pressAfter(*g, 5000, "space");
  ASSERT_EQ(play::roundPass(*g), Stage::startPlay);
  EXPECT_EQ(g->state.score, score + 50 * 20);
}

struct BonusCase {
  const char* name;
  int snakeTile;
  int fruitTile;
  int units;
};

void PrintTo(const BonusCase& c, std::ostream* os) { *os << c.name; }

class RoundBonus : public ::testing::TestWithParam<BonusCase> {};

// The last tile of round 3 is finished with the snake and the fruit where
// the case puts them; the prompt pays round x units and maybe a player.
TEST_P(RoundBonus, PaysTheUnitsOfTheBoardAtTheEnd) {
  const BonusCase& c = GetParam();
  auto g = testing::newGame();
  testing::beginRound(*g, 3);
  testing::keepPiecesAway(*g);
  // In round 3 a top colour of 1 is one landing from finished. tilesDone has to match, at 27 of
  // 28, for this landing to complete the board.
  for (int n = 1; n <= board::tileCount; ++n) g->tiles[n].topColour = n == 3 ? 1 : 3;
  g->state.tilesDone = 27;
  if (c.snakeTile != 0) testing::putSnakeOn(*g, c.snakeTile);
  if (c.fruitTile != 0) testing::putFruitOn(*g, c.fruitTile);
  int players = g->state.playersLeft;
  g->m.keyboard.queue.push_back("5");
  ASSERT_EQ(play::roundPass(*g), Stage::roundAdvance);
  EXPECT_EQ(g->state.score, 20);
  EXPECT_EQ(g->state.snakeTile, c.snakeTile) << "the snake's steps do not run in that pass";
  EXPECT_EQ(g->state.fruitTile, c.fruitTile);
  EXPECT_EQ(g->state.bonusBase, c.units);

  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::roundAdvance(*g), Stage::roundSetUp);
  EXPECT_EQ(g->state.score, 20 + 3 * c.units);
  EXPECT_EQ(g->state.bonusBase, 0);
  EXPECT_EQ(g->state.playersLeft, players + 2 + (c.units >= 200 ? 1 : 0));
  EXPECT_EQ(g->state.round, 4);
}

// The units add up from 25: 100 more unless a snake is away from the apex, 100 for a fruit on the
// board and another 100 if that fruit is on the apex. Snake on 9 and fruit on 1 give 25 + 200 =
// 225; no snake and fruit on 1 give 25 + 100 + 200 = 325.
INSTANTIATE_TEST_SUITE_P(BoardAtTheEnd, RoundBonus,
                         ::testing::Values(BonusCase{"SnakeAwayFromTheApex", 9, 0, 25},
                                           BonusCase{"NoSnakeNoFruit", 0, 0, 125},
                                           BonusCase{"SnakeOnTheApex", 1, 0, 125},
                                           BonusCase{"SnakeAndFruitBelow", 9, 6, 125},
                                           BonusCase{"NoSnakeFruitBelow", 0, 6, 225},
                                           BonusCase{"SnakeOnTheApexFruitBelow", 1, 6, 225},
                                           BonusCase{"FruitOnTheApexSnakeBelow", 9, 1, 225},
                                           BonusCase{"NoSnakeFruitOnTheApex", 0, 1, 325}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnakeFall, PaysFiftyUnitsAndGivesTheHeroBack) {
  auto g = testing::newGame();
  testing::beginRound(*g, 4);
  testing::putSnakeOn(*g, 1);
  int players = g->state.playersLeft;
  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::moveSnake(*g, "UL"), Stage::startPlay);
  // 50 units times round 4 make 200 points, but the extra player depends on the units, so the one
  // player gained is the hero given back.
  EXPECT_EQ(g->state.score, 200);
  EXPECT_EQ(g->state.playersLeft, players + 1) << "no extra player below 200 units";
  EXPECT_GT(g->state.snakeY, 165);
}

TEST(SnakeFall, DropsStraightDownInThirtySevenFramesFromTheBottomRow) {
  auto g = testing::newGame();
  // No round is begun, so the snake is alone on the screen and each frame can be compared with its
  // image.
  g->state.round = 1;
  testing::putSnakeOn(*g, 25);
  g->m.keyboard.queue.push_back(" ");
  testing::probe(*g).keepFrames = true;
  ASSERT_EQ(play::snakeFall(*g), Stage::startPlay);
  const auto& frames = testing::probe(*g).frames;
  ASSERT_GT(frames.size(), 37U);
  // The drop goes 2 pixels a frame from y 92, so the last frame, i = 36, shows 164; the next step,
  // 166, is past the limit of 165.
  for (int i = 0; i < 37; ++i) {
    EXPECT_EQ(frames[static_cast<std::size_t>(i)],
              testing::imageAlone(g->snakeImage, 135, 92 + 2 * i))
        << "frame " << i;
  }
  EXPECT_NE(frames[37], testing::imageAlone(g->snakeImage, 135, 166)) << "no frame below y 165";
}

}  // namespace
}  // namespace zq
