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
#include "host/picture_scale.h"

namespace zq::host::sdl {

// The window's icon: on X11 every size is offered to the window manager,
// elsewhere SDL is given the one nearest the size desktops mostly show.
void setWindowIcons(SDL_Window* window, std::span<const IconImage> icons);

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
  // Returns whether the sound is now muted.
  bool toggleMute();
  // While paused the sound fades out and the device's time stands still
  // with the game's; setClockOrigin before going on tells it the new origin.
  void setPaused(bool paused);
  // 0 to 100, 100 being the renderer's full amplitude; changes glide.
  void setVolume(int volume);

 private:
  bool openServer();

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

// The picture in the window's own surface, made on the processor: only
// the part a changed screen touches is made again and sent to the
// display, so a frame costs little even where there is no graphics chip.
class WindowPicture {
 public:
  WindowPicture(SDL_Window* window, bool squarePixels)
      : window_(window), squarePixels_(squarePixels) {}
  // Draws the frame and shows what changed.
  void show(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours);
  // Shows a black window.
  void blank();
  // The window lost what it showed: the next show() draws it all.
  void invalidate() { surface_ = nullptr; }

 private:
  SDL_Window* window_;
  bool squarePixels_;
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0;
  int surfaceH_ = 0;
  PictureScale scale_;
  std::vector<std::uint32_t> row_;
  std::vector<SDL_Rect> rects_;
};

// Real time in microseconds, from the machine's performance counter.
std::int64_t realUs();

}  // namespace zq::host::sdl
