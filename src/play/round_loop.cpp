// The start of play and the passes of the round loop with the tile rules.

#include <array>

#include "board/board.h"
#include "controls/controls.h"
#include "play/game.h"
#include "play/play.h"
#include "services/clock.h"
#include "services/random.h"
#include "services/screen.h"

namespace zq::play {

namespace {

// Where the snake waits below the pyramid, and the tile it enters on.
constexpr int waitingSnakeX = 135;
constexpr int waitingSnakeY = 140;
constexpr int snakeEntryTile = 13;
constexpr int reserveX = 5;
constexpr int reserveStep = 20;
constexpr int mostPlayers = 8;

enum class Face { top, sides };

struct TileRule {
  int firstRound;
  int lastRound;
  Face face;
  int from;
  int to;
  int points;
  bool finishes;
};

constexpr int noLastRound = 0;

// Tried in this order; the first that fits is the only one applied.
constexpr std::array<TileRule, 10> tileRules = {{
    {1, 1, Face::top, 0, 3, 10, true},
    {2, 3, Face::top, 0, 1, 0, false},
    {2, 3, Face::top, 1, 3, 20, true},
    {4, 5, Face::sides, 0, 2, 0, false},
    {4, 5, Face::top, 0, 1, 0, false},
    {4, 5, Face::top, 1, 3, 30, true},
    {6, noLastRound, Face::sides, 0, 2, 0, false},
    {6, noLastRound, Face::sides, 2, 3, 0, false},
    {6, noLastRound, Face::top, 0, 1, 0, false},
    {6, noLastRound, Face::top, 1, 3, 40, true},
}};

bool ruleFits(const TileRule& rule, int round, const board::Tile& tile) {
  if (round < rule.firstRound) return false;
  if (rule.lastRound != noLastRound && round > rule.lastRound) return false;
  int colour = rule.face == Face::top ? tile.topColour : tile.rightColour;
  return colour == rule.from;
}

void enterSnake(Game& g) {
  GameState& s = g.state;
  const board::Tile& entry = g.tiles[snakeEntryTile];
  s.snakeTile = snakeEntryTile;
  s.snakeX = entry.x - board::pieceLeftOfTile;
  s.snakeY = entry.y - board::pieceAboveTile;
  services::placeImage(g.m, waitingSnakeX, waitingSnakeY, g.snakeImage);
  services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
  s.lastSnakeMove = s.passCount;
}

void countPass(GameState& s) {
  if (s.passCount < counterMax) {
    ++s.passCount;
  } else if (s.snakeTile != 0) {
    // The pass count has stopped: count the snake's interval by moving its
    // last move back instead, so it keeps its pace in a very long round.
    --s.lastSnakeMove;
  }
}

}  // namespace

void applyTileRules(Game& g) {
  GameState& s = g.state;
  board::Tile& tile = g.tiles[s.heroTile];
  for (const TileRule& rule : tileRules) {
    if (!ruleFits(rule, s.round, tile)) continue;
    if (rule.face == Face::top) {
      tile.topColour = rule.to;
    } else {
      tile.rightColour = rule.to;
      tile.leftColour = rule.to;
    }
    board::redrawHeroTile(g);
    s.score = addCounter(s.score, rule.points);
    if (rule.finishes) ++s.tilesDone;
    return;
  }
}

std::optional<Stage> roundPass(Game& g) {
  GameState& s = g.state;
  countPass(s);
  if (auto stage = controls::readDirection(g)) return stage;
  if (s.direction == "UR" || s.direction == "UL" || s.direction == "LL" || s.direction == "LR") {
    if (auto stage = heroJump(g, s.direction)) return stage;
  }
  if (s.heroTile == s.fruitTile) return heroCaught(g);
  if (s.snakeTile == s.heroTile) return heroCaught(g);
  if (s.heroLanded) applyTileRules(g);
  services::locate(g.m, 1, 1);
  services::printUsing(g.m, "##### points", {s.score});
  if (s.tilesDone == board::tileCount) {
    flashBoard(g);
    return Stage::roundAdvance;
  }

  bool mayEnter =
      s.snakeTile != 0 || (s.tilesDone >= s.snakeMinTiles && s.passCount >= s.snakeMinPasses);
  bool entered = false;
  if (mayEnter) {
    // Drawn on every pass that gets here, also while the snake is on the board.
    float r = services::randomFraction(g.m);
    if (s.snakeTile == 0 && r > 0.86F) {
      enterSnake(g);
      entered = true;
    }
  }
  if (!entered && s.snakeTile != 0 && s.passCount - s.lastSnakeMove >= s.snakeMoveInterval) {
    std::string_view code = chooseSnakeDirection(g);
    if (auto stage = moveSnake(g, code)) return stage;
    s.lastSnakeMove = s.passCount;
    if (s.snakeTile == s.fruitTile && s.fruitTile != 0) return snakeFall(g);
  }

  if (s.snakeTile == s.heroTile) return heroCaught(g);
  if (s.fruitTile != 0) moveFruit(g);
  float r = services::randomFraction(g.m);
  if (s.fruitTile == 0 && r > s.fruitThreshold && s.heroTile != 1) fruitStart(g);
  if (s.heroTile == s.fruitTile) return heroCaught(g);
  if (s.snakeTile == s.fruitTile && s.fruitTile != 0) return snakeFall(g);
  services::pause(g.m, s.passDelay);
  return std::nullopt;
}

bool setUpPlay(Game& g) {
  GameState& s = g.state;
  s.bonusBase = 0;
  if (s.playersLeft == 0) return false;
  board::drawBoard(g);
  const board::Tile& apex = g.tiles[1];
  s.heroX = apex.x - board::pieceLeftOfTile;
  s.heroY = apex.y - board::pieceAboveTile;
  s.heroTile = 1;
  s.snakeTile = 0;
  s.fruitTile = 0;
  services::placeImage(g.m, waitingSnakeX, waitingSnakeY, g.snakeImage);
  services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
  s.heroLanded = false;
  if (s.playersLeft > mostPlayers) s.playersLeft = mostPlayers;
  s.passCount = 0;
  services::locate(g.m, 1, 25);
  services::printText(g.m, "Round ");
  services::printNumber(g.m, s.round);
  // The hero who goes on is taken out of the reserve: the last picture of
  // the column is placed twice, which leaves it empty.
  for (int k = 1; k <= s.playersLeft; ++k) {
    services::placeImage(g.m, reserveX, reserveStep * k, g.heroImage);
  }
  services::placeImage(g.m, reserveX, reserveStep * s.playersLeft, g.heroImage);
  --s.playersLeft;
  return true;
}

Stage startPlay(Game& g) {
  if (!setUpPlay(g)) return Stage::gameOver;
  for (;;) {
    if (auto stage = roundPass(g)) return *stage;
  }
}

}  // namespace zq::play
