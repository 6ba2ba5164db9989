#pragma once
// The tone speaker's sound, sample by sample: a square wave per tone, its
// edges band-limited so that they do not alias or click, each tone placed
// on the game clock. Pure arithmetic on one thread, no device and no
// locks: the SDL audio callback drives it through a ring, a browser's
// audio worklet can drive it directly, and tests drive it by hand.
//
// The renderer keeps a mapping from its samples to the game clock. A tone
// that starts at game time t sounds in the sample where the game clock
// stands at t + latency, so back-to-back tones join without a gap and a
// tone after a silence starts on time to the sample.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zq::host {

struct Tone {
  int frequency = 0;       // Hz; 0 is a silence
  int units = 0;           // sound units of 2048/1193180 s
  std::int64_t start = 0;  // on the game clock, in sound time (soundTimePerUs a microsecond)
};

class ToneRenderer {
 public:
  static constexpr int sampleRate = 48'000;
  // Time is counted in steps of 1/357,954,000,000 s: a whole number of them
  // makes one sample, one sound unit, one step of the game's sound time and
  // one microsecond, so every start and length is exact.
  static constexpr std::int64_t timePerSample = 7'457'375;
  static constexpr std::int64_t timePerUnit = std::int64_t{2048} * 300'000;
  static constexpr std::int64_t timePerSoundTime = 6;
  static constexpr std::int64_t timePerUs = 357'954;
  static constexpr float amplitude = 0.5f;
  // Tones waiting to start; the game never has more than 257 queued.
  static constexpr std::size_t capacity = 1024;
  // The game clock standing this far from the samples over the last few
  // follow() calls (a device that lost time) moves the mapping there.
  static constexpr std::int64_t reanchorUs = 50'000;
  static constexpr std::size_t reanchorCalls = 4;
  // A smaller, lasting difference (the device's crystal against the
  // machine's clock, a lost buffer) is taken up in a silence once it
  // reaches this over a whole window of follow() calls.
  static constexpr std::int64_t driftUs = 500;
  static constexpr std::size_t driftWindow = 32;

  explicit ToneRenderer(std::int64_t latencyUs = 0) : latency_(latencyUs * timePerUs) {}

  // Queues a tone behind those already queued, which start no later. false
  // when the queue is full: the tone is dropped.
  bool add(const Tone& tone);
  // Silencing at game time `at` (sound time): the tone sounding then stops
  // there, and every tone queued before this call is cut off there too.
  void clear(std::int64_t at);
  // Where the game clock stands (sound time) as the next sample is made.
  // The first call sets the mapping; later ones keep it in step.
  void follow(std::int64_t gameNow);
  // The game clock was moved by `by` (sound time) against real time, as
  // when lag is written off: the mapping moves with it at once, exactly.
  void shift(std::int64_t by);
  // Fills `out` with the next samples; silence until follow() was called.
  void render(std::span<float> out);

  // Muting fades the output out over a few milliseconds, and back in.
  void setMuted(bool muted) { muted_ = muted; }
  // The loudness, 0 to 1 of `amplitude`; a change glides as muting fades.
  void setVolume(float volume) { volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume; }
  // Nothing sounding and nothing waiting.
  bool idle() const { return !playing_ && count_ == 0; }

 private:
  struct Scheduled {
    int frequency = 0;
    std::int64_t start = 0;  // renderer time
    std::int64_t end = 0;
  };

  // One cycle of the wave in phase steps: the phase advances by the
  // frequency for every step of time, so it stays exact too.
  static constexpr std::int64_t cycle = timePerSample * sampleRate;
  static constexpr std::int64_t halfCycle = cycle / 2;

  Scheduled& front() { return queue_[first_]; }
  void popFront() {
    first_ = (first_ + 1) % capacity;
    --count_;
  }
  void move(std::int64_t by);
  void renderSample(float& sample);
  void begin(const Scheduled& tone, std::int64_t at, std::int64_t sampleStart);
  void edges(std::int64_t from, std::int64_t to, std::int64_t sampleStart);
  void step(float height, std::int64_t at, std::int64_t sampleStart);
  void step(float height, double position);
  bool silentFor(std::int64_t length) const;
  static bool audible(int frequency) { return frequency > 0 && frequency < sampleRate / 2; }

  std::int64_t latency_;
  std::array<Scheduled, capacity> queue_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;

  // The game time, minus the latency, of the next sample: the renderer's
  // own timeline. The mapping is set by the first follow().
  std::int64_t now_ = 0;
  bool anchored_ = false;
  // The differences the last follow() calls saw. A call comes late now
  // and then, never early, so the smallest is the device's true position.
  std::array<std::int64_t, driftWindow> offs_{};
  std::size_t calls_ = 0;

  bool playing_ = false;
  std::int64_t end_ = 0;  // when the current tone ends
  int frequency_ = 0;     // of the current tone; 0 while it is silent
  std::int64_t phase_ = 0;
  float level_ = 0;       // the wave's level before band-limiting
  float held_ = 0;        // the last sample, still open to edge corrections
  float correction_ = 0;  // edge corrections for the sample being made
  bool muted_ = false;
  float volume_ = 1;
  float gain_ = 1;
};

}  // namespace zq::host
