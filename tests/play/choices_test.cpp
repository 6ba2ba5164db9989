// The snake's choice of jump and the fruit's choice of side, against the
// numbers the generator gives, the boundary values included.

#include <gtest/gtest.h>

#include <functional>

#include "../support/game_fixture.h"

namespace zq {
namespace {

// Just below 0.9: the largest number the generator gives under it.
const float belowNinetenths = 0.9F - 1.0F / static_cast<float>(1U << 24);

struct SnakeCase {
  const char* what;
  int round;
  int snakeTile;
  int heroTile;
  std::function<std::uint32_t()> state;  // the generator's state before the choice
  const char* expected;
};

void PrintTo(const SnakeCase& c, std::ostream* os) { *os << c.what; }

// Both numbers well under 0.9: nothing is reversed.
std::uint32_t keepBoth() {
  for (std::uint32_t x = 1;; ++x) {
    auto r = testing::drawsFrom(x, 2);
    if (r[0] < 0.5F && r[1] < 0.5F) return x;
  }
}

// The first number is at least 0.9, the second well under it.
std::uint32_t reverseVertical() {
  for (std::uint32_t x = 1;; ++x) {
    auto r = testing::drawsFrom(x, 2);
    if (r[0] >= 0.95F && r[1] < 0.5F) return x;
  }
}

// The first number is exactly `first`; the one after it must stay under 0.9.
std::uint32_t firstExactly(float first) {
  std::uint32_t x = testing::stateGiving(first);
  EXPECT_LT(testing::drawsFrom(x, 2)[1], 0.9F) << "the second number reverses too";
  return x;
}

// The second number is exactly 0.9; the first must stay under it.
std::uint32_t secondExactlyNinetenths() {
  std::uint32_t x = testing::stateBefore(testing::stateGiving(0.9F));
  EXPECT_LT(testing::drawsFrom(x, 2)[0], 0.9F) << "the first number reverses too";
  return x;
}

class SnakeDirection : public ::testing::TestWithParam<SnakeCase> {};

TEST_P(SnakeDirection, HeadsForTheHeroWithTwoChancesOfReversal) {
  const SnakeCase& c = GetParam();
  auto g = testing::newGame();
  g->state.round = c.round;
  testing::putSnakeOn(*g, c.snakeTile);
  g->state.heroTile = c.heroTile;
  g->state.heroX = g->tiles[c.heroTile].x - 15;
  g->state.heroY = g->tiles[c.heroTile].y - 17;
  std::uint32_t x = c.state();
  g->m.random.x = x;
  EXPECT_EQ(play::chooseSnakeDirection(*g), c.expected);
  EXPECT_EQ(testing::drawsBetween(x, g->m.random.x), 2) << "two numbers on every choice";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnakeDirection,
    ::testing::Values(
        SnakeCase{"AboveAndLeftGoesDownRight", 1, 1, 9, keepBoth, "LR"},
        SnakeCase{"BelowInTheSameColumnGoesUpLeft", 1, 13, 5, keepBoth, "UL"},
        SnakeCase{"LevelGoesUp", 1, 13, 14, keepBoth, "UR"},
        SnakeCase{"ExactlyNineTenthsReversesTheVertical", 1, 1, 9,
                  [] { return firstExactly(0.9F); }, "UR"},
        SnakeCase{"JustBelowNineTenthsReversesNothing", 1, 1, 9,
                  [] { return firstExactly(belowNinetenths); }, "LR"},
        SnakeCase{"ExactlyNineTenthsReversesTheHorizontal", 1, 1, 9, secondExactlyNinetenths, "LL"},
        SnakeCase{"BottomRowMayGoDownInRoundTwo", 2, 25, 1, reverseVertical, "LL"},
        SnakeCase{"BottomRowGoesUpFromRoundThree", 3, 25, 1, reverseVertical, "UL"},
        SnakeCase{"RowAboveTheBottomMayStillGoDown", 3, 21, 1, reverseVertical, "LL"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FruitRoll, GoesLeftOnlyAboveOneHalf) {
  struct Case {
    float draw;
    int tile;  // from tile 5
  };
  const float aboveHalf = 0.5F + 1.0F / static_cast<float>(1U << 24);
  for (Case c : {Case{0.5F, 9}, Case{aboveHalf, 8}, Case{0.25F, 9}, Case{0.75F, 8}}) {
    SCOPED_TRACE(c.draw);
    auto g = testing::newGame();
    testing::putFruitOn(*g, 5);
    std::uint32_t x = testing::stateGiving(c.draw);
    g->m.random.x = x;
    play::moveFruit(*g);
    EXPECT_EQ(g->state.fruitTile, c.tile);
    EXPECT_EQ(g->state.fruitX, g->tiles[c.tile].x - 15);
    EXPECT_EQ(g->state.fruitY, g->tiles[c.tile].y - 17);
    EXPECT_EQ(testing::drawsBetween(x, g->m.random.x), 1);
  }
}

}  // namespace
}  // namespace zq
