#pragma once
// The pyramid's 28 tiles with their neighbours, and the per-round pacing.

#include <array>

namespace zq::board {

struct Tile {
  int x = 0;  // top vertex of the tile's cube
  int y = 0;
  int upRight = 0;  // neighbour tile numbers, 0 off the board
  int upLeft = 0;
  int downRight = 0;
  int downLeft = 0;
  int leftColour = 0;
  int rightColour = 0;
  int topColour = 0;
};

struct RoundRow {
  int snakeMinTiles = 0;
  int snakeMinPasses = 0;
  int snakeMoveInterval = 0;
  int passDelay = 0;
};

inline constexpr int tileCount = 28;

// A piece standing on a tile (QUIB, the snake, the fruit) has its picture's
// corner this far left of and above the top vertex of the tile's cube.
inline constexpr int pieceLeftOfTile = 15;
inline constexpr int pieceAboveTile = 17;
inline constexpr int roundRows = 6;

using Tiles = std::array<Tile, tileCount + 1>;           // index 0 is "no tile"
using RoundTable = std::array<RoundRow, roundRows + 1>;  // rows 1..6; row 0 unused

// The fixed rows the tables are read from: tile number, x, y, upRight,
// upLeft, downRight, downLeft; and the four values of each round row.
extern const std::array<std::array<int, 7>, tileCount> tileRows;
extern const std::array<std::array<int, 4>, roundRows> roundValues;

}  // namespace zq::board
