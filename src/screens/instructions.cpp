/*
 * Shows the instruction pages one after the other, each holding the screen until the player moves
 * on. The first and third pages animate, so they write a fixed prompt and poll for the page turn
 * themselves; the others hand the waiting to play::resumePrompt, which clears the screen when it
 * ends. The joystick page borrows the hero's position in the game state for its demonstration
 * jumps.
 */
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "board/board.h"
#include "play/game.h"
#include "play/play.h"
#include "screens/screens.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/sound.h"

namespace zq::screens {

namespace {

// Pages 1 and 3 write this prompt whether or not the joystick is on.
constexpr std::string_view fixedPrompt = "  Press SPACE BAR or JOYSTICK to resume";

void printRows(Game& g, std::initializer_list<std::string_view> rows) {
  for (std::string_view row : rows) services::printText(g.m, row, true);
}

void showFixedPrompt(Game& g) {
  services::playMusic(g.m, "n60n40");
  services::locate(g.m, 25, 1);
  services::printText(g.m, fixedPrompt);
}

// The space bar turns the page; with the joystick on, so does a button:
// held at this moment (`latched` false) or pressed since it was last read.
bool pageTurned(Game& g, bool latched) {
  if (services::readKey(g.m) == " ") return true;
  if (!g.state.joystickOn) return false;
  const int a = latched ? 0 : 1;
  const int b = latched ? 2 : 3;
  // Both buttons are read before they are combined; a short-circuit would leave a press of the
  // second one stored for a later read.
  const bool pressedA = services::readButton(g.m, a);
  const bool pressedB = services::readButton(g.m, b);
  return pressedA || pressedB;
}

// The results are not needed: reading a latched button is what clears its press.
void forgetButtonPresses(Game& g) {
  services::readButton(g.m, 0);
  services::readButton(g.m, 2);
}

// QUIB's sprite position on tile n.
std::array<int, 2> placeOn(const Game& g, int n) {
  const board::Tile& t = g.tiles.at(static_cast<std::size_t>(n));
  return {t.x - 15, t.y - 17};
}

// Redraws the cube with its top colour running 0, 1, 2, 0 and tests for a held button once per
// redraw.
void goalPage(Game& g) {
  auto& m = g.m;
  services::clearScreen(m);
  printRows(g, {"The object of 'QUIB and the SNAKE' is ", "to make QUIB jump from one tile to",
                "another, thus causing the tiles to", "change color. Try to change all tiles",
                "on the board to advance to the next", "round."});
  showFixedPrompt(g);
  services::placeImage(m, 50, 140, g.heroImage);
  int top = 0;
  do {
    // Each B blanks just one move, so it is repeated; the pen ends at (150, 140) on every pass.
    services::drawCommands(m, "bm0,0;br150;bd140");
    board::drawCube(g, 1, 1, top);
    top = top + 1 == 3 ? 0 : top + 1;
    services::locate(m, 23, 7);
    services::printText(m, "QUIB");
    services::locate(m, 23, 18);
    services::printText(m, "TILE");
    services::pause(m, 100);
  } while (!pageTurned(g, false));
}

void keyboardPage(Game& g) {
  services::clearScreen(g.m);
  printRows(g, {"To make QUIB jump, you can use the", "KEYBOARD or JOYSTICKS.  The game is",
                "much easier to play using JOYSTICKS.", "", "Use the K option to select the keys",
                "that you would like to use to move", "QUIB if you elect to use the keyboard."});
  play::resumePrompt(g);
}

// One demonstration jump: the tile it ends on and the end point of the stick line, which starts at
// (35, 85).
struct StickMove {
  int target;
  int stickX;
  int stickY;
};

// The order forms a closed path, 20 to 27 to 21 to 27 and back to 20: each jump starts where the
// one before ended, so the entries can't be reordered freely.
constexpr std::array<StickMove, 4> stickMoves{{
    {27, 55, 105},  // down and right
    {21, 55, 65},   // up and right
    {27, 15, 105},  // down and left
    {20, 15, 65},   // up and left
}};

void joystickPage(Game& g) {
  auto& m = g.m;
  auto& s = g.state;
  services::clearScreen(m);
  // The press that ended the page before must not end this one.
  forgetButtonPresses(g);
  printRows(g, {"To make QUIB jump using the JOYSTICKS,", "point the JOYSTICK in the direction",
                "that QUIB should jump and press the ", "button on the JOYSTICK.  You may hold",
                "the JOYSTICK button down for repeated", "jumps. Note all moves are diagonals."});
  showFixedPrompt(g);
  const auto start = placeOn(g, 20);
  s.heroX = start[0];
  s.heroY = start[1];
  services::drawBox(m, 30, 80, 40, 90, 3);
  services::pause(m, 1000);
  forgetButtonPresses(g);
  for (int n : {20, 21, 27}) board::drawTile(g, n, 1, 1, 2);
  // arcJump removes the image at its start, so it has to be there first.
  services::placeImage(m, s.heroX, s.heroY, g.heroImage);
  for (;;) {
    for (const StickMove& move : stickMoves) {
      const auto target = placeOn(g, move.target);
      services::drawLine(m, 35, 85, move.stickX, move.stickY, 3);
      play::arcJump(g, g.heroImage, s.heroX, s.heroY, target[0], target[1], {"n20", "", "", ""},
                    false);
      s.heroLanded = true;
      s.heroX = target[0];
      s.heroY = target[1];
      services::pause(m, 2000);
      // Polled once per jump, after a wait of one second, so it asks for latched presses: a short
      // tap during the wait would otherwise be missed.
      if (pageTurned(g, true)) return;
      // Colour 0 wipes the stick line before the next one.
      services::drawLine(m, 35, 85, move.stickX, move.stickY, 0);
    }
  }
}

void fruitPage(Game& g) {
  services::clearScreen(g.m);
  services::pause(g.m, 2000);
  printRows(g, {"As you gain points by changing the", "colors of the tiles, there are two",
                "dangers that you must be cautious", "of.  One is the FRUIT, which falls",
                "from the top of the board to the ", "bottom and knocks whatever it hits",
                "off of the board."});
  services::placeImage(g.m, 150, 140, g.fruitImage);
  play::resumePrompt(g);
}

// The prompt before cleared the screen: the text starts on row 1.
void snakePage(Game& g) {
  printRows(g, {"The other danger is the SNAKE, which", "will follow QUIB around and try to",
                "catch him.  If the SNAKE catches QUIB,", "the play is over.  Note that the FRUIT",
                "will also knock the SNAKE from the ", "board.  Points are given for leading",
                "the SNAKE to a spot where a FRUIT hits", "it, or it jumps off of the board."});
  services::placeImage(g.m, 150, 140, g.snakeImage);
  play::resumePrompt(g);
}

void roundsPage(Game& g) {
  printRows(g, {"As the game progresses, the SNAKE will", "move faster, more FRUIT will appear in",
                "the game, and more color changes will", "be required for each tile before points",
                "are given.", "", "            Good Luck"});
  play::resumePrompt(g);
}

}  // namespace

// The order matters: the snake and rounds pages rely on the resumePrompt of the page before to
// clear the screen, while the fruit page itself clears what the joystick page leaves.
void showInstructions(Game& g) {
  goalPage(g);
  keyboardPage(g);
  joystickPage(g);
  fruitPage(g);
  snakePage(g);
  roundsPage(g);
}

}  // namespace zq::screens
