/*
 * Draws a sample cube with the three pieces and then polls keys and buttons until the player
 * leaves. A colour change goes into the game state as well as to the screen, so it outlasts this
 * menu: flashBoard, for one, restores the colours from there.
 */
#include "board/board.h"
#include "play/game.h"
#include "screens/screens.h"
#include "services/input.h"
#include "services/screen.h"

namespace zq::screens {

void colourSettings(Game& g) {
  auto& m = g.m;
  auto& s = g.state;
  services::clearScreen(m);
  for (const char* row :
       {"Press B to change background", "color", "", "", "Press P to change palettes", "", "",
        "Press ESC or Joystick button to quit"}) {
    services::printText(m, row, true);
  }
  services::drawCommands(m, "bm150,100");
  board::drawCube(g, 1, 2, 3);
  services::placeImage(m, 75, 140, g.heroImage);
  services::placeImage(m, 150, 140, g.snakeImage);
  services::placeImage(m, 225, 140, g.fruitImage);

  for (;;) {
    const std::string key = services::readKey(m);
    if (key == "\x1b") return;
    if (key == "B" || key == "b") {
      // Runs from 0 to 15 and back to 0.
      s.background = s.background + 1 == 16 ? 0 : s.background + 1;
      services::setColours(m, s.background, s.palette);
      continue;
    }
    if (key == "P" || key == "p") {
      // Switches between 0 and 1.
      s.palette = s.palette + 1 == 2 ? 0 : s.palette + 1;
      services::setColours(m, s.background, s.palette);
      continue;
    }
    if (s.joystickOn && (services::readButton(m, 1) || services::readButton(m, 3))) return;
  }
}

}  // namespace zq::screens
