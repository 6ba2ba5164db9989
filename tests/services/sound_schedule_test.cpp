// The renderer places each tone on the game clock, as the audio callback
// drives it: buffers of 512 samples, each after telling it where the game
// clock stands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/tone_render.h"

namespace zq::host {
namespace {

constexpr std::int64_t unit = ToneRenderer::timePerUnit / ToneRenderer::timePerSoundTime;
constexpr std::int64_t ms = 1000 * soundTimePerUs;
constexpr std::size_t bufferSamples = 512;

// The game time (sound time) at which sample n of the device is made, for
// a device in step with the game clock from `origin` on.
std::int64_t gameTimeAtSample(std::int64_t n, std::int64_t origin = 0) {
  return origin + n * ToneRenderer::timePerSample / ToneRenderer::timePerSoundTime;
}

// The sample in which a tone starting at game time `start` sounds first.
std::int64_t sampleOf(std::int64_t start, std::int64_t latencyUs, std::int64_t origin = 0) {
  return ((start - origin) * ToneRenderer::timePerSoundTime + latencyUs * ToneRenderer::timePerUs) /
         ToneRenderer::timePerSample;
}

struct Device {
  explicit Device(std::int64_t latencyUs) : renderer(latencyUs) {}

  // Renders `buffers` buffers; the game clock reported for each is the
  // device's own time shifted by `off(buffer)` (sound time).
  template <class Off>
  void run(int buffers, Off off) {
    for (int b = 0; b < buffers; ++b) {
      renderer.follow(gameTimeAtSample(static_cast<std::int64_t>(samples.size())) + off(b));
      std::vector<float> out(bufferSamples);
      renderer.render(out);
      samples.insert(samples.end(), out.begin(), out.end());
    }
  }
  void run(int buffers) {
    run(buffers, [](int) { return std::int64_t{0}; });
  }

