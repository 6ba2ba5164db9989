// Capture of a screen rectangle into a sprite store, and its placement by
// exclusive-or.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

constexpr std::size_t headerBytes = 4;

std::size_t rowBytes(long long widthBits) { return static_cast<std::size_t>((widthBits + 7) / 8); }

void putWord(std::span<std::uint8_t> store, std::size_t at, unsigned value) {
  store[at] = static_cast<std::uint8_t>(value & 0xFF);
  store[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

unsigned getWord(std::span<const std::uint8_t> image, std::size_t at) {
  return image[at] | static_cast<unsigned>(image[at + 1]) << 8;
}

}  // namespace

void captureImage(Machine& m, int x1, int y1, int x2, int y2, std::span<std::uint8_t> store) {
  Screen& s = m.screen;
  int left = std::min(x1, x2);
  int top = std::min(y1, y2);
  long long width = std::abs(static_cast<long long>(x2) - x1) + 1;
  long long height = std::abs(static_cast<long long>(y2) - y1) + 1;
  long long widthBits = 2 * width;
  if (widthBits > 0xFFFF || height > 0xFFFF) {
    detail::invalid("captureImage", "rectangle too large");
  }
  std::size_t bytesPerRow = rowBytes(widthBits);
  std::size_t needed = headerBytes + bytesPerRow * static_cast<std::size_t>(height);
  if (store.size() < needed) {
    detail::invalid("captureImage", "store of " + std::to_string(store.size()) +
                                        " bytes too small for " + std::to_string(needed));
  }
  putWord(store, 0, static_cast<unsigned>(widthBits));
  putWord(store, 2, static_cast<unsigned>(height));
  std::fill(store.begin() + headerBytes, store.begin() + static_cast<std::ptrdiff_t>(needed),
            std::uint8_t{0});
  for (int row = 0; row < height; ++row) {
    std::uint8_t* out = &store[headerBytes + bytesPerRow * static_cast<std::size_t>(row)];
    for (int col = 0; col < width; ++col) {
      auto colour = static_cast<unsigned>(pixelAt(s, left + col, top + row));
      out[col / 4] = static_cast<std::uint8_t>(out[col / 4] | colour << (6 - 2 * (col % 4)));
    }
  }
  s.lastX = x2;
  s.lastY = y2;
}

void placeImage(Machine& m, int x, int y, std::span<const std::uint8_t> image) {
  if (image.size() < headerBytes) detail::invalid("placeImage", "image without its header");
  unsigned widthBits = getWord(image, 0);
  int width = static_cast<int>(widthBits / 2);
  int height = static_cast<int>(getWord(image, 2));
  std::size_t bytesPerRow = rowBytes(widthBits);
  if (image.size() < headerBytes + bytesPerRow * static_cast<std::size_t>(height)) {
    detail::invalid("placeImage", "image shorter than its header says");
  }
  long long right = static_cast<long long>(x) + width - 1;
  long long bottom = static_cast<long long>(y) + height - 1;
  if (right < 0 || right >= screenWidth || bottom < 0 || bottom >= screenHeight) {
    detail::invalid("placeImage", "lower-right pixel (" + std::to_string(right) + ", " +
                                      std::to_string(bottom) + ") off the screen");
  }
  Screen& s = m.screen;
  // Pixels left of or above the screen are not drawn.
  int firstCol = std::max(0, -x);
  int firstRow = std::max(0, -y);
  for (int row = firstRow; row < height; ++row) {
    const std::uint8_t* in = &image[headerBytes + bytesPerRow * static_cast<std::size_t>(row)];
    for (int col = firstCol; col < width; ++col) {
      s.pixels[detail::pixelIndex(x + col, y + row)] ^=
          static_cast<std::uint8_t>((in[col / 4] >> (6 - 2 * (col % 4))) & 3);
    }
  }
  s.changed = true;
  s.lastX = x;
  s.lastY = y;
}

}  // namespace zq::services
