#include <algorithm>
#include <cstring>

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

void enlargeFrame(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours, int k,
                  std::span<std::uint32_t> out, std::size_t pitch) {
  const std::array<std::uint32_t, 4> words = colourWords(colours);
  const auto times = static_cast<std::size_t>(k);
  const std::size_t width = screenWidth * times;
  const std::size_t rows = pixels.size() / screenWidth;
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint32_t* row = out.data() + y * times * pitch;
    const std::uint8_t* from = pixels.data() + y * screenWidth;
    for (std::size_t x = 0; x < screenWidth; ++x) {
      std::fill_n(row + x * times, times, words[from[x] & 3U]);
    }
    // The other rows of this pixel row are copies of the first.
    for (std::size_t r = 1; r < times; ++r) {
      std::memcpy(row + r * pitch, row, width * sizeof(std::uint32_t));
    }
  }
}

}  // namespace zq::host
