#pragma once
// When a window draws the game's newest frame. The game clock may run some
// way ahead of real time, and a frame waits for its moment on it, so that
// what the game shows keeps its time. A frame that answers the player's
// input is due sooner, by as much as the game clock stood ahead of real
// time when the game took the input: the answer shows as quickly as if the
// clock had not been ahead, and the game clock itself is untouched. (The
// page's clock never runs ahead; there an answer is drawn at once instead
// of at the browser's next repaint.) Times are microseconds, real time
// counted from the game clock's origin.

#include <cstdint>

namespace zq::host {

class FrameDue {
 public:
  // A frame made this long after the game took input is no longer its answer.
  static constexpr std::int64_t answerWithinUs = 100'000;

  // The game took input at game time `gameUs`, real time `realUs`.
  void tookInput(std::int64_t gameUs, std::int64_t realUs);
  // The game showed a new frame at game time `gameUs`; it replaces one not
  // yet drawn.
  void presented(std::int64_t gameUs);
  void drawn();
  bool undrawn() const { return undrawn_; }
  // The real time at which the undrawn frame is due.
  std::int64_t dueUs() const { return dueUs_; }
  // The undrawn frame answers input.
  bool answers() const { return undrawn_ && answering_; }

 private:
  bool undrawn_ = false;
  std::int64_t dueUs_ = 0;
  bool answering_ = false;  // input taken whose answer is not drawn yet
  std::int64_t inputGameUs_ = 0;
  std::int64_t leadUs_ = 0;  // how far the game clock stood ahead then
};

}  // namespace zq::host
