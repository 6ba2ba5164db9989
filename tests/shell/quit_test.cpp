// Q in the menu ends the whole program: the driver stops, the built game
// exits with status 0 and the score table is left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace
}  // namespace zq::testing
