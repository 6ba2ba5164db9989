// Lines, boxes, ellipses and arcs, and the flood fill.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double defaultAspect = 213.0 / 256.0;
// Room for the seeds of any fill of the game's pictures; a larger one grows it.
constexpr std::size_t fillSeedsReserved = 4096;

// Nearest whole number, halves going towards zero, so that a radius of 2.5
// spans five pixel rows rather than a lopsided six.
int roundRadius(double r) { return static_cast<int>(std::ceil(r - 0.5)); }

struct Offset {
  int dx;
  int dy;
};

// One quarter of the outline, from (rx, 0) to (0, ry) in steps of one pixel
// sideways, upwards or both, always to the neighbour nearest the true curve;
// the quarters mirrored give a closed outline without gaps.
std::vector<Offset> quarterOutline(double rx, double ry) {
  int xEnd = roundRadius(rx);
  int yEnd = roundRadius(ry);
  std::vector<Offset> points{{xEnd, 0}};
  auto distance = [&](int x, int y) {
    double fx = x / rx;
    double fy = y / ry;
    double gx = fx / rx;
    double gy = fy / ry;
    return std::abs(fx * fx + fy * fy - 1) / std::sqrt(gx * gx + gy * gy + 1e-12);
  };
  int x = xEnd;
  int y = 0;
  while (x > 0 || y < yEnd) {
    if (x == 0) {
      ++y;
    } else if (y == yEnd) {
      --x;
    } else {
      double up = distance(x, y + 1);
      double left = distance(x - 1, y);
      double both = distance(x - 1, y + 1);
      if (both <= up && both <= left) {
        --x;
        ++y;
      } else if (up < left) {
        ++y;
      } else {
        --x;
      }
    }
    points.push_back({x, y});
  }
  return points;
}

// The angle of an outline pixel, measured as the ellipse's parameter:
// 0 to the right, pi/2 upwards on the screen.
double pixelAngle(const Offset& o, double rx, double ry) {
  double a = std::atan2(-o.dy * rx, o.dx * ry);
  return a < 0 ? a + twoPi : a;
}

bool withinArc(double angle, double start, double end) {
  double span = end - start;
  if (span < 0) span += twoPi;
  double from = std::fmod(angle - start + 2 * twoPi, twoPi);
  return from <= span + 1e-9;
}

void checkAngle(std::optional<double> angle, const char* which) {
  if (angle && !(std::abs(*angle) <= twoPi)) {
    detail::invalid("drawCircle",
                    std::string(which) + " angle " + std::to_string(*angle) + " is beyond 2 pi");
  }
}

}  // namespace

void drawLine(Machine& m, int x1, int y1, int x2, int y2, int colour) {
  detail::checkColour("drawLine", colour);
  Screen& s = m.screen;
  s.drawColour = colour;
  detail::line(s, x1, y1, x2, y2, colour);
  s.lastX = x2;
  s.lastY = y2;
}

void drawBox(Machine& m, int x1, int y1, int x2, int y2, int colour) {
  detail::checkColour("drawBox", colour);
  Screen& s = m.screen;
  s.drawColour = colour;
  detail::line(s, x1, y1, x2, y1, colour);
  detail::line(s, x2, y1, x2, y2, colour);
  detail::line(s, x2, y2, x1, y2, colour);
  detail::line(s, x1, y2, x1, y1, colour);
  s.lastX = x2;
  s.lastY = y2;
}

