#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/png.h"
#include "shell/icon.h"

namespace zq {
namespace {

// The page's icons, for its manifest and a phone's home screen, are the
// desktop's drawing at the sizes a web app is asked for. ZQ_UPDATE_GOLDEN=1
// writes them afresh.
TEST(PageIcon, IsTheDesktopsDrawingAtTheWebsSizes) {
  const bool update = std::getenv("ZQ_UPDATE_GOLDEN") != nullptr;
  for (int size : {192, 512}) {
    const shell::Icon drawn = shell::drawIcon(size);
    const std::filesystem::path file = std::filesystem::path(ZQ_SOURCE_DIR) / "web/icons" /
                                       ("zq-" + std::to_string(size) + ".png");
    if (update) services::writePng(file, services::RgbaImage{size, size, drawn.rgba});
    const services::RgbaImage stored = services::readPngWithAlpha(file);
    EXPECT_EQ(stored.width, size);
    EXPECT_EQ(stored.height, size);
    EXPECT_TRUE(stored.rgba == drawn.rgba) << file << " differs from the game's QUIB";
  }
}

}  // namespace
}  // namespace zq
