// The tone renderer as the page's audio worklet runs it: a small wasm
// module of its own, handed the game's sounds and where the game clock
// stands, giving samples in the buffer it owns.

#include <cstdint>
#include <optional>
#include <span>

#include "host/tone_render.h"

namespace {

std::optional<zq::host::ToneRenderer> renderer;
// One render quantum of the worklet at a time, and room to spare.
float samples[1024];

}  // namespace

extern "C" {

// Latencies and sound times are whole numbers, well within a double's
// exact range.
void zq_tone_open(double latencyUs) { renderer.emplace(static_cast<std::int64_t>(latencyUs)); }

float* zq_tone_samples() { return samples; }

void zq_tone_add(int frequency, int units, double start) {
  renderer->add(zq::host::Tone{frequency, units, static_cast<std::int64_t>(start)});
}

void zq_tone_clear(double at) { renderer->clear(static_cast<std::int64_t>(at)); }

void zq_tone_follow(double gameNow) { renderer->follow(static_cast<std::int64_t>(gameNow)); }

void zq_tone_mute(int muted) { renderer->setMuted(muted != 0); }

void zq_tone_render(int count) {
  if (count < 0 || count > static_cast<int>(std::size(samples))) return;
  renderer->render(std::span<float>(samples, static_cast<std::size_t>(count)));
}
}
