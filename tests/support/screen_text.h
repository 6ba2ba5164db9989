#pragma once
// Reads the text grid back from the screen's pixels, cell by cell, by
// matching each 8 x 8 cell against the character set. A cell reads as a
// character only when its glyph is there in colour 3 on colour 0, as text
// is written; a cell that matches no character reads as '\x7f'.

#include <array>
#include <cstdint>
#include <string>

#include "services/screen.h"

namespace zq::testing {

inline char cellAt(const services::Screen& s, int row, int column) {
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * 8;
  std::array<std::uint8_t, 8> bits{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int colour = services::pixelAt(s, x0 + x, y0 + y);
      if (colour != 0 && colour != 3) return '\x7f';
      if (colour == 3) bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  for (int c = 32; c < 127; ++c) {
    if (services::glyph(static_cast<unsigned char>(c)) == bits) return static_cast<char>(c);
  }
  return '\x7f';
}

// The text of a row from `column` on, `length` cells, or to the end of the
// row with its trailing blanks dropped when `length` is 0.
inline std::string rowText(const services::Screen& s, int row, int column = 1, int length = 0) {
  std::string text;
  const int last = length == 0 ? services::textColumns : column + length - 1;
  for (int c = column; c <= last; ++c) text += cellAt(s, row, c);
  if (length == 0) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `length` cells of a row from `column` on, blanks included.
inline std::string textAt(const services::Screen& s, int row, int column, int length) {
  return rowText(s, row, column, length);
}

}  // namespace zq::testing
