/*
 * Checks area fills and circles, which are tested through each other: a fill spreads until it
 * meets the border colour, so a gap in a circle's outline lets it escape. Fills are also compared
 * with a plain queue-based search, which must read the screen before the fill changes it. Circles
 * are judged by the extent of their pixels, and arcs also by sampled points and pixel counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "screen_test_support.h"

namespace zq::services {
namespace {

using testing::countColour;
using testing::errorOf;
using testing::freshScreen;

// Drawn from (150, 25), the first six moves trace the outer hexagon and return to the start. The
// other six add the inner edges, which meet at (150, 39), retracing some lines, and end at the
// start again.
constexpr const char* cubeOutline =
    "c3;m-15,+7;m+0,+7;m+15,+7;m+15,-7;m+0,-7;m-15,-7;m-15,+7;m+15,+7;m+0,+7;m+0,-7;m+15,-7;"
    "m-15,-7";

TEST(PaintRegion, CubeFacesFromTheRelativeChain) {
  auto m = freshScreen();
  drawCommands(*m, "bm0,0;br=150bd=25");
  drawCommands(*m, cubeOutline);
  EXPECT_EQ(m->screen.lastX, 150);
  EXPECT_EQ(m->screen.lastY, 25);
  auto outline = m->screen.pixels;

  // Offsets count from the pen, and each fill leaves the pen at its own start: (150, 27), then
  // (137, 36), then (163, 36), one point inside each face.
  paintRegionRelative(*m, 0, 2, 1, 3);
  EXPECT_EQ(m->screen.lastX, 150);
  EXPECT_EQ(m->screen.lastY, 27);
  paintRegionRelative(*m, -13, 9, 2, 3);
  EXPECT_EQ(m->screen.lastX, 137);
  EXPECT_EQ(m->screen.lastY, 36);
  paintRegionRelative(*m, 26, 0, 1, 3);
  EXPECT_EQ(m->screen.lastX, 163);

  // Each face is filled, nothing leaks past the cube's box, the outline stays.
  EXPECT_EQ(pixelAt(m->screen, 150, 27), 1);
  EXPECT_EQ(pixelAt(m->screen, 137, 36), 2);
  EXPECT_EQ(pixelAt(m->screen, 163, 36), 1);
  EXPECT_GT(countColour(m->screen, 1, 136, 26, 164, 38), 100);
  EXPECT_GT(countColour(m->screen, 2, 135, 33, 149, 46), 80);
  int inBox = countColour(m->screen, 0, 135, 25, 165, 46);
  // The cube's box is 31 by 22. The whole screen less the box, plus the zeros inside it, holds
  // when nothing outside was painted.
  EXPECT_EQ(countColour(m->screen, 0), screenWidth * screenHeight - 31 * 22 + inBox);
  for (std::size_t i = 0; i < outline.size(); ++i) {
    if (outline[i] == 3) {
      ASSERT_EQ(m->screen.pixels[i], 3) << i;
    }
  }
  // The top face's corners are left in colour 0 outside the outline.
  EXPECT_EQ(pixelAt(m->screen, 136, 25), 0);
}

// The pixels that a 4-way fill from (x, y) reaches, worked out plainly.
std::vector<bool> reachable(const Screen& s, int x, int y, int border) {
  std::vector<bool> seen(s.pixels.size(), false);
  if (pixelAt(s, x, y) == border) return seen;
  std::deque<std::pair<int, int>> queue{{x, y}};
  seen[static_cast<std::size_t>(y * screenWidth + x)] = true;
  while (!queue.empty()) {
    auto [px, py] = queue.front();
    queue.pop_front();
    // There are no diagonal steps, so a line whose pixels touch only at their corners still holds
    // the fill back.
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      int nx = px + dx;
      int ny = py + dy;
      if (nx < 0 || ny < 0 || nx >= screenWidth || ny >= screenHeight) continue;
      auto i = static_cast<std::size_t>(ny * screenWidth + nx);
      if (seen[i] || s.pixels[i] == border) continue;
      // Marking on entry rather than on removal puts a pixel in the queue once, even when several
      // neighbours reach it.
      seen[i] = true;
      queue.emplace_back(nx, ny);
    }
  }
  return seen;
}

TEST(PaintRegion, FillsExactlyTheReachableArea) {
  // A screen of scattered colours with walls, so the fill meets every shape
  // of run: pockets, overhangs, runs that join below and above.
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  struct Case {
    int fill;
    int border;
  };
  // The rows include fills equal to their border and fills whose colour is already on the screen.
  // With {1, 3}, existing pixels of colour 1 are no barrier, and the fill must pass through them.
  for (const Case& c : std::vector<Case>{{1, 3}, {3, 3}, {2, 1}, {0, 3}, {1, 1}}) {
    auto m = freshScreen();
    for (auto& p : m->screen.pixels) {
      unsigned r = next() % 100;
      p = static_cast<std::uint8_t>(r < 35 ? 3 : r < 45 ? 1 : r < 50 ? 2 : 0);
    }
    // An open column keeps the start off the border, which is 1 or 3 here, and joins the pockets
    // beside it into one area.
    for (int y = 0; y < 200; ++y) m->screen.pixels[static_cast<std::size_t>(y * 320 + 160)] = 0;
    auto before = m->screen.pixels;
    auto want = reachable(m->screen, 160, 100, c.border);
    paintRegion(*m, 160, 100, c.fill, c.border);
    int filled = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      int expected = want[i] ? c.fill : before[i];
      ASSERT_EQ(m->screen.pixels[i], expected)
          << "fill " << c.fill << " border " << c.border << " at " << i % 320 << "," << i / 320;
      filled += want[i] ? 1 : 0;
    }
    // Without this, a nearly closed-in start would let the comparison pass on very few pixels.
    EXPECT_GT(filled, 1000) << "fill " << c.fill << " border " << c.border;
  }
}

TEST(PaintRegion, WholeScreenFillAndSolidFill) {
  auto m = freshScreen();
  paintRegion(*m, 0, 0, 2, 3);
  EXPECT_EQ(countColour(m->screen, 2), screenWidth * screenHeight);

  auto box = freshScreen();
  drawBox(*box, 10, 10, 20, 20, 3);
  paintRegion(*box, 15, 15, 3, 3);
  EXPECT_EQ(countColour(box->screen, 3), 121);
  EXPECT_EQ(countColour(box->screen, 3, 10, 10, 20, 20), 121);
}

TEST(PaintRegion, StartOnTheBorderPaintsNothing) {
  auto m = freshScreen();
  drawBox(*m, 10, 10, 20, 20, 3);
  auto before = m->screen.pixels;
  // The point is on the box's left side. The pen moves there even though nothing is painted.
  paintRegion(*m, 10, 15, 1, 3);
  EXPECT_EQ(m->screen.pixels, before);
  EXPECT_EQ(m->screen.lastX, 10);
  EXPECT_EQ(m->screen.lastY, 15);
  paintRegion(*m, -4, 500, 1, 3);  // off the screen: nothing to paint either
  EXPECT_EQ(m->screen.pixels, before);
  EXPECT_EQ(m->screen.lastX, -4);
  EXPECT_EQ(m->screen.lastY, 500);
}

TEST(PaintRegion, ColourLimits) {
  auto m = freshScreen();
  EXPECT_EQ(errorOf([&] { paintRegion(*m, 5, 5, 4, 3); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { paintRegion(*m, 5, 5, 1, -1); }), errorInvalidArgument);
  EXPECT_EQ(errorOf([&] { paintRegionRelative(*m, 0, 0, -1, 3); }), errorInvalidArgument);
  EXPECT_EQ(countColour(m->screen, 0), screenWidth * screenHeight);
}

// The extent of the pixels of a colour: {left, top, right, bottom}.
std::array<int, 4> extent(const Screen& s, int colour) {
  // The bounds start inside out so that the first matching pixel sets all four. If the colour is
  // absent, {320, 200, -1, -1} comes back.
  std::array<int, 4> e{screenWidth, screenHeight, -1, -1};
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      if (pixelAt(s, x, y) != colour) continue;
      e = {std::min(e[0], x), std::min(e[1], y), std::max(e[2], x), std::max(e[3], y)};
    }
  }
  return e;
}

TEST(DrawCircle, RadiiFromRadiusAndAspect) {
  struct Case {
    int radius;
    std::optional<double> aspect;
    int rx;
    int ry;
  };
  // The given radius is the larger one. An aspect below 1 shrinks the vertical radius, 5 * 0.5 =
  // 2.5 drawn as 2, and one above 1 divides the horizontal, 30 / 3.0 = 10. Without an aspect, 10 *
  // 213 / 256 is about 8.3 and gives 8.
  for (const Case& c : std::vector<Case>{{8, 2.0, 4, 8},
                                         {5, 0.5, 5, 2},  // 2.5 rows each side, halves inwards
                                         {10, std::nullopt, 10, 8},
                                         {2, std::nullopt, 2, 2},
                                         {1, std::nullopt, 1, 1},
                                         {20, 1.0, 20, 20},
                                         {30, 3.0, 10, 30},
                                         {0, std::nullopt, 0, 0}}) {
    auto m = freshScreen();
    drawCircle(*m, 100, 100, c.radius, 3, c.aspect);
    auto e = extent(m->screen, 3);
    EXPECT_EQ(e, (std::array<int, 4>{100 - c.rx, 100 - c.ry, 100 + c.rx, 100 + c.ry}))
        << "radius " << c.radius << " aspect " << c.aspect.value_or(-1);
    EXPECT_EQ(m->screen.lastX, 100);
    EXPECT_EQ(m->screen.lastY, 100);
  }
}

// The aspect is not used at full precision, so near values must draw identical pixels: 0.8321 *
// 256 is about 213.02, close to the 213 beside it.
TEST(DrawCircle, AspectIsHeldInSteps) {
  for (auto [a, b] :
       std::vector<std::pair<double, double>>{{0.5, 0.501}, {2.0, 2.003}, {213.0 / 256, 0.8321}}) {
    auto one = freshScreen();
    drawCircle(*one, 100, 100, 40, 3, a);
    auto other = freshScreen();
    drawCircle(*other, 100, 100, 40, 3, b);
    EXPECT_EQ(one->screen.pixels, other->screen.pixels) << a << " " << b;
  }
  auto byDefault = freshScreen();
  drawCircle(*byDefault, 100, 100, 40);
  auto given = freshScreen();
  drawCircle(*given, 100, 100, 40, 3, 213.0 / 256);
  EXPECT_EQ(byDefault->screen.pixels, given->screen.pixels);
}

TEST(DrawCircle, OutlinesAreClosedSoFillsStayInside) {
  for (double aspect : {213.0 / 256, 0.5, 2.0, 1.0, 0.25, 1.5, 3.0, 0.9}) {
    for (int radius = 1; radius <= 60; ++radius) {
      auto m = freshScreen();
      drawCircle(*m, 160, 100, radius, 3, aspect);
      // The extent is taken before the fill, so colour 2 outside it means a leak. Even radius 60
      // fits on the screen around (160, 100), so the screen edge cannot hide a gap.
      auto e = extent(m->screen, 3);
      paintRegion(*m, 160, 100, 2, 3);
      int inside = countColour(m->screen, 2, e[0], e[1], e[2], e[3]);
      ASSERT_EQ(countColour(m->screen, 2), inside) << "radius " << radius << " aspect " << aspect;
      // Smaller outlines may have no inside: radius 1 at aspect 0.25 has a vertical radius of just
      // 0.25, leaving no row to fill.
      if (e[2] - e[0] >= 2 && e[3] - e[1] >= 2) {
        ASSERT_GT(inside, 0) << "radius " << radius << " aspect " << aspect;
      }
    }
  }
}

TEST(DrawCircle, ArcsRunCounterClockwiseFromStartToEnd) {
  auto at = [](const Screen& s, double angle, int r, double ry) {
    int x = 160 + static_cast<int>(std::lround(r * std::cos(angle)));
    // Rows grow downwards, so the sine is subtracted: a quarter turn with ry 40 gives (160, 60).
    int y = 100 - static_cast<int>(std::lround(ry * std::sin(angle)));
    // The outline pixel may sit one step off the exact point.
    return countColour(s, 3, x - 1, y - 1, x + 1, y + 1) > 0;
  };
  auto m = freshScreen();
  // With the start above the end, the arc passes through angle 0. At radius 40 the point at 3.2 is
  // about 8 pixels beyond the end, outside the one-pixel tolerance.
  drawCircle(*m, 160, 100, 40, 3, 1.0, 4.0, 3.0);  // all but the arc between 3 and 4
  EXPECT_FALSE(at(m->screen, 3.5, 40, 40));
  EXPECT_FALSE(at(m->screen, 3.2, 40, 40));
  for (double a : {0.0, 1.0, 2.0, 2.8, 4.2, 5.0, 6.0}) EXPECT_TRUE(at(m->screen, a, 40, 40)) << a;

  auto quarter = freshScreen();
  drawCircle(*quarter, 160, 100, 40, 3, 1.0, 0.0, std::numbers::pi / 2);
  auto e = extent(quarter->screen, 3);
  EXPECT_EQ(e, (std::array<int, 4>{160, 60, 200, 100}));  // the upper right quarter

  auto gameArc = freshScreen();
  drawCircle(*gameArc, 160, 100, 10, 3, std::nullopt, 4.0, 3.0);
  auto full = freshScreen();
  drawCircle(*full, 160, 100, 10);
  EXPECT_LT(countColour(gameArc->screen, 3), countColour(full->screen, 3));
  // The arc covers 2 * pi - 1, about 5.28 of 6.28 or 84 percent of the turn, so three quarters is
  // a lower bound.
  EXPECT_GT(countColour(gameArc->screen, 3), countColour(full->screen, 3) * 3 / 4);
}

TEST(DrawCircle, NegativeAngleJoinsTheCentre) {
  auto m = freshScreen();
  // The sign asks for the radius and the magnitude is the angle. Zero does not compare as
  // negative, so a tiny value serves for angle 0.
  drawCircle(*m, 160, 100, 40, 3, 1.0, -0.0001, std::numbers::pi / 2);
  EXPECT_EQ(countColour(m->screen, 3, 161, 100, 199, 100), 39);  // the radius to angle 0
  EXPECT_EQ(pixelAt(m->screen, 160, 100), 3);
}

TEST(DrawCircle, Limits) {
  struct Case {
    int colour;
    int radius;
    std::optional<double> start;
    std::optional<double> end;
    bool valid;
  };
  const double twoPi = 2 * std::numbers::pi;
  // Either sign is allowed up to a full turn, about 6.283, so 6.3 is just too large. NaN needs
  // care because a test for values above the limit is false for it.
  for (const Case& c : std::vector<Case>{{3, 10, twoPi, -twoPi, true},
                                         {3, 10, 7.0, 1.0, false},
                                         {3, 10, 1.0, -6.3, false},
                                         {3, 10, std::nan(""), 1.0, false},
                                         {4, 10, std::nullopt, std::nullopt, false},
                                         {-1, 10, std::nullopt, std::nullopt, false},
                                         {3, -1, std::nullopt, std::nullopt, false},
                                         {3, 40000, std::nullopt, std::nullopt, false}}) {
    auto m = freshScreen();
    EXPECT_EQ(errorOf([&] { drawCircle(*m, 100, 100, c.radius, c.colour, 1.0, c.start, c.end); }),
              c.valid ? 0 : errorInvalidArgument)
        << c.colour << " " << c.radius;
    if (!c.valid) {
      EXPECT_EQ(countColour(m->screen, 0), screenWidth * screenHeight);
    }
  }
}

}  // namespace
}  // namespace zq::services
