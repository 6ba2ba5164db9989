#include "services/clock.h"

#include "services/errors.h"
#include "services/machine.h"

namespace zq::services {

void advanceClock(Machine& m, std::int64_t us) {
  Clock& clock = m.clock;
  std::int64_t target = clock.nowUs + us;
  bool ending = clock.untilUs && target >= *clock.untilUs;
  if (ending) target = *clock.untilUs;
  if (m.screen.changed) {
    m.host->present(m.screen.pixels, displayColours(m.screen.background, m.screen.palette));
    m.screen.changed = false;
  }
  clock.nowUs = target;
  m.host->waitUntil(clock.nowUs);
  soundClockMoved(m);
  // Input due at the very end (a recording's last screenshot) is still taken.
  takeInput(m);
  if (ending) throw RunEnded{};
}

void pause(Machine& m, int n) {
  if (n < 0) n = 0;
  // 10 x n steps, counted wide: pause(5000) is 50,000 steps.
  std::int64_t us = 10 * static_cast<std::int64_t>(n) * pauseStepUs;
  if (m.screen.changed && us < shownFrameUs) us = shownFrameUs;
  advanceClock(m, us);
}

}  // namespace zq::services
