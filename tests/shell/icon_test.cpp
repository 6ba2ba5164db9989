#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "play/game.h"
#include "services/png.h"
#include "services/screen.h"

namespace zq {
namespace {

// The desktop icon is QUIB as the game draws him, in the colours the game
// starts with, scaled up with square pixels and centred on the background.
// ZQ_UPDATE_GOLDEN=1 writes the icons afresh from the game's drawing.
services::RgbImage quibIcon(int size) {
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
  const int side = std::max(width, height) + 2;  // a pixel of margin all round
  const int scale = size / side;
  const int offsetX = (size - scale * width) / 2;
  const int offsetY = (size - scale * height) / 2;
  const auto colours = services::displayColours(0, 1);

  services::RgbImage icon{size, size, std::vector<std::uint8_t>(3U * size * size)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = x - offsetX;
      const int sy = y - offsetY;
      int colour = 0;
      if (sx >= 0 && sy >= 0 && sx < scale * width && sy < scale * height) {
        colour = services::pixelAt(g->m.screen, left + sx / scale, top + sy / scale);
      }
      const host::Rgb c = colours[static_cast<std::size_t>(colour)];
      const auto at = 3U * static_cast<std::size_t>(y * size + x);
      icon.rgb[at] = c.r;
      icon.rgb[at + 1] = c.g;
      icon.rgb[at + 2] = c.b;
    }
  }
  return icon;
}

TEST(DesktopIcon, IsQuibAsTheGameDrawsHim) {
  const bool update = std::getenv("ZQ_UPDATE_GOLDEN") != nullptr;
  for (int size : {64, 128, 256}) {
    const services::RgbImage drawn = quibIcon(size);
    const std::filesystem::path file = std::filesystem::path(ZQ_SOURCE_DIR) / "data/icons" /
                                       ("zq-" + std::to_string(size) + ".png");
    if (update) services::writePng(file, drawn.width, drawn.height, drawn.rgb);
    const services::RgbImage stored = services::readPng(file);
    EXPECT_EQ(stored.width, size);
    EXPECT_EQ(stored.height, size);
    EXPECT_TRUE(stored.rgb == drawn.rgb) << file << " differs from the game's QUIB";
    // QUIB fills most of the icon, not a corner of it.
    const auto lit =
        std::count_if(drawn.rgb.begin(), drawn.rgb.end(), [](auto v) { return v != 0; });
    EXPECT_GT(lit, size * size / 4) << size;
  }
}

}  // namespace
}  // namespace zq
