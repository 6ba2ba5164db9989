#pragma once
// Tones and music strings on the tone speaker, with the background queue
// modelled on the game clock.

#include <cstdint>
#include <deque>
#include <string_view>

namespace zq::services {

struct Machine;

// One sound unit is 2048/1193180 s; 32 units make a clock tick.
inline constexpr int unitsPerTick = 32;

// Sound times are counted in steps of 1/59,659,000,000 s, a common divisor
// of the game clock's microsecond and the timer's 1/1193180 s count, so
// every start and end is exact and nothing drifts over a long run.
inline constexpr std::int64_t soundTimePerUs = 59'659;
inline constexpr std::int64_t soundTimePerTimerCount = 50'000;
inline constexpr std::int64_t soundTimePerUnit = 2048 * soundTimePerTimerCount;

// The background queue holds at most this many sounds.
inline constexpr std::size_t soundQueueCapacity = 256;

struct QueuedSound {
  int frequency = 0;  // Hz; 0 is a silence
  int units = 0;
  std::int64_t start = 0;  // sound time
  std::int64_t end = 0;
  bool logged = false;  // its line is in the sound log
};

struct SoundState {
  bool background = false;  // play mode: foreground at program start
  int tempo = 120;
  int noteLength = 4;
  // Sounds that have not ended yet, oldest first; the front one is playing
  // once the clock has reached its start.
  std::deque<QueuedSound> queue;
  // When the last queued sound ends (or ended): the next one starts here,
  // or now if that has passed.
  std::int64_t queueEnd = 0;
};

// A frequency of at least 37 Hz for 0 <= ticks < 65536 clock ticks; a length
// that rounds to 0 units silences the speaker and empties the queue.
void playTone(Machine& m, int frequency, double ticks);
void playMusic(Machine& m, std::string_view music);

// The frequency in Hz of note 1..84 of a music string.
int noteFrequency(int note);

}  // namespace zq::services
