#pragma once
// What the game's own streams to a sound server (pulse_stream.cpp,
// pipewire_stream.cpp) have in common: the latency they keep, and how much
// later the sounds must be heard while the server's cycle is long.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "host/tone_render.h"

namespace zq::host::server {

// From a sound's start on the game clock to the moment it is heard.
inline constexpr std::int64_t latencyUs = 16'000;
// The game thread hands a sound over this long after the game clock
// reached its start, at the most.
inline constexpr std::int64_t handoverUs = 5'000;
// A server lost while playing is looked for again this often.
inline constexpr std::int64_t retryUs = 500'000;

constexpr std::int64_t us(std::int64_t frames) {
  return frames * 1'000'000 / ToneRenderer::sampleRate;
}

constexpr std::int64_t frames(std::int64_t us) { return us * ToneRenderer::sampleRate / 1'000'000; }

// The largest of the last values noted: what the server needed lately.
class Recent {
 public:
  void note(std::int64_t v) { values_[next_++ % values_.size()] = v; }
  std::int64_t most() const { return *std::max_element(values_.begin(), values_.end()); }

 private:
  std::array<std::int64_t, 64> values_{};
  std::size_t next_ = 0;
};

// A sample made `aheadUs` before it is heard could belong to a sound the
// game has not handed over yet; while the server's cycle makes the stream
// render that far ahead, the sounds are heard later by the difference,
// which the renderer takes up in a silence, and on time again once the
// cycle is short.
class Lateness {
 public:
  void rendered(std::int64_t aheadUs) {
    recent_.note(std::max<std::int64_t>(aheadUs + handoverUs - latencyUs, 0));
  }
  std::int64_t us() const { return recent_.most(); }

 private:
  Recent recent_;
};

}  // namespace zq::host::server
