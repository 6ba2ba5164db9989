/*
 * Game time is held against real time since an origin that moves when the game falls too far
 * behind.
 */
#include "host/host.h"

namespace zq::host {

std::int64_t paceAhead(std::int64_t& originUs, std::int64_t gameUs, std::int64_t realUs,
                       std::int64_t maxLagUs) {
  const std::int64_t ahead = gameUs - (realUs - originUs);
  if (ahead >= -maxLagUs) return ahead;
  // With origin 0, game 1,000 and real 500,000, ahead is -499,000; the origin becomes 499,000 and
  // the same times then give 0.
  originUs -= ahead;
  return 0;
}

bool inputEndsWait(std::int64_t aheadUs, std::int64_t runAheadUs) {
  constexpr std::int64_t pollUs = 1'000;
  return aheadUs < runAheadUs + pollUs;
}

}  // namespace zq::host
