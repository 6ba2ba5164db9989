/*
 * Hands a window its icons, passing over images whose byte count does not fit their size.
 * setWindowIcons gives SDL the one closest to usualSize; where SDL is built with X11,
 * offerEverySize then writes all the usable ones into the window's property itself. That order
 * matters: the property is replaced, so the full set must come after SDL's single icon.
 */
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <vector>

#include "host/sdl_parts.h"

namespace zq::host::sdl {
namespace {

// The size a taskbar or a title bar mostly shows; SDL takes one size only.
constexpr int usualSize = 64;

// Four bytes a pixel, so size 16 needs 1024. The sign test comes first, which keeps a negative
// size out of the unsigned product.
bool whole(const IconImage& icon) {
  return icon.size > 0 && icon.rgba.size() == 4U * static_cast<std::size_t>(icon.size) * icon.size;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// _NET_WM_ICON holds every size one after the other: width, height, then
// the pixels as 0xAARRGGBB, each in a long as Xlib's 32-bit properties are.
void offerEverySize(SDL_Window* window, std::span<const IconImage> icons) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  std::vector<unsigned long> data;
  for (const IconImage& icon : icons) {
    if (!whole(icon)) continue;
    data.push_back(static_cast<unsigned long>(icon.size));
    data.push_back(static_cast<unsigned long>(icon.size));
    for (std::size_t at = 0; at < icon.rgba.size(); at += 4) {
      data.push_back(static_cast<unsigned long>(icon.rgba[at + 3]) << 24U |
                     static_cast<unsigned long>(icon.rgba[at]) << 16U |
                     static_cast<unsigned long>(icon.rgba[at + 1]) << 8U | icon.rgba[at + 2]);
    }
  }
  Display* display = info.info.x11.display;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, info.info.x11.window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(display);
}
#endif

}  // namespace

void setWindowIcons(SDL_Window* window, std::span<const IconImage> icons) {
  const IconImage* nearest = nullptr;
  for (const IconImage& icon : icons) {
    // The strict comparison keeps the earlier of two equally near sizes: with 48 listed before 80,
    // both 16 away, 48 stays.
    if (whole(icon) && (nearest == nullptr ||
                        std::abs(icon.size - usualSize) < std::abs(nearest->size - usualSize))) {
      nearest = &icon;
    }
  }
  if (nearest == nullptr) return;
  // The surface borrows the icon's bytes rather than copying them, so they must outlive it, and
  // freeing it leaves them alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(nearest->rgba.data()), nearest->size, nearest->size, 32,
      4 * nearest->size, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
#if defined(SDL_VIDEO_DRIVER_X11)
  offerEverySize(window, icons);
#endif
}

}  // namespace zq::host::sdl
