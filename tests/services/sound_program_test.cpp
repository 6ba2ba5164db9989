#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built game headless in a fresh folder and returns its sound log.
std::string soundLogOfRun(const fs::path& folder, const std::string& arguments) {
  std::string command = "cd '" + folder.string() + "' && '" + ZQ_BINARY +
                        "' --headless --sound-log sound.txt " + arguments + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(folder / "sound.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GameSoundLog, StartUpEndsWithTwoToneTicksOneAfterTheOther) {
  std::string pattern = (fs::temp_directory_path() / "zq-sound-run-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path folder = pattern;
  std::string first = soundLogOfRun(folder, "--until 4000");
  fs::remove(folder / "sound.txt");
  std::string second = soundLogOfRun(folder, "--until 4000");
  fs::remove_all(folder);
  // 80 Hz for a tick after the start-up picture's 2.5 s, then 90 Hz for a
  // tick starting exactly 32 units (54.925 ms) later; the title's notes
  // queue behind the second tone.
  const std::string startUp = "2500.000 80 32\n2554.925 90 32\n";
  ASSERT_EQ(first.substr(0, startUp.size()), startUp) << first;
  std::istringstream after(first.substr(startUp.size()));
  double nextMs = 0;
  ASSERT_TRUE(after >> nextMs) << first;
  EXPECT_GE(nextMs, 2609.851);
  EXPECT_EQ(second, first);
}

}  // namespace
