#pragma once
// The 320 x 200 screen brought to its place in the window on the
// processor: enlarged by whole pixels to at least the place's size, then
// smoothed down to it (bilinear, as a renderer's linear filter does), so
// that no row comes out thicker than its neighbour. Only the rows of the
// place that a changed screen row touches are made again.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/host.h"

namespace zq::host {

class PictureScale {
 public:
  // A place of w x h pixels (each at least 1).
  void resize(int w, int h);
  int width() const { return width_; }
  int height() const { return height_; }

  // Takes a new screen; returns the range [first, end) of the place's rows
  // that changed (all of them after a resize or a change of colours).
  std::array<int, 2> update(std::span<const std::uint8_t> pixels,
                            const std::array<Rgb, 4>& colours);
  // Row y of the place as 0x00RRGGBB words.
  void row(int y, std::span<std::uint32_t> out) const;

 private:
  struct Tap {
    int a = 0;       // the nearer source pixel
    int b = 0;       // the next one
    unsigned w = 0;  // b's weight, 0 to 256
  };
  static std::vector<Tap> taps(int size, int source, int k);

  int width_ = 0;
  int height_ = 0;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint8_t> shown_;
  std::array<Rgb, 4> colours_{};
  std::vector<std::uint32_t> smoothed_;  // each screen row, smoothed across
};

}  // namespace zq::host
