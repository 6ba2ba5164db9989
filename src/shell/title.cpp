#include <array>
#include <string>

#include "board/tables.h"
#include "play/game.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/sound.h"
#include "shell/shell.h"

namespace zq::shell {

namespace {

struct ArcStep {
  int dx;
  int dy;
  const char* note;
};

// One hop of the snake: up 5, down 5, six pixels to the left.
constexpr std::array<ArcStep, 4> hopSteps{{
    {-1, -3, "n40"},
    {-2, -2, "n46"},
    {-2, 2, "N50"},
    {-1, 3, "n44"},
}};

constexpr int hops = 10;
constexpr int waitPolls = 20000;

}  // namespace

play::Stage titleSequence(Game& g) {
  services::Machine& m = g.m;
  play::GameState& s = g.state;

  for (int hop = 0; hop < hops; ++hop) {
    services::placeImage(m, s.snakeX, s.snakeY, g.snakeImage);
    for (const ArcStep& step : hopSteps) {
      s.snakeX += step.dx;
      s.snakeY += step.dy;
      services::placeImage(m, s.snakeX, s.snakeY, g.snakeImage);
      services::pause(m, 10);
      services::placeImage(m, s.snakeX, s.snakeY, g.snakeImage);
      services::playMusic(m, step.note);
    }
    services::placeImage(m, s.snakeX, s.snakeY, g.snakeImage);
  }

  // The speech balloon: a circle open between 3 and 4 radians, and a point
  // towards the snake's head across the gap.
  services::drawCircle(m, 180, 140, 10, 3, std::nullopt, 4.0, 3.0);
  services::drawCommands(m, "bm170,140;m-10,+3;m+15,+2");
  services::locate(m, 18, 23);
  services::printText(m, "?");
  services::playTone(m, 50, 0.5);
  services::playTone(m, 60, 0.5);
  services::playTone(m, 40, 0.5);
  services::locate(m, 18, 23);
  services::printText(m, "!", true);
  services::locate(m, 1, 10);
  services::printText(m, " zultrovinquaster ", true);
  services::locate(m, 23, 7);
  services::printText(m, "Press SPACE BAR to continue", true);
  services::locate(m, 20, 30);
  services::printText(m, "V1.0b", true);

  int countdown = waitPolls;
  // Off the board reads as a finished tile from here on; the autopilot
  // relies on it.
  board::Tile& offBoard = g.tiles[0];
  offBoard.topColour = 3;
  offBoard.leftColour = 3;
  offBoard.rightColour = 3;

  // The wait counts polls, not time; keys other than the space bar are
  // read and dropped.
  while (services::readKey(m) != " " && --countdown > 0) {
  }
  return play::Stage::mainMenu;
}

}  // namespace zq::shell
