#pragma once
// Play: the start of play and the round loop, the hero, the snake, the
// fruit, the end of a turn and the set-up of games and rounds. Operations
// that do not return to their caller hand back the next stage instead.

#include <array>
#include <optional>
#include <string_view>

#include "play/stage.h"
#include "services/screen.h"

namespace zq {
struct Game;
}

namespace zq::play {

Stage startGame(Game& g);
Stage roundAdvance(Game& g);
Stage roundSetUp(Game& g);
Stage startPlay(Game& g);  // runs the round loop until a stage change
Stage gameOver(Game& g);

void resumePrompt(Game& g);
void flashBoard(Game& g);

// The four-frame jump shared by the hero, the snake and the fruit; an empty
// note plays nothing.
void arcJump(Game& g, const services::SpriteImage& image, int sx, int sy, int tx, int ty,
             const std::array<std::string_view, 4>& notes, bool finalPause);

// The start of play up to the first pass: the board, the hero on tile 1,
// the waiting snake, the reserve. False when no player is left.
bool setUpPlay(Game& g);
// One pass of the round loop. Empty while the round goes on; otherwise the
// stage that the fall, capture, won round or test key R hands over to.
std::optional<Stage> roundPass(Game& g);
// The first tile rule of the round that fits the hero's tile, if any.
void applyTileRules(Game& g);

// The hero: a jump ("UR", "UL", "LL", "LR") returns nothing when he lands
// and the stage after his fall when there is no tile there.
std::optional<Stage> heroJump(Game& g, std::string_view code);
Stage heroFall(Game& g, char side);
Stage heroCaught(Game& g);

// The snake: its direction code for this move, the move itself (a stage
// when it jumps off the board) and its fall.
std::string_view chooseSnakeDirection(Game& g);
std::optional<Stage> moveSnake(Game& g, std::string_view code);
Stage snakeFall(Game& g);

void fruitStart(Game& g);
void moveFruit(Game& g);

// The neighbour of `tile` that a direction code leads to, 0 off the board.
int neighbourOf(const Game& g, int tile, std::string_view code);
// A single-precision value to the nearest integer, halves away from zero.
int nearest(float value);

}  // namespace zq::play
