// The direction of a pass from the keys, the joysticks and the autopilot.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../support/game_fixture.h"
#include "controls/controls.h"

namespace zq {
namespace {

struct Stick {
  int x;
  int y;
  bool held;
};

struct InputCase {
  const char* what;
  std::vector<std::string> keys;
  Stick a;
  Stick b;
  bool joystickOn;
  std::string expected;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

class ReadDirection : public ::testing::TestWithParam<InputCase> {};

TEST_P(ReadDirection, KeysThenJoysticks) {
  const InputCase& c = GetParam();
  auto g = testing::newGame();
  g->state.joystickOn = c.joystickOn;
  g->state.demoMode = true;
  g->state.heroTile = 1;
  g->m.sticks.attached = {true, true};
  g->m.sticks.current = {c.a.x, c.a.y, c.b.x, c.b.y};
  g->m.sticks.held = {c.a.held, c.b.held};
  for (const auto& k : c.keys) g->m.keyboard.queue.push_back(k);
  bool byPlayer = !c.keys.empty() || (c.joystickOn && (c.a.held || c.b.held));
  if (byPlayer) {
    EXPECT_EQ(controls::readDirection(*g), std::nullopt);
    EXPECT_EQ(g->state.direction, c.expected);
    EXPECT_FALSE(g->state.demoMode) << "the player has taken over";
  }
  EXPECT_TRUE(g->m.keyboard.queue.empty()) << "the keys typed are used up";
  // Outside the demonstration the same input gives the same answer.
  g->state.demoMode = false;
  for (const auto& k : c.keys) g->m.keyboard.queue.push_back(k);
  EXPECT_EQ(controls::readDirection(*g), std::nullopt);
  EXPECT_EQ(g->state.direction, c.expected);
}

constexpr Stick centre{50, 50, false};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadDirection,
    ::testing::Values(
        InputCase{"NothingAtAll", {}, centre, centre, false, "NM"},
        InputCase{"EachDefaultKey8", {"8"}, centre, centre, false, "UR"},
        InputCase{"EachDefaultKey7", {"7"}, centre, centre, false, "UL"},
        InputCase{"EachDefaultKey4", {"4"}, centre, centre, false, "LL"},
        InputCase{"EachDefaultKey5", {"5"}, centre, centre, false, "LR"},
        InputCase{"FirstOfSeveralKeysWins", {"4", "8", "5"}, centre, centre, false, "LL"},
        InputCase{"OtherKeyThenStickAUpRight", {"x"}, {51, 49, true}, centre, true, "UR"},
        InputCase{"StickAUpLeft", {}, {49, 49, true}, centre, true, "UL"},
        InputCase{"StickADownRight", {}, {200, 51, true}, centre, true, "LR"},
        InputCase{"StickADownLeft", {}, {0, 255, true}, centre, true, "LL"},
        InputCase{"StickOnTheCentreLineX", {}, {50, 10, true}, centre, true, "NM"},
        InputCase{"StickOnTheCentreLineY", {}, {90, 50, true}, centre, true, "NM"},
        InputCase{"StickPushedWithoutItsButton", {}, {90, 10, false}, centre, true, "NM"},
        InputCase{"ButtonWithTheJoystickOff", {}, {90, 10, true}, centre, false, "NM"},
        InputCase{"StickB", {}, centre, {10, 90, true}, true, "LL"},
        InputCase{"BothHeldAWins", {}, {90, 90, true}, {10, 10, true}, true, "LR"},
        InputCase{"KeyBeforeStick", {"7"}, {90, 90, true}, centre, true, "UL"},
        InputCase{"PWithoutTestModeIsJustAKey", {"P"}, centre, centre, false, "NM"},
        InputCase{"RWithoutTestModeIsJustAKey", {"r"}, centre, centre, false, "NM"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ReadDirection, KeyStringsAreExactAndTheEarlierOneWins) {
  auto g = testing::newGame();
  g->state.keyUpRight = "q";
  g->state.keyDownLeft = "q";
  g->state.keyUpLeft = "a";
  struct Case {
    const char* key;
    const char* expected;
  };
  for (Case c : {Case{"q", "UR"}, Case{"a", "UL"}, Case{"A", "NM"}, Case{"Q", "NM"}}) {
    g->m.keyboard.queue.push_back(c.key);
    EXPECT_EQ(controls::readDirection(*g), std::nullopt);
    EXPECT_EQ(g->state.direction, c.expected) << c.key;
  }
}

TEST(ReadDirection, TestKeysAddAPlayerOrEndTheRound) {
  auto g = testing::newGame();
  g->state.testMode = true;
  g->state.playersLeft = 2;
  for (const char* key : {"p", "P"}) {
    g->m.keyboard.queue.push_back(key);
    EXPECT_EQ(controls::readDirection(*g), std::nullopt);
    EXPECT_EQ(g->state.direction, "NM");
  }
  EXPECT_EQ(g->state.playersLeft, 4);
  for (const char* key : {"r", "R"}) {
    g->m.keyboard.queue.push_back(key);
    EXPECT_EQ(controls::readDirection(*g), play::Stage::roundAdvance) << key;
  }
}

// The autopilot's choices, checked against the numbers the generator will
// give: a candidate refused by every sub-step costs five draws.
class Autopilot : public ::testing::Test {
 protected:
  void SetUp() override {
    g_->state.demoMode = true;
    g_->state.round = 1;
    for (int n = 1; n <= board::tileCount; ++n) g_->tiles[n].topColour = 3;
  }
  // Runs one call from random state `x` and gives the draws it made.
  int run(std::uint32_t x) {
    g_->m.random.x = x;
    EXPECT_EQ(controls::readDirection(*g_), std::nullopt);
    return testing::drawsBetween(x, g_->m.random.x);
  }
  // The first state from which the draws meet `ok`; the generator has 2^24.
  static std::uint32_t findState(int n, const std::function<bool(const std::vector<float>&)>& ok) {
    for (std::uint32_t x = 1; x < (1U << 24); ++x) {
      if (ok(testing::drawsFrom(x, n))) return x;
    }
    ADD_FAILURE() << "no state of the generator gives such draws";
    return 0;
  }
  std::unique_ptr<Game> g_ = testing::newGame();
};

TEST_F(Autopilot, TriesDownRightFirstAndTakesAnUnfinishedTile) {
  g_->state.heroTile = 1;
  g_->tiles[3].topColour = 0;
  std::uint32_t x = findState(3, [](const auto& r) { return r[2] < 0.95F; });
  EXPECT_EQ(run(x), 3);
  EXPECT_EQ(g_->state.direction, "LR");
  EXPECT_EQ(g_->autoLastDirection, "LR");
}

TEST_F(Autopilot, GoesThroughTheCandidatesInOrder) {
  // Hero on 5: down-right 9, down-left 8, up-right 3, up-left 2; only 2 unfinished.
  g_->state.heroTile = 5;
  g_->tiles[2].topColour = 1;
  std::uint32_t x = findState(18, [](const auto& r) {
    return r[4] >= 0.05F && r[9] >= 0.05F && r[14] >= 0.05F && r[17] < 0.95F;
  });
  EXPECT_EQ(run(x), 5 + 5 + 5 + 3);
  EXPECT_EQ(g_->state.direction, "UL");
  EXPECT_EQ(g_->autoLastDirection, "UL");
}

TEST_F(Autopilot, StayingPutIsNeverTakenForAnUnfinishedTileUnderTheHero) {
  // The hero's own tile is unfinished, every tile around him finished: the
  // unfinished tile must not win "NM" at the third sub-step. The four moves
  // and "NM" are refused once, then "LR" is taken by the careless chance.
  g_->state.heroTile = 5;
  g_->tiles[5].topColour = 1;
  std::uint32_t x = findState(30, [](const auto& r) {
    for (int i = 4; i < 25; i += 5) {
      if (r[i] < 0.05F) return false;
    }
    return r[22] < 0.95F && r[29] < 0.05F;
  });
  EXPECT_EQ(run(x), 25 + 5);
  EXPECT_EQ(g_->state.direction, "LR");
  EXPECT_EQ(g_->autoLastDirection, "LR");
}

TEST_F(Autopilot, RepeatsItsLastMoveFromTheSecondRoundOfCandidates) {
  g_->state.heroTile = 5;  // every tile around finished
  g_->autoLastDirection = "LL";
  // All five refused once (step 4 needs a second round), then "LL" taken by step 4.
  std::uint32_t x = findState(34, [](const auto& r) {
    for (int i = 4; i < 25; i += 5) {
      if (r[i] < 0.05F) return false;
    }
    return r[29] >= 0.05F && r[33] < 0.75F;
  });
  EXPECT_EQ(run(x), 25 + 5 + 4);
  EXPECT_EQ(g_->state.direction, "LL");
}

TEST_F(Autopilot, AvoidsTheSnakeWithOneDraw) {
  g_->state.heroTile = 1;
  g_->tiles[2].topColour = 0;
  g_->tiles[3].topColour = 0;
  testing::putSnakeOn(*g_, 3);
  std::uint32_t x = findState(4, [](const auto& r) { return r[0] < 0.95F && r[3] < 0.95F; });
  EXPECT_EQ(run(x), 1 + 3);
  EXPECT_EQ(g_->state.direction, "LL");
}

TEST_F(Autopilot, OffTheBoardCountsAsOccupiedWhileNoSnakeOrFruitIsOut) {
  // On the apex with the tiles below finished: up-right and up-left lead to
  // tile 0, the value of the empty snake and fruit fields, and cost one draw.
  g_->state.heroTile = 1;
  std::uint32_t x = findState(22, [](const auto& r) {
    return r[4] >= 0.05F && r[9] >= 0.05F && r[10] < 0.95F && r[11] < 0.95F && r[16] >= 0.05F &&
           r[21] < 0.05F;
  });
  EXPECT_EQ(run(x), 5 + 5 + 1 + 1 + 5 + 5);
  EXPECT_EQ(g_->state.direction, "LR");
}

}  // namespace
}  // namespace zq
