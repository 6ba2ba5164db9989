/*
 * Writes screens to PNG files and checks what arrives. A patterned screen is read back through
 * readPng and compared pixel by pixel with the display colours for its background and palette. A
 * second test checks that a failed write names its file.
 */
#include "services/screenshot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../support/program_run.h"
#include "services/png.h"
#include "services/screen.h"

namespace zq::services {
namespace {

// The game's own PNG writer read back by libpng: every pixel in its
// displayed colour, for each colour selection, whatever a pixel's high bits.
TEST(Screenshot, ReadsBackAsTheScreenInItsDisplayedColours) {
  struct Case {
    int background;
    int palette;
  };
  for (const Case c : {Case{0, 1}, Case{9, 0}, Case{15, 1}}) {
    SCOPED_TRACE(std::to_string(c.background) + " " + std::to_string(c.palette));
    Screen screen;
    screen.background = c.background;
    screen.palette = c.palette;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
      // The values run up to 255 to set high bits. The row term matters because 7 * 320 is a
      // multiple of four: without it each row would show the same colours and a mix-up of rows
      // would go unseen.
      screen.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / screenWidth) % 256);
    }
    zq::testing::TempFolder folder;
    writeScreenshot(screen, folder / "shot.png");
    const RgbImage image = readPng(folder / "shot.png");
    // These must stop the test on failure, since the loop below indexes the image by the screen's
    // size.
    ASSERT_EQ(image.width, screenWidth);
    ASSERT_EQ(image.height, screenHeight);
    const auto colours = displayColours(c.background, c.palette);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
      // The two low bits choose the colour, so a pixel of 7 shows as colour 3.
      const host::Rgb want = colours[screen.pixels[i] & 3U];
      const host::Rgb got{image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]};
      if (!(got == want)) ++differing;
    }
    EXPECT_EQ(differing, 0U);
  }
}

TEST(Screenshot, AFileThatCannotBeWrittenIsNamed) {
  zq::testing::TempFolder folder;
  const auto file = folder / "missing/shot.png";
  try {
    writeScreenshot(Screen{}, file);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zq::services
