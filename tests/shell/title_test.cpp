#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/game_fixture.h"
#include "../support/program_run.h"
#include "../support/screen_text.h"
#include "../support/string_log.h"
#include "play/game.h"
#include "services/clock.h"
#include "services/sound.h"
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

// The scene as it is shown and heard: every frame of the hops and every
// sound from the first note to the last tone.
TEST(TitleScene, TheSnakeHopsIntoQuibsFrameToItsNotesAndTheBalloonGetsThreeTones) {
  testing::TempFolder folder;
  auto g = std::make_unique<Game>();
  g->m.host = std::make_unique<testing::ProbeHost>(host::openHeadlessHost());
  g->m.files.folder = folder.path();
  g->m.clock.untilUs = 120'000'000;
  shell::startUp(*g);
  const auto before = g->m.screen.pixels;
  auto log = std::make_unique<testing::StringLog>();
  testing::StringLog& heard = *log;
  g->m.recording.soundLog = std::move(log);
  testing::probe(*g).keepFrames = true;
  // No key: the wait runs its full length, long enough for every sound.
  ASSERT_EQ(shell::titleSequence(*g), play::Stage::mainMenu);

  // Where the snake stands in each of a hop's four frames, from the hop's
  // start: up 5 and down again, six pixels to the left.
  const std::array<std::array<int, 2>, 4> withinHop{{{-1, -3}, {-3, -5}, {-5, -3}, {-6, 0}}};
  const auto& frames = testing::probe(*g).frames;
  ASSERT_GE(frames.size(), 41U);
  for (int hop = 0; hop < 10; ++hop) {
    for (std::size_t step = 0; step < 4; ++step) {
      services::Machine expected;
      expected.screen.pixels = before;
      services::placeImage(expected, 195, 140, g->snakeImage);
      services::placeImage(expected, 195 - 6 * hop + withinHop[step][0], 140 + withinHop[step][1],
                           g->snakeImage);
      const auto& frame = frames[static_cast<std::size_t>(hop) * 4 + step];
      EXPECT_TRUE(std::equal(frame.begin(), frame.end(), expected.screen.pixels.begin()))
          << "hop " << hop + 1 << ", step " << step + 1;
    }
  }

  // The sounds after start-up's two tones, silences left out: four notes a
  // hop, then the balloon's three half-tick tones.
  std::vector<std::pair<int, int>> sounds;  // frequency, units
  std::istringstream lines(heard.str());
  std::string time;
  int frequency = 0;
  int units = 0;
  while (lines >> time >> frequency >> units) {
    if (frequency != 0) sounds.emplace_back(frequency, units);
  }
  std::vector<int> expectedNotes;
  for (int hop = 0; hop < 10; ++hop) {
    for (int note : {40, 46, 50, 44}) expectedNotes.push_back(services::noteFrequency(note));
  }
  ASSERT_EQ(sounds.size(), 40U + 3U) << heard.str();
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(sounds[i].first, expectedNotes[i]) << "note " << i;
  EXPECT_EQ(sounds[40], std::make_pair(50, 16));
  EXPECT_EQ(sounds[41], std::make_pair(60, 16));
  EXPECT_EQ(sounds[42], std::make_pair(40, 16));
}

}  // namespace
}  // namespace zq
