#pragma once
// The game's own clock. Every wait of the game is a `pause` or a keyboard
// poll, and each moves this clock by a fixed amount, so the same input
// always gives the same game.

#include <cstdint>
#include <optional>

namespace zq::services {

struct Machine;

inline constexpr std::int64_t pauseStepUs = 50;       // one counting step of `pause`
inline constexpr std::int64_t keyPollUs = 500;        // one keyboard poll
inline constexpr std::int64_t shownFrameUs = 16'667;  // a changed screen is seen for a frame

struct Clock {
  std::int64_t nowUs = 0;
  std::optional<std::int64_t> untilUs;  // the run ends when the clock reaches this
};

// Waits by counting 10 x n empty steps (n >= 0), and for at least a frame
// when the screen or the colours changed since the clock last moved.
void pause(Machine& m, int n);

// advanceClock, which every wait comes through, is in services/machine.h.

}  // namespace zq::services
