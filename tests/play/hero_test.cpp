// QUIB's jumps and falls, and the end of a game.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "../support/game_fixture.h"

namespace zq {
namespace {

using play::Stage;

// Where a jump leads off the pyramid: the apex upwards, the bottom row
// downwards, the left edge up-left and the right edge up-right.
std::set<std::pair<int, std::string>> edgeJumps() {
  // The apex lies on both sloping edges, so its two upward jumps are put in first and the edge
  // lists below begin at 2 and 3. The corners 22 and 28 get three falls each, since they belong to
  // the bottom row as well. That makes 2 + 14 + 6 + 6 = 28 falls among the 28 x 4 = 112 jumps.
  std::set<std::pair<int, std::string>> off = {{1, "UL"}, {1, "UR"}};
  for (int t = 22; t <= 28; ++t) {
    off.insert({t, "LL"});
    off.insert({t, "LR"});
  }
  for (int t : {2, 4, 7, 11, 16, 22}) off.insert({t, "UL"});
  for (int t : {3, 6, 10, 15, 21, 28}) off.insert({t, "UR"});
  return off;
}

TEST(HeroJump, FallsOffEveryEdgeAndLandsEverywhereElse) {
  const auto off = edgeJumps();
  for (int tile = 1; tile <= board::tileCount; ++tile) {
    for (const std::string code : {"UR", "UL", "LL", "LR"}) {
      SCOPED_TRACE("tile " + std::to_string(tile) + " " + code);
      auto g = testing::newGame();
      g->state.round = 1;
      testing::putHeroOn(*g, tile);
      g->m.keyboard.queue.push_back(" ");  // for the prompt after a fall
      auto stage = play::heroJump(*g, code);
      if (off.contains({tile, code})) {
        EXPECT_EQ(stage, Stage::startPlay);
        EXPECT_GT(g->state.heroY, 160) << "the drop goes down past the board";
        continue;
      }
      ASSERT_EQ(stage, std::nullopt);
      // The first letter of the code is up or down and the second the side, so LL is down-left. LR
      // from the apex, where the hero is drawn at (135, 8), must end at (150, 22). The target is
      // looked up through heroTile, so a wrong tile number fails here even if the picture is in
      // the right place.
      int dx = code[1] == 'R' ? 15 : -15;
      int dy = code[0] == 'U' ? -14 : 14;
      const board::Tile& to = g->tiles[g->state.heroTile];
      EXPECT_EQ(to.x - 15, g->tiles[tile].x - 15 + dx);
      EXPECT_EQ(to.y - 17, g->tiles[tile].y - 17 + dy);
      EXPECT_EQ(g->state.heroX, to.x - 15);
      EXPECT_EQ(g->state.heroY, to.y - 17);
      EXPECT_TRUE(g->state.heroLanded);
    }
  }
}

// The frames a jump or fall shows, each the hero alone on a blank screen.
std::vector<std::pair<int, int>> shownPositions(Game& g, std::size_t count,
                                                const std::vector<std::pair<int, int>>& expected) {
  // Each kept frame is compared whole with a picture of the hero alone at the expected place. A
  // mismatch is listed as (-999, -999), so the caller's comparison shows which frame differs, and
  // missing frames give a shorter list. The expected list needs at least count entries.
  std::vector<std::pair<int, int>> seen;
  const auto& frames = testing::probe(g).frames;
  for (std::size_t i = 0; i < count && i < frames.size(); ++i) {
    const auto& [x, y] = expected[i];
    seen.push_back(frames[i] == testing::imageAlone(g.heroImage, x, y) ? expected[i]
                                                                       : std::pair{-999, -999});
  }
  return seen;
}

TEST(HeroFall, FromTheApexRisesSinksThenDropsInFortySevenFrames) {
  auto g = testing::newGame();
  testing::putHeroOn(*g, 1);
  g->m.keyboard.queue.push_back(" ");
  testing::probe(*g).keepFrames = true;
  ASSERT_EQ(play::heroJump(*g, "UL"), Stage::startPlay);
  // From (135, 8) six steps of 4 left and 1 up reach (111, 2), then six steps of 4 left and 3 down
  // reach (87, 20).
  std::vector<std::pair<int, int>> expected = {{131, 7}, {127, 6}, {123, 5}, {119, 4},
                                               {115, 3}, {111, 2}, {107, 5}, {103, 8},
                                               {99, 11}, {95, 14}, {91, 17}, {87, 20}};
  // The drop shows y 20 a second time before it moves, which gives (158 - 20) / 3 + 1 = 47 frames.
  // The step to 161 ends it without a frame of its own.
  for (int y = 20; y <= 158; y += 3) expected.emplace_back(87, y);
  ASSERT_EQ(expected.size(), 12U + 47U);
  EXPECT_EQ(shownPositions(*g, expected.size(), expected), expected);
  EXPECT_EQ(g->state.heroY, 161);
}

TEST(HeroFall, PathDependsOnlyOnTheSide) {
  struct Case {
    int tile;
    const char* code;
    int endX;  // where the sideways part ends
  };
  // 22 lies at x 45: its fall to the left ends three pixels off the screen.
  for (Case c : {Case{25, "LL", 135 - 48}, Case{22, "UL", 45 - 48}, Case{22, "LR", 45 + 48}}) {
    SCOPED_TRACE(std::to_string(c.tile) + " " + c.code);
    auto g = testing::newGame();
    testing::putHeroOn(*g, c.tile);
    int x0 = g->state.heroX;
    int y0 = g->state.heroY;
    g->m.keyboard.queue.push_back(" ");
    testing::probe(*g).keepFrames = true;
    ASSERT_EQ(play::heroJump(*g, c.code), Stage::startPlay);
    // The sideways part covers 48 pixels in 12 steps on either side, so the division is exact and
    // gives 4 or -4.
    int step = (c.endX - x0) / 12;
    std::vector<std::pair<int, int>> expected;
    for (int i = 1; i <= 6; ++i) expected.emplace_back(x0 + step * i, y0 - i);
    for (int i = 1; i <= 6; ++i) expected.emplace_back(x0 + step * (6 + i), y0 - 6 + 3 * i);
    EXPECT_EQ(expected.back().first, c.endX);
    EXPECT_EQ(shownPositions(*g, expected.size(), expected), expected);
  }
}

TEST(HeroJump, ArcShowsThreeFramesAndEndsOnTheNextTile) {
  struct Case {
    const char* code;
    int from;
    std::vector<std::pair<int, int>> frames;  // offsets from the start
  };
  for (const Case& c :
       {Case{"LR", 1, {{4, -4}, {8, -7}, {12, 3}}}, Case{"LL", 1, {{-4, -4}, {-8, -7}, {-12, 3}}},
        Case{"UR", 5, {{4, -11}, {8, -21}, {12, -18}}},
        Case{"UL", 5, {{-4, -11}, {-8, -21}, {-12, -18}}}}) {
    SCOPED_TRACE(c.code);
    auto g = testing::newGame();
    testing::putHeroOn(*g, c.from);
    int x0 = g->state.heroX;
    int y0 = g->state.heroY;
    testing::probe(*g).keepFrames = true;
    ASSERT_EQ(play::heroJump(*g, c.code), std::nullopt);
    std::vector<std::pair<int, int>> expected;
    for (auto [dx, dy] : c.frames) expected.emplace_back(x0 + dx, y0 + dy);
    EXPECT_EQ(testing::probe(*g).frames.size(), 3U) << "three waits and no wait at the end";
    EXPECT_EQ(shownPositions(*g, 3, expected), expected);
    // The last position, on the tile itself, is drawn with no wait after it and so has no frame;
    // it is read from the screen instead.
    EXPECT_EQ(std::vector<std::uint8_t>(g->m.screen.pixels.begin(), g->m.screen.pixels.end()),
              testing::imageAlone(g->heroImage, g->state.heroX, g->state.heroY));
  }
}

TEST(Nearest, RoundsHalvesAwayFromZero) {
  struct Case {
    float value;
    int expected;
  };
  // Rounding halves to even would give 2 for 2.5, and adding 0.5 before cutting off the fraction
  // would give -2 for -2.5.
  for (Case c : {Case{2.5F, 3}, Case{-2.5F, -3}, Case{3.75F, 4}, Case{-3.75F, -4}, Case{0.49F, 0},
                 Case{-0.5F, -1}}) {
    EXPECT_EQ(play::nearest(c.value), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace zq
