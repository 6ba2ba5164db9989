#pragma once
// The machine underneath the game: a window (or none), a sound device and
// input devices. The services reach the machine only through this interface;
// nothing outside src/host/ sees SDL.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zq::host {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

enum class EventKind : std::uint8_t {
  key,         // one key press: `character` (0 for keys without one) and `scanCode`
  stick,       // a joystick's axes moved: `stick` 0 (A) or 1 (B), `x`, `y` as counts 0..255
  button,      // a joystick's first button: `stick`, `down`
  attach,      // a joystick was plugged in: `stick`
  detach,      // a joystick was unplugged: `stick`
  quit,        // the window was closed or the desktop asked the program to end
  screenshot,  // the player asked for a screenshot (F12); never the game's input
};

struct Event {
  EventKind kind = EventKind::key;
  int character = 0;
  int scanCode = 0;
  int stick = 0;
  int x = 0;
  int y = 0;
  bool down = false;
};

// The characters of the keys that type none of their own.
inline constexpr int characterBackspace = 8;
inline constexpr int characterEnter = 13;
inline constexpr int characterEscape = 27;

// Sound time: steps of 1/59,659,000,000 s, a common divisor of the game
// clock's microsecond and the tone timer's 1/1193180 s count, so that sound
// starts and lengths are exact however long the game runs.
inline constexpr std::int64_t soundTimePerUs = 59'659;

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;

// One size of an icon: `size` x `size` pixels of red, green, blue, opacity.
struct IconImage {
  int size = 0;
  std::span<const std::uint8_t> rgba;
};

class Host {
 public:
  virtual ~Host() = default;

  // Shows the 320 x 200 colour numbers through the four display colours.
  // The services call it only when the screen or the colours changed.
  virtual void present(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours) = 0;

  // The game clock (microseconds since start) has reached `gameUs`. A window
  // sleeps until real time catches up, pumping its events meanwhile;
  // headless returns at once.
  virtual void waitUntil(std::int64_t gameUs) = 0;

  // Moves the input events that arrived since the last call into `out`.
  virtual void takeEvents(std::vector<Event>& out) = 0;

  // Sound: one square-wave tone (frequency 0 is a silence) lasting `units`
  // sound units of 2048/1193180 s, starting at `start` on the game clock
  // in sound time, and played that long after it as the device needs.
  // Sounds come in order of their starts, each before its start: from one
  // sound's end to the next one's start the speaker is silent. Silencing
  // at game time `at` (sound time) stops the sound playing then and cuts
  // off every sound queued before it.
  virtual void queueSound(int frequency, int units, std::int64_t start) = 0;
  virtual void clearSound(std::int64_t at) = 0;

  // Shows an error that ends the program. The window already shows it, in
  // the screen last presented, and waits until the player's OK (Enter,
  // Space, Escape or a click), the window's closing or an end signal; the
  // page puts it in a box of its own beside the game.
  virtual void showError(const std::string& title, const std::string& message) = 0;

  // The game waits for a typed line (true) or no longer (false): a machine
  // without a keyboard of its own brings up its on-screen one.
  virtual void readingLine(bool) {}

  // The four keys that jump now (up-left, up-right, down-left, down-right),
  // each one typed character: a machine that draws its own keys shows them.
  virtual void jumpKeys(const std::array<std::string, 4>&) {}

  // The game waits at its main menu: a machine that hides its key hints
  // while the keys are played shows them again.
  virtual void atMenu() {}

  // A short message to the player beside the game's picture (the window's
  // title), shown for a few seconds.
  virtual void notice(const std::string&) {}

  // The window's icon at several sizes, for the desktop to take the one it
  // shows best.
  virtual void setIcons(std::span<const IconImage> /*icons*/) {}
};

// How a pixel's colour is laid out in a 32-bit word: 0xAARRGGBB, or the
// bytes red, green, blue, opacity in memory (on a little-endian machine,
// as the page's canvas takes them).
enum class PixelOrder : std::uint8_t { argb, rgbaBytes };

// Turns colour numbers (0..3, higher bits ignored) into opaque words
// through the four display colours; converts min(sizes) pixels.
void convertFrame(std::span<const std::uint8_t> pixels, const std::array<Rgb, 4>& colours,
                  std::span<std::uint32_t> out, PixelOrder order = PixelOrder::argb);

// Keeping the game clock in step with real time. The origin is the real
// time (us) at which the game clock stood at 0. Returns how long real time
// must still run before it reaches `gameUs` (negative: it is already past).
// When real time has run more than `maxLagUs` past the game (a dragged
// window, a stalled machine), the origin moves so that the game goes on
// from now at its normal pace instead of rushing to catch up.
std::int64_t paceAhead(std::int64_t& originUs, std::int64_t gameUs, std::int64_t realUs,
                       std::int64_t maxLagUs);

// Input arriving while a host sleeps ends the sleep, so that the game takes
// it at its next poll, when the game clock stands at most a millisecond
// beyond where the host lets it run (`runAheadUs` ahead of real time):
// further on, the game is waiting out a pause of its own, which no input
// can shorten.
bool inputEndsWait(std::int64_t aheadUs, std::int64_t runAheadUs);

struct WindowOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: pick a size that fits the desktop
  bool squarePixels = false;
  bool pauseWhenAway = true;  // stop the game while the window is left or minimised
  int volume = 50;            // 0 to 100; 100 is a square wave at half of full scale
};

// The window of this build with its sound device and input devices: SDL's
// on the desktop, the page's canvas on the web. Returns nullptr when no
// window can be opened (no display, or a build with no window at all).
std::unique_ptr<Host> openWindowHost(const WindowOptions& options, std::string& error);

// No window, no sound, no input of its own: input comes from a recording.
std::unique_ptr<Host> openHeadlessHost();

}  // namespace zq::host
