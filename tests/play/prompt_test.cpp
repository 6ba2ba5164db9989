// The resume prompt between two stages, the score line and the test key R.

#include <gtest/gtest.h>

#include "../support/game_fixture.h"
#include "services/errors.h"

namespace zq {
namespace {

using play::Stage;

// A text grid region as `texts` put there on an otherwise blank screen.
struct Text {
  int row;
  int column;
  std::string text;
};

// Draws the texts with the same services on a machine of its own, so the result can be compared
// byte by byte with a game's screen without touching that game. An empty list gives the cleared
// screen.
std::vector<std::uint8_t> rendered(const std::vector<Text>& texts) {
  services::Machine scratch;
  services::setScreenMode(scratch);
  services::clearScreen(scratch);
  for (const Text& t : texts) {
    services::locate(scratch, t.row, t.column);
    services::printText(scratch, t.text);
  }
  return {scratch.screen.pixels.begin(), scratch.screen.pixels.end()};
}

// Both rows count from 1 and both are included. A text row is 8 lines of 320 pixels, one byte
// each, so row 1 is bytes 0 to 2559.
std::vector<std::uint8_t> rows(const std::vector<std::uint8_t>& pixels, int firstRow, int lastRow) {
  return {pixels.begin() + (firstRow - 1) * 8 * 320, pixels.begin() + lastRow * 8 * 320};
}

struct PromptCase {
  const char* what;
  int round;
  // In units, which are multiplied by the round when paid: 225 in round 3 makes 675 points.
  int bonusBase;
  bool joystickOn;
  std::vector<Text> shown;
  int scoreGained;
  int playersGained;
};

// GoogleTest finds this function through the namespace of its argument and prints the case's name
// instead of its raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.what; }

class ResumePrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(ResumePrompt, PaysTheBonusAndShowsItsLines) {
  const PromptCase& c = GetParam();
  auto g = testing::newGame();
  g->state.round = c.round;
  g->state.bonusBase = c.bonusBase;
  g->state.joystickOn = c.joystickOn;
  g->state.score = 100;
  g->state.playersLeft = 2;
  // The space arrives 100 ms into the wait, so the prompt stands on the screen for a frame before
  // it is answered.
  testing::pressAfter(*g, 100, "space");
  testing::probe(*g).keepFrames = true;
  play::resumePrompt(*g);
  const auto& frames = testing::probe(*g).frames;
  // Stops the test before front() is called on an empty list.
  ASSERT_GE(frames.size(), 1U);
  EXPECT_EQ(frames.front(), rendered(c.shown));
  EXPECT_EQ(g->state.score, 100 + c.scoreGained);
  EXPECT_EQ(g->state.playersLeft, 2 + c.playersGained);
  EXPECT_EQ(g->state.bonusBase, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(g->m.screen.pixels.begin(), g->m.screen.pixels.end()),
            rendered({}))
      << "the prompt ends on a cleared screen";
}

const Text promptLine{25, 1, "        Press SPACE BAR to resume"};
const Text joystickPromptLine{25, 1, "  Press SPACE BAR or JOYSTICK to resume"};

// A base of 0 shows no bonus line and pays nothing. The extra player goes with the units and not
// the points: 225 and 325 bring one, 25 and 50 do not. In the last case 200 x 325 = 65000 is shown
// as 32767, and the score, already at 100, gains only the 32667 that are left below the same
// limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumePrompt,
    ::testing::Values(
        PromptCase{"NoBonus", 5, 0, false, {promptLine}, 0, 0},
        PromptCase{"NoBonusJoystickOn", 5, 0, true, {joystickPromptLine}, 0, 0},
        PromptCase{"RoundOneWithTheSnakeOut",
                   1,
                   25,
                   false,
                   {{22, 10, "Bonus:    25 points"}, promptLine},
                   25,
                   0},
        PromptCase{
            "RoundThreeFruitOut",
            3,
            225,
            false,
            {{22, 10, "Bonus:   675 points"}, {23, 5, "Special Bonus: 1 Extra Player"}, promptLine},
            675,
            1},
        PromptCase{"SnakeFallInRoundFour",
                   4,
                   50,
                   false,
                   {{22, 10, "Bonus:   200 points"}, promptLine},
                   200,
                   0},
        PromptCase{
            "LargeBonusStopsAtTheLimit",
            200,
            325,
            false,
            {{22, 10, "Bonus: 32767 points"}, {23, 5, "Special Bonus: 1 Extra Player"}, promptLine},
            32767 - 100,
            1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ResumePrompt, WaitsForTheSpaceBarOrAButtonWithTheJoystickOn) {
  struct Case {
    const char* what;
    bool joystickOn;
    bool buttonHeld;
    const char* key;
    bool ends;
  };
  for (Case c :
       {Case{"space", false, false, "space", true}, Case{"other key", false, false, "x", false},
        Case{"button, joystick off", false, true, nullptr, false},
        Case{"button, joystick on", true, true, nullptr, true}}) {
    SCOPED_TRACE(c.what);
    auto g = testing::newGame();
    g->state.joystickOn = c.joystickOn;
    // With the demonstration off no countdown ends the prompt, so only a key or a button can.
    g->state.demoMode = false;
    g->m.sticks.attached = {true, true};
    g->m.sticks.held = {false, c.buttonHeld};
    if (c.key != nullptr) testing::pressAfter(*g, 100, c.key);
    // A prompt that nothing answers would wait for ever. The clock throws RunEnded after 30
    // seconds of game time, which the test reads as a prompt that did not end.
    g->m.clock.untilUs = g->m.clock.nowUs + 30'000'000;
    bool ended = true;
    try {
      play::resumePrompt(*g);
    } catch (const services::RunEnded&) {
      ended = false;
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_TRUE(g->m.keyboard.queue.empty()) << "keys are read and dropped";
  }
}

TEST(ResumePrompt, GoesOnByItselfAfterItsCountdownOnlyWhileTheGamePlaysItself) {
  auto g = testing::newGame();
  g->state.demoMode = true;
  std::int64_t start = g->m.clock.nowUs;
  play::resumePrompt(*g);
  EXPECT_EQ(g->m.clock.nowUs - start, 15'000 * services::keyPollUs);
  EXPECT_TRUE(g->state.demoMode);

  // demoMode is still on from the first prompt, so this one counts down too and the space has to
  // come before it runs out.
  testing::pressAfter(*g, 1000, "space");
  play::resumePrompt(*g);
  EXPECT_FALSE(g->state.demoMode) << "a space turns the demonstration into a game";
}

TEST(ScoreLine, ShowsTheScoreInFivePlacesAndTheRoundNumber) {
  auto g = testing::newGame();
  services::clearScreen(g->m);
  testing::beginRound(*g, 12);
  testing::keepPiecesAway(*g);
  // Set by hand after the round has begun, so it is the pass below that has to draw it.
  g->state.score = 1230;
  g->m.keyboard.queue.push_back("5");
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  EXPECT_EQ(g->state.score, 1230);  // the first landing of round 12 scores nothing
  auto top = rows({g->m.screen.pixels.begin(), g->m.screen.pixels.end()}, 1, 1);
  EXPECT_EQ(top, rows(rendered({{1, 1, " 1230 points"}, {1, 25, "Round  12 "}}), 1, 1));
}

TEST(TestKeyR, EndsTheRoundAtOnceAndTheNextStartsCleared) {
  auto g = testing::newGame();
  testing::beginRound(*g, 2);
  testing::keepPiecesAway(*g);
  g->state.testMode = true;
  g->m.keyboard.queue.push_back("4");
  ASSERT_EQ(play::roundPass(*g), std::nullopt);
  // The first landing of round 2 has recoloured tile 2, so the reset checked at the end has
  // something to undo.
  ASSERT_EQ(g->tiles[2].topColour, 1);
  int players = g->state.playersLeft;
  std::int64_t before = g->m.clock.nowUs;
  g->m.keyboard.queue.push_back("R");
  ASSERT_EQ(play::roundPass(*g), Stage::roundAdvance);
  EXPECT_EQ(g->m.clock.nowUs - before, services::keyPollUs) << "nothing of the pass runs after R";
  // roundAdvance and roundSetUp each hold a prompt, and each gets its own space just before the
  // call.
  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::roundAdvance(*g), Stage::roundSetUp);
  EXPECT_EQ(g->state.score, 0) << "no bonus for a round ended by R";
  EXPECT_EQ(g->state.round, 3);
  EXPECT_EQ(g->state.playersLeft, players + 2);
  g->m.keyboard.queue.push_back(" ");
  ASSERT_EQ(play::roundSetUp(*g), Stage::startPlay);
  EXPECT_EQ(g->tiles[2].topColour, 0);
  EXPECT_EQ(g->state.tilesDone, 0);
}

}  // namespace
}  // namespace zq
