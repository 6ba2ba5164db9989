// The set-up of a new game and of every round.

#include <algorithm>

#include "board/tables.h"
#include "play/game.h"
#include "play/play.h"
#include "screens/screens.h"

namespace zq::play {

Stage startGame(Game& g) {
  GameState& s = g.state;
  s.playersLeft = 3;
  s.score = 0;
  s.round = 1;
  s.fruitThreshold = 0.95F;
  screens::showIntermission(g, 1);
  return Stage::roundSetUp;
}

// The prompt must come first: it pays bonusBase times the round just finished and clears it, so
// the prompt in roundSetUp pays nothing more.
Stage roundAdvance(Game& g) {
  GameState& s = g.state;
  resumePrompt(g);
  ++s.round;
  // setUpPlay takes one player out for the coming round, so a won round adds one net, up to the
  // cap there.
  s.playersLeft += 2;
  s.fruitThreshold += -0.05F;
  screens::showIntermission(g, s.round);
  return Stage::roundSetUp;
}

Stage roundSetUp(Game& g) {
  GameState& s = g.state;
  resumePrompt(g);
  for (int n = 1; n <= board::tileCount; ++n) {
    board::Tile& tile = g.tiles[n];
    tile.leftColour = 0;
    tile.rightColour = 0;
    tile.topColour = 0;
  }
  s.tilesDone = 0;
  s.heroLanded = false;
  // Rounds past the end of the table keep using its last row.
  const board::RoundRow& row = g.roundTable[std::min(s.round, board::roundRows)];
  s.snakeMinTiles = row.snakeMinTiles;
  s.snakeMinPasses = row.snakeMinPasses;
  s.snakeMoveInterval = row.snakeMoveInterval;
  s.passDelay = row.passDelay;
  return Stage::startPlay;
}

}  // namespace zq::play
