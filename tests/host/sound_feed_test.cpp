#include "host/sound_feed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/host.h"

namespace zq::host {
namespace {

constexpr std::int64_t latencyUs = 16'000;
constexpr std::int64_t originUs = 1'000'000;
constexpr std::int64_t chunk = 240;  // 5 ms
constexpr std::int64_t chunkUs = chunk * 1'000'000 / ToneRenderer::sampleRate;

// A device that plays every sample it is given, the first of each chunk
// heard at `heardUs`: returns the samples, sample 0 heard at `fromUs`.
std::vector<float> play(SoundFeed& feed, std::int64_t fromUs, std::int64_t chunks) {
  std::vector<float> out(static_cast<std::size_t>(chunks * chunk));
  for (std::int64_t k = 0; k < chunks; ++k) {
    feed.fill(std::span<float>(out).subspan(static_cast<std::size_t>(k * chunk),
                                            static_cast<std::size_t>(chunk)),
              fromUs + k * chunkUs);
  }
  return out;
}

std::int64_t firstSound(const std::vector<float>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0.0f) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::int64_t sample(std::int64_t us) { return us * ToneRenderer::sampleRate / 1'000'000; }

TEST(SoundFeed, PlaysEachSoundTheLatencyAfterItsTimeOnTheGameClockByWhenTheDeviceHearsIt) {
  // Where the device is in its own time does not matter, only when it says
  // its samples are heard.
  for (const std::int64_t deviceAheadUs : {0, 7'000, 40'000}) {
    SoundFeed feed(latencyUs);
    feed.setClockOrigin(originUs);
    feed.queueSound(880, 32, 200'000 * soundTimePerUs);
    const std::vector<float> out = play(feed, originUs + deviceAheadUs, 100);
    // The band-limited edge starts in the sample before.
    EXPECT_NEAR(firstSound(out), sample(200'000 + latencyUs - deviceAheadUs), 1) << deviceAheadUs;
  }
}

TEST(SoundFeed, AfterARestartDropsWhatWasQueuedAndPlacesTheNextSoundsAnew) {
  SoundFeed feed(latencyUs);
  feed.setClockOrigin(originUs);
  EXPECT_EQ(firstSound(play(feed, originUs, 196)), -1);
  // A sound handed over just before the server went away, due in the very
  // next samples; the server is back four seconds later.
  feed.queueSound(440, 32, 970'000 * soundTimePerUs);
  feed.restart();
  feed.queueSound(660, 32, 5'100'000 * soundTimePerUs);
  const std::vector<float> out = play(feed, originUs + 5'000'000, 100);
  EXPECT_NEAR(firstSound(out), sample(100'000 + latencyUs), 1);
}

TEST(SoundFeed, DropsSoundsOnceTheRingIsFullRatherThanWaitForTheDevice) {
  SoundFeed feed(latencyUs);
  feed.setClockOrigin(originUs);
  // Nothing is rendered: the device has stalled. The game never waits.
  for (int i = 0; i < 5'000; ++i) feed.queueSound(440, 1, (300'000 + i) * soundTimePerUs);
  feed.queueSound(880, 32, 100'000 * soundTimePerUs);
  // What fitted plays; the last sound found the ring full.
  const std::vector<float> out = play(feed, originUs, 80);
  EXPECT_NEAR(firstSound(out), sample(300'000 + latencyUs), 1);
}

}  // namespace
}  // namespace zq::host
