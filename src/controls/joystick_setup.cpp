#include <string>

#include "controls/controls.h"
#include "play/game.h"
#include "services/input.h"
#include "services/screen.h"

namespace zq::controls {

void joystickSetUp(Game& g) {
  services::Machine& m = g.m;
  play::GameState& s = g.state;
  services::clearScreen(m);
  if (s.joystickOn) {
    // Switching off keeps the calibration for the next time.
    s.joystickOn = false;
    return;
  }
  s.joystickOn = true;
  services::printText(m, "", true);
  services::printText(m, "Center Joystick and ", true);
  services::printText(m, "press Joystick Button", true);

  // One raw sample at the first poll that sees a button held: no averaging,
  // no dead zone. Both held: the first joystick wins.
  for (;;) {
    std::string k = services::readKey(m);
    if (k == " " || k == "\x1b") return;
    for (int stick = 0; stick < 2; ++stick) {
      if (!services::readButton(m, stick == 0 ? 1 : 3)) continue;
      int ax = services::readStick(m, 0);
      int bx = services::readStick(m, 2);
      int ay = services::readStick(m, 1);
      int by = services::readStick(m, 3);
      s.joyCentreX = stick == 0 ? ax : bx;
      s.joyCentreY = stick == 0 ? ay : by;
      return;
    }
  }
}

}  // namespace zq::controls
