/*
 * Checks the window's decisions as plain calculations, with no window open: where the picture
 * goes, how far it is enlarged, how the volume steps, what the title says and when a frame has
 * changed. Time is passed in as microseconds, so the notice tests never have to wait.
 */
#include "host/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace zq::host {
namespace {

TEST(WindowRules, ThePictureIsAsLargeAsFitsInItsShapeAndCentred) {
  struct Case {
    int w;
    int h;
    bool square;
    Placement placed;
  };
  // Normally the picture is 4:3. At 1280x800 the height limits it: 800 * 4 / 3 rounds to 1067, and
  // half of the remaining 213 is cut to 106. With square pixels the shape is 320x200, so 640x480
  // leaves 40 above and below.
  const Case cases[] = {
      {320, 240, false, {0, 0, 320, 240}},
      {1280, 800, false, {106, 0, 1067, 800}},  // bars left and right
      {800, 900, false, {0, 150, 800, 600}},    // bars above and below
      {641, 481, false, {0, 0, 641, 481}},      // rounded, not cut short
      {640, 400, true, {0, 0, 640, 400}},
      {640, 480, true, {0, 40, 640, 400}},
      {1, 1, false, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.square ? " square" : ""));
    EXPECT_EQ(placePicture(c.w, c.h, c.square), c.placed);
  }
}

TEST(WindowRules, TheWholePixelFactorIsTheSmallestThatCoversThePlaceBothWays) {
  EXPECT_EQ(wholePixelFactor(1, 1), 1);
  EXPECT_EQ(wholePixelFactor(320, 200), 1);
  EXPECT_EQ(wholePixelFactor(321, 200), 2);
  EXPECT_EQ(wholePixelFactor(320, 240), 2);  // the height decides
  // 1067 / 320 is about 3.3 and rounds up to 4; 800 / 200 is exactly 4. The larger of the two
  // factors counts.
  EXPECT_EQ(wholePixelFactor(1067, 800), 4);
  EXPECT_EQ(wholePixelFactor(1280, 800), 4);
  EXPECT_EQ(wholePixelFactor(1281, 800), 5);
}

TEST(WindowRules, TheVolumeKeysStepWithinZeroToAHundred) {
  EXPECT_EQ(steppedVolume(50, WindowKey::louder), 60);
  EXPECT_EQ(steppedVolume(50, WindowKey::softer), 40);
  // A step is 10, but 95 stops at 100 and 5 stops at 0.
  EXPECT_EQ(steppedVolume(95, WindowKey::louder), 100);
  EXPECT_EQ(steppedVolume(100, WindowKey::louder), 100);
  EXPECT_EQ(steppedVolume(5, WindowKey::softer), 0);
  EXPECT_EQ(steppedVolume(50, WindowKey::mute), 50);
  EXPECT_EQ(volumeNotice(60, false), "volume 60");
  EXPECT_EQ(volumeNotice(0, true), "volume 0, muted");
  EXPECT_EQ(muteNotice(true), "muted");
  EXPECT_EQ(muteNotice(false), "sound on");
}

TEST(WindowRules, ANoticeStaysInTheTitleForAWhileAndThePauseComesFirst) {
  Title title;
  EXPECT_EQ(title.text(false), "zq");
  EXPECT_EQ(title.text(true), "zq - paused");
  title.notice("volume 60", 1'000'000);
  EXPECT_EQ(title.text(false), "zq - volume 60");
  EXPECT_EQ(title.text(true), "zq - paused");
  EXPECT_FALSE(title.expired(1'000'000 + Title::noticeUs - 1));
  title.notice("volume 70", 2'000'000);  // a newer notice starts afresh
  // The first notice would have run out at this moment; the second one has moved the end to its
  // own time plus noticeUs.
  EXPECT_FALSE(title.expired(1'000'000 + Title::noticeUs));
  EXPECT_EQ(title.text(false), "zq - volume 70");
  // The call that finds the time reached also removes the notice, which is why the next call
  // returns false and the title is plain again.
  EXPECT_TRUE(title.expired(2'000'000 + Title::noticeUs));
  EXPECT_FALSE(title.expired(2'000'000 + Title::noticeUs + 1)) << "it runs out once";
  EXPECT_EQ(title.text(false), "zq");
}

TEST(WindowRules, AFrameIsTakenOnlyWhenItsPixelsOrColoursChanged) {
  const std::array<Rgb, 4> colours{Rgb{0, 0, 0}, Rgb{1, 2, 3}, Rgb{4, 5, 6}, Rgb{7, 8, 9}};
  std::vector<std::uint8_t> pixels(std::size_t{screenWidth} * screenHeight, 1);
  ShownFrame frame;
  EXPECT_TRUE(frame.empty());
  // The first frame always counts as changed. The same pixels and colours given again do not.
  EXPECT_TRUE(frame.take(pixels, colours));
  EXPECT_FALSE(frame.take(pixels, colours));
  pixels[12345] = 2;
  EXPECT_TRUE(frame.take(pixels, colours));
  EXPECT_EQ(frame.pixels()[12345], 2);
  std::array<Rgb, 4> other = colours;
  // The pixels stay the same here, so only the comparison of the colours can notice the change.
  other[3] = Rgb{9, 9, 9};
  EXPECT_TRUE(frame.take(pixels, other));
  EXPECT_EQ(frame.colours(), other);
  // A short frame is kept as a whole screen, the rest black.
  const std::vector<std::uint8_t> shortFrame(10, 3);
  EXPECT_TRUE(frame.take(shortFrame, other));
  ASSERT_EQ(frame.pixels().size(), pixels.size());
  EXPECT_EQ(frame.pixels()[9], 3);
  EXPECT_EQ(frame.pixels()[10], 0);
}

}  // namespace
}  // namespace zq::host
