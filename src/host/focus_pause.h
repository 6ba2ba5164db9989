#pragma once
// Pausing while the player is away from the window: the part of the
// window's pacing that needs no window, driven by its focus and minimise
// events. While paused the game clock stands still: the window stops
// returning from its waits, and the real time spent away is taken off the
// clock's origin, so the game goes on from the same moment.

#include <cstdint>

namespace zq::host {

enum class WindowChange : std::uint8_t { focusGained, focusLost, minimised, restored };

class FocusPause {
 public:
  explicit FocusPause(bool enabled) : enabled_(enabled) {}

  // A window event at real time `realUs`; true when it paused the game or
  // let it go on.
  bool change(WindowChange c, std::int64_t realUs);
  bool paused() const { return enabled_ && (minimised_ || away_); }
  // Real time spent paused that the clock has not yet been told of, as far
  // as `realUs`; the origin of the game clock moves on by it.
  std::int64_t takePausedUs(std::int64_t realUs);

 private:
  bool enabled_;
  // Some window managers, and a bare X server, never give the window the
  // focus: until it has had it once, losing it means nothing.
  bool hadFocus_ = false;
  bool away_ = false;
  bool minimised_ = false;
  std::int64_t pausedSinceUs_ = 0;
  std::int64_t pendingUs_ = 0;  // paused time not yet taken
};

}  // namespace zq::host
