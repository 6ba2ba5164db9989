#include "host/tone_render.h"

#include <algorithm>

namespace zq::host {

bool ToneRenderer::add(const Tone& tone) {
  if (count_ == capacity) return false;
  if (tone.units <= 0) return true;
  const std::int64_t start = tone.start * timePerSoundTime;
  queue_[(first_ + count_) % capacity] =
      Scheduled{tone.frequency, start, start + tone.units * timePerUnit};
  ++count_;
  return true;
}

void ToneRenderer::clear(std::int64_t at) {
  const std::int64_t cut = at * timePerSoundTime;
  std::size_t kept = 0;
  for (; kept < count_; ++kept) {
    Scheduled& s = queue_[(first_ + kept) % capacity];
    if (s.start >= cut) break;
    s.end = std::min(s.end, cut);
  }
  count_ = kept;
  // A silencing that comes late stops the tone at once.
  if (playing_ && end_ > cut) end_ = std::max(cut, now_);
}

void ToneRenderer::follow(std::int64_t gameNow) {
  const std::int64_t target = gameNow * timePerSoundTime - latency_;
  if (!anchored_) {
    anchored_ = true;
    now_ = target;
    return;
  }
  offs_[calls_++ % driftWindow] = target - now_;
  // A single late call (the machine busy for a moment) is not a move; a
  // difference that lasts is.
  const std::size_t recent = std::min(calls_, reanchorCalls);
  std::int64_t lo = offs_[(calls_ - 1) % driftWindow];
  std::int64_t hi = lo;
  for (std::size_t i = 2; i <= recent; ++i) {
    lo = std::min(lo, offs_[(calls_ - i) % driftWindow]);
    hi = std::max(hi, offs_[(calls_ - i) % driftWindow]);
  }
  if (recent == reanchorCalls && (lo > reanchorUs * timePerUs || hi < -reanchorUs * timePerUs)) {
    // What the earlier calls saw no longer tells anything.
    move(lo > 0 ? lo : hi);
    calls_ = 0;
    return;
  }
  if (calls_ < driftWindow) return;
  std::int64_t drift = offs_[0];
  for (std::int64_t o : offs_) drift = std::min(drift, o);
  if ((drift >= driftUs * timePerUs || drift <= -driftUs * timePerUs) && silentFor(drift)) {
    move(drift);
    for (std::int64_t& o : offs_) o -= drift;
  }
}

void ToneRenderer::shift(std::int64_t by) { move(by * timePerSoundTime); }

void ToneRenderer::move(std::int64_t by) {
  now_ += by;
  // Moved past the end of the tone that is sounding: it ends at once.
  if (playing_ && end_ < now_) end_ = now_;
}

// Nothing sounds now, nor (when moving forward) in the `length` skipped.
bool ToneRenderer::silentFor(std::int64_t length) const {
  if (frequency_ != 0 || level_ != 0) return false;
  const std::int64_t until = now_ + std::max<std::int64_t>(length, 0);
  if (playing_) return end_ >= until;  // a silence, long enough
  return count_ == 0 || queue_[first_].start >= until;
}

void ToneRenderer::render(std::span<float> out) {
  // Until the mapping is set there is nothing to place on it.
  if (!anchored_) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  for (float& sample : out) renderSample(sample);
}

void ToneRenderer::renderSample(float& sample) {
  const std::int64_t start = now_;
  const std::int64_t endOfSample = now_ + timePerSample;
  correction_ = 0;
  std::int64_t t = start;
  for (;;) {
    if (playing_) {
      const std::int64_t until = std::min(end_, endOfSample);
      edges(t, until, start);
      t = until;
      if (t < end_) break;
      playing_ = false;
      // A tone that starts where this one ends carries the wave on;
      // otherwise the speaker falls silent here.
      const bool joined = count_ > 0 && front().start <= t && front().end > t;
      if (!joined) {
        frequency_ = 0;
        step(-level_, t, start);
      }
      continue;
    }
    // Tones whose whole time has passed came too late to sound.
    while (count_ > 0 && front().end <= t) popFront();
    if (count_ == 0 || front().start >= endOfSample) break;
    const Scheduled next = front();
    popFront();
    const std::int64_t at = std::max(next.start, t);
    begin(next, at, start);
    t = at;
  }
  now_ = endOfSample;
  const float made = level_ + correction_;
  const float target = muted_ ? 0.0f : volume_;
  constexpr float fade = 1.0f / 240;
  if (gain_ < target) gain_ = gain_ + fade > target ? target : gain_ + fade;
  if (gain_ > target) gain_ = gain_ - fade < target ? target : gain_ - fade;
  sample = held_ * gain_;
  held_ = made;
}

void ToneRenderer::begin(const Scheduled& tone, std::int64_t at, std::int64_t sampleStart) {
  playing_ = true;
  end_ = tone.end;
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
  const std::int64_t advance = frequency_ * (to - from);
  for (std::int64_t c = (phase_ / halfCycle + 1) * halfCycle; c <= phase_ + advance;
       c += halfCycle) {
    const double at = static_cast<double>(from - sampleStart) +
                      static_cast<double>(c - phase_) / static_cast<double>(frequency_);
    const float wanted = (c / halfCycle) % 2 == 1 ? -amplitude : amplitude;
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
  const auto d = static_cast<float>(position);
  held_ += height / 2 * (1 - d) * (1 - d);
  correction_ -= height / 2 * d * d;
  level_ += height;
}

}  // namespace zq::host
