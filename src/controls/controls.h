#pragma once
// Direction input, keyboard set-up and joystick calibration.

#include <optional>

#include "play/stage.h"

namespace zq {
struct Game;
}

namespace zq::controls {

// Sets `direction`; returns Stage::roundAdvance when the test key R ends
// the round, which abandons the pass.
std::optional<play::Stage> readDirection(Game& g);
void keyboardSetUp(Game& g);
void joystickSetUp(Game& g);

}  // namespace zq::controls
