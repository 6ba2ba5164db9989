// The start-up picture, pixel for pixel, from the built game and from the
// start-up sequence itself.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "../support/program_run.h"
#include "play/game.h"
#include "services/png.h"
#include "services/screen.h"
#include "shell/shell.h"

namespace zq::testing {
namespace {

// The second run shares the first one's folder, so it starts with the ZQ.SCO whose presence is
// checked in between; neither start may change a pixel.
TEST(StartupGolden, TheFirstRunAndALaterOneShowTheSamePicture) {
  TempFolder folder;
  const std::string args = goldenArguments("startup");
  const ProgramRun first = runGame(folder.path(), args + " --screenshot first.png");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(std::filesystem::exists(folder / "ZQ.SCO"));
  EXPECT_TRUE(matchesGolden(folder / "first.png", "startup"));

  const ProgramRun later = runGame(folder.path(), args + " --screenshot later.png");
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_TRUE(matchesGolden(folder / "later.png", "startup"));
}

// The golden picture as colour numbers, read back through the start-up
// colours (background 0, palette 1).
std::array<std::uint8_t, 320 * 200> goldenNumbers(const std::string& name) {
  const services::RgbImage image = services::readPng(goldenFolder() / (name + ".png"));
  const auto colours = services::displayColours(0, 1);
  std::array<std::uint8_t, 320 * 200> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Three bytes make a pixel, row after row: i = 321 is x 1, y 1 and takes bytes 963 to 965. If
    // that colour equals colours[2], the number stored is 2.
    const host::Rgb pixel{image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]};
    std::size_t n = 0;
    while (n < colours.size() && colours[n] != pixel) ++n;
    // n gets this far only when no entry matched, and storing it would name a colour that does not
    // exist.
    if (n == colours.size()) throw std::runtime_error("a colour outside the start-up palette");
    numbers[i] = static_cast<std::uint8_t>(n);
  }
  return numbers;
}

TEST(StartupGolden, StartUpEndsWithQuibMovedFromHisFrameToTheTopTile) {
  TempFolder folder;
  auto g = std::make_unique<Game>();
  // The folder must be set before startUp, which leaves ZQ.SCO there.
  g->m.files.folder = folder.path();
  shell::startUp(*g);

  EXPECT_EQ(g->state.background, 0);
  EXPECT_EQ(g->state.palette, 1);
  EXPECT_EQ(g->state.keyUpLeft, "7");
  EXPECT_EQ(g->state.keyUpRight, "8");
  EXPECT_EQ(g->state.keyDownLeft, "4");
  EXPECT_EQ(g->state.keyDownRight, "5");
  // The state still gives the frame's position, although the picture already shows him at y 8.
  EXPECT_EQ(g->state.heroX, 135);
  EXPECT_EQ(g->state.heroY, 140);
  EXPECT_TRUE(g->m.sound.background);
  EXPECT_EQ(g->m.sound.tempo, 250);
  EXPECT_EQ(g->m.sound.noteLength, 16);
  EXPECT_TRUE(std::filesystem::exists(folder / "ZQ.SCO"));

  // The start-up picture with QUIB taken out of his frame and put on tile 1.
  services::Machine expected;
  expected.screen.pixels = goldenNumbers("startup");
  // Placing an image again exactly where it stands removes it, so this call empties the frame and
  // the next one draws him at the top.
  services::placeImage(expected, 135, 140, g->heroImage);
  services::placeImage(expected, 135, 8, g->heroImage);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // An ASSERT stops at the first wrong pixel; an EXPECT could print up to 64,000 failures.
      ASSERT_EQ(services::pixelAt(g->m.screen, x, y), services::pixelAt(expected.screen, x, y))
          << "at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace zq::testing
