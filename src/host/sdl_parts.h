#pragma once
// The pieces of the SDL host: the window (sdl_host.cpp) owns SDL and the
// event pump, and hands sound and input to these two.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace zq::host::sdl {

// The sound device: renders queued tones on the audio callback, fed by a
// lock-free single-producer single-consumer ring.
class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  // false when no sound device can be opened; the game then runs silently.
  bool open(std::string& error);
  void queueSound(int frequency, int units);
  void clearSound();
  void toggleMute();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Keys and controllers: turns SDL events into the game's input events.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  void open();
  // Appends the game's events for `event`; false when it is not input.
  bool handle(const SDL_Event& event, std::vector<Event>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zq::host::sdl
