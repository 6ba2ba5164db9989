#include "services/screen.h"

#include <algorithm>
#include <cstdlib>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

constexpr std::array<host::Rgb, 16> standardColours{{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

// Colours 1 to 3 of each palette, as standard colour numbers, normal set;
// the bright set is the same colours with the intensity bit (+8).
constexpr std::array<std::array<int, 3>, 2> paletteColours{{
    {2, 4, 6},  // green, red, brown
    {3, 5, 7},  // cyan, magenta, light grey
}};

}  // namespace

host::Rgb displayColour(int colourIndex) {
  return standardColours[static_cast<std::size_t>(std::clamp(colourIndex, 0, 15))];
}

std::array<host::Rgb, 4> displayColours(int background, int palette) {
  int bright = background >= 8 ? 8 : 0;
  const auto& set = paletteColours[palette == 0 ? 0 : 1];
  return {displayColour(background), displayColour(set[0] + bright), displayColour(set[1] + bright),
          displayColour(set[2] + bright)};
}

void setScreenMode(Machine& m) { clearScreen(m); }

void setColours(Machine& m, int background, int palette) {
  if (background < 0 || background > 15) {
    detail::invalid("setColours", "background " + std::to_string(background) + " is not 0 to 15");
  }
  if (palette < 0 || palette > 1) {
    detail::invalid("setColours", "palette " + std::to_string(palette) + " is not 0 or 1");
  }
  m.screen.background = background;
  m.screen.palette = palette;
  m.screen.changed = true;
}

void clearScreen(Machine& m) {
  Screen& s = m.screen;
  s.pixels.fill(0);
  s.cursorRow = 1;
  s.cursorColumn = 1;
  s.lastX = 160;
  s.lastY = 100;
  s.changed = true;
}

void locate(Machine& m, int row, int column) {
  if (row < 1 || row > textRows) {
    detail::invalid("locate", "row " + std::to_string(row) + " is not 1 to 25");
  }
  if (column < 1 || column > textColumns) {
    detail::invalid("locate", "column " + std::to_string(column) + " is not 1 to 40");
  }
  m.screen.cursorRow = row;
  m.screen.cursorColumn = column;
}

void locate(Machine& m, int row, int column, int /*cursorVisible*/, int /*firstScanLine*/,
            int /*lastScanLine*/) {
  // The cursor is never shown on the graphics screen, so its shape changes nothing.
  locate(m, row, column);
}

int pixelAt(const Screen& s, int x, int y) {
  if (!detail::onScreen(x, y)) return 0;
  return s.pixels[detail::pixelIndex(x, y)];
}

void detail::line(Screen& s, int x1, int y1, int x2, int y2, int colour) {
  bool xMajor =
      std::abs(static_cast<long long>(x2) - x1) >= std::abs(static_cast<long long>(y2) - y1);
  long long a1 = xMajor ? x1 : y1;  // major axis
  long long b1 = xMajor ? y1 : x1;  // minor axis
  long long a2 = xMajor ? x2 : y2;
  long long b2 = xMajor ? y2 : x2;
  if (a2 < a1) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  long long n = a2 - a1;
  long long db = b2 - b1;
  long long limit = xMajor ? screenWidth : screenHeight;
  long long first = std::max(0LL, -a1);
  long long last = std::min(n, limit - 1 - a1);
  for (long long i = first; i <= last; ++i) {
    long long b = b1;
    if (n > 0) {
      // The nearest pixel to the exact line, halves rounded upwards.
      long long num = 2 * i * db + n;
      long long den = 2 * n;
      long long q = num / den;
      if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
      b += q;
    }
    long long a = a1 + i;
    if (xMajor) {
      plot(s, static_cast<int>(a), static_cast<int>(b), colour);
    } else {
      plot(s, static_cast<int>(b), static_cast<int>(a), colour);
    }
  }
}

}  // namespace zq::services
