/*
 * Computes the picture's rectangle and enlargement, steps the volume, words the notices and
 * filters out repeated frames. Only Title and ShownFrame keep state between calls. Title reads no
 * clock: callers pass the time in, and text() goes on showing a notice until expired() has cleared
 * it.
 */
#include "host/window_rules.h"

#include <algorithm>
#include <cmath>

namespace zq::host {

Placement placePicture(int outW, int outH, bool squarePixels) {
  const double height = shownHeight(squarePixels);
  // The tighter side sets the scale for both, which keeps the shape; the floor of 1 below stops a
  // zero-sized output giving an empty rectangle.
  const double fit = std::min(outW / double{screenWidth}, outH / height);
  const int w = std::max(1, static_cast<int>(std::lround(screenWidth * fit)));
  const int h = std::max(1, static_cast<int>(std::lround(height * fit)));
  return Placement{(outW - w) / 2, (outH - h) / 2, w, h};
}

int wholePixelFactor(int w, int h) {
  return std::max((w + screenWidth - 1) / screenWidth, (h + screenHeight - 1) / screenHeight);
}

int steppedVolume(int volume, WindowKey key) {
  const int by = key == WindowKey::louder ? volumeStep : key == WindowKey::softer ? -volumeStep : 0;
  return std::clamp(volume + by, 0, 100);
}

std::string volumeNotice(int volume, bool muted) {
  return "volume " + std::to_string(volume) + (muted ? ", muted" : "");
}

std::string muteNotice(bool muted) { return muted ? "muted" : "sound on"; }

void Title::notice(const std::string& text, std::int64_t nowUs) {
  notice_ = text;
  untilUs_ = nowUs + noticeUs;
}

bool Title::expired(std::int64_t nowUs) {
  if (untilUs_ == 0 || nowUs < untilUs_) return false;
  // Clearing the deadline makes this return true just once per notice.
  untilUs_ = 0;
  return true;
}

std::string Title::text(bool paused) const {
  if (paused) return "zq - paused";
  if (untilUs_ != 0) return "zq - " + notice_;
  return "zq";
}

bool ShownFrame::take(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) {
  // The stored copy is a whole screen, so a shorter frame never matches it and counts as new.
  if (!empty() && colours == colours_ && pixels.size() == pixels_.size() &&
      std::equal(pixels.begin(), pixels.end(), pixels_.begin())) {
    return false;
  }
  const std::size_t n =
      std::min<std::size_t>(pixels.size(), std::size_t{screenWidth} * screenHeight);
  pixels_.assign(std::size_t{screenWidth} * screenHeight, 0);
  std::copy_n(pixels.begin(), n, pixels_.begin());
  colours_ = colours;
  return true;
}

}  // namespace zq::host
