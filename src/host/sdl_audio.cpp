// The sound device. The game thread hands each sound to a lock-free ring;
// the audio callback takes them from it and renders them, and never locks
// or allocates. Silencing is a counter that the callback notices at its
// next buffer: it then skips every sound queued before the silencing.

#include <SDL.h>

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

}  // namespace

struct Audio::Impl {
  static constexpr std::uint64_t ringSize = 1024;  // well above the game's 256 queued sounds

  // Written by the game thread only.
  std::array<Tone, ringSize> ring{};
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::uint64_t> clearedUpTo{0};  // sounds before this index were silenced
  std::atomic<std::uint64_t> clears{0};
  std::atomic<bool> muted{false};
  // Written by the callback only.
  std::atomic<std::uint64_t> read{0};
  std::uint64_t clearsSeen = 0;
  ToneRenderer renderer;

  SDL_AudioDeviceID device = 0;
  bool subsystem = false;

  void push(const Tone& tone) {
    std::uint64_t w = written.load(std::memory_order_relaxed);
    // With the ring full the callback has stalled; the sound is dropped
    // rather than waited for.
    if (w - read.load(std::memory_order_acquire) >= ringSize) return;
    ring[w % ringSize] = tone;
    written.store(w + 1, std::memory_order_release);
  }

  void clear() {
    clearedUpTo.store(written.load(std::memory_order_relaxed), std::memory_order_release);
    clears.fetch_add(1, std::memory_order_release);
  }

  void fill(std::span<float> out) {
    std::uint64_t r = read.load(std::memory_order_relaxed);
    std::uint64_t c = clears.load(std::memory_order_acquire);
    if (c != clearsSeen) {
      clearsSeen = c;
      std::uint64_t upTo = clearedUpTo.load(std::memory_order_acquire);
      // The sound playing now is number r - 1; stop it if it came before.
      if (r <= upTo) {
        renderer.stop();
        r = upTo;
        read.store(r, std::memory_order_release);
      }
    }
    renderer.setMuted(muted.load(std::memory_order_relaxed));
    renderer.render(out, [this](Tone& tone) {
      std::uint64_t at = read.load(std::memory_order_relaxed);
      if (at == written.load(std::memory_order_acquire)) return false;
      tone = ring[at % ringSize];
      read.store(at + 1, std::memory_order_release);
      return true;
    });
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
  want.samples = 512;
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

void Audio::queueSound(int frequency, int units) {
  if (impl_->device != 0) impl_->push(Tone{frequency, units});
}

void Audio::clearSound() {
  if (impl_->device != 0) impl_->clear();
}

void Audio::toggleMute() {
  impl_->muted.store(!impl_->muted.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace zq::host::sdl
