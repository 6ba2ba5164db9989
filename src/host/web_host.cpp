// The page: shows the 320 x 200 screen on its canvas, keeps the game clock
// in step with real time and takes the page's keys, touches and gamepads.
// The browser's side of each of these is in web_host.js.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/focus_pause.h"
#include "host/host.h"

extern "C" {
void zq_web_open(int volume, int squarePixels);
void zq_web_present(const std::uint8_t* rgba);
int zq_web_take(int* out, int capacity);
double zq_web_now_us();
// Sleeps up to `ms`, waking early when input arrives.
void zq_web_sleep(int ms);
void zq_web_paused(int paused);
void zq_web_notice(const char* text);
// The real time (us) at which the game clock stood at 0, for the sound.
void zq_web_clock_origin(double originUs);
// Sound times (soundTimePerUs a microsecond) are whole numbers well within
// a double's exact range.
void zq_web_queue_sound(int frequency, int units, double start);
void zq_web_clear_sound(double at);
void zq_web_error(const char* title, const char* message);
void zq_web_reading_line(int reading);
void zq_web_jump_keys(const char* keys);
}

namespace zq::host {
namespace {

// The same pacing as the window's: lag forgiven past 100 ms, sleeps of 4
// to 50 ms, input fetched at most every 2 ms while the game runs.
constexpr std::int64_t maxLagUs = 100'000;
constexpr int maxSleepMs = 50;
constexpr int minSleepMs = 4;
constexpr std::int64_t pumpEveryUs = 2'000;
// Each event crosses from the page as this many whole numbers.
constexpr int eventFields = 7;
// The page's own events (its focus, its tab hidden or shown) come as
// this plus a WindowChange; they never reach the game.
constexpr int windowChangeKind = 100;
// While paused, the host looks again this often even if nothing happens.
constexpr int pausedSleepMs = 1000;

std::int64_t realUs() { return static_cast<std::int64_t>(zq_web_now_us()); }

class WebHost final : public Host {
 public:
  explicit WebHost(const WindowOptions& options) : pause_(options.pauseWhenAway) {
    zq_web_open(options.volume, options.squarePixels ? 1 : 0);
    moveOrigin(realUs());
  }

  void present(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) override {
    if (haveFrame_ && colours == colours_ && pixels.size() == pixels_.size() &&
        std::equal(pixels.begin(), pixels.end(), pixels_.begin())) {
      return;
    }
    pixels_.assign(pixels.begin(), pixels.end());
    colours_ = colours;
    haveFrame_ = true;
    // The canvas takes bytes in the order red, green, blue, opacity.
    rgba_.resize(static_cast<std::size_t>(screenWidth) * screenHeight * 4);
    const std::size_t n = std::min(pixels_.size(), rgba_.size() / 4);
    for (std::size_t i = 0; i < n; ++i) {
      const Rgb& c = colours_[pixels_[i] & 3U];
      rgba_[4 * i] = c.r;
      rgba_[4 * i + 1] = c.g;
      rgba_[4 * i + 2] = c.b;
      rgba_[4 * i + 3] = 255;
    }
    zq_web_present(rgba_.data());
  }

  void waitUntil(std::int64_t gameUs) override {
    pump(false);
    holdWhilePaused();
    std::int64_t ahead = pace(gameUs);
    while (ahead > 0 && !quitPending_) {
      const int ms =
          static_cast<int>(std::clamp<std::int64_t>((ahead + 999) / 1000, minSleepMs, maxSleepMs));
      zq_web_sleep(ms);
      pump(true);
      holdWhilePaused();
      ahead = pace(gameUs);
    }
  }

  void takeEvents(std::vector<Event>& out) override {
    pump(false);
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }

  void queueSound(int frequency, int units, std::int64_t start) override {
    zq_web_queue_sound(frequency, units, static_cast<double>(start));
  }

  void clearSound(std::int64_t at) override { zq_web_clear_sound(static_cast<double>(at)); }

  void showError(const std::string& title, const std::string& message) override {
    zq_web_error(title.c_str(), message.c_str());
  }

  void notice(const std::string& text) override { zq_web_notice(text.c_str()); }

  void readingLine(bool reading) override { zq_web_reading_line(reading ? 1 : 0); }

  void jumpKeys(const std::array<std::string, 4>& keys) override {
    std::string joined;
    for (const std::string& k : keys) joined += k.empty() ? std::string(" ") : k.substr(0, 1);
    zq_web_jump_keys(joined.c_str());
  }

  bool headless() const override { return false; }

 private:
  // The game stands still while the player is away from the page (as from
  // a window): no wait returns, and the time away is taken off the clock's
  // origin when the page is back.
  void holdWhilePaused() {
    while (pause_.paused() && !quitPending_) {
      zq_web_sleep(pausedSleepMs);
      pump(true);
    }
  }

  void windowChange(WindowChange change) {
    const std::int64_t now = realUs();
    if (!pause_.change(change, now)) return;
    if (!pause_.paused()) moveOrigin(originUs_ + pause_.takePausedUs(now));
    zq_web_paused(pause_.paused() ? 1 : 0);
  }

  std::int64_t pace(std::int64_t gameUs) {
    std::int64_t origin = originUs_;
    const std::int64_t ahead = paceAhead(origin, gameUs, realUs(), maxLagUs);
    if (origin != originUs_) moveOrigin(origin);
    return ahead;
  }

  // The sound follows the game clock's mapping onto real time.
  void moveOrigin(std::int64_t originUs) {
    originUs_ = originUs;
    zq_web_clock_origin(static_cast<double>(originUs_));
  }

  void pump(bool always) {
    const std::int64_t now = realUs();
    if (!always && now - lastPumpUs_ < pumpEveryUs) return;
    lastPumpUs_ = now;
    std::array<int, eventFields * 16> fields{};
    for (;;) {
      const int count = zq_web_take(fields.data(), static_cast<int>(fields.size()) / eventFields);
      for (int i = 0; i < count; ++i) {
        const int* f = fields.data() + static_cast<std::ptrdiff_t>(i) * eventFields;
        if (f[0] >= windowChangeKind) {
          windowChange(static_cast<WindowChange>(f[0] - windowChangeKind));
          continue;
        }
        Event e;
        e.kind = static_cast<EventKind>(f[0]);
        e.character = f[1];
        e.scanCode = f[2];
        e.stick = f[3];
        e.x = f[4];
        e.y = f[5];
        e.down = f[6] != 0;
        if (e.kind == EventKind::quit) quitPending_ = true;
        pending_.push_back(e);
      }
      if (count < static_cast<int>(fields.size()) / eventFields) break;
    }
  }

  FocusPause pause_;
  std::vector<Event> pending_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> rgba_;
  std::array<Rgb, 4> colours_{};
  bool haveFrame_ = false;
  std::int64_t originUs_ = 0;
  std::int64_t lastPumpUs_ = 0;
  bool quitPending_ = false;
};

}  // namespace

std::unique_ptr<Host> openWindowHost(const WindowOptions& options, std::string&) {
  return std::make_unique<WebHost>(options);
}

}  // namespace zq::host
