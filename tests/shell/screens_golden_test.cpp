// The title, the menu and its option screens, pixel for pixel, from runs of
// the built game driven by the replays in tests/fixtures/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/program_run.h"

namespace zq::testing {
namespace {

class ScreenGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenGolden, MatchesItsPicture) {
  const std::string name = GetParam();
  TempFolder folder;
  // A run with a score table of its own starts from it, and leaves it alone.
  const std::filesystem::path scores =
      std::filesystem::path(ZQ_SOURCE_DIR) / "tests" / "fixtures" / (name + ".sco");
  const bool withScores = std::filesystem::exists(scores);
  if (withScores) std::filesystem::copy_file(scores, folder / "ZQ.SCO");

  const ProgramRun run = runGame(folder.path(), goldenArguments(name) + " --screenshot shot.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(matchesGolden(folder / "shot.png", name));
  if (withScores) {
    EXPECT_EQ(readText(folder / "ZQ.SCO"), readText(scores));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenGolden,
                         ::testing::Values("title_end", "menu_default", "menu_joystick",
                                           "menu_scores", "keys_blank_line", "colours_bright",
                                           "instructions_1", "instructions_2", "instructions_3",
                                           "instructions_4", "instructions_5", "instructions_6"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace zq::testing
