#pragma once
// Reading the tables, drawing cubes, tiles and the board, and the pieces.

namespace zq {
struct Game;
}

namespace zq::board {

void readBoardTables(Game& g);
void drawCube(Game& g, int left, int right, int top);
void drawTile(Game& g, int n, int left, int right, int top);
void drawBoard(Game& g);
void redrawHeroTile(Game& g);
void drawPieces(Game& g);

}  // namespace zq::board
