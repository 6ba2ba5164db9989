#pragma once
// The stages of a run. An operation that does not return to its caller (a
// fall, a capture, a won round, the end of a game) hands the next stage back
// to the one driver loop instead, so the call stack never grows.

namespace zq::play {

enum class Stage {
  titleSequence,
  mainMenu,
  startGame,
  roundSetUp,
  startPlay,
  roundAdvance,
  gameOver,
  quit,
};

}  // namespace zq::play
