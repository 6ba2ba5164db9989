#pragma once
// Pixel-level helpers shared by the screen's drawing operations.

#include <string>
#include <string_view>

#include "services/errors.h"
#include "services/screen.h"

namespace zq::services::detail {

inline bool onScreen(int x, int y) {
  return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
}

inline constexpr std::size_t pixelCount = std::size_t{screenWidth} * screenHeight;

// Where the pixel (x, y) of the screen is kept; both within the screen.
inline std::size_t pixelIndex(int x, int y) {
  return static_cast<std::size_t>(y) * screenWidth + static_cast<std::size_t>(x);
}

// Sets a pixel; pixels off the screen are clipped.
inline void plot(Screen& s, int x, int y, int colour) {
  if (!onScreen(x, y)) return;
  s.pixels[pixelIndex(x, y)] = static_cast<std::uint8_t>(colour);
  s.changed = true;
}

[[noreturn]] inline void invalid(std::string_view operation, std::string_view what) {
  fail(errorInvalidArgument, std::string(operation) + ": " + std::string(what));
}

inline void checkColour(std::string_view operation, int colour) {
  if (colour < 0 || colour > 3) {
    invalid(operation, "colour " + std::to_string(colour) + " is not 0 to 3");
  }
}

// The straight line between two points, both ends included, clipped to the
// screen. The same pixels are set whichever end it is drawn from.
void line(Screen& s, int x1, int y1, int x2, int y2, int colour);

}  // namespace zq::services::detail
