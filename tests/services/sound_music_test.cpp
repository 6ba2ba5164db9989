/*
 * Checks how music strings and single tones become queued sounds. Background mode is used wherever
 * the queue is inspected, because the calls then return with the sounds still waiting. The tests
 * cover the note frequencies, the settings that last between calls, the limits of each command and
 * the rounding of durations.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/errors.h"
#include "services/machine.h"
#include "services/sound.h"

namespace zq::services {
namespace {

using Sounds = std::vector<std::pair<int, int>>;  // frequency, units

// Reduces the queue to plain pairs that can be compared and printed. A rest shows up as frequency
// 0.
Sounds queued(const Machine& m) {
  Sounds s;
  for (const QueuedSound& q : m.sound.queue) s.emplace_back(q.frequency, q.units);
  return s;
}

// Twelve notes up double the frequency, so from note 20 to note 44 it grows fourfold, from 196 to
// 784.
TEST(NoteFrequency, GivesTheGamesNotes) {
  const std::pair<int, int> notes[] = {{20, 196},
                                       {30, 349},
                                       {40, 622},
                                       {44, 784},
                                       {46, 880},
                                       {50, 1109},
                                       {60, 1976},
                                       // the ends of the range: lowest C, top B unshifted
                                       {1, 65},
                                       {84, 7902}};
  for (auto [note, hz] : notes) EXPECT_EQ(noteFrequency(note), hz) << "note " << note;
}

// A note is queued as a sound and a short rest, the rest being an eighth of the two together
// without its fraction: 254 + 36 = 290, and 290 / 8 gives 36. Note 0 is a single rest. Capitals,
// spaces and semicolons make no difference.
TEST(PlayMusic, QueuesNotesAndRestsAtTheCurrentTempoAndLength) {
  struct Case {
    const char* music;
    Sounds sounds;
  };
  // All in the background, so the call returns and the queue can be read.
  const Case cases[] = {
      {"mbt250l16n60n40", {{1976, 29}, {0, 4}, {622, 29}, {0, 4}}},
      {"MBT250L16N20", {{196, 29}, {0, 4}}},
      {"mb t250 l16 n30;n44 ;n46;", {{349, 29}, {0, 4}, {784, 29}, {0, 4}, {880, 29}, {0, 4}}},
      {"mbt250l16N50n0", {{1109, 29}, {0, 4}, {0, 34}}},
      // The start values: tempo 120, length 4.
      {"mbn50", {{1109, 254}, {0, 36}}},
      {"mbt255l64n84", {{7902, 7}, {0, 1}}},
      {"mbt32l1n1", {{65, 3822}, {0, 546}}},
      // Numbers in the spliced form, with signs.
      {"mbt=250l=+16n=+46", {{880, 29}, {0, 4}}},
      {"mbt250l16", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    Machine m;
    playMusic(m, c.music);
    // The clock has not moved, so even the first sound is still in the queue.
    EXPECT_EQ(queued(m), c.sounds);
    EXPECT_TRUE(m.sound.background);
  }
}

TEST(PlayMusic, KeepsItsSettingsBetweenCalls) {
  Machine m;
  EXPECT_FALSE(m.sound.background);
  EXPECT_EQ(m.sound.tempo, 120);
  EXPECT_EQ(m.sound.noteLength, 4);
  playMusic(m, "mbt250l16");
  // This string has no "mb", tempo or length of its own; it relies on those of the call before.
  playMusic(m, "n40");
  EXPECT_EQ(queued(m), (Sounds{{622, 29}, {0, 4}}));
  EXPECT_EQ(m.sound.tempo, 250);
  EXPECT_EQ(m.sound.noteLength, 16);
  playMusic(m, "mf");
  EXPECT_FALSE(m.sound.background);
}

// Commands take effect one at a time, so those ahead of the fault stay in force: "mbt200c" fails
// at the 'c' but leaves the tempo at 200. The rows mark the limits from outside: tempo 32 to 255,
// length 1 to 64, note up to 84.
TEST(PlayMusic, RejectsCommandsAndNumbersOutsideTheLimits) {
  struct Case {
    const char* music;
    Sounds before;  // what the commands ahead of the fault queued
    int tempo;
  };
  const Case cases[] = {
      {"mbt31", {}, 120},   {"mbt256", {}, 120},
      {"mbl0", {}, 120},    {"mbl65", {}, 120},
      {"mbn85", {}, 120},   {"mbn-1", {}, 120},
      {"mbt", {}, 120},     {"mbn", {}, 120},
      {"mbl+", {}, 120},    {"mbt123456", {}, 120},
      {"mb x", {}, 120},    {"mbo4", {}, 120},
      {"mbt200c", {}, 200}, {"m", {}, 120},
      {"mx", {}, 120},      {"mbt250l16n40p4", {{622, 29}, {0, 4}}, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    Machine m;
    try {
      playMusic(m, c.music);
      ADD_FAILURE() << "accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.number(), errorInvalidArgument);
      // The error message must quote the music string as it was passed.
      EXPECT_NE(std::string(e.what()).find(c.music), std::string::npos) << e.what();
    }
    EXPECT_EQ(queued(m), c.before);
    EXPECT_EQ(m.sound.tempo, c.tempo);
  }
}

// The lowest frequency is 37, and it is checked even when the duration is 0. Durations must be
// below 65536 ticks. -1e-9 is refused although it would round to 0, and 0.0 / 0.0 is not a number,
// which fails every ordered comparison.
TEST(PlayTone, RejectsLowFrequenciesAndLongOrNegativeDurations) {
  const std::pair<int, double> cases[] = {{36, 1},   {0, 1},     {-5, 0},     {80, 65536},
                                          {80, 1e9}, {80, -0.5}, {80, -1e-9}, {80, 0.0 / 0.0}};
  for (auto [frequency, ticks] : cases) {
    SCOPED_TRACE(std::to_string(frequency) + " Hz, " + std::to_string(ticks) + " ticks");
    Machine m;
    // In the background a tone accepted by mistake would still be in the queue when it is checked
    // below.
    m.sound.background = true;
    try {
      playTone(m, frequency, ticks);
      ADD_FAILURE() << "accepted";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.number(), errorInvalidArgument);
    }
    EXPECT_TRUE(m.sound.queue.empty());
  }
}

// A tick has 32 units and the product is rounded to the nearest: 0.016 * 32 = 0.512 gives 1, and
// 2.3 * 32 = 73.6 gives 74.
TEST(PlayTone, RoundsTheDurationToUnits) {
  const std::pair<double, int> cases[] = {{1, 32},    {0.5, 16},           {0.02, 1},
                                          {0.016, 1}, {65535.99, 2097152}, {2.3, 74}};
  for (auto [ticks, units] : cases) {
    SCOPED_TRACE(ticks);
    Machine m;
    m.sound.background = true;
    playTone(m, 37, ticks);
    EXPECT_EQ(queued(m), (Sounds{{37, units}}));
  }
}

}  // namespace
}  // namespace zq::services
