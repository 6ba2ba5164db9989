#pragma once
// Tones and music strings on the tone speaker, with the background queue
// modelled on the game clock.

#include <cstdint>
#include <string_view>

namespace zq::services {

struct Machine;

// One sound unit is 2048/1193180 s; 32 units make a clock tick.
inline constexpr int unitsPerTick = 32;

struct SoundState {
  bool background = false;  // play mode: foreground at program start
  int tempo = 120;
  int noteLength = 4;
  // The queue on the game clock is the sound helper's own (see sound.cpp).
};

void playTone(Machine& m, int frequency, double ticks);
void playMusic(Machine& m, std::string_view music);

}  // namespace zq::services
