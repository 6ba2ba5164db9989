#pragma once
// The pieces of the SDL host: the window (sdl_host.cpp) owns SDL and the
// event pump, and hands sound and input to these two.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"

namespace zq::host::sdl {

// The sound device: renders tones on the game clock on the audio callback,
// fed by a lock-free single-producer single-consumer ring.
class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  // false when no sound device can be opened; the game then runs silently.
  bool open(std::string& error);
  // The real time (us, as `realUs`) at which the game clock stood at 0;
  // the callback maps the game clock onto its samples by it.
  void setClockOrigin(std::int64_t originUs);
  // Lag was written off: the origin moved `us` later, and the sounds on the
  // game clock move with it once.
  void writeOff(std::int64_t us);
  void queueSound(int frequency, int units, std::int64_t start);
  void clearSound(std::int64_t at);
  void toggleMute();
  // While paused the sound fades out and the device's time stands still
  // with the game's; setClockOrigin before going on tells it the new origin.
  void setPaused(bool paused);
  // 0 to 100, 100 being the renderer's full amplitude; changes glide.
  void setVolume(int volume);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where the player's controller mappings are kept, in the format of SDL's
// game controller database (whose lines count only with their platform):
// $XDG_CONFIG_HOME/zq/gamecontrollerdb.txt (or under ~/.config); empty when neither says where.
std::string controllerMappingFile();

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

// The picture in the window: the 320 x 200 frame enlarged by whole pixels
// on the processor into a streaming texture at least as large as its place
// in the window, and brought there, smoothed, in the renderer's one pass,
// in the 4:3 shape of the era's displays (or square pixels), letterboxed.
class Picture {
 public:
  Picture(SDL_Renderer* renderer, bool squarePixels)
      : renderer_(renderer), squarePixels_(squarePixels) {}
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  // Draws the frame and presents it.
  void show(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours);
  // Presents a black window.
  void blank();

 private:
  SDL_Rect destination(int outW, int outH) const;
  bool makeTexture(int k);

  SDL_Renderer* renderer_;
  bool squarePixels_;
  SDL_Texture* texture_ = nullptr;
  int k_ = 0;
  // What the texture holds, so that only the rows that changed are redone.
  std::vector<std::uint8_t> shown_;
  std::array<Rgb, 4> shownColours_{};
};

// Real time in microseconds, from the machine's performance counter.
std::int64_t realUs();

}  // namespace zq::host::sdl
