/*
 * Checks how a background and palette number choose the four colours shown, what a clear resets,
 * and which calls mark the screen as changed. Tests that need a screen build a new one for each
 * table row, so no state carries over. Expected failures go through errorOf, which must give 0 for
 * an accepted call and errorInvalidArgument for a refused one. Where the changed flag is judged,
 * it is cleared by hand just before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_support.h"

namespace zq::services {
namespace {

using testing::errorOf;
using testing::freshScreen;

// The casts keep the low eight bits, so no masks are needed: 0xAA5500 gives 0xAA, then 0xAA55 cut
// to 0x55, then 0x00.
host::Rgb rgb(unsigned v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

TEST(ScreenColours, SixteenDisplayColours) {
  const unsigned expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(displayColour(i), rgb(expected[i])) << i;
}

TEST(ScreenColours, PalettesAndTheirBrightSets) {
  struct Case {
    int background;
    int palette;
    std::array<int, 4> colours;  // display colour numbers of colours 0..3
  };
  // Colour 0 is the background number itself. A background of 8 or more also moves colours 1 to 3
  // up by 8: under palette 0, colour 1 is 2 on background 7 but 10 on background 9.
  for (const Case& c : std::vector<Case>{
           {0, 0, {0, 2, 4, 6}},
           {7, 0, {7, 2, 4, 6}},     // green, red and brown on light grey
           {9, 0, {9, 10, 12, 14}},  // light green, light red and yellow on light blue
           {8, 0, {8, 10, 12, 14}},
           {0, 1, {0, 3, 5, 7}},
           {1, 1, {1, 3, 5, 7}},
           {15, 1, {15, 11, 13, 15}},
           {8, 1, {8, 11, 13, 15}},
       }) {
    auto shown = displayColours(c.background, c.palette);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(shown[k], displayColour(c.colours[k]))
          << "background " << c.background << " palette " << c.palette << " colour " << k;
    }
  }
}

TEST(ScreenColours, SelectionRecoloursWithoutTouchingPixels) {
  auto m = freshScreen();
  drawLine(*m, 0, 0, 319, 199, 2);
  auto before = m->screen.pixels;
  // Drawing the line marked the screen, so without this reset the check below would pass whatever
  // setColours did.
  m->screen.changed = false;
  setColours(*m, 9, 0);
  EXPECT_TRUE(m->screen.changed);
  EXPECT_EQ(m->screen.background, 9);
  EXPECT_EQ(m->screen.palette, 0);
  // Pixels hold colour numbers 0 to 3, not display colours, so a new selection must leave them as
  // they were.
  EXPECT_EQ(m->screen.pixels, before);
}

TEST(ScreenColours, SelectionLimits) {
  struct Case {
    int background;
    int palette;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{0, 0, true},
                                         {15, 1, true},
                                         {-1, 0, false},
                                         {16, 0, false},
                                         {0, -1, false},
                                         {0, 2, false}}) {
    auto m = freshScreen();
    // The value 1 occurs in none of the refused rows, so a half-applied selection shows up: {16,
    // 0} must not store palette 0, and {0, 2} must not store background 0.
    setColours(*m, 1, 1);
    EXPECT_EQ(errorOf([&] { setColours(*m, c.background, c.palette); }),
              c.valid ? 0 : errorInvalidArgument)
        << c.background << " " << c.palette;
    if (!c.valid) {
      EXPECT_EQ(m->screen.background, 1);
      EXPECT_EQ(m->screen.palette, 1);
    }
  }
}

TEST(ScreenColours, ClearScreenAndScreenModeResetTextAndPen) {
  for (bool viaMode : {false, true}) {
    auto m = freshScreen();
    // Pixels, text cursor and pen are all moved off their starting values first, so that each
    // check below proves a reset.
    drawBox(*m, 3, 3, 300, 190, 3);
    locate(*m, 25, 40);
    printText(*m, "Z");
    drawCommands(*m, "bm5,6");
    m->screen.changed = false;
    if (viaMode) {
      setScreenMode(*m);
    } else {
      clearScreen(*m);
    }
    EXPECT_TRUE(m->screen.changed);
    EXPECT_EQ(testing::countColour(m->screen, 0), screenWidth * screenHeight);
    EXPECT_EQ(m->screen.cursorRow, 1);
    EXPECT_EQ(m->screen.cursorColumn, 1);
    EXPECT_EQ(m->screen.lastX, 160);
    EXPECT_EQ(m->screen.lastY, 100);
  }
}

// The clock shows a frame, and lets it last, only when something changed,
// so calls that leave every pixel and colour alone must not claim a change.
TEST(ScreenColours, OnlyRealChangesMarkTheScreenChanged) {
  struct Case {
    const char* name;
    void (*call)(Machine&);
    bool changes;
  };
  const std::vector<Case> cases = {
      {"printText", [](Machine& m) { printText(m, "A"); }, true},
      {"printNumber", [](Machine& m) { printNumber(m, 5); }, true},
      {"printUsing", [](Machine& m) { printUsing(m, "###", {5}); }, true},
      {"drawCommands", [](Machine& m) { drawCommands(m, "r3"); }, true},
      {"drawLine", [](Machine& m) { drawLine(m, 1, 1, 5, 5, 1); }, true},
      {"drawBox", [](Machine& m) { drawBox(m, 1, 1, 5, 5); }, true},
      {"drawCircle", [](Machine& m) { drawCircle(m, 50, 50, 5); }, true},
      {"paintRegion", [](Machine& m) { paintRegion(m, 50, 50, 1, 3); }, true},
      {"placeImage",
       [](Machine& m) {
         SpriteImage image{};
         // The image needs a pixel that is not 0, because placing zeros by exclusive or changes
         // nothing on the screen.
         drawLine(m, 0, 0, 0, 0, 2);
         captureImage(m, 0, 0, 3, 3, image);
         // The drawing above set the flag; from here on placeImage alone can set it.
         m.screen.changed = false;
         placeImage(m, 10, 10, image);
       },
       true},
      {"clearScreen", [](Machine& m) { clearScreen(m); }, true},
      {"setColours", [](Machine& m) { setColours(m, 2, 0); }, true},
      {"blind move", [](Machine& m) { drawCommands(m, "bm0,0;br=150bd=25"); }, false},
      {"colour command", [](Machine& m) { drawCommands(m, "c1"); }, false},
      {"locate", [](Machine& m) { locate(m, 3, 3); }, false},
      {"captureImage",
       [](Machine& m) {
         SpriteImage image{};
         captureImage(m, 0, 0, 30, 31, image);
       },
       false},
      {"paintRegion on its border",
       [](Machine& m) {
         drawLine(m, 9, 9, 9, 9, 3);
         m.screen.changed = false;
         paintRegion(m, 9, 9, 1, 3);
       },
       false},
      {"line off the screen", [](Machine& m) { drawLine(m, -10, -10, -5, -1, 3); }, false},
  };
  for (const Case& c : cases) {
    auto m = freshScreen();
    m->screen.changed = false;
    c.call(*m);
    EXPECT_EQ(m->screen.changed, c.changes) << c.name;
  }
}

TEST(ScreenColours, PixelAtIsZeroOffTheScreen) {
  auto m = freshScreen();
  drawBox(*m, 0, 0, 319, 199, 3);
  // With colour 3 along all four edges a wrapped index would be noticed: x = 320 in row 0 has the
  // same offset as (0, 1), which holds 3.
  EXPECT_EQ(pixelAt(m->screen, 0, 0), 3);
  EXPECT_EQ(pixelAt(m->screen, 319, 199), 3);
  EXPECT_EQ(pixelAt(m->screen, -1, 0), 0);
  EXPECT_EQ(pixelAt(m->screen, 320, 0), 0);
  EXPECT_EQ(pixelAt(m->screen, 0, 200), 0);
  EXPECT_EQ(pixelAt(m->screen, 0, -1), 0);
}

}  // namespace
}  // namespace zq::services
