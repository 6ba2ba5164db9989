// The direction of each pass: a jump key, a joystick whose button is held,
// or, while the game plays itself, the autopilot. Also the test keys P and R.

#include <array>
#include <string_view>

#include "controls/controls.h"
#include "play/game.h"
#include "services/input.h"
#include "services/random.h"

namespace zq::controls {

namespace {

struct Candidate {
  std::string_view code;
  int tile;
};

bool accept(Game& g, std::string_view code) {
  g.autoLastDirection = code;
  return true;
}

// Every sub-step that is reached draws its number, whatever else it finds:
// the order of the draws is part of the game.
bool candidateAccepted(Game& g, const Candidate& c, int pass) {
  const play::GameState& s = g.state;
  float r = services::randomFraction(g.m);
  if (r < 0.95F && (c.tile == s.snakeTile || c.tile == s.fruitTile)) return false;
  r = services::randomFraction(g.m);
  if (r < 0.95F && c.tile == 0) return false;
  r = services::randomFraction(g.m);
  if (g.tiles[c.tile].topColour != 3 && r < 0.95F && c.tile != s.heroTile) return accept(g, c.code);
  r = services::randomFraction(g.m);
  if (r < 0.75F && g.autoLastDirection == c.code && pass > 1) return accept(g, c.code);
  r = services::randomFraction(g.m);
  if (r < 0.05F) return accept(g, c.code);
  return false;
}

void autopilot(Game& g) {
  play::GameState& s = g.state;
  const board::Tile& here = g.tiles[s.heroTile];
  const std::array<Candidate, 5> candidates = {{
      {"LR", here.downRight},
      {"LL", here.downLeft},
      {"UR", here.upRight},
      {"UL", here.upLeft},
      {"NM", s.heroTile},
  }};
  for (int pass = 1;; ++pass) {
    for (const Candidate& c : candidates) {
      s.direction = c.code;
      if (candidateAccepted(g, c, pass)) return;
    }
  }
}

// Whole strings: copying one into `direction` is a plain copy, which the
// release build does not mistake for an overlapping one.
const std::string& stickDirection(int x, int y, int cx, int cy) {
  static const std::string upRight = "UR", upLeft = "UL", downRight = "LR", downLeft = "LL",
                           noMove = "NM";
  if (x > cx && y < cy) return upRight;
  if (x < cx && y < cy) return upLeft;
  if (x > cx && y > cy) return downRight;
  if (x < cx && y > cy) return downLeft;
  return noMove;
}

// The first read samples all four axes; the others return that sample.
void directionFromStick(Game& g, bool stickA) {
  play::GameState& s = g.state;
  int ax = services::readStick(g.m, 0);
  int bx = services::readStick(g.m, 2);
  int ay = services::readStick(g.m, 1);
  int by = services::readStick(g.m, 3);
  s.direction = stickA ? stickDirection(ax, ay, s.joyCentreX, s.joyCentreY)
                       : stickDirection(bx, by, s.joyCentreX, s.joyCentreY);
}

}  // namespace

std::optional<play::Stage> readDirection(Game& g) {
  play::GameState& s = g.state;
  std::string key = services::readKey(g.m);
  if (!key.empty()) {
    s.demoMode = false;
    std::string_view code;
    if (key == s.keyUpRight) {
      code = "UR";
    } else if (key == s.keyUpLeft) {
      code = "UL";
    } else if (key == s.keyDownLeft) {
      code = "LL";
    } else if (key == s.keyDownRight) {
      code = "LR";
    }
    if (!code.empty()) {
      s.direction = code;
      // A held key's repeats must not queue further jumps.
      while (!services::readKey(g.m).empty()) {
      }
      return std::nullopt;
    }
    if (s.testMode && (key == "p" || key == "P")) ++s.playersLeft;
    if (s.testMode && (key == "r" || key == "R")) return play::Stage::roundAdvance;
  }
  if (services::readButton(g.m, 1) && s.joystickOn) {
    s.demoMode = false;
    directionFromStick(g, true);
    return std::nullopt;
  }
  if (services::readButton(g.m, 3) && s.joystickOn) {
    s.demoMode = false;
    directionFromStick(g, false);
    return std::nullopt;
  }
  if (!s.demoMode) {
    s.direction = "NM";
    return std::nullopt;
  }
  autopilot(g);
  return std::nullopt;
}

}  // namespace zq::controls
