#include "shell/icon.h"

#include <algorithm>
#include <memory>

#include "board/board.h"
#include "play/game.h"
#include "services/screen.h"

namespace zq::shell {
namespace {

// QUIB stands this share of the icon's height at every size.
constexpr int heightTenths = 9;

// QUIB's pixels cut out of the screen: a colour number each, or `clear`
// where the ground shows through.
struct Figure {
  static constexpr int clear = -1;
  int width = 0;
  int height = 0;
  std::vector<int> pixels;
  int at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// QUIB as the game draws him, cut to his own extent. The background around
// him is clear; the gaps of his face, which it does not reach, stay the
// black they are in the game.
Figure drawnQuib() {
  auto g = std::make_unique<Game>();
  board::readBoardTables(*g);
  board::drawPieces(*g);
  services::clearScreen(g->m);
  services::placeImage(g->m, 0, 0, g->heroImage);
  const services::Screen& screen = g->m.screen;

  int left = services::screenWidth;
  int top = services::screenHeight;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      if (services::pixelAt(screen, x, y) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  Figure f{.width = right - left + 1, .height = bottom - top + 1, .pixels = {}};
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x)
      f.pixels.push_back(services::pixelAt(screen, left + x, top + y));
  }

  std::vector<int> todo;
  auto reach = [&](int x, int y) {
    int& pixel = f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) +
                          static_cast<std::size_t>(x)];
    if (pixel != 0) return;
    pixel = Figure::clear;
    todo.push_back(y * f.width + x);
  };
  for (int x = 0; x < f.width; ++x) reach(x, 0), reach(x, f.height - 1);
  for (int y = 0; y < f.height; ++y) reach(0, y), reach(f.width - 1, y);
  while (!todo.empty()) {
    const int x = todo.back() % f.width;
    const int y = todo.back() / f.width;
    todo.pop_back();
    if (x > 0) reach(x - 1, y);
    if (x + 1 < f.width) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < f.height) reach(x, y + 1);
  }
  return f;
}

// How many icon pixels each of `lines` figure rows (or columns) takes so
// that they come to `target` together. Every line takes the same whole
// number, give or take one; the odd ones go first to lines that repeat
// their neighbour, where a line more or less does not show, and then to
// the lines most like a neighbour. `differ(a, b)` counts the pixels in
// which lines a and b differ.
template <typename Differ>
std::vector<int> lineWidths(int lines, int target, Differ differ) {
  // Lines that repeat the one before, taken in turn from each run of
  // repeats, the longest run first; then the rest, most alike first.
  std::vector<std::vector<int>> runs;
  std::vector<int> rest;
  for (int i = 0; i < lines; ++i) {
    if (i > 0 && differ(i - 1, i) == 0) {
      runs.back().push_back(i);
    } else {
      runs.emplace_back();
      rest.push_back(i);
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::vector<int> order;
  for (std::size_t turn = 0; order.size() + rest.size() < static_cast<std::size_t>(lines); ++turn) {
    for (const auto& run : runs) {
      if (turn < run.size()) order.push_back(run[turn]);
    }
  }
  auto likeness = [&](int i) {
    int least = differ(i, i > 0 ? i - 1 : i + 1);
    if (i > 0 && i + 1 < lines) least = std::min(least, differ(i, i + 1));
    return least;
  };
  std::stable_sort(rest.begin(), rest.end(),
                   [&](int a, int b) { return likeness(a) < likeness(b); });
  order.insert(order.end(), rest.begin(), rest.end());

  // Fewer odd lines either way: one more for some, or one less for others;
  // below one each, the lines left out are those that show least.
  const int each = target / lines;
  const int over = target % lines;
  const bool more = each > 0 && 2 * over <= lines;
  std::vector<int> widths(static_cast<std::size_t>(lines), more ? each : each + 1);
  const int odd = more ? over : lines - over;
  for (int n = 0; n < odd; ++n) widths[static_cast<std::size_t>(order[n])] += more ? 1 : -1;
  return widths;
}

// The same for the columns of a figure that is its own mirror image, kept
// so: the middle column takes as many as the rest take, give or take one
// (never none), and each column of the left half as many as its mirror.
template <typename Differ>
std::vector<int> mirroredWidths(int lines, int target, Differ differ) {
  const int half = lines / 2;
  int middle = 0;
  if (lines % 2 == 1) {
    middle = (target + lines / 2) / lines;
    if ((target - middle) % 2 != 0) middle += middle * lines < target || middle == 1 ? 1 : -1;
  } else if (target % 2 != 0) {
    ++target;
  }
  std::vector<int> widths = lineWidths(half, (target - middle) / 2, differ);
  if (lines % 2 == 1) widths.push_back(middle);
  for (int i = half - 1; i >= 0; --i) widths.push_back(widths[static_cast<std::size_t>(i)]);
  return widths;
}

// Each icon pixel's figure line, for lines of `widths`.
std::vector<int> sourceLines(const std::vector<int>& widths) {
  std::vector<int> lines;
  for (std::size_t i = 0; i < widths.size(); ++i)
    lines.insert(lines.end(), widths[i], static_cast<int>(i));
  return lines;
}

}  // namespace

Icon drawIcon(int size) {
  const Figure f = drawnQuib();
  const int height = std::max(1, (heightTenths * size + 5) / 10);
  const int width = std::max(1, (f.width * height + f.height / 2) / f.height);
  const auto rows = sourceLines(lineWidths(f.height, height, [&](int a, int b) {
    int n = 0;
    for (int x = 0; x < f.width; ++x) n += f.at(x, a) != f.at(x, b) ? 1 : 0;
    return n;
  }));
  auto columnsDiffer = [&](int a, int b) {
    int n = 0;
    for (int y = 0; y < f.height; ++y) n += f.at(a, y) != f.at(b, y) ? 1 : 0;
    return n;
  };
  bool mirrored = true;
  for (int x = 0; x < f.width / 2; ++x)
    mirrored = mirrored && columnsDiffer(x, f.width - 1 - x) == 0;
  const auto columns = sourceLines(mirrored ? mirroredWidths(f.width, width, columnsDiffer)
                                            : lineWidths(f.width, width, columnsDiffer));

  // Every icon pixel is one of his, whole: he stays as sharp as in the game.
  const auto colours = services::displayColours(0, 1);
  const int left = (size - width) / 2;
  const int top = (size - height) / 2;
  const auto side = static_cast<std::size_t>(size);
  Icon icon{size, std::vector<std::uint8_t>(4 * side * side)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int colour =
          f.at(columns[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)]);
      if (colour == Figure::clear) continue;
      const host::Rgb c = colours[static_cast<std::size_t>(colour)];
      const auto at = 4U * static_cast<std::size_t>((top + y) * size + left + x);
      icon.rgba[at] = c.r;
      icon.rgba[at + 1] = c.g;
      icon.rgba[at + 2] = c.b;
      icon.rgba[at + 3] = 255;
    }
  }
  return icon;
}

}  // namespace zq::shell
