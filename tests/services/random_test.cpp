/*
 * Checks the random numbers against values worked out by hand and over one whole cycle. Both tests
 * begin with a new Game, whose state is 5, and draw with randomFraction, which steps the state and
 * returns it as a fraction of 2^24.
 */
#include "services/random.h"

#include <gtest/gtest.h>

#include <memory>

#include "play/game.h"

namespace zq::services {
namespace {

constexpr double twoTo24 = 16777216.0;

TEST(RandomTest, TheFirstThreeNumbersOfEveryRun) {
  // x = (214013 x + 1744579) mod 2^24, from x = 5:
  //   214013 * 5 + 1744579 = 2814644
  //   214013 * 2814644 + 1744579 = 602372150951 = 35904 * 2^24 + 2987687
  //   214013 * 2987687 + 1744579 = 639405602510 = 38111 * 2^24 + 9123534
  for (int run = 0; run < 2; ++run) {
    auto g = std::make_unique<Game>();
    EXPECT_EQ(randomFraction(g->m), 2814644 / twoTo24);
    EXPECT_EQ(randomFraction(g->m), 2987687 / twoTo24);
    EXPECT_EQ(randomFraction(g->m), 9123534 / twoTo24);
  }
}

TEST(RandomTest, EveryStateComesOnceBeforeTheSequenceRepeats) {
  auto g = std::make_unique<Game>();
  std::uint32_t period = 0;
  bool inRange = true;
  do {
    float f = randomFraction(g->m);
    // A float holds 24 significant bits, so x / 2^24 is exact and may be compared with ==.
    inRange = inRange && f >= 0.0F && f < 1.0F && f * twoTo24 == g->m.random.x;
    // If 5 never came back, the loop would still stop at 2^24 + 1 draws and fail the check on
    // period.
    ++period;
  } while (g->m.random.x != 5 && period <= (1U << 24));
  EXPECT_TRUE(inRange);
  EXPECT_EQ(period, 1U << 24);
}

}  // namespace
}  // namespace zq::services
