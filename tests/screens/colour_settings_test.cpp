/*
 * Drives colourSettings with keys queued in advance and button events replayed from text, then
 * reads the result from the game state and the screen. Each test starts a fresh game, and
 * runColourSettings reports whether the screen returned by itself or was still waiting when its
 * second ran out. Both outcomes are expected results here, so a false return is not in itself a
 * failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/screen_probe.h"
#include "../support/started_game.h"
#include "screens/screens.h"
#include "services/errors.h"
#include "services/recording.h"

namespace zq::screens {
namespace {

const std::string escape = "\x1b";

// Runs the colour screen for at most a second of game time; true when it returned.
bool runColourSettings(Game& g, const std::vector<std::string>& keys, const char* replay = "") {
  for (const std::string& k : keys) g.m.keyboard.queue.push_back(k);
  g.m.recording.replay = services::parseReplay(replay);
  // The deadline has to be set before the call: a screen still waiting for input when the clock
  // gets there is stopped by RunEnded, so a case that is never left ends too.
  g.m.clock.untilUs = g.m.clock.nowUs + 1'000'000;
  try {
    colourSettings(g);
  } catch (const services::RunEnded&) {
    return false;
  }
  return true;
}

TEST(ColourSettings, ShowsTheSampleCubeAndThePieces) {
  auto g = testing::startedGame();
  ASSERT_TRUE(runColourSettings(*g, {escape}));
  const auto& s = g->m.screen;
  const std::vector<std::string> rows{
      "Press B to change background",         "color", "", "", "Press P to change palettes", "", "",
      "Press ESC or Joystick button to quit", ""};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(testing::rowText(s, static_cast<int>(r) + 1), rows[r]) << "row " << r + 1;
  }
  EXPECT_EQ(testing::faceColours(s, 150, 100), (testing::FaceColours{1, 2, 3}));
  EXPECT_TRUE(testing::showsImage(s, g->heroImage, 75, 140));
  EXPECT_TRUE(testing::showsImage(s, g->snakeImage, 150, 140));
  EXPECT_TRUE(testing::showsImage(s, g->fruitImage, 225, 140));
}

TEST(ColourSettings, BStepsTheBackgroundAndPAlternatesThePalette) {
  struct Case {
    int backgroundPresses;
    int palettePresses;
    int background;
    int palette;
  };
  // The background counts modulo 16 and the palette flips between 1 and 0. From background 0, 15
  // presses give 15, 16 wrap to 0 and 33 give 33 - 32 = 1. From palette 1, three presses give 0
  // and four give 1 again.
  const Case cases[] = {{0, 0, 0, 1},  {1, 0, 1, 1},  {2, 1, 2, 0}, {15, 2, 15, 1},
                        {16, 3, 0, 0}, {17, 0, 1, 1}, {33, 4, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.backgroundPresses << " B, " << c.palettePresses << " P");
    auto g = testing::startedGame();
    g->state.background = 0;
    g->state.palette = 1;
    std::vector<std::string> keys;
    // Alternating the case shows that both letter forms count: three B presses are queued as B, b,
    // B.
    for (int k = 0; k < c.backgroundPresses; ++k) keys.emplace_back(k % 2 == 0 ? "B" : "b");
    for (int k = 0; k < c.palettePresses; ++k) keys.emplace_back(k % 2 == 0 ? "p" : "P");
    // Escape goes last because keys behind it are not acted on.
    keys.push_back(escape);
    ASSERT_TRUE(runColourSettings(*g, keys));
    EXPECT_EQ(g->state.background, c.background);
    EXPECT_EQ(g->state.palette, c.palette);
    // The selection is in force on the screen at once.
    EXPECT_EQ(g->m.screen.background, c.background);
    EXPECT_EQ(g->m.screen.palette, c.palette);
  }
}

TEST(ColourSettings, HeldButtonLeavesOnlyOnAPassWithoutBOrP) {
  struct Case {
    const char* name;
    bool joystickOn;
    const char* replay;
    std::vector<std::string> keys;
    bool returns;
    int background;
    int palette;
  };
  // A held button does not cut off waiting B and P keys: with B, B, P queued, the background
  // reaches 2 and the palette 0 before the screen returns. Escape does cut them off, so the B
  // behind it in the last case leaves the background at 0.
  const Case cases[] = {
      {"button A held", true, "0 button A down\n", {"B", "B", "P"}, true, 2, 0},
      {"button B held", true, "0 button B down\n", {"b"}, true, 1, 1},
      {"button held, joystick off", false, "0 button A down\n", {"B"}, false, 1, 1},
      {"button pressed and released", true, "0 button A down\n0 button A up\n", {}, false, 0, 1},
      {"other keys", false, "", {" ", "x", "Q", "\r"}, false, 0, 1},
      {"escape after other keys", false, "", {" ", "x", escape, "B"}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = testing::startedGame();
    g->state.background = 0;
    g->state.palette = 1;
    g->state.joystickOn = c.joystickOn;
    EXPECT_EQ(runColourSettings(*g, c.keys, c.replay), c.returns);
    EXPECT_EQ(g->state.background, c.background);
    EXPECT_EQ(g->state.palette, c.palette);
  }
}

}  // namespace
}  // namespace zq::screens
