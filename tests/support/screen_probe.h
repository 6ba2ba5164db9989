#pragma once
// Reading the screen back in tests: text cells, cube faces, sprite stores.

#include <cstdint>
#include <span>
#include <string>

#include "services/screen.h"

namespace zq::testing {

// The character whose glyph fills the cell exactly (colour 3 on colour 0),
// '?' when no printable character matches.
inline char cellAt(const services::Screen& s, int row, int column) {
  const int x0 = 8 * (column - 1);
  const int y0 = 8 * (row - 1);
  for (int c = 32; c < 127; ++c) {
    const auto& g = services::glyph(static_cast<unsigned char>(c));
    bool same = true;
    for (int j = 0; j < 8 && same; ++j) {
      for (int i = 0; i < 8 && same; ++i) {
        const bool ink = ((g[static_cast<std::size_t>(j)] >> (7 - i)) & 1) != 0;
        same = services::pixelAt(s, x0 + i, y0 + j) == (ink ? 3 : 0);
      }
    }
    if (same) return static_cast<char>(c);
  }
  return '?';
}

inline std::string textAt(const services::Screen& s, int row, int column, int length) {
  std::string text;
  for (int k = 0; k < length; ++k) text += cellAt(s, row, column + k);
  return text;
}

// The text of a whole row with its trailing blanks removed.
inline std::string rowText(const services::Screen& s, int row) {
  std::string text = textAt(s, row, 1, services::textColumns);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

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

}  // namespace zq::testing
