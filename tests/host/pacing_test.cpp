#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"

namespace zq::host {
namespace {

constexpr std::int64_t lag = 100'000;

TEST(Pacing, TellsHowFarTheGameIsAheadOfRealTime) {
  struct Case {
    std::int64_t origin;
    std::int64_t game;
    std::int64_t real;
    std::int64_t ahead;
  };
  const std::vector<Case> cases = {
      {1'000, 0, 1'000, 0},               // in step
      {1'000, 5'000, 2'000, 4'000},       // the game must wait 4 ms
      {1'000, 5'000, 56'000, -50'000},    // a little behind: no wait, it catches up
      {1'000, 5'000, 106'000, -100'000},  // just within the forgiven lag
  };
  for (const Case& c : cases) {
    std::int64_t origin = c.origin;
    EXPECT_EQ(paceAhead(origin, c.game, c.real, lag), c.ahead) << c.game << " at " << c.real;
    EXPECT_EQ(origin, c.origin) << "origin moved for " << c.game << " at " << c.real;
  }
}

TEST(Pacing, AStallIsForgivenAndTheGameGoesOnAtItsNormalPace) {
  std::int64_t origin = 0;
  // The machine stalled for 3 s while the game clock stood at 1 s.
  EXPECT_EQ(paceAhead(origin, 1'000'000, 4'000'000, lag), 0);
  EXPECT_EQ(origin, 3'000'000);
  // From there the game clock and real time run together again: 10 ms of
  // game must wait for 10 ms of real time, not run at once.
  EXPECT_EQ(paceAhead(origin, 1'010'000, 4'000'000, lag), 10'000);
  EXPECT_EQ(paceAhead(origin, 1'010'000, 4'010'000, lag), 0);
  // A second stall is forgiven the same way, however long the run.
  EXPECT_EQ(paceAhead(origin, 1'020'000, 9'000'000, lag), 0);
  EXPECT_EQ(paceAhead(origin, 1'030'000, 9'000'000, lag), 10'000);
  EXPECT_EQ(origin, 7'980'000);
}

TEST(Pacing, InputEndsASleepOnlyWhenTheGameWouldSoonRunAgain) {
  constexpr std::int64_t runAhead = 16'000;
  EXPECT_TRUE(inputEndsWait(0, runAhead));
  EXPECT_TRUE(inputEndsWait(16'500, runAhead)) << "within a poll of where the game may run";
  EXPECT_FALSE(inputEndsWait(17'000, runAhead)) << "the game waits out a pause of its own";
  EXPECT_FALSE(inputEndsWait(100'000, runAhead));
  // A host that never lets the game run ahead.
  EXPECT_TRUE(inputEndsWait(500, 0));
  EXPECT_FALSE(inputEndsWait(1'000, 0));
}

}  // namespace
}  // namespace zq::host
