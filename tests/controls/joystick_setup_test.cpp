/*
 * Runs the joystick set-up against a scripted replay of sticks, buttons and keys, then reads back
 * the switch, the stored centre and the text screen. The same call turns the joystick on or off:
 * switching on prompts and waits for a button, Escape or space, while switching off returns at
 * once. A clock limit ends a wait that gets no answer by throwing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "../support/screen_text.h"
#include "controls/controls.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/input.h"
#include "services/recording.h"

namespace zq {
namespace {

using testing::rowText;

// The centre starts at 50, 50 and each stick stands somewhere else, so a centre of 70, 30 or 12,
// 200 tells which stick was sampled.
std::unique_ptr<Game> gameWithJoysticks(const std::string& replay) {
  auto g = std::make_unique<Game>();
  g->state.joyCentreX = 50;
  g->state.joyCentreY = 50;
  services::enableButtons(g->m);
  g->m.recording.replay =
      services::parseReplay("0 attach A\n0 attach B\n0 stick A 70 30\n0 stick B 12 200\n" + replay);
  g->m.clock.untilUs = 60'000'000;
  return g;
}

struct CalibrationCase {
  const char* name;
  const char* replay;  // after both sticks are plugged in and placed
  int centreX;
  int centreY;
};
void PrintTo(const CalibrationCase& c, std::ostream* os) { *os << c.name; }

class JoystickCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(JoystickCalibration, SwitchesOnAndTakesTheCentreFromTheFirstButtonSeen) {
  const CalibrationCase& c = GetParam();
  auto g = gameWithJoysticks(c.replay);
  controls::joystickSetUp(*g);
  EXPECT_TRUE(g->state.joystickOn);
  EXPECT_EQ(g->state.joyCentreX, c.centreX);
  EXPECT_EQ(g->state.joyCentreY, c.centreY);
}

// A tie goes to stick A even though B is scripted first. In the last case the move to 90, 90 comes
// after the press and must not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickCalibration,
    ::testing::Values(
        CalibrationCase{"EscapeKeepsTheCentre", "0 button A up\n500 key escape\n", 50, 50},
        CalibrationCase{"SpaceKeepsTheCentre", "500 key space\n", 50, 50},
        CalibrationCase{"OtherKeysAreIgnored", "100 text abc\n900 button A down\n", 70, 30},
        CalibrationCase{"SecondStickGivesTheOnePair", "900 button B down\n", 12, 200},
        CalibrationCase{"BothHeldTheFirstWins", "900 button B down\n900 button A down\n", 70, 30},
        // The sample is the stick where it stands when the button is seen.
        CalibrationCase{"OneRawSampleAtThePress",
                        "900 stick A 66 41\n900 button A down\n950 stick A 90 90\n", 66, 41}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoystickSetUp, SwitchingOffShowsNoPromptAndKeepsTheCalibration) {
  auto g = gameWithJoysticks("900 button A down\n");
  controls::joystickSetUp(*g);
  ASSERT_TRUE(g->state.joystickOn);
  const std::int64_t calibrated = g->m.clock.nowUs;

  // The second call finds the joystick on, so it just switches it off; had it waited for input,
  // the clock would have moved on.
  controls::joystickSetUp(*g);
  EXPECT_FALSE(g->state.joystickOn);
  EXPECT_EQ(g->m.clock.nowUs, calibrated);  // not a single poll
  for (int row = 1; row <= services::textRows; ++row) EXPECT_EQ(rowText(g->m.screen, row), "");

  // On again, left with escape: the last calibration stays.
  g->m.recording.replay = services::parseReplay("5000 key escape\n");
  controls::joystickSetUp(*g);
  EXPECT_TRUE(g->state.joystickOn);
  EXPECT_EQ(g->state.joyCentreX, 70);
  EXPECT_EQ(g->state.joyCentreY, 30);
}

TEST(JoystickSetUp, AsksForTheCentreUntilAButtonOrEscape) {
  auto g = gameWithJoysticks("");
  g->m.clock.untilUs = 1'000'000;
  EXPECT_THROW(controls::joystickSetUp(*g), services::RunEnded);
  EXPECT_TRUE(g->state.joystickOn);  // on from the moment the prompt shows
  EXPECT_EQ(rowText(g->m.screen, 1), "");
  // The sentence has 19 characters, so the two blanks after it are checked too, making it as wide
  // as the 21 of the line below.
  EXPECT_EQ(rowText(g->m.screen, 2, 1, 21), "Center Joystick and  ");
  EXPECT_EQ(rowText(g->m.screen, 3), "press Joystick Button");
  EXPECT_EQ(g->state.joyCentreX, 50);
}

}  // namespace
}  // namespace zq
