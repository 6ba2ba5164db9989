/*
 * Checks the sound log, which holds one line per sound with its start in milliseconds, its
 * frequency and its length in units, or "clear" for a silencing. Sounds are played on a simulated
 * clock, so the expected times are exact. The log is read from memory or, for the byte comparison,
 * from a file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../support/string_log.h"
#include "services/clock.h"
#include "services/machine.h"
#include "services/recording.h"
#include "services/sound.h"

namespace zq::services {
namespace {

namespace fs = std::filesystem;

// The machine owns the log and `text` only points into it, so it has to be taken before the move
// and is valid as long as `m` keeps that log.
struct LoggedMachine {
  LoggedMachine() {
    auto out = std::make_unique<testing::StringLog>();
    text = out.get();
    m.recording.soundLog = std::move(out);
  }
  std::string log() const { return text->str(); }
  Machine m;
  testing::StringLog* text = nullptr;
};

// The start-up's last foreground sounds, then its switch to the background.
void startUpSounds(Machine& m) {
  pause(m, 5000);
  playTone(m, 80, 1);
  playTone(m, 90, 1);
  // No note is queued here; the call only sets the background mode, tempo and length for later
  // music.
  playMusic(m, "mbt250l16");
}

TEST(SoundLog, StartUpTonesFollowEachOther) {
  LoggedMachine lm;
  startUpSounds(lm.m);
  // 32 units are 65536 timer counts: 54.925 ms.
  EXPECT_EQ(lm.log(), "2500.000 80 32\n2554.925 90 32\n");
}

// A unit is about 1.716 ms, so 29 units end at 49.776 and the rest of 4 units at 56.642. The first
// 60 ms pass both times, the second 60 ms pass 106.418.
TEST(SoundLog, BackgroundSoundsAreLoggedAsTheClockReachesThem) {
  LoggedMachine lm;
  playMusic(lm.m, "mbt250l16n60n40");
  EXPECT_EQ(lm.log(), "0.000 1976 29\n");
  advanceClock(lm.m, 60'000);
  EXPECT_EQ(lm.log(), "0.000 1976 29\n49.776 0 4\n56.642 622 29\n");
  advanceClock(lm.m, 60'000);
  EXPECT_EQ(lm.log(), "0.000 1976 29\n49.776 0 4\n56.642 622 29\n106.418 0 4\n");
}

TEST(SoundLog, SilencingIsLoggedAndDroppedSoundsAreNot) {
  LoggedMachine lm;
  playMusic(lm.m, "mbt250l16n60n40");
  advanceClock(lm.m, 12'345);
  // 0.005 ticks are 0.16 units, which round to none, so this silences like a duration of 0. The
  // queued rest and second note are dropped and leave no line.
  playTone(lm.m, 300, 0.005);
  advanceClock(lm.m, 200'000);
  playTone(lm.m, 50, 0);
  EXPECT_EQ(lm.log(), "0.000 1976 29\n12.345 clear\n212.345 clear\n");
}

TEST(SoundLog, SameSoundsGiveTheSameFileByteForByte) {
  std::string pattern = (fs::temp_directory_path() / "zq-sound-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path folder = pattern;
  std::string runs[2];
  for (std::string& bytes : runs) {
    {
      // The machine is destroyed at the end of this block, before the file is read.
      Machine m;
      startSoundLog(m, folder / "sound.txt");
      startUpSounds(m);
      playMusic(m, "n60n40");
      for (int f = 500; f >= 200; f -= 10) playTone(m, f, 0.5);
      pause(m, 2000);
      playTone(m, 50, 0);
    }
    std::ifstream in(folder / "sound.txt", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove_all(folder);
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0].rfind("2500.000 80 32\n2554.925 90 32\n2609.851 1976 29\n", 0), 0u) << runs[0];
  // The last half-tick tone is cut off by the silencing, a second after
  // the start-up's second tone.
  const std::string end = "3547.017 200 16\n3554.926 clear\n";
  // Without this check a short log would make the unsigned subtraction below wrap round.
  ASSERT_GE(runs[0].size(), end.size());
  EXPECT_EQ(runs[0].substr(runs[0].size() - end.size()), end) << runs[0];
}

TEST(SoundLog, AnUnwritableFileIsReported) {
  Machine m;
  EXPECT_THROW(startSoundLog(m, "/nonexistent-folder/sound.txt"), std::runtime_error);
}

}  // namespace
}  // namespace zq::services
