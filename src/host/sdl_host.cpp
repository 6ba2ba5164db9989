// The window: shows the 320 x 200 screen sharp and in the 4:3 shape of the
// displays of its day, keeps the game clock in step with real time, and
// pumps the desktop's events to the sound and input parts.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/host.h"
#include "host/sdl_parts.h"

namespace zq::host {

std::int64_t sdl::realUs() {
  static const double usPerCount = 1e6 / static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<std::int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) * usPerCount);
}

namespace {

using sdl::realUs;

// Each pixel of the era's displays was 1.2 times as high as it was wide.
constexpr double pixelAspect = 1.2;
// Real time running this far ahead of the game clock (a dragged window, a
// stalled machine) is forgiven rather than made up for in a rush.
constexpr std::int64_t maxLagUs = 100'000;
// While waiting, never sleep longer than this before pumping events again.
constexpr int maxSleepMs = 50;
// Nor shorter: a key poll moves the game clock by half a millisecond, and
// waking for each one would keep the processor busy. The few milliseconds
// the game then runs behind are made up by the polls that follow.
constexpr int minSleepMs = 4;
// The desktop's events are fetched at most this often while the game runs.
constexpr std::int64_t pumpEveryUs = 2'000;

class SdlHost final : public Host {
 public:
  explicit SdlHost(const WindowOptions& options) : options_(options) {}

