/*
 * Drives the pause logic with window changes at made-up times, then checks whether it is paused
 * and how much time it reports. Being minimised pauses by itself, while a lost focus counts only
 * after the focus was held. The result of change tells whether the paused state switched, and
 * takePausedUs hands out the paused time not yet taken.
 */
#include "host/focus_pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq::host {
namespace {

using enum WindowChange;

TEST(FocusPause, PausesOnlyWhenAWindowThatHadTheFocusLosesItOrIsMinimised) {
  struct Case {
    std::string name;
    bool enabled;
    std::vector<WindowChange> changes;
    bool paused;
  };
  const std::vector<Case> cases = {
      {"nothing happened", true, {}, false},
      {"focus lost", true, {focusGained, focusLost}, true},
      {"focus back", true, {focusGained, focusLost, focusGained}, false},
      {"never had the focus", true, {focusLost}, false},
      {"never had it, lost it twice", true, {focusLost, focusLost}, false},
      {"minimised", true, {minimised}, true},
      {"minimised and restored", true, {minimised, restored}, false},
      {"restored into the focus",
       true,
       {focusGained, minimised, focusLost, restored, focusGained},
       false},
      {"restored without the focus", true, {focusGained, minimised, focusLost, restored}, true},
      {"minimised while away", true, {focusGained, focusLost, minimised, restored}, true},
      {"switched off", false, {focusGained, focusLost, minimised}, false},
  };
  for (const Case& c : cases) {
    FocusPause pause(c.enabled);
    std::int64_t t = 0;
    // Time moves on by 1000 before each change, so no two changes of a case coincide.
    for (WindowChange change : c.changes) pause.change(change, t += 1000);
    EXPECT_EQ(pause.paused(), c.paused) << c.name;
  }
}

TEST(FocusPause, TheTimeAwayIsTakenOnceWhileAndAfterItLasts) {
  FocusPause pause(true);
  EXPECT_FALSE(pause.change(focusGained, 1'000));
  EXPECT_EQ(pause.takePausedUs(5'000), 0);
  EXPECT_TRUE(pause.change(focusLost, 10'000));
  EXPECT_FALSE(pause.change(minimised, 11'000));  // already paused
  EXPECT_FALSE(pause.change(restored, 11'500));   // still away
  // Taking during a pause gives the part so far, 12,000 - 10,000, and the next take counts on from
  // 12,000.
  EXPECT_EQ(pause.takePausedUs(12'000), 2'000);
  EXPECT_EQ(pause.takePausedUs(12'500), 500);
  EXPECT_TRUE(pause.change(focusGained, 20'000));
  // The last take was at 12,500 and the pause ended at 20,000, which leaves 7,500.
  EXPECT_EQ(pause.takePausedUs(30'000), 7'500);
  EXPECT_EQ(pause.takePausedUs(40'000), 0);
  // Two pauses before anything is taken count together.
  pause.change(minimised, 41'000);
  pause.change(restored, 42'000);
  pause.change(focusLost, 43'000);
  pause.change(focusGained, 46'000);
  // 1,000 minimised plus 3,000 without the focus.
  EXPECT_EQ(pause.takePausedUs(50'000), 4'000);
}

}  // namespace
}  // namespace zq::host
