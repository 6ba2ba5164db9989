#include <algorithm>
#include <cmath>
#include <vector>

#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

// Each pixel of the era's displays was 1.2 times as high as it was wide.
constexpr double pixelAspect = 1.2;

}  // namespace

Picture::~Picture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

// Where the picture goes: as large as fits, in its shape, centred; the
// rest of the output is the letterbox.
SDL_Rect Picture::destination(int outW, int outH) const {
  const double shownHeight = squarePixels_ ? screenHeight : screenHeight * pixelAspect;
  const double fit = std::min(outW / double{screenWidth}, outH / shownHeight);
  const int w = std::max(1, static_cast<int>(std::lround(screenWidth * fit)));
  const int h = std::max(1, static_cast<int>(std::lround(shownHeight * fit)));
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

bool Picture::makeTexture(int k) {
  if (texture_ != nullptr && k == k_) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  shown_.clear();
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               screenWidth * k, screenHeight * k);
  k_ = k;
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  return true;
}

void Picture::show(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) {
  int outW = 0;
  int outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const SDL_Rect dest = destination(outW, outH);
  // Blown up by whole pixels to at least the destination's size, so that
  // the smoothed copy only ever shrinks it a little and no row comes out
  // thicker than its neighbour.
  int k = std::max((dest.w + screenWidth - 1) / screenWidth,
                   (dest.h + screenHeight - 1) / screenHeight);
  // Past the renderer's largest texture, the largest it takes.
  while (!makeTexture(k) && k > 1) --k;
  if (texture_ == nullptr) return;
  // Only the rows that changed since the texture was last filled.
  std::size_t first = 0;
  std::size_t end = screenHeight;
  if (shown_.size() == pixels.size() && shownColours_ == colours) {
    while (first < end && std::equal(pixels.begin() + first * screenWidth,
                                     pixels.begin() + (first + 1) * screenWidth,
                                     shown_.begin() + first * screenWidth)) {
      ++first;
    }
    while (end > first &&
           std::equal(pixels.begin() + (end - 1) * screenWidth, pixels.begin() + end * screenWidth,
                      shown_.begin() + (end - 1) * screenWidth)) {
      --end;
    }
  }
  if (first < end) {
    const SDL_Rect rows{0, static_cast<int>(first) * k, screenWidth * k,
                        static_cast<int>(end - first) * k};
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rows, &texels, &pitch) != 0) return;
    const auto pitchWords = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
    enlargeFrame(pixels.subspan(first * screenWidth, (end - first) * screenWidth), colours, k,
                 std::span(static_cast<std::uint32_t*>(texels),
                           pitchWords * static_cast<std::size_t>(rows.h)),
                 pitchWords);
    SDL_UnlockTexture(texture_);
    shown_.assign(pixels.begin(), pixels.end());
    shownColours_ = colours;
  }
  // The letterbox, when there is one.
  if (dest.w < outW || dest.h < outH) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void Picture::blank() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

}  // namespace zq::host::sdl