void drawCircle(Machine& m, int x, int y, int radius, int colour, std::optional<double> aspect,
                std::optional<double> startAngle, std::optional<double> endAngle) {
  detail::checkColour("drawCircle", colour);
  if (radius < 0 || radius > std::numeric_limits<std::int16_t>::max()) {
    detail::invalid("drawCircle", "radius " + std::to_string(radius) + " out of range");
  }
  double a = aspect.value_or(defaultAspect);
  if (!(a >= 0)) detail::invalid("drawCircle", "aspect below 0");
  checkAngle(startAngle, "start");
  checkAngle(endAngle, "end");
  Screen& s = m.screen;
  s.drawColour = colour;

  // The aspect is held in 1/256 steps; above 1 it is held as its inverse.
  double rx = radius;
  double ry = radius;
  if (a <= 1) {
    ry = radius * std::round(a * 256) / 256;
  } else {
    rx = radius * std::round(256 / a) / 256;
  }

  bool arc = startAngle || endAngle;
  double start = std::abs(startAngle.value_or(0));
  double end = std::abs(endAngle.value_or(twoPi));
  for (const Offset& o : quarterOutline(rx, ry)) {
    for (Offset q :
         {Offset{o.dx, o.dy}, Offset{-o.dx, o.dy}, Offset{o.dx, -o.dy}, Offset{-o.dx, -o.dy}}) {
      if (arc && !withinArc(pixelAngle(q, rx, ry), start, end)) continue;
      detail::plot(s, x + q.dx, y + q.dy, colour);
    }
  }
  // A negative angle also joins that end of the arc to the centre.
  for (std::optional<double> angle : {startAngle, endAngle}) {
    if (angle && *angle < 0) {
      int ex = x + static_cast<int>(std::lround(rx * std::cos(-*angle)));
      int ey = y - static_cast<int>(std::lround(ry * std::sin(-*angle)));
      detail::line(s, x, y, ex, ey, colour);
    }
  }
  s.lastX = x;
  s.lastY = y;
}

void paintRegion(Machine& m, int x, int y, int fillColour, int borderColour) {
  detail::checkColour("paintRegion", fillColour);
  detail::checkColour("paintRegion", borderColour);
  Screen& s = m.screen;
  s.drawColour = fillColour;
  s.lastX = x;
  s.lastY = y;
  if (!detail::onScreen(x, y)) return;

  auto border = static_cast<std::uint8_t>(borderColour);
  auto* px = s.pixels.data();
  // Filled pixels carry a mark above their colour bits until the fill ends:
  // the fill colour alone cannot tell them, as the area may hold that colour
  // before the fill.
  constexpr std::uint8_t filledMark = 0x80;
  auto fill = static_cast<std::uint8_t>(fillColour | filledMark);
  auto open = [&](int i) { return px[i] != border && (px[i] & filledMark) == 0; };
  int top = y;
  int bottom = y;
  int leftmost = x;
  int rightmost = x;

  // Scanline fill: each seed grows into the run of its row, and the rows
  // above and below get one seed per run of fillable pixels under it.
  std::vector<int>& seeds = s.fillSeeds;
  if (seeds.capacity() < fillSeedsReserved) seeds.reserve(fillSeedsReserved);
  seeds.assign(1, y * screenWidth + x);
  while (!seeds.empty()) {
    int seed = seeds.back();
    seeds.pop_back();
    if (!open(seed)) continue;
    s.changed = true;
    int row = seed / screenWidth;
    int rowStart = row * screenWidth;
    int left = seed;
    while (left > rowStart && open(left - 1)) --left;
    int right = seed;
    while (right < rowStart + screenWidth - 1 && open(right + 1)) ++right;
    std::fill(px + left, px + right + 1, fill);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    leftmost = std::min(leftmost, left - rowStart);
    rightmost = std::max(rightmost, right - rowStart);
    for (int neighbour : {row - 1, row + 1}) {
      if (neighbour < 0 || neighbour >= screenHeight) continue;
      int shift = (neighbour - row) * screenWidth;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        bool o = open(i + shift);
        if (o && !inRun) seeds.push_back(i + shift);
        inRun = o;
      }
    }
  }
  for (int row = top; row <= bottom; ++row) {
    std::uint8_t* line = px + static_cast<std::ptrdiff_t>(row) * screenWidth;
    for (int i = leftmost; i <= rightmost; ++i) line[i] &= 3;
  }
}

void paintRegionRelative(Machine& m, int dx, int dy, int fillColour, int borderColour) {
  paintRegion(m, m.screen.lastX + dx, m.screen.lastY + dy, fillColour, borderColour);
}

}  // namespace zq::services
