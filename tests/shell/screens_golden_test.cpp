// Every golden picture in tests/golden/, pixel for pixel, from a run of the
// built game with the arguments beside it: the title, the menu and its
// option screens are driven by the replays in tests/fixtures/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/program_run.h"

namespace zq::testing {
namespace {

// The names of the golden pictures: each NAME.args in tests/golden/.
std::vector<std::string> goldenNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(goldenFolder())) {
    if (entry.path().extension() == ".args") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScreenGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenGolden, MatchesItsPicture) {
  const std::string& name = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Screens, ScreenGolden, ::testing::ValuesIn(goldenNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zq::testing
