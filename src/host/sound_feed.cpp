#include "host/sound_feed.h"

#include <algorithm>

#include "host/host.h"

namespace zq::host {

void SoundFeed::setClockOrigin(std::int64_t originUs) {
  originUs_.store(originUs, std::memory_order_relaxed);
  started_.store(true, std::memory_order_release);
}

void SoundFeed::writeOff(std::int64_t us) {
  writtenOffUs_.fetch_add(us, std::memory_order_acq_rel);
}

void SoundFeed::queueSound(int frequency, int units, std::int64_t start) {
  push(Command{Tone{frequency, units, start}, false});
}

void SoundFeed::clearSound(std::int64_t at) { push(Command{Tone{0, 0, at}, true}); }

void SoundFeed::setVolume(int volume) {
  volume_.store(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f, std::memory_order_relaxed);
}

void SoundFeed::push(const Command& command) {
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  // With the ring full the device has stalled; the sound is dropped rather
  // than waited for.
  if (w - read_.load(std::memory_order_acquire) >= ringSize) return;
  ring_[w % ringSize] = command;
  written_.store(w + 1, std::memory_order_release);
}

void SoundFeed::take() {
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::uint64_t w = written_.load(std::memory_order_acquire);
  for (; r != w; ++r) {
    const Command& c = ring_[r % ringSize];
    if (c.clear) {
      renderer_.clear(c.tone.start);
    } else {
      renderer_.add(c.tone);
    }
  }
  read_.store(r, std::memory_order_release);
}

void SoundFeed::fill(std::span<float> out, std::int64_t heardUs) {
  take();
  // Paused, one buffer fades out; then the renderer stands still, as the
  // game clock does, until the game goes on.
  if (paused_.load(std::memory_order_acquire)) {
    if (pauseFaded_) {
      std::fill(out.begin(), out.end(), 0.0f);
      return;
    }
    pauseFaded_ = true;
    renderer_.setMuted(true);
  } else {
    pauseFaded_ = false;
    // Lag written off: the game clock stands that much earlier against
    // real time from now on, and the sounds with it.
    const std::int64_t writtenOff = writtenOffUs_.exchange(0, std::memory_order_acq_rel);
    if (writtenOff != 0) renderer_.shift(-writtenOff * soundTimePerUs);
    if (started_.load(std::memory_order_acquire)) {
      const std::int64_t gameUs = heardUs - originUs_.load(std::memory_order_relaxed);
      renderer_.follow(gameUs * soundTimePerUs);
    }
    renderer_.setMuted(muted_.load(std::memory_order_relaxed));
  }
  renderer_.setVolume(volume_.load(std::memory_order_relaxed));
  renderer_.render(out);
}

void SoundFeed::restart() {
  // What was queued went with the lost stream; the sounds from now on play.
  read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
  renderer_ = ToneRenderer{latencyUs_};
  writtenOffUs_.store(0, std::memory_order_relaxed);
  pauseFaded_ = false;
}

}  // namespace zq::host
