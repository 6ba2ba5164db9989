#include "shell/icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/png.h"

namespace zq {
namespace {

std::uint8_t alphaAt(const shell::Icon& icon, int x, int y) {
  return icon.rgba[4U * static_cast<std::size_t>(y * icon.size + x) + 3];
}

// The desktop's icons are QUIB as the game draws him, in the colours the
// game starts with, on a transparent ground. ZQ_UPDATE_GOLDEN=1 writes them
// afresh from the game's drawing.
TEST(DesktopIcon, IsQuibAsTheGameDrawsHimOnATransparentGround) {
  const bool update = std::getenv("ZQ_UPDATE_GOLDEN") != nullptr;
  for (int size : shell::iconSizes) {
    const shell::Icon drawn = shell::drawIcon(size);
    const std::filesystem::path file = std::filesystem::path(ZQ_SOURCE_DIR) / "data/icons" /
                                       ("zq-" + std::to_string(size) + ".png");
    if (update) services::writePng(file, services::RgbaImage{size, size, drawn.rgba});
    const services::RgbaImage stored = services::readPngWithAlpha(file);
    EXPECT_EQ(stored.width, size);
    EXPECT_EQ(stored.height, size);
    EXPECT_TRUE(stored.rgba == drawn.rgba) << file << " differs from the game's QUIB";

    // The corners are clear, his middle is solid, and he stands most of the
    // icon's height.
    for (int corner : {0, size - 1}) {
      EXPECT_EQ(alphaAt(drawn, corner, 0), 0) << size;
      EXPECT_EQ(alphaAt(drawn, corner, size - 1), 0) << size;
    }
    EXPECT_EQ(alphaAt(drawn, size / 2, size / 3), 255) << size;
    int rows = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (alphaAt(drawn, x, y) != 0) {
          ++rows;
          break;
        }
      }
    }
    EXPECT_GE(rows * 10, size * 7) << size;
  }
}

// The gaps of his face stay black rather than showing the desktop through.
TEST(DesktopIcon, KeepsTheGapsOfHisFaceBlack) {
  const shell::Icon icon = shell::drawIcon(256);
  int black = 0;
  for (std::size_t at = 0; at < icon.rgba.size(); at += 4) {
    if (icon.rgba[at + 3] == 255 && icon.rgba[at] == 0 && icon.rgba[at + 1] == 0 &&
        icon.rgba[at + 2] == 0) {
      ++black;
    }
  }
  EXPECT_GT(black, 0);
}

}  // namespace
}  // namespace zq
