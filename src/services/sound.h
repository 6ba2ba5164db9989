#pragma once
// Tones and music strings on the tone speaker, with the background queue
// modelled on the game clock.

#include <array>
#include <cstddef>
#include <cstdint>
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

// The background queue holds at most this many sounds waiting to start;
// the one playing has left it.
inline constexpr std::size_t soundQueueCapacity = 256;
// The sounds kept: those waiting and the one playing.
inline constexpr std::size_t soundSlots = soundQueueCapacity + 1;

struct QueuedSound {
  int frequency = 0;  // Hz; 0 is a silence
  int units = 0;
  std::int64_t start = 0;  // sound time
  std::int64_t end = 0;
  bool logged = false;  // its line is in the sound log
};

// The sounds that have not ended, oldest first, in a ring of fixed size:
// queueing a sound never takes new storage.
class SoundQueue {
 public:
  template <class Sound>
  class Iterator {
   public:
    Iterator(Sound* slots, std::size_t first, std::size_t i)
        : slots_(slots), first_(first), i_(i) {}
    Sound& operator*() const { return slots_[(first_ + i_) % soundSlots]; }
    Sound* operator->() const { return &**this; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }

   private:
    Sound* slots_;
    std::size_t first_;
    std::size_t i_;
  };

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // Sound i of the queue, 0 the oldest.
  QueuedSound& operator[](std::size_t i) { return slots_[(first_ + i) % soundSlots]; }
  const QueuedSound& operator[](std::size_t i) const { return slots_[(first_ + i) % soundSlots]; }
  QueuedSound& front() { return (*this)[0]; }
  const QueuedSound& front() const { return (*this)[0]; }
  QueuedSound& back() { return (*this)[count_ - 1]; }
  const QueuedSound& back() const { return (*this)[count_ - 1]; }
  // The caller keeps the queue below its slots.
  void push_back(const QueuedSound& s) {
    slots_[(first_ + count_) % soundSlots] = s;
    ++count_;
  }
  void pop_front() {
    first_ = (first_ + 1) % soundSlots;
    --count_;
  }
  void clear() { count_ = 0; }
  Iterator<QueuedSound> begin() { return {slots_.data(), first_, 0}; }
  Iterator<QueuedSound> end() { return {slots_.data(), first_, count_}; }
  Iterator<const QueuedSound> begin() const { return {slots_.data(), first_, 0}; }
  Iterator<const QueuedSound> end() const { return {slots_.data(), first_, count_}; }

 private:
  std::array<QueuedSound, soundSlots> slots_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

struct SoundState {
  bool background = false;  // play mode: foreground at program start
  int tempo = 120;
  int noteLength = 4;
  // Sounds that have not ended yet, oldest first; the front one is playing
  // once the clock has reached its start.
  SoundQueue queue;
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
