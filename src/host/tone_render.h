#pragma once
// The tone speaker's sound, sample by sample: a square wave per queued
// tone, its edges band-limited so that they do not alias or click. Pure
// arithmetic, no device: the audio callback drives it, and tests can too.

#include <cstdint>
#include <span>

namespace zq::host {

struct Tone {
  int frequency = 0;  // Hz; 0 is a silence
  int units = 0;      // sound units of 2048/1193180 s
};

class ToneRenderer {
 public:
  static constexpr int sampleRate = 48'000;
  // Time is counted in steps of 1/2,863,632,000 s: a whole number of them
  // makes one sample and one sound unit, so lengths add up exactly.
  static constexpr std::int64_t timePerSample = 59'659;
  static constexpr std::int64_t timePerUnit = 2048 * 2'400;
  static constexpr float amplitude = 0.5f;

  // Fills `out` with samples; `next(Tone&)` supplies the next sound when the
  // current one ends and returns false when there is none, so the speaker
  // falls silent until a later call finds one.
  template <class Next>
  void render(std::span<float> out, Next&& next);

  // Stops the current sound at once.
  void stop() { stopping_ = true; }
  // Muting fades the output out over a few milliseconds, and back in.
  void setMuted(bool muted) { muted_ = muted; }
  bool idle() const { return !playing_; }

 private:
  // One cycle of the wave in phase steps: the phase advances by the
  // frequency for every step of time, so it stays exact too.
  static constexpr std::int64_t cycle = timePerSample * sampleRate;
  static constexpr std::int64_t halfCycle = cycle / 2;

  void begin(const Tone& tone, std::int64_t at, std::int64_t sampleStart);
  void edges(std::int64_t from, std::int64_t to, std::int64_t sampleStart);
  void step(float height, std::int64_t at, std::int64_t sampleStart);
  void step(float height, double position);
  static bool audible(int frequency) { return frequency > 0 && frequency < sampleRate / 2; }

  std::int64_t now_ = 0;  // the time of the held sample
  bool playing_ = false;
  std::int64_t end_ = 0;  // when the current sound ends
  int frequency_ = 0;     // of the current sound; 0 while it is silent
  std::int64_t phase_ = 0;
  float level_ = 0;       // the wave's level before band-limiting
  float held_ = 0;        // the last sample, still open to edge corrections
  float correction_ = 0;  // edge corrections for the sample being made
  bool stopping_ = false;
  bool muted_ = false;
  float gain_ = 1;
};

template <class Next>
void ToneRenderer::render(std::span<float> out, Next&& next) {
  for (float& sample : out) {
    std::int64_t start = now_;
    std::int64_t endOfSample = now_ + timePerSample;
    correction_ = 0;
    if (stopping_) {
      stopping_ = false;
      playing_ = false;
      frequency_ = 0;
      step(-level_, 0.0);
    }
    std::int64_t t = start;
    for (;;) {
      if (!playing_) {
        Tone tone;
        if (!next(tone)) break;
        begin(tone, t, start);
      }
      std::int64_t until = end_ < endOfSample ? end_ : endOfSample;
      edges(t, until, start);
      t = until;
      if (t < end_) break;
      // The sound ends here; the next one follows without a gap.
      playing_ = false;
      Tone tone;
      if (next(tone)) {
        begin(tone, t, start);
      } else {
        frequency_ = 0;
        step(-level_, t, start);
        break;
      }
    }
    now_ = endOfSample;
    float made = level_ + correction_;
    float target = muted_ ? 0.0f : 1.0f;
    constexpr float fade = 1.0f / 240;
    if (gain_ < target) gain_ = gain_ + fade > target ? target : gain_ + fade;
    if (gain_ > target) gain_ = gain_ - fade < target ? target : gain_ - fade;
    sample = held_ * gain_;
    held_ = made;
  }
}

}  // namespace zq::host
