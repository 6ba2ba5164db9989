// Q in the menu, or the desktop closing the window, ends the whole program:
// the driver stops, the built game exits with status 0 and the score table
// is left as it was, or as the last new high score saved it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../support/program_run.h"
#include "../support/screen_text.h"
#include "play/game.h"
#include "services/png.h"
#include "services/screen.h"
#include "shell/shell.h"

namespace zq::testing {
namespace {

TEST(Quit, TheDriverStopsAtQWithTheScreenCleared) {
  TempFolder folder;
  auto g = std::make_unique<Game>();
  g->m.files.folder = folder.path();
  g->m.clock.untilUs = 60'000'000;
  shell::startUp(*g);
  for (const char* k : {" ", "x", "q"}) g->m.keyboard.queue.emplace_back(k);
  shell::runStages(*g, play::Stage::titleSequence);
  EXPECT_TRUE(g->m.keyboard.queue.empty());
  for (int row = 1; row <= services::textRows; ++row) EXPECT_EQ(rowText(g->m.screen, row), "");
}

TEST(Quit, TheProgramEndsWithStatusZeroAndTheScoresUntouched) {
  TempFolder folder;
  const std::filesystem::path scores =
      std::filesystem::path(ZQ_SOURCE_DIR) / "tests/fixtures/menu_scores.sco";
  std::filesystem::copy_file(scores, folder / "ZQ.SCO");
  writeText(folder / "quit.replay", "0 key space\n0 key Q\n");
  // Far beyond the replay's end: the run ends by the Q, not by the clock.
  const ProgramRun run = runGame(
      folder.path(), "--headless --replay quit.replay --until 3600000 --screenshot end.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readText(folder / "ZQ.SCO"), readText(scores));
  const services::RgbImage end = services::readPng(folder / "end.png");
  // Every pixel shows colour 0 of the start-up colours.
  const host::Rgb background = services::displayColours(0, 1)[0];
  std::size_t others = 0;
  for (std::size_t i = 0; i + 2 < end.rgb.size(); i += 3) {
    if (host::Rgb{end.rgb[i], end.rgb[i + 1], end.rgb[i + 2]} != background) ++others;
  }
  EXPECT_EQ(others, 0U) << "the screen is cleared before the end";
}

// The desktop closing the window, the terminal closing and Ctrl+C reach
// the game as signals; each ends it as Q does, with the window or without.
TEST(Quit, AnEndSignalEndsWithStatusZeroAndTheScoresUntouched) {
  struct Case {
    int signal;
    bool window;
  };
  const Case cases[] = {{SIGTERM, true},  {SIGHUP, true},  {SIGINT, true},
                        {SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}};
  const std::filesystem::path scores =
      std::filesystem::path(ZQ_SOURCE_DIR) / "tests/fixtures/menu_scores.sco";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.window ? " in the window" : " headless"));
    TempFolder folder;
    std::filesystem::copy_file(scores, folder / "ZQ.SCO");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // The recording is opened once the window is up; the headless game
      // runs for as long as the clock allows.
      if (chdir(folder.path().c_str()) != 0) _exit(100);
      if (c.window) {
        // A window on SDL's display without a screen.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(ZQ_BINARY, "zq", "--record", "run.replay", static_cast<char*>(nullptr));
      } else {
        execl(ZQ_BINARY, "zq", "--headless", "--until", "1000000000000", "--record", "run.replay",
              static_cast<char*>(nullptr));
      }
      _exit(101);
    }
    // Wait for the game to run, however slow the machine, before the signal.
    int status = 0;
    bool exited = false;
    while (!std::filesystem::exists(folder / "run.replay")) {
      if (waitpid(child, &status, WNOHANG) == child) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(exited) << "the game ended by itself, status " << status;
    ASSERT_EQ(kill(child, c.signal), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readText(folder / "ZQ.SCO"), readText(scores));
  }
}

TEST(Quit, AfterANewHighScoreTheTableStaysAsLastSaved) {
  TempFolder folder;
  // A player's game: each hero jumps to tile 3 and then off the board, the
  // space bar answering every prompt; then a name for the table, and Q.
  std::string replay = "0 key space\n4000 key escape\n";
  const char* keys[] = {"space", "5", "8"};
  for (int i = 0; 5000 + 400 * i < 30000; ++i) {
    replay += std::to_string(5000 + 400 * i) + " key " + keys[i % 3] + "\n";
  }
  replay += "32000 key Y\n34000 text ZED\n34500 key enter\n36000 key Q\n";
  writeText(folder / "game.replay", replay);
  const ProgramRun run = runGame(folder.path(), "--headless --replay game.replay --until 3600000");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string empty;
  for (int i = 0; i < 4; ++i) empty += "\r\n 0 \r\n";
  EXPECT_EQ(readText(folder / "ZQ.SCO"), "ZED\r\n 10 \r\n" + empty + "\x1a");
}

}  // namespace
}  // namespace zq::testing
