#pragma once
// Reading the screen back in tests: text cells, cube faces, sprite stores.

#include <cstdint>
#include <span>
#include <string>

#include "screen_text.h"
#include "services/screen.h"

namespace zq::testing {

// Points well inside the three faces of the cube whose top vertex is (px, py).
struct FaceColours {
  int left;
  int right;
  int top;
  bool operator==(const FaceColours&) const = default;
};

inline FaceColours faceColours(const services::Screen& s, int px, int py) {
  return {services::pixelAt(s, px - 8, py + 14), services::pixelAt(s, px + 8, py + 14),
          services::pixelAt(s, px, py + 7)};
}

inline int imageWidthField(std::span<const std::uint8_t> image) {
  return image[0] | (image[1] << 8);
}
inline int imageHeightField(std::span<const std::uint8_t> image) {
  return image[2] | (image[3] << 8);
}

// Pixel (x, y) of a captured image, counted from its top left corner.
inline int imagePixel(std::span<const std::uint8_t> image, int x, int y) {
  const int rowBytes = (imageWidthField(image) + 7) / 8;
  const std::uint8_t byte = image[static_cast<std::size_t>(4 + y * rowBytes + x / 4)];
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

inline int imageWidthField(const services::SpriteImage& image) {
  return imageWidthField(image.bytes());
}
inline int imageHeightField(const services::SpriteImage& image) {
  return imageHeightField(image.bytes());
}
inline int imagePixel(const services::SpriteImage& image, int x, int y) {
  return imagePixel(image.bytes(), x, y);
}

}  // namespace zq::testing
