#include "host/picture_scale.h"

#include <algorithm>
#include <cmath>

namespace zq::host {
namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned w) {
  // Red and blue together, green alone, each channel a + (b - a) w / 256.
  const std::uint32_t rbA = a & 0xFF00FFU;
  const std::uint32_t rbB = b & 0xFF00FFU;
  const std::uint32_t gA = a & 0xFF00U;
  const std::uint32_t gB = b & 0xFF00U;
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
    const double u = (i + 0.5) * enlarged / size - 0.5;
    const double base = std::floor(u);
    const int u0 = std::clamp(static_cast<int>(base), 0, enlarged - 1) / k;
    const int u1 = std::clamp(static_cast<int>(base) + 1, 0, enlarged - 1) / k;
    const auto w = static_cast<unsigned>(std::lround((u - base) * 256));
    t[static_cast<std::size_t>(i)] = Tap{u0, u1, u0 == u1 ? 0U : w};
  }
  return t;
}

void PictureScale::resize(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  // One k for both directions, the smallest that makes the enlarged screen
  // at least as large as the place each way: the smoothing only shrinks.
  const int k =
      std::max((w + screenWidth - 1) / screenWidth, (h + screenHeight - 1) / screenHeight);
  columns_ = taps(w, screenWidth, k);
  rows_ = taps(h, screenHeight, k);
  shown_.clear();
  smoothed_.assign(static_cast<std::size_t>(screenHeight) * static_cast<std::size_t>(w), 0);
}

std::array<int, 2> PictureScale::update(std::span<const std::uint8_t> pixels,
                                        const std::array<Rgb, 4>& colours) {
  std::size_t first = 0;
  std::size_t end = screenHeight;
  if (shown_.size() == pixels.size() && colours_ == colours) {
    const auto same = [&](std::size_t y) {
      return std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(y * screenWidth),
                        pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * screenWidth),
                        shown_.begin() + static_cast<std::ptrdiff_t>(y * screenWidth));
    };
    while (first < end && same(first)) ++first;
    while (end > first && same(end - 1)) --end;
  }
  if (first == end) return {0, 0};
  std::array<std::uint32_t, screenWidth> words{};
  for (std::size_t y = first; y < end; ++y) {
    convertFrame(pixels.subspan(y * screenWidth, screenWidth), colours, words);
    std::uint32_t* out = smoothed_.data() + y * static_cast<std::size_t>(width_);
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const Tap& t = columns_[x];
      out[x] =
          blend(words[static_cast<std::size_t>(t.a)], words[static_cast<std::size_t>(t.b)], t.w) &
          0xFFFFFFU;
    }
  }
  shown_.assign(pixels.begin(), pixels.end());
  colours_ = colours;
  // The place's rows that sample a changed screen row: the taps only grow.
  int lo = 0;
  while (lo < height_ && static_cast<std::size_t>(rows_[static_cast<std::size_t>(lo)].b) < first)
    ++lo;
  int hi = height_;
  while (hi > lo && static_cast<std::size_t>(rows_[static_cast<std::size_t>(hi - 1)].a) >= end)
    --hi;
  return {lo, hi};
}

void PictureScale::row(int y, std::span<std::uint32_t> out) const {
  const Tap& t = rows_[static_cast<std::size_t>(y)];
  const std::uint32_t* a =
      smoothed_.data() + static_cast<std::size_t>(t.a) * static_cast<std::size_t>(width_);
  const std::uint32_t* b =
      smoothed_.data() + static_cast<std::size_t>(t.b) * static_cast<std::size_t>(width_);
  const std::size_t n = std::min(out.size(), static_cast<std::size_t>(width_));
  if (t.w == 0) {
    std::copy(a, a + n, out.begin());
    return;
  }
  for (std::size_t x = 0; x < n; ++x) out[x] = blend(a[x], b[x], t.w);
}

}  // namespace zq::host
