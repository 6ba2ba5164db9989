// A replayed game is the same game every time: the same pictures and the
// same sounds, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/program_run.h"

namespace zq::testing {
namespace {

struct Played {
  std::string round;  // the screenshot the replay takes at the round's screen
  std::string end;    // the screenshot when the run ends
  std::string sound;
};

Played play(const std::string& replay) {
  TempFolder folder;
  std::string arguments = "--headless --until 25000 --screenshot end.png --sound-log sound.txt";
  if (!replay.empty()) arguments += " --replay '" + replay + "'";
  ProgramRun run = runGame(folder.path(), arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return {readText(folder / "round.png"), readText(folder / "end.png"),
          readText(folder / "sound.txt")};
}

TEST(ReplayDeterminism, AHandWrittenGamePlaysTheSameTwice) {
  const std::string replay =
      std::string(ZQ_SOURCE_DIR) + "/tests/shell/replays/keys_and_controller.txt";
  Played first = play(replay);
  Played second = play(replay);
  ASSERT_FALSE(first.round.empty());
  ASSERT_FALSE(first.end.empty());
  ASSERT_FALSE(first.sound.empty());
  EXPECT_EQ(second.round, first.round);
  EXPECT_EQ(second.end, first.end);
  EXPECT_EQ(second.sound, first.sound);

  // The replay steered the game: the controller's button went on from the
  // round's screen, and left alone the game shows something else by then.
  EXPECT_NE(first.end, first.round);
  Played alone = play("");
  EXPECT_NE(alone.end, first.end);
  EXPECT_NE(alone.sound, first.sound);
}

}  // namespace
}  // namespace zq::testing
