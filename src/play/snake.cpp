// The snake's choice of direction, its jumps and its fall, and the jump
// animation that the hero, the snake and the fruit share.

#include <cmath>

#include "play/game.h"
#include "play/play.h"
#include "services/clock.h"
#include "services/random.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::play {

namespace {

constexpr int lowestSnakeY = 165;
constexpr int snakeFallUnits = 50;
constexpr std::array<std::string_view, 4> rollNotes = {"n46", "n46", "n50", "n44"};

}  // namespace

// Halves round away from zero: 3.5 gives 4 and -3.5 gives -4.
int nearest(float value) { return static_cast<int>(std::lround(value)); }

// A result of 0 means there is no tile that way; an unknown code gives back the same tile.
int neighbourOf(const Game& g, int tile, std::string_view code) {
  const board::Tile& t = g.tiles[tile];
  if (code == "UR") return t.upRight;
  if (code == "UL") return t.upLeft;
  if (code == "LL") return t.downLeft;
  if (code == "LR") return t.downRight;
  return tile;
}

// The image must already stand at (sx, sy): placing it a second time removes it, so each frame is
// placed and removed, and only the copy at the target stays. From (100, 100) to (115, 114) the top
// is a = 93, with frames at (104, 96), (108, 93) and (112, 103). The caller updates the stored
// position.
void arcJump(Game& g, const services::SpriteImage& image, int sx, int sy, int tx, int ty,
             const std::array<std::string_view, 4>& notes, bool finalPause) {
  int a = nearest(static_cast<float>(sy + ty) * 0.5F - 14.0F);
  int step = nearest(static_cast<float>(tx - sx) * 0.25F);
  int rise = nearest(static_cast<float>(sy - a) * 0.5F);
  int drop = nearest(static_cast<float>(ty - a) * 0.5F);
  const std::array<int, 3> frameX = {sx + step, sx + 2 * step, sx + 3 * step};
  const std::array<int, 3> frameY = {sy - rise, a, ty - drop};
  services::placeImage(g.m, sx, sy, image);
  for (std::size_t i = 0; i < frameX.size(); ++i) {
    if (!notes[i].empty()) services::playMusic(g.m, notes[i]);
    services::placeImage(g.m, frameX[i], frameY[i], image);
    services::pause(g.m, 10);
    services::placeImage(g.m, frameX[i], frameY[i], image);
  }
  if (!notes[3].empty()) services::playMusic(g.m, notes[3]);
  services::placeImage(g.m, tx, ty, image);
  if (finalPause) services::pause(g.m, 10);
}

// Heads for the hero by pixel position, with each axis turned round about one time in ten; equal
// positions count as up and left before that.
std::string_view chooseSnakeDirection(Game& g) {
  const GameState& s = g.state;
  bool down = s.snakeY < s.heroY;
  bool right = s.snakeX < s.heroX;
  if (services::randomFraction(g.m) >= 0.9F) down = !down;
  if (services::randomFraction(g.m) >= 0.9F) right = !right;
  // From round 3 on the snake never jumps down off the bottom row.
  if (s.round > 2 && s.snakeTile > 21) down = false;
  if (down) return right ? "LR" : "LL";
  return right ? "UR" : "UL";
}

std::optional<Stage> moveSnake(Game& g, std::string_view code) {
  GameState& s = g.state;
  int n = neighbourOf(g, s.snakeTile, code);
  // Tested before the jump, so the fall starts from the tile the snake still stands on.
  if (n == 0) return snakeFall(g);
  int tx = s.snakeX + (code[1] == 'R' ? 15 : -15);
  int ty = s.snakeY + (code[0] == 'U' ? -14 : 14);
  arcJump(g, g.snakeImage, s.snakeX, s.snakeY, tx, ty, rollNotes, true);
  s.snakeX = tx;
  s.snakeY = ty;
  s.snakeTile = n;
  return std::nullopt;
}

// Adds 50 units, worth 150 points in round 3, which resumePrompt pays at once. The extra player
// makes up for the one setUpPlay takes, and going to startPlay skips roundSetUp, so tilesDone is
// kept.
Stage snakeFall(Game& g) {
  GameState& s = g.state;
  for (int f = 600; f >= 200; f -= 10) services::playTone(g.m, f, 1);
  services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
  for (; s.snakeY <= lowestSnakeY; s.snakeY += 2) {
    services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
    services::pause(g.m, 10);
    services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
  }
  s.bonusBase += snakeFallUnits;
  resumePrompt(g);
  ++s.playersLeft;
  return Stage::startPlay;
}

}  // namespace zq::play
