#include "shell/icon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "board/board.h"
#include "play/game.h"
#include "services/screen.h"

namespace zq::shell {
namespace {

// Samples taken across each icon pixel, in each direction, when QUIB has to
// be drawn smaller than his own pixels.
constexpr int samples = 8;

}  // namespace

Icon drawIcon(int size) {
  auto g = std::make_unique<Game>();
  board::readBoardTables(*g);
  board::drawPieces(*g);
  services::clearScreen(g->m);
  services::placeImage(g->m, 0, 0, g->heroImage);

  // QUIB's own extent inside the captured rectangle.
  int left = services::screenWidth;
  int top = services::screenHeight;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      if (services::pixelAt(g->m.screen, x, y) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  const int width = right - left + 1;
  const int height = bottom - top + 1;

  // The background around him is transparent; the gaps of his face, which
  // it does not reach, stay the black they are in the game.
  std::vector<bool> outside(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                            false);
  auto index = [width](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  };
  std::vector<int> todo;
  auto reach = [&](int x, int y) {
    const std::size_t at = index(x, y);
    if (outside[at] || services::pixelAt(g->m.screen, left + x, top + y) != 0) return;
    outside[at] = true;
    todo.push_back(y * width + x);
  };
  for (int x = 0; x < width; ++x) reach(x, 0), reach(x, height - 1);
  for (int y = 0; y < height; ++y) reach(0, y), reach(width - 1, y);
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    const int x = at % width;
    const int y = at / width;
    if (x > 0) reach(x - 1, y);
    if (x + 1 < width) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < height) reach(x, y + 1);
  }
  const int side = std::max(width, height) + 2;  // a pixel of margin all round
  const auto colours = services::displayColours(0, 1);

  // Whole icon pixels to each of QUIB's where that fills most of the icon,
  // so that he stays sharp; otherwise each icon pixel averages what it covers.
  const int scale = size / side;
  const bool sharp = scale >= 1 && 4 * scale * side >= 3 * size;
  const double step = sharp ? 1.0 / scale : static_cast<double>(side) / size;
  // Sharp, he starts on a whole icon pixel.
  const int sharpX = (size - scale * width) / 2;
  const int sharpY = (size - scale * height) / 2;
  const double offsetX = sharp ? sharpX : (size - width / step) / 2;
  const double offsetY = sharp ? sharpY : (size - height / step) / 2;
  const int perPixel = sharp ? 1 : samples;

  Icon icon{size, std::vector<std::uint8_t>(4 * static_cast<std::size_t>(size) *
                                            static_cast<std::size_t>(size))};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int r = 0;
      int gr = 0;
      int b = 0;
      int covered = 0;
      for (int j = 0; j < perPixel; ++j) {
        for (int i = 0; i < perPixel; ++i) {
          const double px = x - offsetX + (i + 0.5) / perPixel;
          const double py = y - offsetY + (j + 0.5) / perPixel;
          const int sx = static_cast<int>(std::floor(px * step));
          const int sy = static_cast<int>(std::floor(py * step));
          if (px < 0 || py < 0 || sx >= width || sy >= height) continue;
          if (outside[index(sx, sy)]) continue;
          const int colour = services::pixelAt(g->m.screen, left + sx, top + sy);
          const host::Rgb c = colours[static_cast<std::size_t>(colour)];
          r += c.r;
          gr += c.g;
          b += c.b;
          ++covered;
        }
      }
      const auto at = 4U * static_cast<std::size_t>(y * size + x);
      if (covered == 0) continue;
      icon.rgba[at] = static_cast<std::uint8_t>((r + covered / 2) / covered);
      icon.rgba[at + 1] = static_cast<std::uint8_t>((gr + covered / 2) / covered);
      icon.rgba[at + 2] = static_cast<std::uint8_t>((b + covered / 2) / covered);
      icon.rgba[at + 3] = static_cast<std::uint8_t>((255 * covered + perPixel * perPixel / 2) /
                                                    (perPixel * perPixel));
    }
  }
  return icon;
}

}  // namespace zq::shell
