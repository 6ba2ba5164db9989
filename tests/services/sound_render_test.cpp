#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/tone_render.h"

namespace zq::host {
namespace {

// One sound unit in the game's sound time.
constexpr std::int64_t unit = ToneRenderer::timePerUnit / ToneRenderer::timePerSoundTime;

// Hands tones to a renderer one after the other from game time 0, as the
// game's queue does, and collects its samples.
struct Player {
  ToneRenderer renderer;
  std::deque<Tone> pending;  // more than the renderer takes at once
  std::int64_t queueEnd = 0;

  Player() { renderer.follow(0); }

  void play(int frequency, int units) {
    pending.push_back({frequency, units, queueEnd});
    queueEnd += units * unit;
  }

  std::vector<float> render(std::size_t count) {
    while (!pending.empty() && renderer.add(pending.front())) pending.pop_front();
    std::vector<float> out(count);
    renderer.render(out);
    return out;
  }

  // Samples rendered, one at a time, until the last tone has ended.
  std::int64_t samplesUntilIdle() {
    std::int64_t n = 0;
    do {
      render(1);
      ++n;
    } while (!renderer.idle() || !pending.empty());
    return n;
  }
};

float largestStep(const std::vector<float>& s) {
  float largest = 0;
  for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  return largest;
}

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::abs(x));
  return p;
}

// 48 kHz samples in `units` sound units, rounded up: the sample in which a
// sound ends is the last one it touches.
std::int64_t samplesFor(std::int64_t units) {
  return (units * ToneRenderer::timePerUnit + ToneRenderer::timePerSample - 1) /
         ToneRenderer::timePerSample;
}

TEST(ToneRenderer, LengthsAddUpExactlyOverManyNotes) {
  // A sound unit is 82.39 samples: rounding each note to whole samples
  // would drift by hundreds of samples over these notes.
  struct Case {
    const char* name;
    std::vector<Tone> cycle;
    int repeats;
  };
  const Case cases[] = {
      {"notes with their silences", {{1976, 29}, {0, 4}, {622, 29}, {0, 4}}, 500},
      {"falling half-tick tones", {{500, 16}, {490, 16}, {480, 16}}, 700},
      {"one-tick tones", {{80, 32}, {90, 32}}, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    std::int64_t units = 0;
    for (int i = 0; i < c.repeats; ++i) {
      for (const Tone& t : c.cycle) {
        p.play(t.frequency, t.units);
        units += t.units;
      }
    }
    EXPECT_EQ(p.samplesUntilIdle(), samplesFor(units));
  }
}

TEST(ToneRenderer, SilenceIsZero) {
  Player p;
  EXPECT_EQ(peak(p.render(2000)), 0.0f) << "idle";
  p.queueEnd = 2000 * ToneRenderer::timePerSample / ToneRenderer::timePerSoundTime;
  p.play(0, 100);
  EXPECT_EQ(peak(p.render(4000)), 0.0f) << "a queued silence";
  p.queueEnd += 500 * unit;
  p.play(30000, 100);
  EXPECT_EQ(peak(p.render(4000)), 0.0f) << "a tone above what 48 kHz can carry";
}

TEST(ToneRenderer, SquareWavePeaksAtHalfScaleWithoutOvershoot) {
  for (int f : {37, 196, 440, 1976, 7902}) {
    SCOPED_TRACE(f);
    Player p;
    p.play(f, 2000);
    std::vector<float> s = p.render(48000);
    EXPECT_FLOAT_EQ(peak(s), ToneRenderer::amplitude);
    // Half the time high, half low: no offset builds up.
    double sum = 0;
    for (float x : s) sum += x;
    EXPECT_NEAR(sum / static_cast<double>(s.size()), 0.0, 0.01);
  }
}

TEST(ToneRenderer, WaveHasTheToneFrequency) {
  for (int f : {80, 349, 1109, 1976}) {
    SCOPED_TRACE(f);
    Player p;
    p.play(f, 1000);
    std::vector<float> s = p.render(48000);  // one second
    int upward = 0;
    for (std::size_t i = 1; i < s.size(); ++i) upward += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(upward, f, 1);
  }
}

TEST(ToneRenderer, EdgesAreBandLimited) {
  // The game's music and falling tones, each start and end included: no
  // sample-to-sample step reaches the full swing of an unsmoothed edge.
  Player p;
  for (int i = 0; i < 20; ++i) {
    for (int f : {1976, 622, 196, 349, 784, 880, 1109}) p.play(f, 29);
    p.play(0, 4);
  }
  for (int f = 600; f >= 200; f -= 10) p.play(f, 32);
  std::vector<float> s = p.render(48000UL * 12);
  EXPECT_TRUE(p.renderer.idle());
  EXPECT_LE(largestStep(s), 0.75f * 2 * ToneRenderer::amplitude + 1e-6f);
}

TEST(ToneRenderer, NotesOfOnePitchJoinIntoOneUnbrokenWave) {
  Player joined;
  for (int units : {29, 17, 50}) joined.play(440, units);
  Player whole;
  whole.play(440, 96);
  std::vector<float> a = joined.render(10000);
  std::vector<float> b = whole.render(10000);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6f) << "sample " << i;
}

