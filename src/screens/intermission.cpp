/*
 * Shows the title of a round, then one cube taken step by step through the colours a tile needs,
 * and last the points for finishing it. The steps and points repeat by hand what tileRules in
 * round_loop.cpp does, so the two must be changed together. Nothing here waits at the end: the
 * resumePrompt in roundSetUp holds the screen.
 */
#include <array>
#include <span>
#include <string_view>

#include "board/board.h"
#include "play/game.h"
#include "screens/screens.h"
#include "services/clock.h"
#include "services/screen.h"

namespace zq::screens {

namespace {

struct CubeState {
  int left;
  int right;
  int top;
};

// The faces a tile goes through in a round, from cleared to finished, and
// the points a finished tile is worth there.
struct RoundScreen {
  std::string_view title;  // empty: "Round " and the number
  std::span<const CubeState> states;
  std::string_view points;
};

constexpr std::array<CubeState, 2> oneStep{{{0, 0, 0}, {0, 0, 3}}};
constexpr std::array<CubeState, 3> twoSteps{{{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}};
constexpr std::array<CubeState, 4> sidesThenTwoSteps{{{0, 0, 0}, {2, 2, 0}, {2, 2, 1}, {2, 2, 3}}};
// The sides go 0, 2, 3 before the top goes 0, 1, 3, so four rule steps finish a tile.
constexpr std::array<CubeState, 5> everyStep{
    {{0, 0, 0}, {2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 3, 3}}};

constexpr std::array<RoundScreen, 5> firstRounds{{
    {"Round 1", oneStep, "10 pts"},
    {"Round 2", twoSteps, "20 pts"},
    {"Round 3", twoSteps, "20 pts"},
    {"Round 4", sidesThenTwoSteps, "30 pts"},
    {"Round 5", sidesThenTwoSteps, "30 pts"},
}};
constexpr RoundScreen laterRounds{"", everyStep, "40 pts"};

}  // namespace

void showIntermission(Game& g, int round) {
  auto& m = g.m;
  // Guards the index round - 1; round 6, for one, takes laterRounds and prints its number.
  const bool listed = round >= 1 && round <= static_cast<int>(firstRounds.size());
  const RoundScreen& screen =
      listed ? firstRounds[static_cast<std::size_t>(round - 1)] : laterRounds;

  services::clearScreen(m);
  services::locate(m, 1, 15);
  if (listed) {
    services::printText(m, screen.title, true);
  } else {
    services::printText(m, "Round ");
    services::printNumber(m, round);
  }
  bool first = true;
  for (const CubeState& state : screen.states) {
    // One second between steps, none before the first.
    if (!first) services::pause(m, 2000);
    first = false;
    services::drawCommands(m, "bm150,100");
    board::drawCube(g, state.left, state.right, state.top);
  }
  services::locate(m, 15, 30);
  services::printText(m, screen.points, true);
}

}  // namespace zq::screens