  // Index of the first sample at or after `from` that is (not) silent.
  std::int64_t firstSound(std::int64_t from = 0) const {
    for (auto i = static_cast<std::size_t>(from); i < samples.size(); ++i) {
      if (samples[i] != 0) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  std::int64_t firstSilence(std::int64_t from) const {
    for (auto i = static_cast<std::size_t>(from); i + 1 < samples.size(); ++i) {
      if (samples[i] == 0 && samples[i + 1] == 0) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  // The longest run of near-silent samples in [from, to).
  int longestQuiet(std::int64_t from, std::int64_t to) const {
    int longest = 0;
    int run = 0;
    for (auto i = from; i < to; ++i) {
      run = std::abs(samples[static_cast<std::size_t>(i)]) < 0.1f ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  ToneRenderer renderer;
  std::vector<float> samples;
};

// A tone that ends in sample `end` leaves the edge's smoothing in the next
// one or two: the first two silent samples in a row start there.
void expectEndsAt(const Device& d, std::int64_t from, std::int64_t end) {
  const std::int64_t silent = d.firstSilence(from);
  EXPECT_GE(silent, end);
  EXPECT_LE(silent, end + 2);
}

TEST(ToneSchedule, AToneAfterASilenceStartsOnItsTimeToTheSample) {
  // Starts that fall anywhere in a buffer, not only at its beginning.
  struct Case {
    std::int64_t latencyUs;
    std::int64_t start;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {0, 37 * ms + 123 * soundTimePerUs},
      {16'000, 5 * ms},
      {16'000, 100 * unit + 17},
      {25'000, 301 * ms + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Device d(c.latencyUs);
    ASSERT_TRUE(d.renderer.add({440, 10, c.start}));
    d.run(60);
    EXPECT_EQ(d.firstSound(), sampleOf(c.start, c.latencyUs));
    // And it lasts its length: it ends in the sample where its end falls.
    expectEndsAt(d, d.firstSound(), sampleOf(c.start + 10 * unit, c.latencyUs));
  }
}

TEST(ToneSchedule, ToneAfterToneJoinsWithoutAGapAndASilenceKeepsItsLength) {
  Device d(16'000);
  // Two notes back to back, a gap of 4 units, a third note handed over
  // only just before its start.
  const std::int64_t s = 20 * ms;
  d.renderer.add({622, 29, s});
  d.renderer.add({1976, 29, s + 29 * unit});
  d.run(12);
  d.renderer.add({784, 29, s + 62 * unit});
  d.run(20);
  const std::int64_t first = sampleOf(s, 16'000);
  const std::int64_t joined = sampleOf(s + 58 * unit, 16'000);
  EXPECT_EQ(d.firstSound(), first);
  EXPECT_LE(d.longestQuiet(first + 2, joined - 2), 1) << "a gap where the notes join";
  expectEndsAt(d, first, joined);
  EXPECT_EQ(d.firstSound(joined + 2), sampleOf(s + 62 * unit, 16'000));
}

TEST(ToneSchedule, SilencingCutsOffAtItsTimeAndWhatFollowsPlaysOnTime) {
  Device d(16'000);
  d.renderer.add({440, 100, 0});
  d.renderer.add({0, 4, 100 * unit});
  d.renderer.add({660, 100, 104 * unit});
  d.run(4);
  // The game silences at 60 ms, before the renderer has got there, and
  // goes on with a new tone at 70 ms.
  d.renderer.clear(60 * ms);
  d.renderer.add({880, 10, 70 * ms});
  d.run(20);
  const std::int64_t cut = sampleOf(60 * ms, 16'000);
  expectEndsAt(d, d.firstSound(), cut);
  EXPECT_EQ(d.firstSound(cut + 2), sampleOf(70 * ms, 16'000));
  const std::int64_t after = sampleOf(70 * ms + 10 * unit, 16'000) + 2;
  EXPECT_EQ(d.firstSound(after), -1) << "a tone queued before the silencing still sounds";

  // A silencing that arrives after its time stops the tone at once.
  Device late(0);
  late.renderer.add({440, 500, 0});
  late.run(10);
  late.renderer.clear(5 * ms);
  late.run(4);
  expectEndsAt(late, 0, 10 * static_cast<std::int64_t>(bufferSamples));
}

TEST(ToneSchedule, AWriteOffOfLagMovesTheMappingOnceAndJitterDoesNot) {
  Device d(16'000);
  // The callback comes up to a millisecond late now and then: the mapping
  // stays where it was set.
  d.run(40, [](int b) { return b % 3 * ms / 2; });
  const std::int64_t when = gameTimeAtSample(40 * bufferSamples) + 30 * ms;
  d.renderer.add({440, 20, when});
  d.run(20, [](int b) { return b % 3 * ms / 2; });
  EXPECT_EQ(d.firstSound(), sampleOf(when, 16'000));

  // The game stalled and wrote off 120 ms: from here its clock stands
  // 120 ms earlier against the device. A tone handed over just after the
  // write-off plays on the new mapping.
  const std::int64_t at = static_cast<std::int64_t>(d.samples.size());
  const std::int64_t origin = 120 * ms;
  d.renderer.shift(-origin);
  const std::int64_t next = gameTimeAtSample(at) - origin + 5 * ms;
  d.renderer.add({440, 20, next});
  d.run(30, [&](int b) { return -origin + b % 3 * ms / 2; });
  EXPECT_EQ(d.firstSound(at), sampleOf(next, 16'000, -origin));
}

TEST(ToneSchedule, ADeviceThatLostTimeIsCaughtUpOnceAndALateCallIsNot) {
  // One callback comes 80 ms late (the machine was busy) and the device
  // catches up: nothing moves. Then the device loses 80 ms for good: after
  // a few calls the mapping moves there, once.
  Device d(16'000);
  d.run(40, [](int b) { return b == 20 ? 80 * ms : 0; });
  const std::int64_t when = gameTimeAtSample(40 * bufferSamples) + 30 * ms;
  d.renderer.add({440, 20, when});
  d.run(10);
  EXPECT_EQ(d.firstSound(), sampleOf(when, 16'000));

  const std::int64_t at = static_cast<std::int64_t>(d.samples.size());
  const std::int64_t lost = 80 * ms;
  const std::int64_t later = gameTimeAtSample(at) + lost + 100 * ms;
  d.renderer.add({440, 20, later});
  d.run(30, [&](int) { return lost; });
  // Moved to where the game clock stood at that call, which the device
  // model rounds down to a step of sound time: within a sample.
  EXPECT_NEAR(static_cast<double>(d.firstSound(at)),
              static_cast<double>(sampleOf(later, 16'000, lost)), 1);
}

TEST(ToneSchedule, ALastingDifferenceIsTakenUpInASilenceNeverInATone) {
  // The device lost 3 ms (an underrun) while a long tone sounds: the game
  // clock stands 3 ms further on against its samples from then on. The
  // tone plays through unbroken; the tone after the next silence starts
  // on the moved mapping, within half a millisecond.
  Device d(16'000);
  const std::int64_t lost = 3 * ms;
  const auto off = [&](int b) { return b < 10 ? 0 : lost; };
  d.renderer.add({440, 200, 5 * ms});
  d.run(40, off);
  const std::int64_t first = d.firstSound();
  EXPECT_LE(d.longestQuiet(first + 2, sampleOf(5 * ms + 200 * unit, 16'000) - 2), 1);
  const std::int64_t at = static_cast<std::int64_t>(d.samples.size());
  const std::int64_t next = gameTimeAtSample(at) + lost + 200 * ms;
  d.renderer.add({440, 10, next});
  d.run(30, [&](int) { return lost; });
  EXPECT_NEAR(static_cast<double>(d.firstSound(at)),
              static_cast<double>(sampleOf(next, 16'000, lost)), 24);
}

TEST(ToneSchedule, ATooLateToneKeepsItsEndAndAWhollyPastOneIsDropped) {
  Device d(0);
  d.run(10);
  const std::int64_t now = gameTimeAtSample(10 * bufferSamples);
  d.renderer.add({440, 2, now - 10 * unit});  // ended before it came
  d.renderer.add({440, 20, now - 10 * unit});
  d.run(10);
  EXPECT_EQ(d.firstSound(), 10 * static_cast<std::int64_t>(bufferSamples));
  expectEndsAt(d, d.firstSound(), sampleOf(now + 10 * unit, 0));
}

TEST(ToneSchedule, NothingSoundsBeforeTheMappingIsSet) {
  ToneRenderer r(16'000);
  r.add({440, 100, 0});
  std::vector<float> out(4096, 1.0f);
  r.render(out);
  for (float x : out) ASSERT_EQ(x, 0.0f);
  EXPECT_FALSE(r.idle());
}

TEST(ToneSchedule, AFullQueueRefusesTheToneInsteadOfOverwriting) {
  ToneRenderer r;
  for (std::size_t i = 0; i < ToneRenderer::capacity; ++i) {
    ASSERT_TRUE(r.add({440, 1, static_cast<std::int64_t>(i) * unit}));
  }
  EXPECT_FALSE(r.add({440, 1, 5000 * unit}));
}

}  // namespace
}  // namespace zq::host
