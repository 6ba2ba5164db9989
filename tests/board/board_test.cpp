/*
 * Checks the board, its tables and the three pieces by drawing into a Game's in-memory screen and
 * comparing pixels. The tests build a new Game each, so no drawing carries over between them.
 * Reading the tables also draws the pyramid, and drawing the pieces also captures their images, so
 * tests that want a bare board clear the screen after those calls and draw the board again. Cubes
 * are measured from their top vertex, and pieces from the top left corner of their image.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "../support/screen_probe.h"
#include "../support/sprite_placement.h"
#include "play/game.h"
#include "services/screen.h"

namespace zq::board {
namespace {

using services::pixelAt;
using testing::FaceColours;
using testing::faceColours;

// The screen mode is set before the test draws anything.
std::unique_ptr<Game> freshGame() {
  auto g = std::make_unique<Game>();
  services::setScreenMode(g->m);
  return g;
}

// Is (x, y) on the cube's outline path, the lines between its corners?
bool onCubeEdge(int px, int py, int x, int y) {
  // (px, py) is the cube's top vertex, and the cube reaches 15 pixels to either side and 21 down.
  const int dx = x - px;
  const int dy = y - py;
  // Vertical edges at dx -15, 0, +15; slanted edges of slope 7/15.
  auto nearSlant = [&](int x0, int y0, int sign) {
    const double expected = y0 + sign * (dx - x0) * 7.0 / 15.0;
    return dy >= expected - 1.0 && dy <= expected + 1.0;
  };
  if (dx < -15 || dx > 15 || dy < 0 || dy > 21) return false;
  if (dx == -15 && dy >= 7 && dy <= 14) return true;
  if (dx == 15 && dy >= 7 && dy <= 14) return true;
  // The middle edge starts at dy 14, where the top face ends; above it, dx 0 lies inside that
  // face.
  if (dx == 0 && dy >= 14) return true;
  // The left half has three parallel levels of slants: the top face's upper edge, its lower edge
  // and the cube's bottom edge. The right half mirrors them.
  if (dx <= 0) return nearSlant(0, 0, -1) || nearSlant(-15, 7, 1) || nearSlant(-15, 14, 1);
  return nearSlant(0, 0, 1) || nearSlant(15, 7, -1) || nearSlant(15, 14, -1);
}

TEST(Cube, BareCubeIsOnlyItsOutline) {
  auto g = freshGame();
  // "b" moves the pen without drawing. drawCube starts from wherever the pen stands, so this puts
  // the top vertex at (150, 100).
  services::drawCommands(g->m, "bm150,100");
  drawCube(*g, 0, 0, 0);
  int outline = 0;
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      const int c = pixelAt(g->m.screen, x, y);
      if (c == 0) continue;
      ASSERT_EQ(c, 3) << x << "," << y;
      ASSERT_TRUE(onCubeEdge(150, 100, x, y)) << x << "," << y;
      ++outline;
    }
  }
  EXPECT_GT(outline, 0);
  // The corners of the three faces are all drawn.
  for (auto [dx, dy] :
       {std::pair{0, 0}, {-15, 7}, {-15, 14}, {0, 14}, {0, 21}, {15, 14}, {15, 7}}) {
    EXPECT_EQ(pixelAt(g->m.screen, 150 + dx, 100 + dy), 3) << dx << "," << dy;
  }
  // The pen is left 13 right of and 11 below the top vertex. Other tests here expect the same
  // offset, so a change to the order of strokes in drawCube shows up in them too.
  EXPECT_EQ(g->m.screen.lastX, 163);
  EXPECT_EQ(g->m.screen.lastY, 111);
}

TEST(Cube, FacesTakeTheirColoursAndStayInside) {
  // The order is left, right, top. The cases include 3, the outline's own colour, and 0, the
  // background, where a fill could go wrong without being noticed elsewhere.
  const FaceColours cases[] = {{1, 2, 0}, {2, 1, 3}, {3, 3, 1}, {1, 1, 2}, {0, 2, 1}};
  for (const FaceColours& want : cases) {
    SCOPED_TRACE(::testing::Message() << want.left << want.right << want.top);
    auto g = freshGame();
    services::drawCommands(g->m, "bm60,40");
    drawCube(*g, want.left, want.right, want.top);
    EXPECT_EQ(faceColours(g->m.screen, 60, 40), want);
    // Every face is filled whole: no background pixel is left inside the hexagon.
    for (int y = 41; y < 61; ++y) {
      for (int x = 46; x < 75; ++x) {
        const int dx = x - 60;
        const int dy = y - 40;
        // The extra 1 keeps clear of the outer outline. At dx = 6 the slant is 2.8, so dy 4 to 17
        // count as inside.
        const bool insideHexagon = dy > (dx < 0 ? -dx : dx) * 7.0 / 15.0 + 1 &&
                                   dy < 21 - (dx < 0 ? -dx : dx) * 7.0 / 15.0 - 1;
        if (!insideHexagon || onCubeEdge(60, 40, x, y)) continue;
        // Splits the top face from the sides. At dx = 6 the border is at 11.2; rows 11 and 12 are
        // skipped as edge, leaving 4 to 10 for the top and 13 to 17 for the right side.
        const bool topFace = dy < 14 - (dx < 0 ? -dx : dx) * 7.0 / 15.0;
        const int expected = topFace ? want.top : (dx < 0 ? want.left : want.right);
        ASSERT_EQ(pixelAt(g->m.screen, x, y), expected) << x << "," << y;
      }
    }
    // Nothing leaks outside the cube's 31 x 22 pixels.
    for (int y = 0; y < services::screenHeight; ++y) {
      for (int x = 0; x < services::screenWidth; ++x) {
        if (x >= 45 && x <= 75 && y >= 40 && y <= 61) continue;
        ASSERT_EQ(pixelAt(g->m.screen, x, y), 0) << x << "," << y;
      }
    }
    EXPECT_EQ(g->m.screen.lastX, 73);
    EXPECT_EQ(g->m.screen.lastY, 51);
  }
}

TEST(Cube, RepaintingInTheSameColoursChangesNothing) {
  auto g = freshGame();
  readBoardTables(*g);
  // The last three numbers are the colours, the same 2, 3, 1 that drawTile and drawCube get below;
  // they must agree for the picture to stay as it was.
  g->tiles[7] = {g->tiles[7].x, g->tiles[7].y, 4, 0, 12, 11, 2, 3, 1};
  drawBoard(*g);
  // A copy, not a reference, so the drawing that follows cannot change it.
  const auto before = g->m.screen.pixels;
  drawBoard(*g);
  EXPECT_EQ(g->m.screen.pixels, before);
  drawTile(*g, 7, 2, 3, 1);
  // Goes 105 right and 67 down from the corner without drawing. That has to be the top vertex of
  // tile 7, or the cube would not cover itself exactly.
  services::drawCommands(g->m, "bm0,0;br=105bd=67");
  drawCube(*g, 2, 3, 1);
  EXPECT_EQ(g->m.screen.pixels, before);
}

TEST(Tile, PenGoesToTheTopVertexWithoutDrawing) {
  auto g = freshGame();
  readBoardTables(*g);
  // Removes the pyramid that readBoardTables drew, so the faces read below can only come from
  // drawTile.
  services::clearScreen(g->m);
  for (int n : {1, 13, 22, 28}) {
    const Tile& t = g->tiles[static_cast<std::size_t>(n)];
    drawTile(*g, n, 2, 1, 3);
    EXPECT_EQ(faceColours(g->m.screen, t.x, t.y), (FaceColours{2, 1, 3})) << n;
    EXPECT_EQ(g->m.screen.lastX, t.x + 13) << n;
    EXPECT_EQ(g->m.screen.lastY, t.y + 11) << n;
  }
  // Nothing is drawn on the way from (0, 0).
  EXPECT_EQ(pixelAt(g->m.screen, 0, 0), 0);
  EXPECT_EQ(pixelAt(g->m.screen, 75, 12), 0);
}

TEST(BoardTables, ReadingFillsTheTablesAndDrawsThePyramid) {
  auto g = freshGame();
  readBoardTables(*g);
  for (int n = 1; n <= tileCount; ++n) {
    // Tiles are numbered from 1 because 0 stands for off the board, while tileRows starts at 0:
    // tile 1 is row 0.
    const auto& row = tileRows[static_cast<std::size_t>(n - 1)];
    const Tile& t = g->tiles[static_cast<std::size_t>(n)];
    SCOPED_TRACE(::testing::Message() << "tile " << n);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::array{t.x, t.y, t.upRight, t.upLeft, t.downRight, t.downLeft}),
              (std::array{row[1], row[2], row[3], row[4], row[5], row[6]}));
    // The picture shows coloured sides, the record keeps 0.
    EXPECT_EQ((std::array{t.leftColour, t.rightColour, t.topColour}), (std::array{0, 0, 0}));
    EXPECT_EQ(faceColours(g->m.screen, t.x, t.y), (FaceColours{1, 2, 0}));
  }
  const Tile& none = g->tiles[0];
  EXPECT_EQ((std::array{none.x, none.y, none.upRight, none.upLeft, none.downRight, none.downLeft}),
            (std::array{0, 0, 0, 0, 0, 0}));
  // roundTable is also used from index 1. This list must have a row for each of the roundRows,
  // since the loop below reads expected[k - 1] without a check.
  const RoundRow expected[] = {{5, 15, 10, 1000}, {2, 5, 7, 850}, {1, 0, 6, 700},
                               {0, 0, 6, 550},    {0, 0, 5, 400}, {0, 0, 4, 250}};
  for (std::size_t k = 1; k <= roundRows; ++k) {
    const RoundRow& r = g->roundTable[k];
    const RoundRow& e = expected[k - 1];
    EXPECT_EQ((std::array{r.snakeMinTiles, r.snakeMinPasses, r.snakeMoveInterval, r.passDelay}),
              (std::array{e.snakeMinTiles, e.snakeMinPasses, e.snakeMoveInterval, e.passDelay}))
        << "row " << k;
  }
}

TEST(Board, ClearedBoardShowsOnlyOutlines) {
  auto g = freshGame();
  readBoardTables(*g);
  // The records still hold 0 for the three colours, so drawing the board again gives outlines
  // without the coloured sides.
  services::clearScreen(g->m);
  drawBoard(*g);
  int outline = 0;
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      const int c = pixelAt(g->m.screen, x, y);
      ASSERT_TRUE(c == 0 || c == 3) << x << "," << y;
      outline += c == 3;
    }
  }
  EXPECT_GT(outline, 0);
  for (int n : {1, 14, 28}) {
    const Tile& t = g->tiles[static_cast<std::size_t>(n)];
    EXPECT_EQ(pixelAt(g->m.screen, t.x, t.y), 3);
    // The lowest point of the cube, 21 rows under its top vertex.
    EXPECT_EQ(pixelAt(g->m.screen, t.x, t.y + 21), 3);
  }
}

TEST(Board, DrawsEveryTileInItsStoredColours) {
  auto g = freshGame();
  readBoardTables(*g);
  for (int n = 1; n <= tileCount; ++n) {
    Tile& t = g->tiles[static_cast<std::size_t>(n)];
    // Spreads the colours so that mixed-up faces or tiles show: tile 6 gets left 2, right 1, top
    // 3, and consecutive tiles always differ on the left.
    t.leftColour = n % 4;
    t.rightColour = (n / 4) % 4;
    t.topColour = (n / 2) % 4;
  }
  services::clearScreen(g->m);
  drawBoard(*g);
  // Reading starts only when the whole board is drawn, so a cube that painted over a neighbour's
  // face would be caught.
  for (int n = 1; n <= tileCount; ++n) {
    const Tile& t = g->tiles[static_cast<std::size_t>(n)];
    EXPECT_EQ(faceColours(g->m.screen, t.x, t.y),
              (FaceColours{t.leftColour, t.rightColour, t.topColour}))
        << "tile " << n;
  }
}

// Which pieces besides the hero stand on the pyramid in one case.
struct Sprites {
  bool snakeOnBoard;
  bool fruitOnBoard;
};

// The pyramid and the three pieces as start-up leaves them, with the pieces
// taken off their drawings.
std::unique_ptr<Game> gameWithPieces() {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  // Must come after drawPieces, which takes the images from what it has drawn on the screen.
  services::clearScreen(g->m);
  drawBoard(*g);
  return g;
}

// Centres the 31-pixel image on the tile's top vertex: for a tile at x = 150 it starts at 135 and
// its middle column 15 falls on 150. x and y refer to the game state, so the stored position and
// the picture agree.
void placeOn(Game& g, const services::SpriteImage& image, int n, int& x, int& y) {
  x = g.tiles[static_cast<std::size_t>(n)].x - 15;
  y = g.tiles[static_cast<std::size_t>(n)].y - 17;
  services::placeImage(g.m, x, y, image);
}

TEST(RedrawHeroTile, RedrawsUnderThePiecesAndPutsThemBack) {
  for (const Sprites c :
       {Sprites{false, false}, Sprites{true, false}, Sprites{false, true}, Sprites{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "snake " << c.snakeOnBoard << " fruit " << c.fruitOnBoard);
    auto g = gameWithPieces();
    auto& s = g->state;
    // The snake and the fruit stand next to the hero, over his tile's cube.
    s.heroTile = 5;
    placeOn(*g, g->heroImage, 5, s.heroX, s.heroY);
    // A second game on which the expected picture is built, drawing the cube before any piece is
    // there.
    auto boardOnly = gameWithPieces();
    if (c.snakeOnBoard) {
      s.snakeTile = 8;
      placeOn(*g, g->snakeImage, 8, s.snakeX, s.snakeY);
    } else {
      // Waiting below the pyramid.
      s.snakeTile = 0;
      s.snakeX = 195;
      s.snakeY = 140;
      // The waiting snake is visible, at the place where drawPieces left it. The waiting fruit is
      // not placed at all, which is why the expected picture adds it only when it is on the board.
      services::placeImage(g->m, s.snakeX, s.snakeY, g->snakeImage);
    }
    if (c.fruitOnBoard) {
      s.fruitTile = 9;
      placeOn(*g, g->fruitImage, 9, s.fruitX, s.fruitY);
    } else {
      s.fruitTile = 0;
      s.fruitX = 75;
      s.fruitY = 140;
    }
    s.heroLanded = true;
    // Only the record changes here. The screen still shows the old cube under the pieces, and that
    // is the state redrawHeroTile has to cope with.
    Tile& t = g->tiles[5];
    t.leftColour = 2;
    t.rightColour = 2;
    t.topColour = 1;

    // What the screen should show: the new cube drawn on the bare board, then the pieces.
    auto& e = *boardOnly;
    e.tiles[5] = t;
    drawTile(e, 5, 2, 2, 1);
    services::placeImage(e.m, s.heroX, s.heroY, e.heroImage);
    services::placeImage(e.m, s.snakeX, s.snakeY, e.snakeImage);
    if (c.fruitOnBoard) services::placeImage(e.m, s.fruitX, s.fruitY, e.fruitImage);

    redrawHeroTile(*g);
    EXPECT_FALSE(s.heroLanded);
    int differing = 0;
    // Counts the differences instead of asserting on each pixel, so a failure gives one number for
    // the whole screen.
    for (std::size_t i = 0; i < e.m.screen.pixels.size(); ++i) {
      differing += g->m.screen.pixels[i] != e.m.screen.pixels[i];
    }
    EXPECT_EQ(differing, 0);
    // Under the hero the new top colour shows mixed with his image.
    EXPECT_EQ(pixelAt(g->m.screen, 150, 60),
              1 ^ testing::imagePixel(g->heroImage, 150 - s.heroX, 60 - s.heroY));
  }
}

TEST(Pieces, ImagesAreCapturedWithTheirSizesAndPositions) {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  const auto& s = g->state;
  EXPECT_EQ((std::array{s.heroX, s.heroY, s.snakeX, s.snakeY, s.fruitX, s.fruitY}),
            (std::array{135, 140, 195, 140, 75, 140}));
  struct Case {
    const char* name;
    const services::SpriteImage& image;
    int x;
  };
  for (const Case& c : {Case{"QUIB", g->heroImage, 135}, Case{"SNAKE", g->snakeImage, 195},
                        Case{"FRUIT", g->fruitImage, 75}}) {
    SCOPED_TRACE(c.name);
    // The width is held in bits: 31 pixels of two bits each make 62. The height is in rows.
    EXPECT_EQ(testing::imageWidthField(c.image), 62);
    EXPECT_EQ(testing::imageHeightField(c.image), 32);
    // The image is what the screen held inside the frame before the frame was drawn.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 31; ++x) {
        const bool border = x == 0 || x == 30 || y == 0 || y == 31;
        const int screen = pixelAt(g->m.screen, c.x + x, 140 + y);
        // The frame lies on the image's outermost pixels, where the image must hold 0 although the
        // screen now shows 3.
        ASSERT_EQ(testing::imagePixel(c.image, x, y), border ? 0 : screen) << x << "," << y;
        if (border) {
          ASSERT_EQ(screen, 3) << "frame at " << x << "," << y;
        }
      }
    }
  }
}

// The pieces are placed from the rows unpacked at their capture: exactly the
// pixels of their bytes, wherever they go, the hero's fall at x = -3 included.
TEST(Pieces, PlacedFromTheirRowsAsFromTheirBytes) {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  for (const auto* image : {&g->heroImage, &g->snakeImage, &g->fruitImage}) {
    auto spots = testing::placementSpots(31, 32);
    spots.push_back({-3, 120});
    // Tile 0 is included. Its x and y are 0, so the image goes to (-15, -17) and only its lower
    // right part falls on the screen.
    for (const Tile& t : g->tiles) spots.push_back({t.x - 15, t.y - 17});
    for (const auto& spot : spots) {
      ASSERT_EQ(testing::placementDifference(*image, spot.x, spot.y), "")
          << (image == &g->heroImage    ? "QUIB"
              : image == &g->snakeImage ? "SNAKE"
                                        : "FRUIT")
          << " at " << spot.x << "," << spot.y;
    }
  }
}

TEST(Pieces, ShapesLieWhereTheGameExpectsThem) {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  // Lowest and highest rows of each image holding a piece pixel.
  auto rowsInUse = [](const services::SpriteImage& image) {
    // Starting values beyond either end, so the first piece pixel replaces both; an image without
    // any would give 32 and -1.
    int top = 32;
    int bottom = -1;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 31; ++x) {
        if (testing::imagePixel(image, x, y) != 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return std::pair{top, bottom};
  };
  // Placed 17 above a tile's top vertex, row 26 puts the feet 9 rows below that vertex, on the top
  // face.
  EXPECT_EQ(rowsInUse(g->heroImage).second, 26);   // QUIB's feet
  EXPECT_EQ(rowsInUse(g->snakeImage).second, 28);  // the SNAKE's tail
  EXPECT_EQ(rowsInUse(g->fruitImage).first, 3);    // the FRUIT's stem and leaves
  const auto& sc = g->m.screen;
  struct Spot {
    int x;
    int y;
    int colour;
  };
  // These are screen positions. Taking off the image's corner gives the place in the image: for
  // the hero at (135, 140), (150, 158) is column 15, row 18.
  const Spot spots[] = {{150, 158, 3},
                        {147, 150, 1},
                        {149, 150, 1},
                        {150, 155, 0},
                        {144, 166, 3},
                        {156, 166, 3},
                        {210, 164, 3},
                        {210, 158, 3},
                        {210, 152, 3},
                        {210, 161, 1},
                        {210, 155, 1},
                        {210, 149, 1},
                        {214, 146, 3},
                        {90, 159, 2},
                        {95, 144, 3},
                        {89, 149, 3},
                        // The left leaf, drawn without a colour command of its own.
                        {83, 152, 3},
                        {81, 151, 3},
                        {78, 149, 3},
                        {83, 147, 3},
                        {80, 145, 3},
                        {88, 146, 3}};
  for (const Spot& p : spots) {
    EXPECT_EQ(pixelAt(sc, p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

TEST(Pieces, LabelsStandUnderTheFrames) {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  // The arguments are row, column and length. The labels run from left to right like the frames at
  // x 75, 135 and 195.
  EXPECT_EQ(testing::textAt(g->m.screen, 23, 10, 5), "FRUIT");
  EXPECT_EQ(testing::textAt(g->m.screen, 23, 18, 4), "QUIB");
  EXPECT_EQ(testing::textAt(g->m.screen, 23, 25, 5), "SNAKE");
}

TEST(Pieces, PlacingTheHeroOnHisDrawingEmptiesHisFrame) {
  auto g = freshGame();
  readBoardTables(*g);
  drawPieces(*g);
  const auto before = g->m.screen.pixels;
  // Placing an image on itself cancels it, 3 ^ 3 = 0, which is how startUp takes the hero out of
  // his frame before the jump.
  services::placeImage(g->m, 135, 140, g->heroImage);
  for (int y = 0; y < services::screenHeight; ++y) {
    for (int x = 0; x < services::screenWidth; ++x) {
      // Leaves out the frame at x 135 and 165 and y 140 and 171. The image holds 0 there, so 3 ^ 0
      // keeps the frame at 3.
      const bool inside = x > 135 && x < 165 && y > 140 && y < 171;
      const int was = before[static_cast<std::size_t>(y * services::screenWidth + x)];
      ASSERT_EQ(pixelAt(g->m.screen, x, y), inside ? 0 : was) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace zq::board
