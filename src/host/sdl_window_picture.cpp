#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

// Each pixel of the era's displays was 1.2 times as high as it was wide.
constexpr double pixelAspect = 1.2;

}  // namespace

// Where the picture goes: as large as fits, in its shape, centred; the
// rest of the window is the letterbox.
SDL_Rect WindowPicture::destination(int outW, int outH) const {
  const double shownHeight = squarePixels_ ? screenHeight : screenHeight * pixelAspect;
  const double fit = std::min(outW / double{screenWidth}, outH / shownHeight);
  const int w = std::max(1, static_cast<int>(std::lround(screenWidth * fit)));
  const int h = std::max(1, static_cast<int>(std::lround(shownHeight * fit)));
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void WindowPicture::show(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const SDL_Rect dest = destination(surface->w, surface->h);
  // A new surface (the window was resized or re-created) is drawn whole.
  const bool whole = surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_ ||
                     dest.w != scale_.width() || dest.h != scale_.height();
  if (whole) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    scale_.resize(dest.w, dest.h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  std::array<int, 2> rows = scale_.update(pixels, colours);
  if (whole) rows = {0, dest.h};
  if (rows[0] == rows[1]) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat& f = *surface->format;
  row_.resize(static_cast<std::size_t>(dest.w));
  for (int y = rows[0]; y < rows[1]; ++y) {
    scale_.row(y, row_);
    auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(dest.y + y) * surface->pitch +
                static_cast<std::ptrdiff_t>(dest.x) * f.BytesPerPixel;
    if (f.BytesPerPixel == 4 && f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0) {
      // The usual layout: the words as they are, opaque.
      for (std::size_t x = 0; x < row_.size(); ++x) row_[x] |= f.Amask;
      std::memcpy(out, row_.data(), row_.size() * 4);
    } else {
      for (std::size_t x = 0; x < row_.size(); ++x) {
        const Uint32 p = SDL_MapRGB(&f, static_cast<Uint8>(row_[x] >> 16U),
                                    static_cast<Uint8>(row_[x] >> 8U), static_cast<Uint8>(row_[x]));
        std::memcpy(out + x * f.BytesPerPixel, &p, f.BytesPerPixel);
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect changed{dest.x, dest.y + rows[0], dest.w, rows[1] - rows[0]};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
}

void WindowPicture::blank() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  surface_ = nullptr;
}

}  // namespace zq::host::sdl
