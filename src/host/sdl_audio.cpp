// The sound device. On a Linux desktop the sound goes to the sound server
// on a stream of the game's own (pulse_stream.h); elsewhere, with no
// server, or with SDL_AUDIODRIVER naming a driver, SDL's audio device takes
// it, rendering on SDL's callback. Either way a SoundFeed carries the sounds
// from the game thread.

#include <SDL.h>

#include <string>

#include "host/sdl_parts.h"
#include "host/sound_feed.h"
#include "host/tone_render.h"
#ifdef ZQ_PULSE
#include "host/pipewire_stream.h"
#include "host/pulse_stream.h"
#include "host/server_stream.h"
#endif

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

// SDL's pipewire driver loses its rhythm when the server changes its
// cycle, so unless the player names a driver it is left out (as are disk
// and dummy, which SDL takes only by name).
void leaveOutPipewire() {
  if (SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    if (name == "pipewire" || name == "disk" || name == "dummy") continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
}

}  // namespace

struct Audio::Impl {
  std::unique_ptr<SoundFeed> feed;
#ifdef ZQ_PULSE
  std::unique_ptr<PulseStream> pulse;
  std::unique_ptr<PipewireStream> pipewire;
#endif
  SDL_AudioDeviceID device = 0;
  bool subsystem = false;
  bool muted = false;

  static void callback(void* self, Uint8* stream, int length) {
    std::span<float> out(reinterpret_cast<float*>(stream),
                         static_cast<std::size_t>(length) / sizeof(float));
    static_cast<Impl*>(self)->feed->fill(out, realUs());
  }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
#ifdef ZQ_PULSE
  impl_->pipewire.reset();
  impl_->pulse.reset();
#endif
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

#ifdef ZQ_PULSE
// The desktop's sound server, if it answers: PipeWire through its own
// stream, whose graph says when each sample is heard (its server for
// PulseAudio's clients says it only roughly), PulseAudio through libpulse.
bool Audio::openServer() {
  auto feed = std::make_unique<SoundFeed>(server::latencyUs);
  auto pulse = std::make_unique<PulseStream>(*feed, &realUs);
  std::string why;
  if (!pulse->open(why)) return false;
  if (pulse->onPipewire()) {
    auto own = std::make_unique<SoundFeed>(server::latencyUs);
    auto pipewire = std::make_unique<PipewireStream>(*own, &realUs);
    if (pipewire->open(why)) {
      pulse.reset();
      own->setMuted(impl_->muted);
      impl_->feed = std::move(own);
      impl_->pipewire = std::move(pipewire);
      return true;
    }
  }
  feed->setMuted(impl_->muted);
  impl_->feed = std::move(feed);
  impl_->pulse = std::move(pulse);
  return true;
}
#endif

bool Audio::open(std::string& error) {
#ifdef ZQ_PULSE
  if (SDL_GetHint(SDL_HINT_AUDIODRIVER) == nullptr && openServer()) return true;
#endif
  leaveOutPipewire();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = soundError();
    return false;
  }
  impl_->subsystem = true;
  impl_->feed = std::make_unique<SoundFeed>(latencyUs);
  impl_->feed->setMuted(impl_->muted);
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
    impl_->feed.reset();
    return false;
  }
  SDL_PauseAudioDevice(impl_->device, 0);
  return true;
}

void Audio::setClockOrigin(std::int64_t originUs) {
  if (impl_->feed) impl_->feed->setClockOrigin(originUs);
}

void Audio::writeOff(std::int64_t us) {
  if (impl_->feed) impl_->feed->writeOff(us);
}

void Audio::queueSound(int frequency, int units, std::int64_t start) {
  if (impl_->feed) impl_->feed->queueSound(frequency, units, start);
}

void Audio::clearSound(std::int64_t at) {
  if (impl_->feed) impl_->feed->clearSound(at);
}

void Audio::setPaused(bool paused) {
  if (impl_->feed) impl_->feed->setPaused(paused);
}

void Audio::setVolume(int volume) {
  if (impl_->feed) impl_->feed->setVolume(volume);
}

bool Audio::toggleMute() {
  impl_->muted = !impl_->muted;
  if (impl_->feed) impl_->feed->setMuted(impl_->muted);
  return impl_->muted;
}

}  // namespace zq::host::sdl
