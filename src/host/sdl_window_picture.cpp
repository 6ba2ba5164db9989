/*
 * Draws the game's frame into the window's own surface and sends the display just the parts that
 * changed. show() asks scale_ which regions differ, has it make them row by row, and converts each
 * row to the surface's pixel format. surface_ and the sizes beside it remember what was last drawn
 * on; when they no longer match, or blank() has cleared surface_, the whole picture is drawn
 * again.
 */
#include <SDL.h>

#include <cstring>

#include "host/sdl_parts.h"
#include "host/window_rules.h"

namespace zq::host::sdl {

void WindowPicture::show(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const Placement dest = placePicture(surface->w, surface->h, squarePixels_);
  // A new surface (the window was resized or re-created) is drawn whole.
  const bool whole = surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_ ||
                     dest.w != scale_.width() || dest.h != scale_.height();
  // The remembered state is renewed before scale_.update, which must work at the new size. The
  // black fill covers the borders too, which the row loop never touches.
  if (whole) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    scale_.resize(dest.w, dest.h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  std::span<const PictureScale::Region> parts = scale_.update(pixels, colours);
  const PictureScale::Region all{0, dest.w, 0, dest.h};
  // A whole draw still runs update with this frame, but its regions give way to the full picture.
  if (whole) parts = std::span(&all, 1);
  if (parts.empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat& f = *surface->format;
  rects_.clear();
  for (const PictureScale::Region& part : parts) {
    row_.resize(static_cast<std::size_t>(part.x1 - part.x0));
    for (int y = part.y0; y < part.y1; ++y) {
      // row_ already has the region's width here. The target offset is in bytes: with dest.x 10,
      // part.x0 5 and 4 bytes a pixel, a row starts 60 bytes in.
      scale_.row(y, part.x0, row_);
      auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(dest.y + y) * surface->pitch +
                  static_cast<std::ptrdiff_t>(dest.x + part.x0) * f.BytesPerPixel;
      if (f.BytesPerPixel == 4 && f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0) {
        // The usual layout: the words as they are, opaque.
        for (std::uint32_t& w : row_) w |= f.Amask;
        std::memcpy(out, row_.data(), row_.size() * 4);
      } else {
        for (std::size_t x = 0; x < row_.size(); ++x) {
          const Uint32 p =
              SDL_MapRGB(&f, static_cast<Uint8>(row_[x] >> 16U), static_cast<Uint8>(row_[x] >> 8U),
                         static_cast<Uint8>(row_[x]));
          std::memcpy(out + x * f.BytesPerPixel, &p, f.BytesPerPixel);
        }
      }
    }
    rects_.push_back(
        SDL_Rect{dest.x + part.x0, dest.y + part.y0, part.x1 - part.x0, part.y1 - part.y0});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // rects_ covers the picture alone, so after a whole draw the full surface is sent to show the
  // blackened borders as well.
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

void WindowPicture::blank() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  // Forgetting the surface makes the next show() draw everything, even if the frame is unchanged.
  surface_ = nullptr;
}

}  // namespace zq::host::sdl