  ~SdlHost() override {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    audio_.reset();
    input_.reset();
    SDL_Quit();
  }

  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = SDL_GetError();
      return false;
    }
    const double shownHeight = options_.squarePixels ? screenHeight : screenHeight * pixelAspect;
    int scale = options_.scale;
    if (scale <= 0) scale = fittingScale(shownHeight);
    const int width = screenWidth * scale;
    const int height = static_cast<int>(std::lround(shownHeight * scale));
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("zq", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, screenWidth, static_cast<int>(std::lround(shownHeight)));
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               screenWidth, screenHeight);
    if (frame_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    if (options_.fullscreen) toggleFullscreen();
    SDL_ShowWindow(window_);
    blank();

    audio_ = std::make_unique<sdl::Audio>();
    std::string audioError;
    audioOpen_ = audio_->open(audioError);
    if (!audioOpen_)
      std::fprintf(stderr, "zq: no sound, playing silently: %s\n", audioError.c_str());
    input_ = std::make_unique<sdl::Input>();
    input_->open();
    originUs_ = realUs();
    if (audioOpen_) audio_->setClockOrigin(originUs_);
    return true;
  }

  void present(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) override {
    if (haveFrame_ && colours == colours_ && pixels.size() == pixels_.size() &&
        std::equal(pixels.begin(), pixels.end(), pixels_.begin())) {
      return;
    }
    pixels_.assign(pixels.begin(), pixels.end());
    colours_ = colours;
    haveFrame_ = true;
    upload();
    draw();
  }

  void waitUntil(std::int64_t gameUs) override {
    pump(false);
    const std::int64_t origin = originUs_;
    std::int64_t ahead = paceAhead(originUs_, gameUs, realUs(), maxLagUs);
    // A closed window ends the wait at once: the game takes the quit next.
    while (ahead > 0 && !quitPending_) {
      const int ms =
          static_cast<int>(std::clamp<std::int64_t>((ahead + 999) / 1000, minSleepMs, maxSleepMs));
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, ms) != 0) {
        handle(event);
        pump(true);
      }
      ahead = paceAhead(originUs_, gameUs, realUs(), maxLagUs);
    }
    if (originUs_ != origin && audioOpen_) audio_->setClockOrigin(originUs_);
  }

  void takeEvents(std::vector<Event>& out) override {
    pump(false);
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  void queueSound(int frequency, int units, std::int64_t start) override {
    if (audioOpen_) audio_->queueSound(frequency, units, start);
  }

  void clearSound(std::int64_t at) override {
    if (audioOpen_) audio_->clearSound(at);
  }

  void showError(const std::string& title, const std::string& message) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window_);
  }

  bool headless() const override { return false; }

 private:
  int fittingScale(double shownHeight) const {
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int byWidth = static_cast<int>(usable.w * 0.9 / screenWidth);
    const int byHeight = static_cast<int>(usable.h * 0.9 / shownHeight);
    return std::max(1, std::min(byWidth, byHeight));
  }

  void pump(bool always) {
    const std::int64_t now = realUs();
    if (!always && now - lastPumpUs_ < pumpEveryUs) return;
    lastPumpUs_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event);
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quit();
        return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          quit();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          if (haveFrame_) {
            draw();
          } else {
            blank();
          }
        }
        return;
      case SDL_KEYDOWN:
        if (windowKey(event.key)) return;
        break;
      case SDL_KEYUP:
        if (isWindowKey(event.key.keysym)) return;
        break;
      default:
        break;
    }
    input_->handle(event, pending_);
  }

  void quit() {
    pending_.push_back(Event{.kind = EventKind::quit});
    quitPending_ = true;
  }

  static bool isWindowKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 || key.sym == SDLK_F10 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0);
  }

  // The window's own keys; they never reach the game.
  bool windowKey(const SDL_KeyboardEvent& key) {
    if (!isWindowKey(key.keysym)) return false;
    if (key.repeat != 0) return true;
    if (key.keysym.sym == SDLK_F10) {
      if (audioOpen_) audio_->toggleMute();
    } else {
      toggleFullscreen();
    }
    return true;
  }

  void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full) {
      SDL_SetWindowFullscreen(window_, 0);
      if (savedW_ > 0) SDL_SetWindowSize(window_, savedW_, savedH_);
    } else {
      SDL_GetWindowSize(window_, &savedW_, &savedH_);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (haveFrame_) draw();
  }

  void upload() {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &texels, &pitch) != 0) return;
    auto* bytes = static_cast<std::uint8_t*>(texels);
    if (pitch == static_cast<int>(screenWidth * sizeof(std::uint32_t))) {
      convertFrame(pixels_, colours_,
                   std::span(reinterpret_cast<std::uint32_t*>(bytes), pixels_.size()));
    } else {
      for (int y = 0; y < screenHeight; ++y) {
        convertFrame(
            std::span(pixels_).subspan(static_cast<std::size_t>(y) * screenWidth, screenWidth),
            colours_,
            std::span(
                reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * pitch),
                static_cast<std::size_t>(screenWidth)));
      }
    }
    SDL_UnlockTexture(frame_);
  }

  // Where the picture goes: as large as fits, in its shape, centred; the
  // rest of the output is the letterbox.
  SDL_Rect destination(int outW, int outH) const {
    const double shownHeight = options_.squarePixels ? screenHeight : screenHeight * pixelAspect;
    const double fit = std::min(outW / double{screenWidth}, outH / shownHeight);
    const int w = std::max(1, static_cast<int>(std::lround(screenWidth * fit)));
    const int h = std::max(1, static_cast<int>(std::lround(shownHeight * fit)));
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
  }

  // The frame blown up by whole pixels to at least the destination's size,
  // so that the final, smoothed step only ever shrinks it a little and no
  // row comes out thicker than its neighbour.
  SDL_Texture* scaledFrame(const SDL_Rect& dest) {
    const int k = std::max((dest.w + screenWidth - 1) / screenWidth,
                           (dest.h + screenHeight - 1) / screenHeight);
    if (scaled_ != nullptr && k != scaledK_) {
      SDL_DestroyTexture(scaled_);
      scaled_ = nullptr;
    }
    if (scaled_ == nullptr && SDL_RenderTargetSupported(renderer_) == SDL_TRUE) {
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  screenWidth * k, screenHeight * k);
      if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
      scaledK_ = k;
    }
    if (scaled_ == nullptr) return nullptr;
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return scaled_;
  }

  void draw() {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect dest = destination(outW, outH);
    SDL_Texture* source = scaledFrame(dest);
    if (source == nullptr) source = frame_;  // no render targets: plain nearest scaling
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
    SDL_RenderPresent(renderer_);
  }

  void blank() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  int scaledK_ = 0;
  int savedW_ = 0;
  int savedH_ = 0;
  std::unique_ptr<sdl::Audio> audio_;
  bool audioOpen_ = false;
  std::unique_ptr<sdl::Input> input_;
  std::vector<Event> pending_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb, 4> colours_{};
  bool haveFrame_ = false;
  std::int64_t originUs_ = 0;
  std::int64_t lastPumpUs_ = 0;
  bool quitPending_ = false;
};

}  // namespace

std::unique_ptr<Host> openWindowHost(const WindowOptions& options, std::string& error) {
  auto host = std::make_unique<SdlHost>(options);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace zq::host
