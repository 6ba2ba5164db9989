#pragma once
// What every window of the game does alike, the desktop's and the page's:
// where the picture goes and how it is enlarged, the title with its
// notices, the volume keys, and which frames are worth drawing.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keys.h"

namespace zq::host {

// Each pixel of the era's displays was 1.2 times as high as it was wide.
inline constexpr double pixelAspect = 1.2;

// The screen's height as shown, in widths of its pixels.
inline double shownHeight(bool squarePixels) {
  return squarePixels ? screenHeight : screenHeight * pixelAspect;
}

// A rectangle of the output, in its pixels.
struct Placement {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Placement&) const = default;
};

// Where the picture goes in an output of outW x outH: as large as fits, in
// its shape, centred; the rest of the output is the letterbox.
Placement placePicture(int outW, int outH, bool squarePixels);

// The screen is enlarged by whole pixels, k times each way, to at least
// w x h, and then smoothed down to it: the smallest such k.
int wholePixelFactor(int w, int h);

// Ctrl+Up and Ctrl+Down change the volume (0 to 100) by this much.
inline constexpr int volumeStep = 10;
// The volume after a louder or softer key.
int steppedVolume(int volume, WindowKey key);
// What the title says after a volume key, and after the mute key.
std::string volumeNotice(int volume, bool muted);
std::string muteNotice(bool muted);

// The window's title: "zq", with the pause or the latest notice beside it;
// a notice stays for a few seconds.
class Title {
 public:
  static constexpr std::int64_t noticeUs = 3'000'000;
  void notice(const std::string& text, std::int64_t nowUs);
  // true when the notice has just run out and the title must be shown again.
  bool expired(std::int64_t nowUs);
  std::string text(bool paused) const;

 private:
  std::string notice_;
  std::int64_t untilUs_ = 0;  // 0 when no notice is shown
};

// The game's newest frame, as a host keeps it: the game may show the same
// frame again, which is not worth drawing.
class ShownFrame {
 public:
  // Takes the game's frame; false when it is the one already taken.
  bool take(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours);
  bool empty() const { return pixels_.empty(); }
  // Always a whole screen, however short the game's frame was.
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  const std::array<Rgb, 4>& colours() const { return colours_; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb, 4> colours_{};
};

}  // namespace zq::host
