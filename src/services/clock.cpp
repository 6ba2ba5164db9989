/*
 * Hands the pixels and colours to the host, and turns pause counts into clock time.
 */
#include "services/clock.h"

#include "services/errors.h"
#include "services/machine.h"

namespace zq::services {

void presentScreen(Machine& m) {
  m.host->present(m.screen.pixels, displayColours(m.screen.background, m.screen.palette));
  m.screen.changed = false;
}

void pause(Machine& m, int n) {
  if (n < 0) n = 0;
  // 10 x n steps, counted wide: pause(5000) is 50,000 steps.
  std::int64_t us = 10 * static_cast<std::int64_t>(n) * pauseStepUs;
  // pause(10) is 5,000 us, but is raised to 16,667 after a screen change.
  if (m.screen.changed && us < shownFrameUs) us = shownFrameUs;
  advanceClock(m, us);
}

}  // namespace zq::services
