// A window left and come back to stops the game's clock and nothing else:
// a replay played with the player away now and then gives the same game,
// sound for sound, as without.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/program_run.h"
#include "host/focus_pause.h"
#include "play/game.h"
#include "services/errors.h"
#include "services/recording.h"
#include "shell/shell.h"

namespace zq::testing {
namespace {

struct Away {
  std::int64_t realUs;
  host::WindowChange change;
};

// A window on a simulated real clock, paced as the desktop's: each wait
// sleeps until real time reaches the game clock, window events come at
// their real times, and while paused the wait does not return.
class SimulatedWindow final : public host::Host {
 public:
  SimulatedWindow(std::vector<Away> changes, bool pauseWhenAway)
      : changes_(std::move(changes)), pause_(pauseWhenAway) {}

  void present(std::span<const std::uint8_t>, const std::array<host::Rgb, 4>&) override {}
  void waitUntil(std::int64_t gameUs) override {
    realUs = std::max(realUs, originUs_ + gameUs);
    deliver();
    while (pause_.paused() && next_ < changes_.size()) {
      if (pausedAtGameUs.empty() || pausedAtGameUs.back() != gameUs) {
        pausedAtGameUs.push_back(gameUs);
      }
      realUs = std::max(realUs, changes_[next_].realUs);
      deliver();
    }
    originUs_ += pause_.takePausedUs(realUs);
  }
  void takeEvents(std::vector<host::Event>&) override {}
  void queueSound(int, int, std::int64_t) override {}
  void clearSound(std::int64_t) override {}
  void showError(const std::string&, const std::string&) override {}

  std::int64_t realUs = 0;
  std::vector<std::int64_t> pausedAtGameUs;  // the game clock at each pause

 private:
  void deliver() {
    while (next_ < changes_.size() && changes_[next_].realUs <= realUs) {
      pause_.change(changes_[next_].change, changes_[next_].realUs);
      ++next_;
    }
  }

  std::vector<Away> changes_;
  std::size_t next_ = 0;
  host::FocusPause pause_;
  std::int64_t originUs_ = 0;
};

struct Played {
  std::string sound;
  std::int64_t clockUs = 0;
  std::vector<std::uint8_t> screen;  // colour numbers
  std::int64_t realUs = 0;
  std::vector<std::int64_t> pausedAtGameUs;
};

Played play(std::vector<Away> changes, bool pauseWhenAway = true) {
  TempFolder folder;
  auto g = std::make_unique<Game>();
  auto window = std::make_unique<SimulatedWindow>(std::move(changes), pauseWhenAway);
  SimulatedWindow& w = *window;
  g->m.host = std::move(window);
  g->m.files.folder = folder.path();
  // The recorded game without its screenshots, which would land in the
  // current folder.
  std::string replay;
  std::istringstream lines(
      readText(std::string(ZQ_SOURCE_DIR) + "/tests/shell/replays/keys_and_controller.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" shot ") == std::string::npos) replay += line + "\n";
  }
  writeText(folder / "game.txt", replay);
  services::loadReplay(g->m, folder / "game.txt");
  services::startSoundLog(g->m, folder / "sound.txt");
  g->m.clock.untilUs = 25'000'000;
  try {
    shell::startUp(*g);
    shell::runStages(*g, play::Stage::titleSequence);
  } catch (const services::RunEnded&) {
  }
  Played p{"",
           g->m.clock.nowUs,
           {g->m.screen.pixels.begin(), g->m.screen.pixels.end()},
           w.realUs,
           w.pausedAtGameUs};
  g.reset();  // closes the log
  p.sound = readText(folder / "sound.txt");
  return p;
}

TEST(PauseWhenAway, LeavesTheGameClockAndTheSoundsOfAReplayAsTheyWere) {
  using enum host::WindowChange;
  const Played steady = play({{1'000, focusGained}});
  ASSERT_FALSE(steady.sound.empty());
  EXPECT_EQ(steady.clockUs, 25'000'000);
  EXPECT_EQ(steady.realUs, 25'000'000);
  EXPECT_TRUE(steady.pausedAtGameUs.empty());

  // Away for 4 s while the title plays, minimised for 2.5 s in the round.
  const Played away = play({{1'000, focusGained},
                            {3'000'000, focusLost},
                            {7'000'000, focusGained},
                            {15'000'000, minimised},
                            {17'500'000, restored},
                            {17'500'000, focusGained}});
  EXPECT_EQ(away.sound, steady.sound);
  EXPECT_EQ(away.clockUs, steady.clockUs);
  EXPECT_EQ(away.screen, steady.screen);
  // The game stood still while the player was away: the run took 6.5 s
  // longer, and each pause held the game at the moment it began.
  EXPECT_EQ(away.realUs, steady.realUs + 6'500'000);
  ASSERT_EQ(away.pausedAtGameUs.size(), 2U);
  EXPECT_NEAR(static_cast<double>(away.pausedAtGameUs[0]), 3'000'000, 20'000);
  EXPECT_NEAR(static_cast<double>(away.pausedAtGameUs[1]), 15'000'000 - 4'000'000, 20'000);

  // A window that never had the focus, or with the pause switched off, plays on.
  const Played unfocused = play({{3'000'000, focusLost}, {7'000'000, focusLost}});
  EXPECT_EQ(unfocused.realUs, steady.realUs);
  EXPECT_EQ(unfocused.sound, steady.sound);
  const Played off = play({{1'000, focusGained}, {3'000'000, focusLost}}, false);
  EXPECT_EQ(off.realUs, steady.realUs);
  EXPECT_TRUE(off.pausedAtGameUs.empty());
}

}  // namespace
}  // namespace zq::testing
