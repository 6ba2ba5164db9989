// The page: shows the 320 x 200 screen on its canvas, keeps the game clock
// in step with real time and takes the page's keys, touches and gamepads.
// The browser's side of each of these is in web_host.js, which hands the
// page's events to the zq_web_... functions exported at the end.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/focus_pause.h"
#include "host/frame_due.h"
#include "host/host.h"
#include "host/keys.h"
#include "host/sticks.h"
#include "host/window_rules.h"

extern "C" {
void zq_web_open(int width, int height);
// `now`: the frame answers the player's input and is drawn at once, not at
// the browser's next repaint.
void zq_web_present(const std::uint32_t* rgba, int now);
// Fills `out` with `fields` numbers for each gamepad plugged in (see
// padFields) and returns how many there are, at most `capacity`.
int zq_web_pads(double* out, int capacity);
double zq_web_now_us();
// Sleeps up to `ms`, waking early when input arrives.
void zq_web_sleep(int ms);
void zq_web_paused(int paused);
void zq_web_title(const char* text);
void zq_web_mute(int muted);
void zq_web_volume(int volume);
void zq_web_fullscreen();
// A key went to the game: the sound may start, the key line fades.
void zq_web_game_key();
// The real time (us) at which the game clock stood at 0, for the sound.
void zq_web_clock_origin(double originUs);
// Sound times (soundTimePerUs a microsecond) are whole numbers well within
// a double's exact range.
void zq_web_queue_sound(int frequency, int units, double start);
void zq_web_clear_sound(double at);
void zq_web_error(const char* title, const char* message);
void zq_web_reading_line(int reading);
void zq_web_jump_keys(const char* keys);
void zq_web_at_menu();
}

namespace zq::host {
namespace {

// Unlike the window, the page never lets the game clock run ahead of real
// time: it sleeps as soon as the game is ahead, and the browser's timers
// wake it no sooner than 4 ms later, so the game runs up to that far behind
// real time and each frame is drawn as soon as it is made: at the browser's
// next repaint, or at once when it answers input. Lag is forgiven past
// 100 ms as in the window; input is fetched at most every 2 ms while the
// game runs.
constexpr std::int64_t maxLagUs = 100'000;
constexpr int maxSleepMs = 50;
constexpr int minSleepMs = 4;
constexpr std::int64_t pumpEveryUs = 2'000;
// While paused, the host looks again this often even if nothing happens.
constexpr int pausedSleepMs = 1000;
// A gamepad crosses from the page as its index, its first two axes, its
// D-pad (left, right, up, down: 1 held) and its first button.
constexpr int padFields = 8;
constexpr int mostPads = 8;

std::int64_t realUs() { return static_cast<std::int64_t>(zq_web_now_us()); }

bool isInput(const Event& e) {
  return e.kind == EventKind::key || e.kind == EventKind::stick || e.kind == EventKind::button;
}

class WebHost final : public Host {
 public:
  explicit WebHost(const WindowOptions& options)
      : pause_(options.pauseWhenAway),
        squarePixels_(options.squarePixels),
        volume_(options.volume) {
    current = this;
    zq_web_open(screenWidth, screenHeight);
    zq_web_volume(volume_);
    moveOrigin(realUs());
  }
  ~WebHost() override { current = nullptr; }
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // The host the page's events go to.
  static inline WebHost* current = nullptr;

  void present(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) override {
    if (!frame_.take(pixels, colours)) return;
    rgba_.resize(frame_.pixels().size());
    convertFrame(frame_.pixels(), frame_.colours(), rgba_, PixelOrder::rgbaBytes);
    due_.presented(gameUs_);
    zq_web_present(rgba_.data(), due_.answers() ? 1 : 0);
    due_.drawn();
  }

