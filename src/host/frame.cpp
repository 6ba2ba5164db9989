#include <algorithm>

#include "host/host.h"

namespace zq::host {

namespace {

std::array<std::uint32_t, 4> colourWords(const std::array<Rgb, 4>& colours) {
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = 0xFF000000U | (std::uint32_t{colours[i].r} << 16U) |
               (std::uint32_t{colours[i].g} << 8U) | std::uint32_t{colours[i].b};
  }
  return words;
}

}  // namespace

void convertFrame(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours,
                  std::span<std::uint32_t> out) {
  const std::array<std::uint32_t, 4> words = colourWords(colours);
  const std::size_t n = std::min(pixels.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = words[pixels[i] & 3U];
}

}  // namespace zq::host
