/*
 * Checks the joystick rules that need no SDL: turning raw axis values into counts, letting held
 * directions override the stick, and giving devices the places A and B. StickSlots appends its
 * events to a vector passed in by the caller, so the tests clear it between steps and compare it
 * as text.
 */
#include "host/sticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/stick_events.h"

namespace zq::host {
namespace {

const auto& describe = zq::testing::describeStickEvents;

TEST(Sticks, AxesMapOntoTheGamePortsCountsLinearOnEachSideOfTheCentre) {
  struct Case {
    int raw;
    int count;
  };
  // The centre is 50, with 50 counts below it and 205 above. So -16384 gives 25, and 16384 gives
  // 50 + 205 * 16384 / 32767, about 152.5, rounded to 153.
  for (const Case c :
       {Case{-32768, 0}, Case{-16384, 25}, Case{0, 50}, Case{16384, 153}, Case{32767, 255}}) {
    EXPECT_EQ(axisCount(c.raw), c.count) << c.raw;
  }
  struct Unit {
    double value;
    int raw;
  };
  // Values beyond -1 and 1 are held at the ends of the 16-bit range.
  for (const Unit u : {Unit{-1, -32768}, Unit{-0.5, -16384}, Unit{0, 0}, Unit{0.5, 16384},
                       Unit{1, 32767}, Unit{-1.5, -32768}, Unit{2, 32767}}) {
    EXPECT_EQ(axisFromUnit(u.value), u.raw) << u.value;
  }
}

TEST(Sticks, AHeldDirectionPutsTheStickAtTheEndOfItsTravel) {
  const StickReading stick{1000, -2000, true};
  // The four flags are left, right, up and down, in that order. With none held, the reading passes
  // through unchanged.
  const StickReading free = holdToEnd(stick, false, false, false, false);
  EXPECT_EQ(free.x, 1000);
  EXPECT_EQ(free.y, -2000);
  const StickReading upLeft = holdToEnd(stick, true, false, true, false);
  EXPECT_EQ(upLeft.x, -32768);
  EXPECT_EQ(upLeft.y, -32768);
  EXPECT_TRUE(upLeft.down);
  // Opposite directions together cancel; the other axis still counts.
  const StickReading both = holdToEnd(stick, true, true, false, true);
  // Cancelling gives the centre, not the stick's own 1000.
  EXPECT_EQ(both.x, 0);
  EXPECT_EQ(both.y, 32767);
}

TEST(Sticks, TheFirstTwoDevicesAreAAndBAndAFreedPlaceIsTakenAgain) {
  StickSlots slots;
  std::vector<Event> out;
  EXPECT_EQ(slots.attach(7, out), 0);
  EXPECT_EQ(slots.attach(3, out), 1);
  EXPECT_EQ(slots.attach(9, out), -1) << "a third device waits";
  EXPECT_EQ(slots.attach(7, out), -1) << "a device counts once";
  EXPECT_EQ(describe(out), "attach A; attach B; ");
  out.clear();
  EXPECT_EQ(slots.detach(5, out), -1);
  EXPECT_EQ(slots.detach(7, out), 0);
  EXPECT_FALSE(slots.used(0));
  EXPECT_EQ(slots.attach(9, out), 0);
  EXPECT_EQ(slots.slotOf(9), 0);
  EXPECT_EQ(slots.slotOf(3), 1);
  EXPECT_EQ(slots.id(1), 3);
  EXPECT_EQ(describe(out), "detach A; attach A; ");
}

TEST(Sticks, ADeviceIsReportedOnlyWhenItsStickOrButtonChanged) {
  StickSlots slots;
  std::vector<Event> out;
  slots.attach(1, out);
  out.clear();
  slots.report(0, StickReading{}, out);
  EXPECT_EQ(describe(out), "stick A 50 50; ") << "the first reading, even at the centre";
  out.clear();
  slots.report(0, StickReading{}, out);
  // 10 and -10 differ from the centre by less than half a count, so both still give 50.
  slots.report(0, StickReading{10, -10, false}, out);  // the same counts
  EXPECT_EQ(describe(out), "");
  slots.report(0, StickReading{0, 0, true}, out);
  slots.report(0, StickReading{32767, 0, true}, out);
  slots.report(0, StickReading{32767, 0, false}, out);
  EXPECT_EQ(describe(out), "button A down; stick A 255 50; button A up; ");
  out.clear();
  // A device taking a freed place is reported afresh.
  slots.detach(1, out);
  slots.attach(2, out);
  // The same reading that the previous device in this place reported last, yet it is sent again,
  // because the new device starts without a history.
  slots.report(0, StickReading{32767, 0, false}, out);
  EXPECT_EQ(describe(out), "detach A; attach A; stick A 255 50; ");
}

}  // namespace
}  // namespace zq::host
