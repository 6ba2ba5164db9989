#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "play/game.h"
#include "scores/scores.h"
#include "services/errors.h"
#include "services/recording.h"
#include "shell/shell.h"

namespace zq {
namespace {

using play::Stage;

// A run from start-up to the first menu, with "ZQ.SCO" in a folder of its own.
class Demonstration : public ::testing::Test {
 protected:
  void SetUp() override {
    g->m.files.folder = folder.path();
    g->m.clock.untilUs = 4LL * 3600 * 1'000'000;
    shell::startUp(*g);
    g->m.keyboard.queue.emplace_back(" ");
    ASSERT_EQ(shell::titleSequence(*g), Stage::mainMenu);
    scoreFile = testing::readText(folder / scores::scoreFileName);
  }

  // Runs stages from `stage` until the menu comes back; the stages passed.
  std::vector<Stage> untilMenu(Stage stage) {
    std::vector<Stage> passed;
    while (stage != Stage::mainMenu) {
      passed.push_back(stage);
      stage = shell::runStage(*g, stage);
    }
    return passed;
  }

  std::unique_ptr<Game> g = std::make_unique<Game>();
  // A folder of its own, so that runs side by side never share a file.
  testing::TempFolder folder;
  std::string scoreFile;
};

TEST_F(Demonstration, PlaysItselfToTheEndAndBackToTheMenuAgainAndAgain) {
  for (int game = 1; game <= 2; ++game) {
    ASSERT_EQ(shell::mainMenu(*g), Stage::startGame);
    ASSERT_TRUE(g->state.demoMode);
    const std::vector<Stage> passed = untilMenu(Stage::startGame);
    EXPECT_EQ(passed.back(), Stage::gameOver) << "game " << game;
    EXPECT_EQ(g->state.playersLeft, 0);
    // Nobody was asked for a name and the table is as it was.
    EXPECT_EQ(testing::readText(folder / scores::scoreFileName), scoreFile) << "game " << game;
    EXPECT_TRUE(g->m.keyboard.queue.empty());
  }
}

TEST_F(Demonstration, AnyKeyDuringPlayHandsTheGameToThePlayer) {
  ASSERT_EQ(shell::mainMenu(*g), Stage::startGame);
  ASSERT_TRUE(g->state.demoMode);
  // An unlisted key every tenth of a second for a while: some of them come
  // during play, where any key ends the demonstration.
  std::ostringstream replay;
  const std::int64_t startMs = g->m.clock.nowUs / 1000;
  for (std::int64_t ms = startMs + 20'000; ms < startMs + 40'000; ms += 100)
    replay << ms << " text x\n";
  g->m.recording.replay = services::parseReplay(replay.str());
  g->m.recording.nextReplay = 0;
  g->m.clock.untilUs = (startMs + 600'000) * 1000;

  // The player, who does nothing, loses his heroes and is left at a prompt
  // that waits for him: the game never goes back to the menu by itself.
  Stage stage = Stage::startGame;
  EXPECT_THROW(
      for (;;) {
        stage = shell::runStage(*g, stage);
        ASSERT_NE(stage, Stage::mainMenu);
      },
      services::RunEnded);
  EXPECT_FALSE(g->state.demoMode);
  EXPECT_EQ(testing::readText(folder / scores::scoreFileName), scoreFile);
}

}  // namespace
}  // namespace zq
