#pragma once
// Helpers for the screen tests: a fresh machine and readable pixel checks.

#include <memory>
#include <string>

#include "services/errors.h"
#include "services/machine.h"

namespace zq::services::testing {

inline std::unique_ptr<Machine> freshScreen() {
  auto m = std::make_unique<Machine>();
  setScreenMode(*m);
  return m;
}

// The number of pixels of a colour in the rectangle (both corners included).
inline int countColour(const Screen& s, int colour, int x1 = 0, int y1 = 0,
                       int x2 = screenWidth - 1, int y2 = screenHeight - 1) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += pixelAt(s, x, y) == colour ? 1 : 0;
  }
  return n;
}

// The text a cell shows, read back through the character set; '?' when the
// cell matches no glyph.
inline char cellText(const Screen& s, int row, int column) {
  for (int c = 32; c < 127; ++c) {
    const auto& g = glyph(static_cast<unsigned char>(c));
    bool same = true;
    for (int y = 0; y < 8 && same; ++y) {
      for (int x = 0; x < 8 && same; ++x) {
        int want = (g[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0 ? 3 : 0;
        same = pixelAt(s, (column - 1) * 8 + x, (row - 1) * 8 + y) == want;
      }
    }
    if (same) return static_cast<char>(c);
  }
  return '?';
}

inline std::string rowText(const Screen& s, int row, int fromColumn = 1, int toColumn = 40) {
  std::string out;
  for (int c = fromColumn; c <= toColumn; ++c) out += cellText(s, row, c);
  return out;
}

// Runs the call and returns the error number it failed with (0 if none).
template <typename F>
int errorOf(F&& call) {
  try {
    call();
  } catch (const ServiceError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace zq::services::testing
