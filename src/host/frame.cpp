/*
 * Converts colour numbers to 32-bit pixels by building the four possible words first, then looking
 * up each pixel.
 */
#include <algorithm>

#include "host/host.h"

namespace zq::host {

namespace {

std::array<std::uint32_t, 4> colourWords(const std::array<Rgb, 4>& colours, PixelOrder order) {
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Rgb& c = colours[i];
    const bool argb = order == PixelOrder::argb;
    // Only red and blue trade places between the orders: pure red is 0xFFFF0000 as argb and
    // 0xFF0000FF as rgbaBytes.
    words[i] = 0xFF000000U | (std::uint32_t{argb ? c.r : c.b} << 16U) | (std::uint32_t{c.g} << 8U) |
               std::uint32_t{argb ? c.b : c.r};
  }
  return words;
}

}  // namespace

void convertFrame(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours,
                  std::span<std::uint32_t> out, PixelOrder order) {
  const std::array<std::uint32_t, 4> words = colourWords(colours, order);
  const std::size_t n = std::min(pixels.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = words[pixels[i] & 3U];
}

}  // namespace zq::host