TEST(ToneRenderer, ChangingPitchGoesOnWithTheWavesPhase) {
  // From one pitch to the next the wave goes on from where it is: over a
  // run of short notes it turns exactly as often as the frequencies and
  // lengths give, with no half-cycle lost or added at a change.
  Player p;
  double halfCycles = 0;
  for (int i = 0; i < 200; ++i) {
    int f = i % 2 == 0 ? 523 : 659;
    p.play(f, 3);
    halfCycles += 2.0 * f * 3 * 2048 / 1193180;
  }
  std::vector<float> s = p.render(48000UL * 2);
  EXPECT_TRUE(p.renderer.idle());
  int turns = 0;
  float sign = 0;
  for (float x : s) {
    if (x == 0) continue;
    float now = x > 0 ? 1.0f : -1.0f;
    turns += sign != 0 && now != sign;
    sign = now;
  }
  EXPECT_NEAR(turns, halfCycles, 1.5);
  EXPECT_LE(largestStep(s), 0.75f * 2 * ToneRenderer::amplitude + 1e-6f);
}

// The window's default volume, 50, is half of the renderer's amplitude:
// about -12 dBFS at the peak. A change glides rather than clicks.
TEST(ToneRenderer, VolumeScalesThePeakAndGlidesToANewOne) {
  Player p;
  p.play(440, 10000);
  p.renderer.setVolume(0.5f);
  p.render(1000);
  const float half = peak(p.render(4800));
  EXPECT_FLOAT_EQ(half, 0.5f * ToneRenderer::amplitude);
  EXPECT_NEAR(20 * std::log10(half), -12.04, 0.01);
  p.renderer.setVolume(1.0f);
  std::vector<float> rising = p.render(4800);
  EXPECT_LE(largestStep(rising), 0.75f * 2 * ToneRenderer::amplitude + 1e-6f);
  EXPECT_FLOAT_EQ(peak(p.render(4800)), ToneRenderer::amplitude);
  p.renderer.setVolume(0.0f);
  p.render(1000);
  EXPECT_EQ(peak(p.render(1000)), 0.0f);
  p.renderer.setVolume(7.0f);  // out of range: as loud as it goes
  p.render(1000);
  EXPECT_FLOAT_EQ(peak(p.render(1000)), ToneRenderer::amplitude);
}

TEST(ToneRenderer, MuteFadesOutAndBackIn) {
  Player p;
  p.play(440, 5000);
  p.render(1000);
  p.renderer.setMuted(true);
  std::vector<float> fading = p.render(1000);
  EXPECT_LE(largestStep(fading), 0.75f * 2 * ToneRenderer::amplitude + 1e-6f);
  EXPECT_EQ(peak(std::vector<float>(fading.begin() + 300, fading.end())), 0.0f);
  p.renderer.setMuted(false);
  p.render(1000);
  EXPECT_FLOAT_EQ(peak(p.render(1000)), ToneRenderer::amplitude);
}

}  // namespace
}  // namespace zq::host
