/*
 * Fills the tile and round tables, then draws the pyramid and its three pieces. The tables must be
 * read before a tile is drawn in its place. A whole-board or single-tile redraw takes the colours
 * stored in the tile and passes them through drawTile, which sets the drawing point, to drawCube,
 * which works relative to it. Each piece is drawn on the screen and captured as a picture, which
 * redrawHeroTile later lifts off and puts back. Screen, tables, positions and pictures are all
 * shared through Game.
 */
#include "board/board.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "play/game.h"
#include "services/errors.h"
#include "services/screen.h"

namespace zq::board {

namespace {

constexpr int outlineColour = 3;

// Tiles 1 to 28 index the table directly because entry 0 is "no tile". A neighbour number can be
// 0, which fails here, so test it first.
Tile& tileRecord(Game& g, int n) {
  if (n < 1 || n > tileCount) {
    services::fail(services::errorInvalidArgument, "no tile " + std::to_string(n));
  }
  return g.tiles[static_cast<std::size_t>(n)];
}

}  // namespace

void readBoardTables(Game& g) {
  // The rows are in tile order; a row's leading number is only its label.
  for (int n = 1; n <= tileCount; ++n) {
    // tileRows counts from 0 and tiles from 1: tile 28 reads row 27.
    const auto& row = tileRows[static_cast<std::size_t>(n - 1)];
    Tile& t = tileRecord(g, n);
    t.x = row[1];
    t.y = row[2];
    t.upRight = row[3];
    t.upLeft = row[4];
    t.downRight = row[5];
    t.downLeft = row[6];
    // The first picture shows coloured sides; the stored colours stay 0.
    drawTile(g, n, 1, 2, 0);
  }
  for (std::size_t k = 1; k <= roundRows; ++k) {
    const auto& values = roundValues[k - 1];
    g.roundTable[k] = RoundRow{values[0], values[1], values[2], values[3]};
  }
}

// The current point must be the cube's top vertex. The outline ends back there, so the fills land
// at (0,2), (-13,11) and (13,11) from it, one inside each face.
void drawCube(Game& g, int left, int right, int top) {
  services::drawCommands(g.m,
                         "c3;m-15,+7;m+0,+7;m+15,+7;m+15,-7;m+0,-7;m-15,-7;m-15,+7;m+15,+7;"
                         "m+0,+7;m+0,-7;m+15,-7;m-15,-7");
  // Each fill starts from the one before it: top, then left, then right.
  services::paintRegionRelative(g.m, 0, 2, top, outlineColour);
  services::paintRegionRelative(g.m, -13, 9, left, outlineColour);
  services::paintRegionRelative(g.m, 26, 0, right, outlineColour);
}

void drawTile(Game& g, int n, int left, int right, int top) {
  const Tile& t = tileRecord(g, n);
  // Composed in place: a tile is drawn on every landing.
  std::array<char, 48> move{};
  // Blank moves go right by x and down by y from the corner, leaving the point where drawCube
  // expects it. Two eleven-character numbers make 34 characters, so the buffer cannot cut the
  // string short.
  int length = std::snprintf(move.data(), move.size(), "bm0,0;br=%dbd=%d", t.x, t.y);
  services::drawCommands(g.m, std::string_view(move.data(), static_cast<std::size_t>(length)));
  drawCube(g, left, right, top);
}

void drawBoard(Game& g) {
  for (int n = 1; n <= tileCount; ++n) {
    const Tile& t = tileRecord(g, n);
    drawTile(g, n, t.leftColour, t.rightColour, t.topColour);
  }
}

// Draws the colours already stored in the tile, so a landing that changes them must store them
// first. The same placeImage call lifts a piece and returns it, so positions and pictures must not
// change in between.
void redrawHeroTile(Game& g) {
  auto& s = g.state;
  const Tile& t = tileRecord(g, s.heroTile);
  const int left = t.leftColour;
  const int right = t.rightColour;
  const int top = t.topColour;
  // Every piece on the board comes off before the cube is drawn and goes back after it.
  services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
  // Tile 0 means the piece is not on the board. The same test guards its return below, keeping the
  // two calls paired.
  if (s.snakeTile != 0) services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
  if (s.fruitTile != 0) services::placeImage(g.m, s.fruitX, s.fruitY, g.fruitImage);
  drawTile(g, s.heroTile, left, right, top);
  if (s.snakeTile != 0) services::placeImage(g.m, s.snakeX, s.snakeY, g.snakeImage);
  if (s.fruitTile != 0) services::placeImage(g.m, s.fruitX, s.fruitY, g.fruitImage);
  services::placeImage(g.m, s.heroX, s.heroY, g.heroImage);
  s.heroLanded = false;
}

namespace {

void drawQuib(Game& g) {
  auto& m = g.m;
  g.state.heroX = 135;
  g.state.heroY = 140;
  services::locate(m, 23, 18);
  services::printText(m, "QUIB");
  services::drawCircle(m, 150, 152, 8, 3, 2.0);
  services::paintRegion(m, 150, 153, 3, 3);
  services::drawCircle(m, 148, 150, 1, 1);
  services::drawCircle(m, 152, 150, 1, 1);
  services::drawCircle(m, 150, 153, 1, 0);
  services::drawCommands(m, "c3;bm148,160;m-1,+5;m-3,0;m-0,+1;m+3,0;m+1,-5");
  services::drawCommands(m, "c3;bm152,160;m+1,+5;m+3,0;m-0,+1;m-3,0;m-1,-5");
  services::drawLine(m, 148, 155, 152, 155, 0);
  // Captured before the box is drawn on the same corners, so the frame stays out of the picture.
  // The corner equals heroX and heroY above.
  services::captureImage(m, 135, 140, 165, 171, g.heroImage);
  services::drawBox(m, 135, 140, 165, 171, 3);
}

void drawSnake(Game& g) {
  auto& m = g.m;
  g.state.snakeX = 195;
  g.state.snakeY = 140;
  services::locate(m, 23, 25);
  services::printText(m, "SNAKE");
  services::drawCommands(m, "bm202,165;");
  // Each pass ends with a blank move to six rows above its start, so segments begin at 165, 159
  // and 153. The fills below are spaced six apart to match.
  for (int segment = 0; segment < 3; ++segment) {
    services::drawCommands(m, "c3;m+16,0;m+0,-3;m-16,0;m-0,+3;m+0,-3;m+8,-3;m+8,0;m-8,+3;bm-8,-3");
  }
  services::paintRegion(m, 210, 164, 3, 3);
  services::paintRegion(m, 210, 158, 3, 3);
  services::paintRegion(m, 210, 152, 3, 3);
  services::paintRegion(m, 210, 161, 1, 3);
  services::paintRegion(m, 210, 155, 1, 3);
  services::paintRegion(m, 210, 149, 1, 3);
  services::drawCommands(m, "c3;bm218,165;m-8,+3;m+4,-4;");
  services::paintRegion(m, 216, 166, 1, 3);
  services::drawCircle(m, 214, 145, 5, 3, 0.5);
  services::paintRegion(m, 214, 145, 3, 3);
  services::drawCircle(m, 212, 143, 2, 0);
  services::drawCircle(m, 216, 143, 2, 0);
  services::captureImage(m, 195, 140, 225, 171, g.snakeImage);
  services::drawBox(m, 195, 140, 225, 171, 3);
}

void drawFruit(Game& g) {
  auto& m = g.m;
  g.state.fruitX = 75;
  g.state.fruitY = 140;
  services::locate(m, 23, 10);
  services::printText(m, "FRUIT");
  services::drawCircle(m, 90, 159, 10);
  services::paintRegion(m, 90, 159, 2, 3);
  services::drawCommands(m,
                         "c3;bm90,151;m-2,0;m+0,-5;m+5,-3;m+2,+1;m-5,+3;m+0,+3;bm+0,-3;m+5,-1;"
                         "m-2,+2;m+5,-1;m-3,+3;m+6,-1;m-4,+2");
  // No colour command: the left leaf takes colour 3 from the string before.
  services::drawCommands(m, "bm90,151;m-7,+1;m-2,-1;m+5,+1;m-3,-1;m-5,-2;m+5,-2;m-3,-2;m+8,+1");
  services::paintRegion(m, 89, 149, 3, 3);
  services::captureImage(m, 75, 140, 105, 171, g.fruitImage);
  services::drawBox(m, 75, 140, 105, 171, 3);
}

}  // namespace

// The boxes span x 75 to 105, 135 to 165 and 195 to 225, so no capture takes in part of another
// piece.
void drawPieces(Game& g) {
  drawQuib(g);
  drawSnake(g);
  drawFruit(g);
}

}  // namespace zq::board