  void waitUntil(std::int64_t gameUs) override {
    pump(false);
    holdWhilePaused();
    std::int64_t ahead = pace(gameUs);
    while (ahead > 0) {
      const int ms =
          static_cast<int>(std::clamp<std::int64_t>((ahead + 999) / 1000, minSleepMs, maxSleepMs));
      const std::size_t waiting = pending_.size();
      zq_web_sleep(ms);
      pump(true);
      holdWhilePaused();
      ahead = pace(gameUs);
      if (pending_.size() != waiting && inputEndsWait(ahead, 0)) break;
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
  }

  void queueSound(int frequency, int units, std::int64_t start) override {
    zq_web_queue_sound(frequency, units, static_cast<double>(start));
  }

  void clearSound(std::int64_t at) override { zq_web_clear_sound(static_cast<double>(at)); }

  void showError(const std::string& title, const std::string& message) override {
    zq_web_error(title.c_str(), message.c_str());
  }

  void notice(const std::string& text) override {
    title_.notice(text, realUs());
    showTitle();
  }

  void readingLine(bool reading) override { zq_web_reading_line(reading ? 1 : 0); }

  void atMenu() override { zq_web_at_menu(); }

  void jumpKeys(const std::array<std::string, 4>& keys) override {
    std::string joined;
    for (const std::string& k : keys) joined += k.empty() ? std::string(" ") : k.substr(0, 1);
    zq_web_jump_keys(joined.c_str());
  }

  // A key pressed in the page; true when the page takes it from the
  // browser. `character` is what the key types (0: none), `inField` that
  // it was pressed in the page's line field.
  bool key(const std::string& code, int character, KeyModifiers modifiers, bool meta, bool repeat,
           bool inField) {
    const int usage = usageOfCode(code);
    const std::optional<GameKey> game = gameKeyOf(usage);
    // The field's own input events carry what it types.
    if (inField &&
        !(game && (game->character == characterEnter || game->character == characterEscape ||
                   game->character == characterBackspace))) {
      return false;
    }
    const WindowKey window = windowKeyOf(usage, modifiers);
    // F12 stays the browser's: the page takes no screenshots.
    if (window == WindowKey::screenshot) return false;
    if (window != WindowKey::none) {
      if (!repeat || repeats(window)) windowKey(window);
      return true;
    }
    if (game) {
      gameKey(keyEvent(*game));
      return true;
    }
    // Shortcuts with Ctrl or the system key stay the browser's; AltGr
    // (Ctrl and Alt together on some systems) still types.
    if ((modifiers.ctrl && !modifiers.alt) || meta) return false;
    const std::optional<Event> typed = typedKey(static_cast<std::uint32_t>(character));
    if (typed) gameKey(*typed);
    return typed.has_value();
  }

  // A character typed on the device's own keyboard, or a touch key.
  void press(int character, int scanCode) {
    if (scanCode != 0) {
      gameKey(keyEvent(GameKey{0, scanCode, false}));
    } else if (character == characterEnter || character == characterEscape ||
               character == characterBackspace) {
      gameKey(keyEvent(GameKey{character, 0, false}));
    } else if (const std::optional<Event> typed = typedKey(static_cast<std::uint32_t>(character))) {
      gameKey(*typed);
    }
  }

  void toggleMute() {
    muted_ = !muted_;
    zq_web_mute(muted_ ? 1 : 0);
    notice(muteNotice(muted_));
  }

  // The page's focus and its tab's visibility, as a window's focus and
  // minimising.
  void windowChange(WindowChange change) {
    const std::int64_t now = realUs();
    if (!pause_.change(change, now)) return;
    if (!pause_.paused()) moveOrigin(originUs_ + pause_.takePausedUs(now));
    zq_web_paused(pause_.paused() ? 1 : 0);
    showTitle();
  }

  Placement place(int outW, int outH) const { return placePicture(outW, outH, squarePixels_); }

 private:
  void gameKey(const Event& e) {
    pending_.push_back(e);
    zq_web_game_key();
  }

  void windowKey(WindowKey key) {
    switch (key) {
      case WindowKey::louder:
      case WindowKey::softer:
        volume_ = steppedVolume(volume_, key);
        zq_web_volume(volume_);
        notice(volumeNotice(volume_, muted_));
        break;
      case WindowKey::mute:
        toggleMute();
        break;
      case WindowKey::fullscreen:
        zq_web_fullscreen();
        break;
      case WindowKey::screenshot:
      case WindowKey::none:
        break;
    }
  }

  void showTitle() { zq_web_title(title_.text(pause_.paused()).c_str()); }

  // The game stands still while the player is away from the page (as from
  // a window): no wait returns, and the time away is taken off the clock's
  // origin when the page is back.
  void holdWhilePaused() {
    while (pause_.paused()) {
      zq_web_sleep(pausedSleepMs);
      pump(true);
    }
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

  // Keys and the page's focus come as they happen; gamepads are read here.
  void pump(bool always) {
    const std::int64_t now = realUs();
    if (title_.expired(now)) showTitle();
    if (!always && now - lastPumpUs_ < pumpEveryUs) return;
    lastPumpUs_ = now;
    std::array<double, padFields * mostPads> fields{};
    const int count = zq_web_pads(fields.data(), mostPads);
    std::array<std::int64_t, mostPads> ids{};
    for (int i = 0; i < count; ++i) {
      ids[static_cast<std::size_t>(i)] =
          static_cast<std::int64_t>(fields[static_cast<std::size_t>(i * padFields)]);
    }
    const auto plugged = [&](std::int64_t id) {
      return std::find(ids.begin(), ids.begin() + count, id) != ids.begin() + count;
    };
    for (int slot = 0; slot < 2; ++slot) {
      if (slots_.used(slot) && !plugged(slots_.id(slot))) slots_.detach(slots_.id(slot), pending_);
    }
    for (int i = 0; i < count; ++i) {
      const std::int64_t id = ids[static_cast<std::size_t>(i)];
      if (slots_.slotOf(id) < 0 && slots_.attach(id, pending_) < 0) break;
    }
    for (int i = 0; i < count; ++i) {
      const double* f = fields.data() + static_cast<std::ptrdiff_t>(i) * padFields;
      const int slot = slots_.slotOf(ids[static_cast<std::size_t>(i)]);
      if (slot < 0) continue;
      const StickReading r{axisFromUnit(f[1]), axisFromUnit(f[2]), f[7] != 0};
      slots_.report(slot, holdToEnd(r, f[3] != 0, f[4] != 0, f[5] != 0, f[6] != 0), pending_);
    }
  }

  FocusPause pause_;
  bool squarePixels_;
  int volume_;
  bool muted_ = false;
  Title title_;
  std::vector<Event> pending_;
  ShownFrame frame_;
  FrameDue due_;
  std::vector<std::uint32_t> rgba_;
  StickSlots slots_;  // gamepads by their index in the page
  std::int64_t originUs_ = 0;
  std::int64_t gameUs_ = 0;  // the game clock as of the last wait
  std::int64_t lastPumpUs_ = 0;
};

}  // namespace

std::unique_ptr<Host> openWindowHost(const WindowOptions& options, std::string&) {
  return std::make_unique<WebHost>(options);
}

}  // namespace zq::host

// The page's events, as web_host.js hands them over.
extern "C" {

EMSCRIPTEN_KEEPALIVE int zq_web_key(const char* code, int character, int ctrl, int alt, int meta,
                                    int repeat, int inField) {
  using zq::host::WebHost;
  if (WebHost::current == nullptr) return 0;
  return WebHost::current->key(code, character, {.ctrl = ctrl != 0, .alt = alt != 0}, meta != 0,
                               repeat != 0, inField != 0)
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE void zq_web_press(int character, int scanCode) {
  if (zq::host::WebHost::current != nullptr) zq::host::WebHost::current->press(character, scanCode);
}

EMSCRIPTEN_KEEPALIVE void zq_web_toggle_mute() {
  if (zq::host::WebHost::current != nullptr) zq::host::WebHost::current->toggleMute();
}

EMSCRIPTEN_KEEPALIVE void zq_web_focus(int gained) {
  using zq::host::WindowChange;
  if (zq::host::WebHost::current == nullptr) return;
  zq::host::WebHost::current->windowChange(gained != 0 ? WindowChange::focusGained
                                                       : WindowChange::focusLost);
}

EMSCRIPTEN_KEEPALIVE void zq_web_shown(int shown) {
  using zq::host::WindowChange;
  if (zq::host::WebHost::current == nullptr) return;
  zq::host::WebHost::current->windowChange(shown != 0 ? WindowChange::restored
                                                      : WindowChange::minimised);
}

// Where the picture goes on a canvas of outW x outH: x, y, width, height,
// and the whole-pixel factor it is first enlarged by.
EMSCRIPTEN_KEEPALIVE const int* zq_web_place(int outW, int outH) {
  static std::array<int, 5> placed{};
  if (zq::host::WebHost::current == nullptr) return placed.data();
  const zq::host::Placement p = zq::host::WebHost::current->place(outW, outH);
  placed = {p.x, p.y, p.w, p.h, zq::host::wholePixelFactor(p.w, p.h)};
  return placed.data();
}
}
