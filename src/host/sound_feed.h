#pragma once
// The game's sounds on their way to a sound device. The game thread hands
// each sound, with its start on the game clock, and each silencing to a
// lock-free ring; the device's thread moves them to the renderer, tells it
// where the game clock stands, and renders. The device's side never locks
// or allocates, so it can run on an audio callback.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "host/tone_render.h"

namespace zq::host {

class SoundFeed {
 public:
  // From a sound's start on the game clock to the moment it is heard.
  explicit SoundFeed(std::int64_t latencyUs) : latencyUs_(latencyUs), renderer_(latencyUs) {}

  // The game thread's side.
  // The real time (us, on the clock the device's side is told) at which
  // the game clock stood at 0.
  void setClockOrigin(std::int64_t originUs);
  // Lag was written off: the origin moved `us` later, and the sounds on the
  // game clock move with it once.
  void writeOff(std::int64_t us);
  void queueSound(int frequency, int units, std::int64_t start);
  void clearSound(std::int64_t at);
  // While paused the sound fades out and the renderer's time stands still
  // with the game's; setClockOrigin before going on tells it the new origin.
  void setPaused(bool paused) { paused_.store(paused, std::memory_order_release); }
  // 0 to 100, 100 being the renderer's full amplitude; changes glide.
  void setVolume(int volume);
  void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

  // The device's side. Fills `out` with the next samples, the first of
  // which is heard at real time `heardUs`.
  void fill(std::span<float> out, std::int64_t heardUs);
  // The device starts afresh (a new stream after the old one was lost):
  // the sounds map onto the game clock anew at the next fill.
  void restart();

 private:
  struct Command {
    Tone tone;
    bool clear = false;  // a silencing at tone.start
  };
  static constexpr std::uint64_t ringSize = 1024;  // well above the game's 257 queued sounds

  void push(const Command& command);
  void take();

  const std::int64_t latencyUs_;
  // Written by the game thread only.
  std::array<Command, ringSize> ring_{};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::int64_t> originUs_{0};
  std::atomic<std::int64_t> writtenOffUs_{0};
  std::atomic<bool> started_{false};
  std::atomic<bool> muted_{false};
  std::atomic<bool> paused_{false};
  std::atomic<float> volume_{0.5f};
  // Written by the device's side only.
  std::atomic<std::uint64_t> read_{0};
  ToneRenderer renderer_;
  bool pauseFaded_ = false;  // paused, and the fade-out already rendered
};

}  // namespace zq::host
