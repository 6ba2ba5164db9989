#pragma once
// One game context: the services' machine, the game state record, the
// tables, the three sprite images and the values the controls keep. Passed
// by reference everywhere; nothing of the game is global.

#include <string>

#include "board/tables.h"
#include "play/game_state.h"
#include "services/machine.h"

namespace zq {

struct Game {
  services::Machine m;
  play::GameState state;
  board::Tiles tiles{};
  board::RoundTable roundTable{};
  services::SpriteImage heroImage{};
  services::SpriteImage snakeImage{};
  services::SpriteImage fruitImage{};
  // The last direction the autopilot accepted; never reset.
  std::string autoLastDirection;
};

}  // namespace zq
