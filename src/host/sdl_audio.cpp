// The sound device. The game thread hands each sound, with its start on
// the game clock, and each silencing to a lock-free ring; the audio
// callback moves them to the renderer, tells it where the game clock
// stands, and renders. The callback never locks or allocates.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <string>

#include "host/sdl_parts.h"
#include "host/tone_render.h"

namespace zq::host::sdl {
namespace {

std::string soundError() {
  const char* why = SDL_GetError();
  return why != nullptr && *why != '\0' ? why : "no sound device";
}

constexpr int bufferSamples = 512;
// From a sound's start on the game clock to its samples: one buffer for
// the callback to come round, and a margin for the game thread handing
// a sound over a little after the clock reached its start.
constexpr std::int64_t latencyUs = bufferSamples * 1'000'000LL / ToneRenderer::sampleRate + 5'000;

struct Command {
  Tone tone;
  bool clear = false;  // a silencing at tone.start
};

}  // namespace

struct Audio::Impl {
  static constexpr std::uint64_t ringSize = 1024;  // well above the game's 257 queued sounds

  // Written by the game thread only.
  std::array<Command, ringSize> ring{};
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::int64_t> originUs{0};
  std::atomic<std::int64_t> writtenOffUs{0};
  std::atomic<bool> started{false};
  std::atomic<bool> muted{false};
  std::atomic<bool> paused{false};
  std::atomic<float> volume{0.5f};
  // Written by the callback only.
  std::atomic<std::uint64_t> read{0};
  ToneRenderer renderer{latencyUs};
  bool pauseFaded = false;  // paused, and the fade-out already rendered

  SDL_AudioDeviceID device = 0;
  bool subsystem = false;

  void push(const Command& command) {
    std::uint64_t w = written.load(std::memory_order_relaxed);
    // With the ring full the callback has stalled; the sound is dropped
    // rather than waited for.
    if (w - read.load(std::memory_order_acquire) >= ringSize) return;
    ring[w % ringSize] = command;
    written.store(w + 1, std::memory_order_release);
  }

  void fill(std::span<float> out) {
    std::uint64_t r = read.load(std::memory_order_relaxed);
    const std::uint64_t w = written.load(std::memory_order_acquire);
    for (; r != w; ++r) {
      const Command& c = ring[r % ringSize];
      if (c.clear) {
        renderer.clear(c.tone.start);
      } else {
        renderer.add(c.tone);
      }
    }
    read.store(r, std::memory_order_release);
    // Paused, one buffer fades out; then the renderer stands still, as the
    // game clock does, until the game goes on.
    if (paused.load(std::memory_order_acquire)) {
      if (pauseFaded) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
      }
      pauseFaded = true;
      renderer.setMuted(true);
    } else {
      pauseFaded = false;
      // Lag written off: the game clock stands that much earlier against
      // real time from now on, and the sounds with it.
      const std::int64_t writtenOff = writtenOffUs.exchange(0, std::memory_order_acq_rel);
      if (writtenOff != 0) renderer.shift(-writtenOff * soundTimePerUs);
      if (started.load(std::memory_order_acquire)) {
        const std::int64_t gameUs = realUs() - originUs.load(std::memory_order_relaxed);
        renderer.follow(gameUs * soundTimePerUs);
      }
      renderer.setMuted(muted.load(std::memory_order_relaxed));
    }
    renderer.setVolume(volume.load(std::memory_order_relaxed));
    renderer.render(out);
  }

  static void callback(void* self, Uint8* stream, int length) {
    std::span<float> out(reinterpret_cast<float*>(stream),
                         static_cast<std::size_t>(length) / sizeof(float));
    static_cast<Impl*>(self)->fill(out);
  }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = soundError();
    return false;
  }
  impl_->subsystem = true;
  SDL_AudioSpec want{};
  want.freq = ToneRenderer::sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = bufferSamples;
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device plays.
  impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl_->device == 0) {
    error = soundError();
    return false;
  }
  SDL_PauseAudioDevice(impl_->device, 0);
  return true;
}

void Audio::setClockOrigin(std::int64_t originUs) {
  impl_->originUs.store(originUs, std::memory_order_relaxed);
  impl_->started.store(true, std::memory_order_release);
}

void Audio::writeOff(std::int64_t us) {
  impl_->writtenOffUs.fetch_add(us, std::memory_order_acq_rel);
}

void Audio::queueSound(int frequency, int units, std::int64_t start) {
  if (impl_->device != 0) impl_->push(Command{Tone{frequency, units, start}, false});
}

void Audio::clearSound(std::int64_t at) {
  if (impl_->device != 0) impl_->push(Command{Tone{0, 0, at}, true});
}

void Audio::setPaused(bool paused) { impl_->paused.store(paused, std::memory_order_release); }

void Audio::setVolume(int volume) {
  impl_->volume.store(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f,
                      std::memory_order_relaxed);
}

bool Audio::toggleMute() {
  const bool muted = !impl_->muted.load(std::memory_order_relaxed);
  impl_->muted.store(muted, std::memory_order_relaxed);
  return muted;
}

}  // namespace zq::host::sdl
