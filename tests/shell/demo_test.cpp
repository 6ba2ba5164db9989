#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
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

struct HandOver {
  const char* name;
  bool joystickOn;
  // The player's input from `ms` on.
  std::string (*input)(std::int64_t ms);
};

void PrintTo(const HandOver& c, std::ostream* os) { *os << c.name; }

class DemonstrationHandOver : public Demonstration,
                              public ::testing::WithParamInterface<HandOver> {};

TEST_P(DemonstrationHandOver, TheGameBecomesThePlayersAndWaitsForHim) {
  g->state.joystickOn = GetParam().joystickOn;
  ASSERT_EQ(shell::mainMenu(*g), Stage::startGame);
  ASSERT_TRUE(g->state.demoMode);
  const std::int64_t startMs = g->m.clock.nowUs / 1000;
  g->m.recording.replay = services::parseReplay(GetParam().input(startMs + 20'000));
  g->m.clock.untilUs = (startMs + 600'000) * 1000;

  // The player, who does nothing more, loses his heroes and is left at a
  // prompt that waits for him: the game never goes back to the menu.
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

INSTANTIATE_TEST_SUITE_P(Cases, DemonstrationHandOver,
                         ::testing::Values(
                             // An unlisted key every tenth of a second for a while: some of them
                             // come during play, where any key ends the demonstration.
                             HandOver{"AnyKey", false,
                                      [](std::int64_t ms) {
                                        std::ostringstream lines;
                                        for (std::int64_t t = ms; t < ms + 20'000; t += 100)
                                          lines << t << " text x\n";
                                        return lines.str();
                                      }},
                             // A button held for a second, the stick at the centre: in play or at
                             // a prompt, it ends the demonstration.
                             HandOver{"HeldButton", true,
                                      [](std::int64_t ms) {
                                        std::ostringstream lines;
                                        lines << ms << " attach A\n"
                                              << ms << " stick A 50 50\n"
                                              << ms << " button A down\n"
                                              << ms + 1000 << " button A up\n";
                                        return lines.str();
                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq
