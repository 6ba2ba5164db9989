/*
 * Checks the screen between rounds by stopping showIntermission in the middle of each of its
 * pauses and once more after it has returned. For every round in the table the cube must step
 * through the listed face colours, one per pause, with the points appearing only at the end. Each
 * stop uses a new game, since a stopped run cannot go on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/screen_probe.h"
#include "../support/started_game.h"
#include "screens/screens.h"
#include "services/errors.h"

namespace zq::screens {
namespace {

using testing::FaceColours;

constexpr std::int64_t secondUs = 1'000'000;  // one pause(2000) on the game clock

struct RoundCase {
  int round;
  std::string title;
  std::vector<FaceColours> states;
  std::string points;
};

const std::vector<FaceColours> laterStates{{0, 0, 0}, {2, 2, 0}, {3, 3, 0}, {3, 3, 1}, {3, 3, 3}};

// Rounds from 6 on share one sequence and 40 points, and their titles have two spaces before the
// number where rounds 1 to 5 have one.
const RoundCase roundCases[] = {
    {1, "Round 1", {{0, 0, 0}, {0, 0, 3}}, "10 pts"},
    {3, "Round 3", {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, "20 pts"},
    {5, "Round 5", {{0, 0, 0}, {2, 2, 0}, {2, 2, 1}, {2, 2, 3}}, "30 pts"},
    {6, "Round  6", laterStates, "40 pts"},
    {12, "Round  12", laterStates, "40 pts"},
    {300, "Round  300", laterStates, "40 pts"},
};

TEST(Intermission, ShowsEachStateAfterItsPauseAndThePointsLast) {
  for (const RoundCase& c : roundCases) {
    // The last state has no pause after it: round 1 has two states and one pause, the later rounds
    // five and four.
    const auto pauses = static_cast<std::int64_t>(c.states.size()) - 1;
    for (std::int64_t k = 0; k <= pauses; ++k) {
      SCOPED_TRACE(::testing::Message() << "round " << c.round << ", state " << k);
      auto g = testing::startedGame();
      const std::int64_t start = g->m.clock.nowUs;
      // Stop halfway through the pause after state k (there is none after the last).
      g->m.clock.untilUs = start + k * secondUs + secondUs / 2;
      bool returned = true;
      try {
        showIntermission(*g, c.round);
      } catch (const services::RunEnded&) {
        returned = false;
      }
      const auto& s = g->m.screen;
      EXPECT_EQ(returned, k == pauses);
      EXPECT_EQ(testing::rowText(s, 1), std::string(14, ' ') + c.title);
      EXPECT_EQ(testing::faceColours(s, 150, 100), c.states[static_cast<std::size_t>(k)]);
      EXPECT_EQ(testing::textAt(s, 15, 30, 6), returned ? c.points : "      ");
      if (returned) {
        // The call must take exactly its pauses, so four seconds for round 6.
        EXPECT_EQ(g->m.clock.nowUs - start, pauses * secondUs);
      }
    }
  }
}

}  // namespace
}  // namespace zq::screens
