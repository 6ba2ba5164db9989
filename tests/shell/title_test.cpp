#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/screen_text.h"
#include "play/game.h"
#include "services/clock.h"
#include "shell/shell.h"

namespace zq {
namespace {

using testing::rowText;

class TitleSequence : public ::testing::Test {
 protected:
  // A fresh run up to the title's end; returns the game clock at the end.
  std::unique_ptr<Game> run(const std::vector<std::string>& keys) {
    auto g = std::make_unique<Game>();
    g->m.files.folder = folder.path();
    g->m.clock.untilUs = 120'000'000;
    shell::startUp(*g);
    for (const std::string& k : keys) g->m.keyboard.queue.push_back(k);
    EXPECT_EQ(shell::titleSequence(*g), play::Stage::mainMenu);
    return g;
  }

  // A folder of its own, so that runs side by side never share a file.
  testing::TempFolder folder;
};

TEST_F(TitleSequence, EndsWithTheSnakeInQuibsFrameAndTheTitleWritten) {
  auto g = run({" "});
  EXPECT_EQ(g->state.snakeX, 135);
  EXPECT_EQ(g->state.snakeY, 140);
  const board::Tile& offBoard = g->tiles[0];
  EXPECT_EQ(offBoard.topColour, 3);
  EXPECT_EQ(offBoard.leftColour, 3);
  EXPECT_EQ(offBoard.rightColour, 3);
  EXPECT_EQ(rowText(g->m.screen, 1, 10, 18), " zultrovinquaster ");
  EXPECT_EQ(rowText(g->m.screen, 18, 23, 1), "!");
  EXPECT_EQ(rowText(g->m.screen, 20, 30, 5), "V1.0b");
  EXPECT_EQ(rowText(g->m.screen, 23, 7, 27), "Press SPACE BAR to continue");
}

TEST_F(TitleSequence, WaitsForTheSpaceBarOrTwentyThousandPolls) {
  // Keys pressed during the scene wait in the queue for the first poll.
  const std::int64_t sceneEnd = run({" "})->m.clock.nowUs - services::keyPollUs;
  struct Case {
    std::vector<std::string> keys;
    std::int64_t polls;
  };
  const std::vector<Case> cases = {
      {{}, 20000},
      {{"x"}, 20000},
      {{"x", "\x1b", " "}, 3},
      {{"\x1b"}, 20000},
  };
  for (const Case& c : cases) {
    auto g = run(c.keys);
    EXPECT_EQ(g->m.clock.nowUs, sceneEnd + c.polls * services::keyPollUs) << c.keys.size();
    EXPECT_TRUE(g->m.keyboard.queue.empty());
  }
}

}  // namespace
}  // namespace zq
