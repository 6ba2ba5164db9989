#pragma once
// Placing a SpriteImage from the rows it keeps unpacked, against placing
// its bytes pixel by pixel, on screens full of every colour.

#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/errors.h"
#include "services/machine.h"
#include "services/screen.h"

namespace zq::testing {

using Pixels = decltype(services::Screen::pixels);

// Pixels of all four colours in no order, the same on every call.
inline const Pixels& scatteredPixels() {
  static const Pixels pixels = [] {
    Pixels p{};
    std::uint32_t x = 12345;
    for (auto& pixel : p) {
      x = x * 1103515245U + 12345U;
      pixel = static_cast<std::uint8_t>((x >> 16) & 3);
    }
    return p;
  }();
  return pixels;
}

struct Spot {
  int x;
  int y;
};

// Where to place an image of w x h pixels: inside the screen, on each edge
// and corner, just off it (which must fail), and cut by the left or the top
// edge by every amount.
inline std::vector<Spot> placementSpots(int w, int h) {
  std::vector<Spot> spots{{100, 50},
                          {0, 0},
                          {320 - w, 10},
                          {10, 200 - h},
                          {320 - w, 200 - h},
                          {-(w - 1), -(h - 1)},
                          {321 - w, 10},
                          {10, 201 - h},
                          {-w, 0},
                          {0, -h}};
  for (int x = -(w - 1); x < 0; ++x) spots.push_back({x, 20});
  for (int y = -(h - 1); y < 0; ++y) spots.push_back({30, y});
  return spots;
}

// "" when placing the image at (x, y) from its rows and from its bytes
// leaves the same screen, last point and error; otherwise what differed.
inline std::string placementDifference(const services::SpriteImage& image, int x, int y) {
  auto fromRows = std::make_unique<services::Machine>();
  auto fromBytes = std::make_unique<services::Machine>();
  for (services::Machine* m : {fromRows.get(), fromBytes.get()}) {
    services::setScreenMode(*m);
    m->screen.pixels = scatteredPixels();
    m->screen.changed = false;
  }
  auto errorOf = [](auto&& place) {
    try {
      place();
    } catch (const services::ServiceError& e) {
      return e.number();
    }
    return 0;
  };
  int rowsError = errorOf([&] { services::placeImage(*fromRows, x, y, image); });
  int bytesError = errorOf([&] { services::placeImage(*fromBytes, x, y, image.bytes()); });
  std::ostringstream out;
  if (rowsError != bytesError) out << "error " << rowsError << " against " << bytesError << "; ";
  const services::Screen& a = fromRows->screen;
  const services::Screen& b = fromBytes->screen;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i]) {
      out << "pixel (" << i % 320 << ", " << i / 320 << ") " << int{a.pixels[i]} << " against "
          << int{b.pixels[i]} << "; ";
      break;
    }
  }
  if (a.lastX != b.lastX || a.lastY != b.lastY || a.changed != b.changed) {
    out << "last point or changed flag differ; ";
  }
  return out.str();
}

}  // namespace zq::testing
