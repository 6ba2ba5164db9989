#pragma once
// The 320 x 200 screen brought to its place in the window on the
// processor: enlarged by whole pixels to at least the place's size, then
// smoothed down to it (bilinear, as a renderer's linear filter does), so
// that no row comes out thicker than its neighbour. Only the part of the
// place that a changed screen pixel touches is made again.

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

  // The part of the place that changed: columns [x0, x1), rows [y0, y1).
  struct Region {
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    bool empty() const { return x0 == x1 || y0 == y1; }
    bool operator==(const Region&) const = default;
  };
  // Takes a new screen; returns the parts of the place that changed, one
  // for each band of changed screen rows (all of it after a resize or a
  // change of colours), valid until the next update.
  std::span<const Region> update(std::span<const std::uint8_t> pixels,
                                 const std::array<Rgb, 4>& colours);
  // Columns [x0, x0 + out.size()) of row y of the place, as 0x00RRGGBB.
  void row(int y, int x0, std::span<std::uint32_t> out) const;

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
  std::vector<Region> changed_;
};

}  // namespace zq::host
