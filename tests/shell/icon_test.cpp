#include "shell/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>

#include "services/png.h"
#include "services/screen.h"

namespace zq {
namespace {

std::uint8_t alphaAt(const shell::Icon& icon, int x, int y) {
  return icon.rgba[4U * static_cast<std::size_t>(y * icon.size + x) + 3];
}

// Where QUIB stands in an icon: the box of its opaque pixels.
struct Extent {
  int left = 0, top = 0, width = 0, height = 0;
};

Extent extentOf(const shell::Icon& icon) {
  int left = icon.size, top = icon.size, right = -1, bottom = -1;
  for (int y = 0; y < icon.size; ++y) {
    for (int x = 0; x < icon.size; ++x) {
      if (alphaAt(icon, x, y) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// The icon files kept in `folder` (zq-SIZE.png) are the game's drawing at
// each size; ZQ_UPDATE_GOLDEN=1 writes them afresh from it.
void expectKeptIconsAreDrawn(const std::string& folder, std::span<const int> sizes) {
  const bool update = std::getenv("ZQ_UPDATE_GOLDEN") != nullptr;
  for (int size : sizes) {
    const shell::Icon drawn = shell::drawIcon(size);
    const std::filesystem::path file =
        std::filesystem::path(ZQ_SOURCE_DIR) / folder / ("zq-" + std::to_string(size) + ".png");
    if (update) services::writePng(file, services::RgbaImage{size, size, drawn.rgba});
    const services::RgbaImage stored = services::readPngWithAlpha(file);
    EXPECT_EQ(stored.width, size);
    EXPECT_EQ(stored.height, size);
    EXPECT_TRUE(stored.rgba == drawn.rgba) << file << " differs from the game's QUIB";
  }
}

// The desktop's icons are QUIB as the game draws him, in the colours the
// game starts with, on a transparent ground.
TEST(DesktopIcon, IsQuibAsTheGameDrawsHimOnATransparentGround) {
  expectKeptIconsAreDrawn("data/icons", shell::iconSizes);
  for (int size : shell::iconSizes) {
    const shell::Icon drawn = shell::drawIcon(size);

    // The corners are clear and his middle is solid.
    for (int corner : {0, size - 1}) {
      EXPECT_EQ(alphaAt(drawn, corner, 0), 0) << size;
      EXPECT_EQ(alphaAt(drawn, corner, size - 1), 0) << size;
    }
    EXPECT_EQ(alphaAt(drawn, size / 2, size / 3), 255) << size;
  }
}

// The page's icons, for its manifest and a phone's home screen, are the
// desktop's drawing at the sizes a web app is asked for.
TEST(PageIcon, IsTheDesktopsDrawingAtTheWebsSizes) {
  constexpr std::array<int, 2> webSizes{192, 512};
  expectKeptIconsAreDrawn("web/icons", webSizes);
}

// At every size he stands the same share of the icon, in his own shape,
// in the middle, and as sharp as in the game: each pixel one of his
// colours, whole, or clear; every colour he has is there at the smallest
// size too, and he stays his own mirror image.
TEST(DesktopIcon, IsTheSameSharpFigureAtEverySize) {
  const shell::Icon large = shell::drawIcon(256);
  const Extent whole = extentOf(large);
  const auto colours = services::displayColours(0, 1);
  auto colourAt = [](const shell::Icon& icon, int x, int y) {
    const auto at = 4U * static_cast<std::size_t>(y * icon.size + x);
    return host::Rgb{icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2]};
  };
  auto coloursIn = [&](const shell::Icon& icon) {
    std::set<std::size_t> found;
    for (int y = 0; y < icon.size; ++y) {
      for (int x = 0; x < icon.size; ++x) {
        if (alphaAt(icon, x, y) != 255) continue;
        const host::Rgb c = colourAt(icon, x, y);
        for (std::size_t n = 0; n < colours.size(); ++n) {
          if (c.r == colours[n].r && c.g == colours[n].g && c.b == colours[n].b) found.insert(n);
        }
      }
    }
    return found;
  };
  const std::set<std::size_t> his = coloursIn(large);
  for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
    const shell::Icon icon = shell::drawIcon(size);
    const Extent e = extentOf(icon);
    EXPECT_NEAR(e.height, static_cast<double>(whole.height) * size / 256, 1.0) << size;
    EXPECT_NEAR(e.width, static_cast<double>(whole.width) * e.height / whole.height, 1.0) << size;
    EXPECT_LE(std::abs(2 * e.left + e.width - size), 1) << size;
    EXPECT_LE(std::abs(2 * e.top + e.height - size), 1) << size;
    int unlike = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const std::uint8_t alpha = alphaAt(icon, x, y);
        EXPECT_TRUE(alpha == 0 || alpha == 255) << size << ": " << x << "," << y;
        if (alpha == 0) continue;
        const int mirror = 2 * e.left + e.width - 1 - x;
        const host::Rgb c = colourAt(icon, x, y);
        const host::Rgb m = colourAt(icon, mirror, y);
        if (alphaAt(icon, mirror, y) != alpha || c.r != m.r || c.g != m.g || c.b != m.b) ++unlike;
      }
    }
    EXPECT_EQ(unlike, 0) << size << ": not his mirror image";
    EXPECT_EQ(coloursIn(icon), his) << size;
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
