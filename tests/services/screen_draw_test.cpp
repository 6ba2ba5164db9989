/*
 * Checks command strings, lines and boxes by their pixels, their pixel counts and the pen position
 * they leave. The pen, held in lastX and lastY, links calls: a string starts where the one before
 * ended, and a line or box leaves the pen at its second point. The drawing colour also carries
 * over from earlier calls. Clipping affects pixels but not the pen, which may lie far off the
 * screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_test_support.h"

namespace zq::services {
namespace {

using testing::countColour;
using testing::errorOf;
using testing::freshScreen;

struct Pixel {
  int x;
  int y;
  int colour;
};

TEST(DrawCommands, PenMovesAndLines) {
  struct Case {
    std::string commands;  // run from the pen at (160, 100), drawing colour 3
    int lastX;
    int lastY;
    std::vector<Pixel> pixels;  // pixels that must have these colours afterwards
    int drawn;                  // how many pixels are not colour 0
  };
  // A sign on the first number of M makes both relative, so bm-170,0 keeps y at 100, while a bare
  // number or = is absolute. A line draws both ends and covers its longer extent plus one: m+8,-3
  // gives 9. Shared pixels count once, so r5d5 gives 6 + 5 = 11.
  const std::vector<Case> cases = {
      {"bm0,0;br=150bd=25", 150, 25, {}, 0},
      {"m-0,+1", 160, 101, {{160, 100, 3}, {160, 101, 3}}, 2},
      {"m+8,-3", 168, 97, {{160, 100, 3}, {168, 97, 3}}, 9},
      {"M170,100", 170, 100, {{160, 100, 3}, {170, 100, 3}}, 11},
      {"m-10,+0", 150, 100, {{150, 100, 3}, {160, 100, 3}}, 11},
      {"r", 161, 100, {{160, 100, 3}, {161, 100, 3}}, 2},
      {"d", 160, 101, {{160, 101, 3}}, 2},
      {"r5d5", 165, 105, {{165, 100, 3}, {165, 105, 3}, {162, 102, 0}}, 11},
      {"R-3;D-2;", 157, 98, {{157, 100, 3}, {157, 98, 3}}, 6},
      {"bm10,10r4", 14, 10, {{10, 10, 3}, {14, 10, 3}, {160, 100, 0}}, 5},
      {"b c1 r4", 164, 100, {{164, 100, 0}}, 0},  // the blind move waits past the C
      {"c1r2c2r2", 164, 100, {{160, 100, 1}, {162, 100, 2}, {164, 100, 2}}, 5},
      {"  C 2 ; M 10 , 20 ", 10, 20, {{10, 20, 2}, {160, 100, 2}}, 151},
      {"m=5,=6", 5, 6, {{5, 6, 3}}, 156},
      {"bm+00005,-00005", 165, 95, {}, 0},
      {"br32000bd-32000", 32160, -31900, {}, 0},
      {"bm-170,0r20", 10, 100, {{0, 100, 3}, {10, 100, 3}, {11, 100, 0}}, 11},
  };
  for (const Case& c : cases) {
    auto m = freshScreen();
    drawCommands(*m, c.commands);
    EXPECT_EQ(m->screen.lastX, c.lastX) << c.commands;
    EXPECT_EQ(m->screen.lastY, c.lastY) << c.commands;
    for (const Pixel& p : c.pixels) {
      EXPECT_EQ(pixelAt(m->screen, p.x, p.y), p.colour)
          << c.commands << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(screenWidth * screenHeight - countColour(m->screen, 0), c.drawn) << c.commands;
  }
}

TEST(DrawCommands, NextStringStartsWhereTheLastEnded) {
  auto m = freshScreen();
  drawCommands(*m, "bm202,165;");
  // The 0 after +16 is relative too, so the line runs from (202, 165) to (218, 165), which is 17
  // pixels.
  drawCommands(*m, "c3;m+16,0");
  EXPECT_EQ(m->screen.lastX, 218);
  EXPECT_EQ(m->screen.lastY, 165);
  EXPECT_EQ(countColour(m->screen, 3, 202, 165, 218, 165), 17);
  drawCommands(*m, "m+0,-3");
  EXPECT_EQ(countColour(m->screen, 3, 218, 162, 218, 165), 4);
}

TEST(DrawCommands, LinesWithoutColourUseTheCurrentDrawingColour) {
  auto m = freshScreen();
  drawLine(*m, 0, 0, 0, 0, 1);
  drawCommands(*m, "bm10,10r5");
  EXPECT_EQ(countColour(m->screen, 1, 10, 10, 15, 10), 6);
  // The fill colour becomes the drawing colour, not the border colour 3. The fill covers the whole
  // screen here, so a line in any other colour would bring the count below 6.
  paintRegion(*m, 100, 100, 2, 3);
  drawCommands(*m, "bm10,12r5");
  EXPECT_EQ(countColour(m->screen, 2, 10, 12, 15, 12), 6);
}

TEST(DrawCommands, FaultyCommandStopsTheStringAfterEarlierOnesDrew) {
  struct Case {
    std::string commands;
    int lastX;  // the pen after the commands before the fault
    int lastY;
  };
  // Commands take effect as they are read, so r5 has drawn and moved the pen before the fault is
  // met. Leading zeros count towards the five digits, so 000001 fails. In the last row the first
  // br32000 still applies, 165 + 32000 = 32165, and the second is refused.
  const std::vector<Case> cases = {
      {"r5x", 165, 100},  // no such command
      {"r5q1", 165, 100},
      {"r5c", 165, 100},  // C without its number
      {"r5c;r2", 165, 100},
      {"r5c4", 165, 100},  // colour outside 0..3
      {"r5c-1", 165, 100},
      {"r5m10", 165, 100},  // M without ","
      {"r5m10;20", 165, 100},
      {"r5m+,1", 165, 100},  // sign without digits
      {"r5m1,", 165, 100},
      {"r5r123456", 165, 100},  // more than five digits
      {"r5m000001,0", 165, 100},
      {"r5br=", 165, 100},
      {"r5br32000br32000", 32165, 100},  // leaves the range of the pen
  };
  for (const Case& c : cases) {
    auto m = freshScreen();
    EXPECT_EQ(errorOf([&] { drawCommands(*m, c.commands); }), errorInvalidArgument) << c.commands;
    EXPECT_EQ(m->screen.lastX, c.lastX) << c.commands;
    EXPECT_EQ(m->screen.lastY, c.lastY) << c.commands;
    EXPECT_EQ(countColour(m->screen, 3, 160, 100, 165, 100), 6) << c.commands;
  }
}

TEST(DrawLine, BothEndsAndTheSamePixelsEitherWay) {
  struct Case {
    int x1, y1, x2, y2;
    int pixels;
  };
  // The count is the longer extent plus one: (10, 10) to (25, 17) spans 15 by 7 and gives 16.
  for (const Case& c : std::vector<Case>{{10, 10, 25, 17, 16},
                                         {10, 10, 17, 25, 16},
                                         {30, 40, 30, 40, 1},
                                         {5, 50, 60, 50, 56},
                                         {100, 0, 100, 199, 200},
                                         {0, 0, 319, 199, 320},
                                         {40, 40, 10, 70, 31}}) {
    auto forward = freshScreen();
    drawLine(*forward, c.x1, c.y1, c.x2, c.y2, 2);
    auto backward = freshScreen();
    drawLine(*backward, c.x2, c.y2, c.x1, c.y1, 2);
    EXPECT_EQ(pixelAt(forward->screen, c.x1, c.y1), 2);
    EXPECT_EQ(pixelAt(forward->screen, c.x2, c.y2), 2);
    EXPECT_EQ(countColour(forward->screen, 2), c.pixels) << c.x1 << "," << c.y1;
    // Where the exact line falls between two pixels, both directions must choose the same one, so
    // the whole screens are compared.
    EXPECT_EQ(forward->screen.pixels, backward->screen.pixels) << c.x1 << "," << c.y1;
    EXPECT_EQ(forward->screen.lastX, c.x2);
    EXPECT_EQ(forward->screen.lastY, c.y2);
  }
}

TEST(DrawLine, OffScreenPartsAreClipped) {
  auto m = freshScreen();
  drawLine(*m, -100, 10, 400, 10, 1);
  EXPECT_EQ(countColour(m->screen, 1), 320);
  // Here x equals y all along, so the visible part runs from (0, 0) to (199, 199), 200 pixels.
  drawLine(*m, -5000, -5000, 5000, 5000, 2);
  EXPECT_EQ(countColour(m->screen, 2), 200);
  EXPECT_EQ(m->screen.lastX, 5000);
  EXPECT_EQ(errorOf([&] { drawLine(*m, 0, 0, 1, 1, 4); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { drawLine(*m, 0, 0, 1, 1, -1); }), errorInvalidArgument);
}

TEST(DrawBox, FourSidesCornersInEitherOrder) {
  for (auto corners :
       std::vector<std::array<int, 4>>{{10, 20, 40, 30}, {40, 30, 10, 20}, {10, 30, 40, 20}}) {
    auto m = freshScreen();
    drawBox(*m, corners[0], corners[1], corners[2], corners[3]);
    // The box is 31 wide and 11 high. The corners belong to the long sides, which leaves 9 rows
    // for each short side, 80 pixels in all.
    EXPECT_EQ(countColour(m->screen, 3), 2 * 31 + 2 * 9);
    EXPECT_EQ(countColour(m->screen, 3, 11, 21, 39, 29), 0);
    EXPECT_EQ(m->screen.lastX, corners[2]);
    EXPECT_EQ(m->screen.lastY, corners[3]);
  }
  auto m = freshScreen();
  EXPECT_EQ(errorOf([&] { drawBox(*m, 0, 0, 5, 5, 9); }), errorInvalidArgument);
}

}  // namespace
}  // namespace zq::services
