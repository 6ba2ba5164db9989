/*
 * Checks capturing a screen rectangle into a packed image and placing it back by exclusive or. An
 * image has a four-byte header, the width in bits and the height in rows, then rows of two-bit
 * pixels padded to whole bytes. Plain byte arrays go through the same calls as SpriteImage, which
 * allows odd and faulty images to be built by hand. Placing an image twice on one spot restores
 * the screen, and several tests rely on that.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../support/sprite_placement.h"
#include "screen_test_support.h"

namespace zq::services {
namespace {

using testing::countColour;
using testing::errorOf;
using testing::freshScreen;

// A 31 x 32 figure in all three colours at (135, 140), the size of the
// game's sprites, on a screen with other drawings around it.
void drawFigure(Machine& m) {
  drawCircle(m, 150, 155, 12, 3, 1.0);
  // The fill must come before the line: it stops at colour 3 and would paint over a line of colour
  // 2.
  paintRegion(m, 150, 155, 1, 3);
  drawLine(m, 135, 140, 165, 171, 2);
  drawBox(m, 140, 168, 160, 171, 3);
}

void drawSurroundings(Machine& m) {
  drawBox(m, 100, 120, 200, 190, 2);
  drawLine(m, 0, 0, 319, 199, 1);
}

TEST(SpriteImage, CaptureHeaderAndSize) {
  auto m = freshScreen();
  SpriteImage store{};
  captureImage(*m, 135, 140, 165, 171, store);
  // The width is 31 * 2 = 62 bits, which takes 8 bytes a row, so the whole image needs 4 + 32 * 8
  // = 260 bytes.
  EXPECT_EQ(store.bytes()[0] | store.bytes()[1] << 8, 62);  // width in bits, low byte first
  EXPECT_EQ(store.bytes()[2] | store.bytes()[3] << 8, 32);
  EXPECT_EQ(m->screen.lastX, 165);
  EXPECT_EQ(m->screen.lastY, 171);

  std::vector<std::uint8_t> exact(260);
  EXPECT_EQ(errorOf([&] { captureImage(*m, 135, 140, 165, 171, exact); }), 0);
  std::vector<std::uint8_t> short1(259);
  EXPECT_EQ(errorOf([&] { captureImage(*m, 135, 140, 165, 171, short1); }), errorInvalidArgument);
  // An image of 41 by 41 pixels needs 4 + 41 * 11 = 455 bytes, more than a SpriteImage takes.
  EXPECT_EQ(errorOf([&] { captureImage(*m, 0, 0, 40, 40, store); }), errorInvalidArgument);
}

TEST(SpriteImage, RowsHoldFourPixelsAByteLeftmostHighest) {
  auto m = freshScreen();
  const int row0[5] = {1, 2, 3, 0, 1};
  const int row1[5] = {3, 3, 0, 0, 2};
  for (int x = 0; x < 5; ++x) {
    drawLine(*m, 10 + x, 20, 10 + x, 20, row0[x]);
    drawLine(*m, 10 + x, 21, 10 + x, 21, row1[x]);
  }
  std::array<std::uint8_t, 8> store{};
  store.fill(0xEE);
  captureImage(*m, 14, 21, 10, 20, store);  // corners in the other order
  // Row 0 packs 1, 2, 3, 0 as 01 10 11 00, which is 0x6C, and its fifth pixel as 0x40. No 0xEE is
  // left, so the unused low bits are written as 0 too.
  EXPECT_EQ(store, (std::array<std::uint8_t, 8>{10, 0, 2, 0, 0x6C, 0x40, 0xF0, 0x80}));
  EXPECT_EQ(m->screen.lastX, 10);
  EXPECT_EQ(m->screen.lastY, 20);
}

TEST(SpriteImage, PlacingOnItsDrawingClearsItAndAgainRestoresIt) {
  auto m = freshScreen();
  drawSurroundings(*m);
  drawFigure(*m);
  auto drawn = m->screen.pixels;
  SpriteImage store{};
  captureImage(*m, 135, 140, 165, 171, store);

  m->screen.changed = false;
  // Each pixel meets its own value, and a value combined with itself gives 0, so the whole
  // rectangle is cleared.
  placeImage(*m, 135, 140, store);
  EXPECT_TRUE(m->screen.changed);
  EXPECT_EQ(m->screen.lastX, 135);
  EXPECT_EQ(m->screen.lastY, 140);
  EXPECT_EQ(countColour(m->screen, 0, 135, 140, 165, 171), 31 * 32);
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      bool under = x >= 135 && x <= 165 && y >= 140 && y <= 171;
      if (!under) {
        ASSERT_EQ(pixelAt(m->screen, x, y), drawn[y * 320 + x]) << x << "," << y;
      }
    }
  }
  placeImage(*m, 135, 140, store);
  EXPECT_EQ(m->screen.pixels, drawn);
}

TEST(SpriteImage, PlacementShowsExactlyOnAClearAreaAndCombinesByExclusiveOr) {
  auto m = freshScreen();
  drawFigure(*m);
  SpriteImage store{};
  captureImage(*m, 135, 140, 165, 171, store);
  clearScreen(*m);
  placeImage(*m, 35, 10, store);
  SpriteImage again{};
  captureImage(*m, 35, 10, 65, 41, again);
  EXPECT_EQ(again, store);

  clearScreen(*m);
  drawBox(*m, 0, 0, 319, 199, 1);
  paintRegion(*m, 5, 5, 1, 1);  // everything colour 1
  placeImage(*m, 35, 10, store);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 31; ++x) {
      // Rows are 8 bytes long and the leftmost pixel has the top two bits: x = 5, y = 1 is in byte
      // 4 + 8 + 1 = 13, shifted right by 4. On the background of 1, an image pixel of 3 shows as
      // 2.
      int image = (store.bytes()[4 + y * 8 + x / 4] >> (6 - 2 * (x % 4))) & 3;
      ASSERT_EQ(pixelAt(m->screen, 35 + x, 10 + y), image ^ 1) << x << "," << y;
    }
  }
}

TEST(SpriteImage, PixelsLeftOfOrAboveTheScreenAreNotDrawn) {
  struct Case {
    int x;
    int y;
  };
  for (const Case& c : std::vector<Case>{{-3, 50}, {40, -5}, {-30, -31}}) {
    auto m = freshScreen();
    drawFigure(*m);
    SpriteImage store{};
    captureImage(*m, 135, 140, 165, 171, store);
    clearScreen(*m);
    drawSurroundings(*m);
    auto before = m->screen.pixels;
    placeImage(*m, c.x, c.y, store);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 31; ++x) {
        int sx = c.x + x;
        int sy = c.y + y;
        // Cutting drops image pixels without shifting the rest: with the image at x = -3, screen
        // column 0 shows image column 3.
        if (sx < 0 || sy < 0) continue;
        int image = (store.bytes()[4 + y * 8 + x / 4] >> (6 - 2 * (x % 4))) & 3;
        ASSERT_EQ(pixelAt(m->screen, sx, sy), before[sy * 320 + sx] ^ image) << sx << "," << sy;
      }
    }
    placeImage(*m, c.x, c.y, store);
    EXPECT_EQ(m->screen.pixels, before) << c.x << "," << c.y;
  }
}

TEST(SpriteImage, UnusedLowBitsOfARowAreIgnored) {
  // Three pixels a row in one byte each; the byte's last two bits hold none.
  std::array<std::uint8_t, 7> image{6, 0, 3, 0, 0xFF, 0xFF, 0xFF};
  auto m = freshScreen();
  // The header says 6 bits, so three pixels, and 3 rows. If the low bits were drawn, column 13
  // would turn to colour 3.
  placeImage(*m, 10, 10, image);
  EXPECT_EQ(countColour(m->screen, 3), 9);
  EXPECT_EQ(countColour(m->screen, 3, 10, 10, 12, 12), 9);
}

TEST(SpriteImage, PlacementLimits) {
  auto m = freshScreen();
  drawFigure(*m);
  SpriteImage store{};
  captureImage(*m, 135, 140, 165, 171, store);
  struct Case {
    int x;
    int y;
    bool valid;
  };
  // An image may hang over the left or top edge while at least one column and one row stay
  // visible, but it may not pass the right or bottom. At x = 289 the last column is 289 + 30 =
  // 319, so 290 fails; at -31 no column is left.
  for (const Case& c : std::vector<Case>{{289, 168, true},
                                         {290, 0, false},
                                         {0, 169, false},
                                         {-30, -31, true},
                                         {-31, 0, false},
                                         {0, -32, false}}) {
    auto before = m->screen.pixels;
    EXPECT_EQ(errorOf([&] { placeImage(*m, c.x, c.y, store); }), c.valid ? 0 : errorInvalidArgument)
        << c.x << "," << c.y;
    if (!c.valid) {
      EXPECT_EQ(m->screen.pixels, before);
    }
  }
  std::array<std::uint8_t, 3> noHeader{2, 0, 1};
  EXPECT_EQ(errorOf([&] { placeImage(*m, 0, 0, noHeader); }), errorInvalidArgument);
  std::array<std::uint8_t, 6> tooShort{10, 0, 2, 0, 0xFF, 0xFF};  // 5 x 2 pixels need 4 bytes
  EXPECT_EQ(errorOf([&] { placeImage(*m, 0, 0, tooShort); }), errorInvalidArgument);
}

// A SpriteImage is placed from rows unpacked when it was captured; that must
// give exactly the pixels of taking its bytes apart, for images of every
// width (whole bytes, the unused low bits of a last byte, rows longer than
// eight pixels), empty images, rows with gaps, and every cut by the edges.
TEST(SpriteImage, RowsPlaceExactlyWhatTheBytesDo) {
  struct Shape {
    const char* what;
    int x1, y1, x2, y2;
    bool clear;  // captured from a clear screen: every pixel 0
  };
  // Four pixels fill a byte, five and seven leave bits unused, and nine and seventeen just pass a
  // multiple of eight. The tall shape is 4 by 398, needing 4 + 398 = 402 bytes, so it fits the
  // store although it exceeds the 200 screen rows.
  const std::vector<Shape> shapes{
      {"one pixel", 7, 9, 7, 9, false},
      {"two by three", 5, 5, 6, 7, false},
      {"three wide", 10, 10, 12, 10, false},
      {"a whole byte", 0, 0, 3, 1, false},
      {"five by seven", 20, 3, 24, 9, false},
      {"seven by five", 1, 2, 7, 6, false},
      {"eight", 40, 40, 47, 47, false},
      {"nine", 300, 190, 308, 192, false},
      {"fifteen", 100, 100, 114, 103, false},
      {"sixteen", 16, 16, 31, 31, false},
      {"seventeen", 2, 180, 18, 188, false},
      {"a piece's size", 135, 140, 165, 171, false},
      {"thirty-three", 200, 20, 232, 31, false},
      {"forty by thirty-nine", 0, 161, 39, 199, false},
      {"taller than the screen", 316, 0, 319, 397, false},
      {"empty", 135, 140, 165, 171, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    auto m = freshScreen();
    if (!shape.clear) m->screen.pixels = zq::testing::scatteredPixels();
    SpriteImage image{};
    captureImage(*m, shape.x1, shape.y1, shape.x2, shape.y2, image);
    int w = shape.x2 - shape.x1 + 1;
    int h = shape.y2 - shape.y1 + 1;
    for (const auto& spot : zq::testing::placementSpots(w, h)) {
      ASSERT_EQ(zq::testing::placementDifference(image, spot.x, spot.y), "")
          << "at " << spot.x << "," << spot.y;
    }
  }
}

// Capturing into a store again unpacks the new rectangle, whatever was kept
// before; a capture that fails leaves the image as it was.
TEST(SpriteImage, CapturingAgainReplacesTheRows) {
  auto m = freshScreen();
  m->screen.pixels = zq::testing::scatteredPixels();
  SpriteImage image{};
  captureImage(*m, 0, 0, 30, 31, image);
  // Going from 31 by 32 down to 5 by 2 makes rows or columns left from the first capture visible.
  captureImage(*m, 50, 60, 54, 61, image);
  SpriteImage fresh{};
  captureImage(*m, 50, 60, 54, 61, fresh);
  // The failing capture comes before the image is placed, so the comparisons below also show that
  // it changed nothing.
  EXPECT_EQ(errorOf([&] { captureImage(*m, 0, 0, 40, 40, image); }), errorInvalidArgument);
  // Clearing leaves the sprite alone on the screen but wipes the captured source, so the pixel
  // check below asks scatteredPixels() for it again.
  auto shown = [&](const SpriteImage& sprite) {
    clearScreen(*m);
    placeImage(*m, 100, 100, sprite);
    return m->screen.pixels;
  };
  auto pixels = shown(image);
  EXPECT_EQ(pixels, shown(fresh));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(pixels[(100 + y) * 320 + 100 + x],
                zq::testing::scatteredPixels()[(60 + y) * 320 + 50 + x]);
    }
  }
  // This area starts just right of the five placed columns, where further columns of the first,
  // wider capture would appear.
  EXPECT_EQ(countColour(m->screen, 0, 105, 100, 135, 131), 31 * 32);
  for (const auto& spot : zq::testing::placementSpots(5, 2)) {
    ASSERT_EQ(zq::testing::placementDifference(image, spot.x, spot.y), "")
        << "at " << spot.x << "," << spot.y;
  }
}

}  // namespace
}  // namespace zq::services
