// The reference for measuring the window: about the least an SDL program
// can do to show a 320 x 200 picture that changes every frame. It streams a
// 320 x 200 texture to a window of the same size at 60 frames a second,
// paced by sleeping, for the seconds given (default 70).

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 70;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 200, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (window == nullptr || renderer == nullptr || texture == nullptr) return 1;
  const Uint64 start = SDL_GetTicks64();
  for (Uint64 frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) return 0;
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &texels, &pitch) == 0) {
      for (int y = 0; y < 200; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + y * pitch);
        for (int x = 0; x < 320; ++x) {
          row[x] = ((x + frame) & 16) != 0 ? 0xFF55FFFFU : 0xFF000000U;
        }
      }
      SDL_UnlockTexture(texture);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const Uint64 next = start + (frame + 1) * 1000 / 60;
    const Uint64 now = SDL_GetTicks64();
    if (now - start >= static_cast<Uint64>(seconds) * 1000) break;
    if (next > now) SDL_Delay(static_cast<Uint32>(next - now));
  }
  SDL_Quit();
  return 0;
}
