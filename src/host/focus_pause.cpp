/*
 * Turns window events into a paused state and adds up the real time spent in it until takePausedUs
 * collects it.
 */
#include "host/focus_pause.h"

namespace zq::host {

bool FocusPause::change(WindowChange c, std::int64_t realUs) {
  const bool before = paused();
  switch (c) {
    case WindowChange::focusGained:
      hadFocus_ = true;
      away_ = false;
      minimised_ = false;
      break;
    case WindowChange::focusLost:
      away_ = hadFocus_;
      break;
    case WindowChange::minimised:
      minimised_ = true;
      break;
    case WindowChange::restored:
      minimised_ = false;
      break;
  }
  // Minimising after the focus is lost changes nothing here, so the interval keeps its first
  // start.
  if (!before && paused()) pausedSinceUs_ = realUs;
  if (before && !paused()) pendingUs_ += realUs - pausedSinceUs_;
  return before != paused();
}

std::int64_t FocusPause::takePausedUs(std::int64_t realUs) {
  std::int64_t taken = pendingUs_;
  pendingUs_ = 0;
  if (paused()) {
    taken += realUs - pausedSinceUs_;
    // Restarts the interval, so the next call does not count this time again.
    pausedSinceUs_ = realUs;
  }
  return taken;
}

}  // namespace zq::host
