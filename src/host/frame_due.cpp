/*
 * Works out when each new frame is due, sooner if it answers recent input.
 */
#include "host/frame_due.h"

#include <algorithm>

namespace zq::host {

void FrameDue::tookInput(std::int64_t gameUs, std::int64_t realUs) {
  answering_ = true;
  inputGameUs_ = gameUs;
  leadUs_ = std::max<std::int64_t>(0, gameUs - realUs);
}

void FrameDue::presented(std::int64_t gameUs) {
  if (answering_ && gameUs - inputGameUs_ > answerWithinUs) answering_ = false;
  undrawn_ = true;
  // Input at game time 500, real time 480 gives a lead of 20: a frame at 510 is due at 490.
  dueUs_ = answering_ ? gameUs - leadUs_ : gameUs;
}

void FrameDue::drawn() {
  undrawn_ = false;
  answering_ = false;
}

}  // namespace zq::host
