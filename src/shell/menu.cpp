/*
 * Draws the main menu and polls for a key, and for a joystick button while the joystick is on,
 * until the player chooses or a countdown runs out. The inner loop makes one poll per pass, and
 * the outer loop starts again with a full redraw after a sub-screen returns. The caller gets the
 * next stage, and demoMode in the shared state tells a game started by the countdown from one
 * started by the player.
 */
#include <string>
#include <string_view>

#include "controls/controls.h"
#include "play/game.h"
#include "screens/screens.h"
#include "services/input.h"
#include "services/screen.h"
#include "shell/shell.h"

namespace zq::shell {

namespace {

constexpr int waitPolls = 20000;  // ten times the 2000 of the longest pause
constexpr std::string_view escapeKey = "\x1b";

void line(services::Machine& m, std::string_view text) { services::printText(m, text, true); }

void drawHighScores(Game& g) {
  services::Machine& m = g.m;
  const play::GameState& s = g.state;
  bool any = false;
  for (int i = 0; i < play::highScoreEntries; ++i) {
    // A score of 0 marks an empty entry: with entries 0 and 2 filled, only rows 19 and 21 are
    // printed.
    if (s.highScores[i] == 0) continue;
    any = true;
    // Each entry keeps its own row, so a gap in the table leaves a gap here.
    services::locate(m, 19 + i, 5);
    services::printUsing(m, "##### \\                       \\",
                         {s.highScores[i], std::string_view(s.highNames[i])});
  }
  // The heading waits until the loop has found an entry, so an empty table shows nothing at all.
  if (any) {
    services::locate(m, 17, 1);
    services::printText(m, "****** High Scores ******");
  }
}

void drawMenu(Game& g) {
  services::Machine& m = g.m;
  services::clearScreen(m);
  line(m, "--------------------------------------");
  line(m, "         zeltrovinquaster  ");
  line(m, "--------------------------------------");
  line(m, std::string(33, ' '));
  services::locate(m, 6, 5);
  line(m, "Select one:");
  line(m, "");
  line(m, "");
  line(m, "   C - Colors");
  line(m, "   I - Instructions");
  line(m,
       g.state.joystickOn ? "   J - Joystick Disable" : "   J - Joystick Enable and Calibration");
  line(m, "   K - Keyboard Set Up");
  line(m, "   Q - Quit");
  line(m, "");
  services::printText(m, " Pressing ESC");
  if (g.state.joystickOn) line(m, " or JOYSTICK button");
  line(m, " will start game");
  drawHighScores(g);
}

bool buttonHeld(services::Machine& m) {
  return services::readButton(m, 1) || services::readButton(m, 3);
}

enum class Choice { none, redraw, startGame, quit };

// One key of the menu; `none` goes on to the button test and the countdown.
Choice takeKey(Game& g, const std::string& k) {
  // This happens for unknown keys too, and before Escape returns, so a game started from here
  // counts as the player's own.
  g.state.demoMode = false;
  if (k == "I" || k == "i") {
    screens::showInstructions(g);
    return Choice::redraw;
  }
  if (k == "C" || k == "c") {
    screens::colourSettings(g);
    return Choice::redraw;
  }
  if (k == "J" || k == "j") {
    controls::joystickSetUp(g);
    return Choice::redraw;
  }
  if (k == "K" || k == "k") {
    controls::keyboardSetUp(g);
    return Choice::redraw;
  }
  if (k == "Q" || k == "q") return Choice::quit;
  if (k == escapeKey) return Choice::startGame;
  return Choice::none;
}

}  // namespace

play::Stage mainMenu(Game& g) {
  services::Machine& m = g.m;
  play::GameState& s = g.state;
  for (;;) {
    drawMenu(g);
    services::atMenu(m);
    // Set again after a redraw but not after an unknown key: at 15000, an X only takes the count
    // on to 14999.
    int countdown = waitPolls;
    Choice choice = Choice::none;
    while (choice == Choice::none) {
      std::string k = services::readKey(m);
      if (!k.empty()) {
        // T is the hidden test key: it shows nothing and skips the button
        // test and the countdown.
        if (k == "T" || k == "t") {
          s.demoMode = false;
          s.testMode = true;
          continue;
        }
        choice = takeKey(g, k);
        if (choice != Choice::none) break;
      }
      if (s.joystickOn && buttonHeld(m)) {
        s.demoMode = false;
        return play::Stage::startGame;
      }
      // The 20000th counted poll brings this to 0 and starts the demo.
      if (--countdown > 0) continue;
      s.demoMode = true;
      return play::Stage::startGame;
    }
    if (choice == Choice::quit) {
      services::clearScreen(m);
      return play::Stage::quit;
    }
    // Choice::redraw matches neither test and goes round the outer loop again.
    if (choice == Choice::startGame) return play::Stage::startGame;
  }
}

}  // namespace zq::shell
