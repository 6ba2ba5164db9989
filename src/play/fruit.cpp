// The fruit: dropped onto the apex now and then, it rolls down one row a pass.

#include "play/game.h"
#include "play/play.h"
#include "services/random.h"
#include "services/screen.h"

namespace zq::play {

void fruitStart(Game& g) {
  GameState& s = g.state;
  s.fruitTile = 1;
  s.fruitX = g.tiles[1].x - board::pieceLeftOfTile;
  s.fruitY = g.tiles[1].y - board::pieceAboveTile;
  services::placeImage(g.m, s.fruitX, s.fruitY, g.fruitImage);
}

void moveFruit(Game& g) {
  GameState& s = g.state;
  // r exactly 0.5 rolls to the right.
  bool left = services::randomFraction(g.m) > 0.5F;
  const board::Tile& from = g.tiles[s.fruitTile];
  int n = left ? from.downLeft : from.downRight;
  if (n == 0) {
    services::placeImage(g.m, s.fruitX, s.fruitY, g.fruitImage);
    s.fruitTile = 0;
    return;
  }
  int tx = s.fruitX + (left ? -15 : 15);
  int ty = s.fruitY + 14;
  arcJump(g, g.fruitImage, s.fruitX, s.fruitY, tx, ty, {"n46", "n46", "n50", "n44"}, false);
  s.fruitX = tx;
  s.fruitY = ty;
  s.fruitTile = n;
}

}  // namespace zq::play
