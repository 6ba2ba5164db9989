/*
 * The screen is scaled in two passes. resize works out, for both directions, which two source
 * pixels a place pixel mixes; update compares the new screen with the last one, smooths the
 * changed rows across into smoothed_ and returns the touched regions; row then mixes two smoothed
 * rows on demand. resize has to come before the first update, and update before row, since row
 * reads what update left.
 */
#include "host/picture_scale.h"

#include <algorithm>
#include <cmath>

#include "host/window_rules.h"

namespace zq::host {
namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned w) {
  // Red and blue together, green alone, each channel a + (b - a) w / 256.
  const std::uint32_t rbA = a & 0xFF00FFU;
  const std::uint32_t rbB = b & 0xFF00FFU;
  const std::uint32_t gA = a & 0xFF00U;
  const std::uint32_t gB = b & 0xFF00U;
  // Two channels share one product without mixing: with w at most 256 a channel's sum is at most
  // 255 * 256 = 65,280, which stays within its 16 bits. The mask below drops the fractions that
  // the shift moves into the gap between them.
  const std::uint32_t rb = (rbA * (256 - w) + rbB * w) >> 8U;
  const std::uint32_t g = (gA * (256 - w) + gB * w) >> 8U;
  return (rb & 0xFF00FFU) | (g & 0xFF00U);
}

}  // namespace

// For each pixel of a place `size` long, where it falls in the source
// enlarged k times, sampled at pixel centres and clamped at the ends.
std::vector<PictureScale::Tap> PictureScale::taps(int size, int source, int k) {
  const int enlarged = source * k;
  std::vector<Tap> t(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    // With source 320, k 2 and size 480, i = 1 gives u = 1.5 * 640 / 480 - 0.5 = 1.5. That lies
    // between enlarged pixels 1 and 2, which are source pixels 0 and 1, so the weight is 128.
    const double u = (i + 0.5) * enlarged / size - 0.5;
    const double base = std::floor(u);
    const int u0 = std::clamp(static_cast<int>(base), 0, enlarged - 1) / k;
    const int u1 = std::clamp(static_cast<int>(base) + 1, 0, enlarged - 1) / k;
    const auto w = static_cast<unsigned>(std::lround((u - base) * 256));
    // Between two copies of one source pixel there is nothing to mix; weight 0 also lets row copy
    // instead of blending.
    t[static_cast<std::size_t>(i)] = Tap{u0, u1, u0 == u1 ? 0U : w};
  }
  return t;
}

void PictureScale::resize(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  // One k for both directions: the smoothing only shrinks.
  const int k = wholePixelFactor(w, h);
  columns_ = taps(w, screenWidth, k);
  rows_ = taps(h, screenHeight, k);
  // An empty shown_ no longer matches the screen's size, so the next update takes the whole screen
  // as changed and fills smoothed_ again.
  shown_.clear();
  smoothed_.assign(static_cast<std::size_t>(screenHeight) * static_cast<std::size_t>(w), 0);
}

std::span<const PictureScale::Region> PictureScale::update(std::span<const std::uint8_t> pixels,
                                                           const std::array<Rgb, 4>& colours) {
  changed_.clear();
  // When this is true the comparison below is skipped, which keeps it from indexing an empty
  // shown_.
  const bool all = shown_.size() != pixels.size() || colours_ != colours;
  // Bands of changed screen rows, each with the columns that changed in
  // it; rows this close together join one band.
  constexpr std::size_t joinRows = 8;
  struct Band {
    std::size_t first, end, left, right;
  };
  std::array<Band, 8> bands{};
  std::size_t count = 0;
  for (std::size_t y = 0; y < screenHeight; ++y) {
    std::size_t left = screenWidth;
    // right stays 0 for a row without a change, as a change at column 0 already makes it 1.
    std::size_t right = 0;
    for (std::size_t x = 0; x < screenWidth; ++x) {
      if (all || pixels[y * screenWidth + x] != shown_[y * screenWidth + x]) {
        left = std::min(left, x);
        right = x + 1;
      }
    }
    if (right == 0) continue;
    // After a band ending at 11, a change in row 18 joins it (18 - 11 = 7) and one in row 19
    // starts another. Once the array is full the last band stretches over whatever follows, so
    // count stays within it.
    if (count > 0 && (y - bands[count - 1].end < joinRows || count == bands.size())) {
      Band& b = bands[count - 1];
      b.end = y + 1;
      b.left = std::min(b.left, left);
      b.right = std::max(b.right, right);
    } else {
      bands[count++] = Band{y, y + 1, left, right};
    }
  }
  std::array<std::uint32_t, screenWidth> words{};
  for (std::size_t i = 0; i < count; ++i) {
    // A band's rows are smoothed over their full width; its left and right only narrow the region
    // reported.
    for (std::size_t y = bands[i].first; y < bands[i].end; ++y) {
      convertFrame(pixels.subspan(y * screenWidth, screenWidth), colours, words);
      std::uint32_t* out = smoothed_.data() + y * static_cast<std::size_t>(width_);
      for (std::size_t x = 0; x < columns_.size(); ++x) {
        const Tap& t = columns_[x];
        out[x] =
            blend(words[static_cast<std::size_t>(t.a)], words[static_cast<std::size_t>(t.b)], t.w);
      }
    }
  }
  shown_.assign(pixels.begin(), pixels.end());
  colours_ = colours;
  // The place's rows and columns that sample a changed screen pixel: the
  // taps only grow along the place.
  const auto span = [](const std::vector<Tap>& taps, std::size_t from, std::size_t to) {
    const int n = static_cast<int>(taps.size());
    // A place pixel is touched if its b reaches from and its a lies before to. In the 480-wide
    // example a change in source pixel 1 alone gives [1, 3): pixel 1 mixes 0 and 1, pixel 2 is
    // wholly 1.
    int lo = 0;
    while (lo < n && static_cast<std::size_t>(taps[static_cast<std::size_t>(lo)].b) < from) ++lo;
    int hi = n;
    while (hi > lo && static_cast<std::size_t>(taps[static_cast<std::size_t>(hi - 1)].a) >= to) {
      --hi;
    }
    return std::array<int, 2>{lo, hi};
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<int, 2> xs = span(columns_, bands[i].left, bands[i].right);
    const std::array<int, 2> ys = span(rows_, bands[i].first, bands[i].end);
    changed_.push_back(Region{xs[0], xs[1], ys[0], ys[1]});
  }
  return changed_;
}

void PictureScale::row(int y, int x0, std::span<std::uint32_t> out) const {
  const Tap& t = rows_[static_cast<std::size_t>(y)];
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::uint32_t* a =
      smoothed_.data() + static_cast<std::size_t>(t.a) * w + static_cast<std::size_t>(x0);
  const std::uint32_t* b =
      smoothed_.data() + static_cast<std::size_t>(t.b) * w + static_cast<std::size_t>(x0);
  // The length is cut at the place's right edge; y must be below height() and x0 not above
  // width().
  const std::size_t n = std::min(out.size(), w - static_cast<std::size_t>(x0));
  if (t.w == 0) {
    std::copy(a, a + n, out.begin());
    return;
  }
  for (std::size_t x = 0; x < n; ++x) out[x] = blend(a[x], b[x], t.w);
}

}  // namespace zq::host
