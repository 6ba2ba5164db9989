#include "host/tone_render.h"

namespace zq::host {

void ToneRenderer::begin(const Tone& tone, std::int64_t at, std::int64_t sampleStart) {
  playing_ = true;
  end_ = at + static_cast<std::int64_t>(tone.units) * timePerUnit;
  // Frequencies the sample rate cannot carry would only alias: they sound
  // as silence, as they would to the ear.
  if (!audible(tone.frequency)) {
    frequency_ = 0;
    step(-level_, at, sampleStart);
    return;
  }
  // After a silence the wave starts afresh on its high half; from one tone
  // to the next it goes on where it is, so a run of notes of one pitch is
  // one unbroken wave.
  if (frequency_ == 0) {
    phase_ = 0;
    step(amplitude - level_, at, sampleStart);
  }
  frequency_ = tone.frequency;
}

void ToneRenderer::edges(std::int64_t from, std::int64_t to, std::int64_t sampleStart) {
  if (frequency_ == 0 || to <= from) return;
  std::int64_t advance = frequency_ * (to - from);
  for (std::int64_t c = (phase_ / halfCycle + 1) * halfCycle; c <= phase_ + advance;
       c += halfCycle) {
    double at = static_cast<double>(from - sampleStart) +
                static_cast<double>(c - phase_) / static_cast<double>(frequency_);
    float wanted = (c / halfCycle) % 2 == 1 ? -amplitude : amplitude;
    step(wanted - level_, at / static_cast<double>(timePerSample));
  }
  phase_ = (phase_ + advance) % cycle;
}

void ToneRenderer::step(float height, std::int64_t at, std::int64_t sampleStart) {
  step(height, static_cast<double>(at - sampleStart) / static_cast<double>(timePerSample));
}

// A step of the wave at `position` (0 to 1) between the held sample and the
// one being made, smoothed by the two-sample polynomial band-limited step.
void ToneRenderer::step(float height, double position) {
  if (height == 0) return;
  auto d = static_cast<float>(position);
  held_ += height / 2 * (1 - d) * (1 - d);
  correction_ -= height / 2 * d * d;
  level_ += height;
}

}  // namespace zq::host
