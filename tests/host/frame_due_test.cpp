#include "host/frame_due.h"

#include <gtest/gtest.h>

namespace zq::host {
namespace {

TEST(FrameDue, AFrameWaitsForItsMomentOnTheGameClock) {
  FrameDue due;
  EXPECT_FALSE(due.undrawn());
  due.presented(40'000);
  EXPECT_TRUE(due.undrawn());
  EXPECT_EQ(due.dueUs(), 40'000);
  due.presented(52'000);  // a newer frame replaces it
  EXPECT_EQ(due.dueUs(), 52'000);
  due.drawn();
  EXPECT_FALSE(due.undrawn());
}

TEST(FrameDue, AnAnswerToInputIsDueAsMuchSoonerAsTheClockWasAhead) {
  FrameDue due;
  // The key came at real time 100 ms, with the game clock 12 ms ahead.
  due.tookInput(112'000, 100'000);
  due.presented(112'500);
  EXPECT_EQ(due.dueUs(), 100'500) << "as soon as if the clock had not been ahead";
  due.presented(113'000);  // a newer answer before the first was drawn
  EXPECT_EQ(due.dueUs(), 101'000);
  due.drawn();
  // The frames after the answer keep their moments.
  due.presented(132'000);
  EXPECT_EQ(due.dueUs(), 132'000);
}

TEST(FrameDue, OnlyAFrameSoonAfterTheInputAnswersItAndNeverBeforeItsTime) {
  FrameDue late;
  late.tookInput(112'000, 100'000);
  late.presented(112'000 + FrameDue::answerWithinUs + 1);
  EXPECT_EQ(late.dueUs(), 112'000 + FrameDue::answerWithinUs + 1)
      << "a key that changed nothing does not hurry a later frame";
  late.presented(113'000);
  EXPECT_EQ(late.dueUs(), 113'000);

  FrameDue behind;
  // The game clock behind real time: frames are due at once anyway.
  behind.tookInput(90'000, 100'000);
  behind.presented(90'500);
  EXPECT_EQ(behind.dueUs(), 90'500);
}

}  // namespace
}  // namespace zq::host
