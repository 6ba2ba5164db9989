// The flash of a finished board with its bonus units, and the resume prompt
// that pays the bonus and waits between two stages of a game.

#include <algorithm>

#include "play/game.h"
#include "play/play.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::play {

namespace {

constexpr int extraPlayerUnits = 200;
constexpr int demoPromptPolls = 15'000;

}  // namespace

void flashBoard(Game& g) {
  GameState& s = g.state;
  services::setColours(g.m, 9, 0);
  services::pause(g.m, 500);
  services::setColours(g.m, 0, 1);
  services::pause(g.m, 500);
  services::setColours(g.m, 5, 1);
  services::pause(g.m, 500);
  services::setColours(g.m, s.background, s.palette);
  s.bonusBase += 25;
  if (s.fruitTile != 0) s.bonusBase += 100;
  if (s.snakeTile == 0) s.bonusBase += 100;
  if (s.snakeTile == 1) s.bonusBase += 100;
  if (s.fruitTile == 1) s.bonusBase += 100;
}

void resumePrompt(Game& g) {
  GameState& s = g.state;
  int bonus = std::min(s.round * s.bonusBase, counterMax);
  if (bonus != 0) {
    services::locate(g.m, 22, 10);
    services::printUsing(g.m, "Bonus: ##### points", {bonus});
  }
  s.score = addCounter(s.score, bonus);
  if (s.bonusBase >= extraPlayerUnits) {
    ++s.playersLeft;
    services::locate(g.m, 23, 5);
    services::printText(g.m, "Special Bonus: 1 Extra Player");
  }
  s.bonusBase = 0;
  services::playMusic(g.m, "n60n40");
  services::locate(g.m, 25, 1);
  if (!s.joystickOn) services::printText(g.m, "      ");
  services::printText(g.m, "  Press SPACE BAR");
  if (s.joystickOn) services::printText(g.m, " or JOYSTICK");
  services::printText(g.m, " to resume");
  int countdown = demoPromptPolls;
  for (;;) {
    std::string key = services::readKey(g.m);
    bool buttonA = services::readButton(g.m, 1);
    bool buttonB = services::readButton(g.m, 3);
    if (key == " " || ((buttonA || buttonB) && s.joystickOn)) {
      s.demoMode = false;
      break;
    }
    if (countdown > 0) --countdown;
    // Only a game that plays itself goes on by itself.
    if (countdown == 0 && s.demoMode) break;
  }
  services::clearScreen(g.m);
}

}  // namespace zq::play
