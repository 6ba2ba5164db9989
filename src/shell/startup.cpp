#include "board/board.h"
#include "play/game.h"
#include "scores/scores.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/sound.h"
#include "shell/shell.h"

namespace zq::shell {

void startUp(Game& g) {
  services::Machine& m = g.m;
  play::GameState& s = g.state;

  services::enableButtons(m);
  services::clearScreen(m);
  s.background = 0;
  s.palette = 1;
  s.joyCentreX = 50;
  s.joyCentreY = 50;
  s.testMode = false;

  // The keypad gives digits without Num Lock here, and the colour display
  // is the window that main opened before anything else happened.
  services::setScreenMode(m);
  services::locate(m, m.screen.cursorRow, m.screen.cursorColumn, 0, 6, 7);
  services::setColours(m, s.background, s.palette);
  services::clearScreen(m);

  // Failures from here on go to the handler in main.
  scores::loadHighScores(g);
  s.keyUpRight = '8';
  s.keyUpLeft = '7';
  s.keyDownLeft = '4';
  s.keyDownRight = '5';
  services::jumpKeysChosen(m, {s.keyUpLeft, s.keyUpRight, s.keyDownLeft, s.keyDownRight});
  s.bonusBase = 0;
  s.joystickOn = false;
  s.demoMode = false;

  board::readBoardTables(g);
  board::drawPieces(g);
  services::pause(m, 5000);

  services::playTone(m, 80, 1);
  services::playTone(m, 90, 1);
  services::playMusic(m, "mbt250l16");

  // QUIB jumps from his frame to the top of the pyramid; heroY stays 140.
  services::placeImage(m, s.heroX, s.heroY, g.heroImage);
  services::placeImage(m, s.heroX, g.tiles[1].y - 17, g.heroImage);
}

}  // namespace zq::shell
