/*
 * Shows the four jump keys in use, asks for each in turn and writes the answers straight into the
 * game state. The resulting set is announced through the services once the last question is
 * answered.
 */
#include <array>
#include <string>
#include <string_view>

#include "controls/controls.h"
#include "play/game.h"
#include "services/input.h"
#include "services/screen.h"

namespace zq::controls {

namespace {

void line(services::Machine& m, std::string_view text) { services::printText(m, text, true); }

}  // namespace

void keyboardSetUp(Game& g) {
  services::Machine& m = g.m;
  play::GameState& s = g.state;
  services::clearScreen(m);
  line(m, "Keyboard Set Up:");
  line(m, "");
  line(m, "Current Key Definitions:");
  line(m, "");
  services::printUsing(m, "  ! - Up   and Left  ! - Up   and Right",
                       {std::string_view(s.keyUpLeft), std::string_view(s.keyUpRight)}, true);
  services::printUsing(m, "  ! - Down and Left  ! - Down and Right",
                       {std::string_view(s.keyDownLeft), std::string_view(s.keyDownRight)}, true);
  line(m, "");
  line(m, "Enter NEW key assignments (or ENTER");
  line(m, "if no change)");
  line(m, "");

  struct Question {
    std::string_view label;
    // Points into the game state, so an answer replaces the old key at once.
    std::string* key;
  };
  const std::array<Question, 4> questions{{
      {" Up   and Left :", &s.keyUpLeft},
      {" Up   and Right:", &s.keyUpRight},
      {" Down and Left :", &s.keyDownLeft},
      {" Down and Right:", &s.keyDownRight},
  }};
  // Whatever comes first is taken as typed: case kept, a blank is the space
  // bar, and two directions may share a key.
  for (const Question& q : questions) {
    services::printText(m, q.label);
    std::string typed = services::readLine(m, "");
    // An empty line keeps the old key. Otherwise the first character alone counts: "qw" sets "q".
    if (!typed.empty()) *q.key = typed.substr(0, 1);
  }
  // Called after the loop so that it passes the final four, in the order Host::jumpKeys lists
  // them.
  services::jumpKeysChosen(m, {s.keyUpLeft, s.keyUpRight, s.keyDownLeft, s.keyDownRight});
  services::clearScreen(m);
}

}  // namespace zq::controls
