// The window: shows the 320 x 200 screen sharp and in the 4:3 shape of the
// displays of its day, keeps the game clock in step with real time, and
// pumps the desktop's events to the sound and input parts.
//
// Presenting never holds up the game clock: a frame the game shows is kept
// and drawn when it is due (frame_due.h), in time the game would otherwise
// sleep; a newer frame replaces one not yet drawn.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/focus_pause.h"
#include "host/frame_due.h"
#include "host/host.h"
#include "host/sdl_parts.h"
#include "host/signals.h"
#include "host/window_rules.h"

namespace zq::host {

std::int64_t sdl::realUs() {
  static const double usPerCount = 1e6 / static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<std::int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) * usPerCount);
}

namespace {

using sdl::realUs;

// Real time running this far ahead of the game clock (a dragged window, a
// stalled machine) is forgiven rather than made up for in a rush. Time
// spent drawing is never counted as such a stall.
constexpr std::int64_t maxLagUs = 100'000;
// The game clock may run this far ahead of real time before the host
// sleeps, and then it sleeps until real time has caught up: a key poll
// moves the clock by half a millisecond, and sleeping for each one would
// wake the machine two thousand times a second. What the game shows and
// plays meanwhile keeps its time: frames wait for their moment, and each
// sound carries its start.
constexpr std::int64_t runAheadUs = 16'000;
// While waiting, never sleep longer than this before pumping events again.
constexpr int maxSleepMs = 50;
// A game too slow to leave time for drawing still shows a frame this often.
constexpr std::int64_t maxUndrawnUs = 100'000;
// While an error shows, the desktop's events are fetched this often.
constexpr int errorPollMs = 20;
// The desktop's events are fetched at most this often while the game runs.
constexpr std::int64_t pumpEveryUs = 2'000;
// Without a usable area of the desktop to go by, the window is sized for
// a display this large; and it takes at most this part of the area.
constexpr int guessedDesktopW = 1024;
constexpr int guessedDesktopH = 768;
constexpr double desktopShare = 0.9;

// What the player does to the game, which it may answer on the screen.
bool isInput(const Event& e) {
  return e.kind == EventKind::key || e.kind == EventKind::stick || e.kind == EventKind::button;
}

// A video driver that shows nothing to anybody: SDL falls back to these
// when it finds no display.
bool invisible(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

class SdlHost final : public Host {
 public:
  explicit SdlHost(const WindowOptions& options)
      : options_(options), pause_(options.pauseWhenAway), volume_(options.volume) {}

  ~SdlHost() override {
    picture_.reset();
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
    // Without a display SDL would carry on with a window nobody sees; a
    // player who asks for such a driver by name gets it.
    if (invisible(SDL_GetCurrentVideoDriver()) && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      error = "no display";
      return false;
    }
    const double shown = shownHeight(options_.squarePixels);
    int scale = options_.scale;
    if (scale <= 0) scale = fittingScale(shown);
    const int width = screenWidth * scale;
    const int height = static_cast<int>(std::lround(shown * scale));
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("zq", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, screenWidth, static_cast<int>(std::lround(shown)));
    // On X11 the surface goes to the display as shared memory, the changed
    // parts alone; SDL would otherwise put it through a texture and redraw
    // the whole window for each change. A player's SDL_FRAMEBUFFER_ACCELERATION
    // still decides.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_GetWindowSurface(window_) == nullptr) {
      error = SDL_GetError();
      return false;
    }
    picture_ = std::make_unique<sdl::WindowPicture>(window_, options_.squarePixels);
    if (options_.fullscreen) toggleFullscreen();
    SDL_ShowWindow(window_);
    picture_->blank();

    audio_ = std::make_unique<sdl::Audio>();
    std::string audioError;
    audioOpen_ = audio_->open(audioError);
    if (!audioOpen_)
      std::fprintf(stderr, "zq: no sound, playing silently: %s\n", audioError.c_str());
    if (audioOpen_) audio_->setVolume(volume_);
    input_ = std::make_unique<sdl::Input>();
    input_->open();
    originUs_ = realUs();
    lastDrawUs_ = originUs_;
    if (audioOpen_) audio_->setClockOrigin(originUs_);
    return true;
  }

  void present(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) override {
    if (frame_.take(pixels, colours)) due_.presented(gameUs_);
  }

  void waitUntil(std::int64_t gameUs) override {
    pump(false);
    for (;;) {
      if (pause_.paused() && !quitPending_ && !endSignalled()) {
        holdWhilePaused();
        continue;
      }
      if (title_.expired(realUs())) showTitle();
      std::int64_t now = realUs();
      const std::int64_t origin = originUs_;
      std::int64_t ahead = paceAhead(originUs_, gameUs, now, maxLagUs + drawnLagUs_);
      if (originUs_ != origin && audioOpen_) {
        audio_->setClockOrigin(originUs_);
        audio_->writeOff(originUs_ - origin);
      }
      if (ahead >= 0) drawnLagUs_ = 0;
      // The newest frame, once it is due: drawn while the game is ahead of
      // real time, or now and then however far behind it is.
      if (due_.undrawn() && now - originUs_ >= due_.dueUs() &&
          (ahead > 0 || now - lastDrawUs_ >= maxUndrawnUs)) {
        draw();
        const std::int64_t after = realUs();
        const std::int64_t behind = (after - originUs_) - gameUs;
        if (behind > 0) drawnLagUs_ += std::min(behind, after - now);
        lastDrawUs_ = after;
        continue;
      }
      if (ahead <= 0 || quitPending_ || endSignalled()) break;
      // A frame still to come keeps the host waking for it.
      const std::int64_t frameIn = due_.undrawn() ? due_.dueUs() - (now - originUs_) : ahead;
      if (ahead < runAheadUs && (!due_.undrawn() || frameIn > ahead)) break;
      const std::int64_t wake = std::min(ahead, frameIn);
      const int ms = static_cast<int>(std::clamp<std::int64_t>((wake + 999) / 1000, 1, maxSleepMs));
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, ms) != 0) {
        const std::size_t waiting = pending_.size();
        handle(event);
        pump(true);
        if (pending_.size() != waiting && inputEndsWait(ahead, runAheadUs)) break;
      }
    }
    gameUs_ = gameUs;
  }

  void takeEvents(std::vector<Event>& out) override {
    pump(false);
    if (std::any_of(pending_.begin(), pending_.end(), isInput)) {
      due_.tookInput(gameUs_, realUs() - originUs_);
    }
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (endSignalled()) out.push_back(Event{.kind = EventKind::quit});
  }

  void queueSound(int frequency, int units, std::int64_t start) override {
    if (audioOpen_) audio_->queueSound(frequency, units, start);
  }

  void clearSound(std::int64_t at) override {
    if (audioOpen_) audio_->clearSound(at);
  }

  // The message is on the screen the game presented last: it stays in the
  // window, in silence, until the player has seen it or the program is
  // asked to end.
  void showError(const std::string&, const std::string&) override {
    if (audioOpen_) audio_->clearSound(gameUs_ * soundTimePerUs);
    draw();
    // Polled, not waited for: SDL ends a wait by sending the window an event
    // of its own, which on X11 is an error (and the end of the program)
    // when the window has gone by the time it arrives, as it goes at once
    // after the OK.
    while (!quitPending_ && !endSignalled()) {
      SDL_Event event;
      while (SDL_PollEvent(&event) != 0) {
        if (errorSeen(event)) return;
      }
      SDL_Delay(errorPollMs);
    }
  }

  void notice(const std::string& text) override {
    title_.notice(text, realUs());
    showTitle();
  }

  void setIcons(std::span<const IconImage> icons) override { sdl::setWindowIcons(window_, icons); }

 private:
  // The game stands still while the player is away: no wait returns, and
  // the time away is taken off the clock's origin when the window is back.
  void holdWhilePaused() {
    while (pause_.paused() && !quitPending_ && !endSignalled()) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, maxSleepMs) != 0) {
        handle(event);
        pump(true);
      }
    }
  }

  void windowChange(WindowChange change) {
    const std::int64_t now = realUs();
    if (!pause_.change(change, now)) return;
    if (!pause_.paused()) {
      originUs_ += pause_.takePausedUs(now);
      if (audioOpen_) audio_->setClockOrigin(originUs_);
    }
    if (audioOpen_) audio_->setPaused(pause_.paused());
    showTitle();
  }

  void showTitle() { SDL_SetWindowTitle(window_, title_.text(pause_.paused()).c_str()); }

  void changeVolume(WindowKey key) {
    volume_ = steppedVolume(volume_, key);
    if (audioOpen_) audio_->setVolume(volume_);
    notice(volumeNotice(volume_, muted_));
  }

  void toggleMute() {
    if (!audioOpen_) {
      notice("no sound device");
      return;
    }
    muted_ = audio_->toggleMute();
    notice(muteNotice(muted_));
  }

  // While an error shows: the player's OK, or the window's own events. The
  // game is over, so going away pauses nothing and only the fullscreen
  // keys still act.
  bool errorSeen(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONUP:
        return true;
      case SDL_KEYDOWN: {
        const WindowKey k = windowKeyOf(event.key.keysym);
        if (k == WindowKey::fullscreen) windowKey(event.key);
        const SDL_Keycode key = event.key.keysym.sym;
        return k == WindowKey::none && event.key.repeat == 0 &&
               (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE ||
                key == SDLK_ESCAPE);
      }
      case SDL_QUIT:
        quit();
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          quit();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
          picture_->invalidate();
          draw();
        }
        return false;
      default:
        return false;
    }
  }

  // The largest whole scale at which the window fits the desktop's usable area.
  static int fittingScale(double shown) {
    SDL_Rect usable{0, 0, guessedDesktopW, guessedDesktopH};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int byWidth = static_cast<int>(usable.w * desktopShare / screenWidth);
    const int byHeight = static_cast<int>(usable.h * desktopShare / shown);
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
          return;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          windowChange(WindowChange::focusGained);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          windowChange(WindowChange::focusLost);
        } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          windowChange(WindowChange::minimised);
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                   event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          windowChange(WindowChange::restored);
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
          picture_->invalidate();
          draw();
        }
        return;
      case SDL_KEYDOWN:
        if (windowKey(event.key)) return;
        break;
      case SDL_KEYUP:
        if (windowKeyOf(event.key.keysym) != WindowKey::none) return;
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

  static WindowKey windowKeyOf(const SDL_Keysym& key) {
    return host::windowKeyOf(key.scancode, KeyModifiers{.ctrl = (key.mod & KMOD_CTRL) != 0,
                                                        .alt = (key.mod & KMOD_ALT) != 0});
  }

  // The window's own keys; they never reach the game.
  bool windowKey(const SDL_KeyboardEvent& key) {
    const WindowKey k = windowKeyOf(key.keysym);
    if (k == WindowKey::none) return false;
    if (key.repeat != 0 && !repeats(k)) return true;
    switch (k) {
      case WindowKey::louder:
      case WindowKey::softer:
        changeVolume(k);
        break;
      case WindowKey::screenshot:
        pending_.push_back(Event{.kind = EventKind::screenshot});
        break;
      case WindowKey::mute:
        toggleMute();
        break;
      case WindowKey::fullscreen:
        toggleFullscreen();
        break;
      case WindowKey::none:
        break;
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
    if (!frame_.empty()) draw();
  }

  void draw() {
    if (!frame_.empty()) {
      picture_->show(frame_.pixels(), frame_.colours());
      due_.drawn();
    } else {
      picture_->blank();
    }
  }

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdl::WindowPicture> picture_;
  int savedW_ = 0;
  int savedH_ = 0;
  std::unique_ptr<sdl::Audio> audio_;
  bool audioOpen_ = false;
  std::unique_ptr<sdl::Input> input_;
  std::vector<Event> pending_;
  ShownFrame frame_;
  FrameDue due_;
  std::int64_t gameUs_ = 0;  // the game clock as of the last wait
  std::int64_t lastDrawUs_ = 0;
  std::int64_t drawnLagUs_ = 0;  // how far drawing put the game behind
  std::int64_t originUs_ = 0;
  std::int64_t lastPumpUs_ = 0;
  bool quitPending_ = false;
  FocusPause pause_;
  int volume_;
  bool muted_ = false;
  Title title_;
};

}  // namespace

std::unique_ptr<Host> openWindowHost(const WindowOptions& options, std::string& error) {
  auto host = std::make_unique<SdlHost>(options);
  if (!host->open(error)) return nullptr;
  return host;
}

}  // namespace zq::host
