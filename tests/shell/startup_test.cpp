// What start-up leaves behind besides its picture: the first values of the
// game state, the buttons already latching, and the two opening tones.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/string_log.h"
#include "play/game.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/recording.h"
#include "services/sound.h"
#include "shell/shell.h"

namespace zq {
namespace {

// Each test builds its own game on the fixture's folder. The folder is a member, so it outlives
// the game, which is a local of the test body.
class StartUp : public ::testing::Test {
 protected:
  std::unique_ptr<Game> freshGame() {
    auto g = std::make_unique<Game>();
    g->m.files.folder = folder.path();
    return g;
  }
  testing::TempFolder folder;
};

// Every field set beforehand gets a value different from the one expected later, so a field that
// startUp skipped would show up. The hero, snake and fruit positions are checked without being set
// first.
TEST_F(StartUp, GivesTheGameStateItsFirstValuesWhateverItHeld) {
  auto g = freshGame();
  play::GameState& s = g->state;
  // Values start-up must overwrite, not merely inherit.
  s.background = 9;
  s.palette = 0;
  s.joyCentreX = 7;
  s.joyCentreY = 9;
  s.testMode = true;
  s.keyUpRight = s.keyUpLeft = s.keyDownLeft = s.keyDownRight = "x";
  s.bonusBase = 99;
  s.joystickOn = true;
  s.demoMode = true;
  shell::startUp(*g);

  struct Field {
    const char* name;
    int value;
    int expected;
  };
  // The table copies the values when it is built, so it has to come after startUp. Flags are
  // turned into -1 or 0 to fit the int column, and the name tells which row failed.
  for (const Field& f : std::vector<Field>{{"background", s.background, 0},
                                           {"palette", s.palette, 1},
                                           {"joyCentreX", s.joyCentreX, 50},
                                           {"joyCentreY", s.joyCentreY, 50},
                                           {"testMode", s.testMode ? -1 : 0, 0},
                                           {"bonusBase", s.bonusBase, 0},
                                           {"joystickOn", s.joystickOn ? -1 : 0, 0},
                                           {"demoMode", s.demoMode ? -1 : 0, 0},
                                           {"heroX", s.heroX, 135},
                                           {"heroY", s.heroY, 140},
                                           {"snakeX", s.snakeX, 195},
                                           {"snakeY", s.snakeY, 140},
                                           {"fruitX", s.fruitX, 75},
                                           {"fruitY", s.fruitY, 140},
                                           {"screen background", g->m.screen.background, 0},
                                           {"screen palette", g->m.screen.palette, 1}}) {
    EXPECT_EQ(f.value, f.expected) << f.name;
  }
  EXPECT_EQ(s.keyUpRight, "8");
  EXPECT_EQ(s.keyUpLeft, "7");
  EXPECT_EQ(s.keyDownLeft, "4");
  EXPECT_EQ(s.keyDownRight, "5");
}

TEST_F(StartUp, LatchesAButtonPressedWhileThePictureStands) {
  auto g = freshGame();
  // Pressed and let go during the 2.5 s of the start-up picture.
  g->m.recording.replay = services::parseReplay("1000 button A down\n1100 button A up\n");
  shell::startUp(*g);
  // The button is up again by 1100, long before the picture ends, so only a latch can still report
  // the press. Reading it clears it, which is why the same call gives false the next time. Button
  // 2 had no press and stays false.
  EXPECT_TRUE(services::readButton(g->m, 0));
  EXPECT_FALSE(services::readButton(g->m, 0));
  EXPECT_FALSE(services::readButton(g->m, 2));
}

TEST_F(StartUp, EndsWhileTheSecondToneSoundsWithLaterNotesQueuedBehindIt) {
  auto g = freshGame();
  auto log = std::make_unique<testing::StringLog>();
  // The reference is taken before the log is moved into the game. Moving the pointer leaves the
  // object where it is, so heard stays usable while the game owns the log.
  testing::StringLog& heard = *log;
  g->m.recording.soundLog = std::move(log);
  shell::startUp(*g);

  // The first tone after the picture's 50,000 steps, the second at its end.
  EXPECT_EQ(heard.str(), "2500.000 80 32\n2554.925 90 32\n");
  // The clock counts microseconds while queued sounds use a finer or different unit, so the clock
  // is converted before the two are compared.
  const std::int64_t now = g->m.clock.nowUs * services::soundTimePerUs;
  ASSERT_EQ(g->m.sound.queue.size(), 1U);
  const services::QueuedSound& second = g->m.sound.queue.front();
  EXPECT_EQ(second.frequency, 90);
  // The start counts as sounding and the end does not, so now must lie from start up to, but not
  // including, end.
  EXPECT_LE(second.start, now);
  EXPECT_LT(now, second.end) << "start-up waited for the second tone to end";

  // A later note plays at tempo 250, length 16, without holding up the game.
  const std::int64_t before = g->m.clock.nowUs;
  services::playMusic(g->m, "n40");
  EXPECT_EQ(g->m.clock.nowUs, before);
  // One note adds two entries, 29 units of sound and 4 units of silence at frequency 0, behind the
  // tone still playing. It begins exactly where that tone ends, without gap or overlap.
  ASSERT_EQ(g->m.sound.queue.size(), 3U);
  EXPECT_EQ(g->m.sound.queue[1].frequency, 622);
  EXPECT_EQ(g->m.sound.queue[1].units, 29);
  EXPECT_EQ(g->m.sound.queue[1].start, second.end);
  EXPECT_EQ(g->m.sound.queue[2].frequency, 0);
  EXPECT_EQ(g->m.sound.queue[2].units, 4);
}

}  // namespace
}  // namespace zq
