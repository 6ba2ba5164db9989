/*
 * Scales a screen of colour numbers to several window sizes and checks the resulting pixels. The
 * size is set first; update then takes pixels and colours, redoes what differs from its previous
 * call and returns the regions redone, and row reads out finished lines. A partly redone picture
 * has to equal one made from scratch, or old pixels would stay in view.
 */
#include "host/picture_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zq::host {
namespace {

const std::array<Rgb, 4> colours = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF},
                                    Rgb{0xAA, 0xAA, 0xAA}};

// Neighbours in a row always differ, as each step adds 7 before the division by 5 and so moves on
// one or two colours: with seed 1 the row starts 0, 1, 3, 0, from 1, 8, 15 and 22.
std::vector<std::uint8_t> pattern(int seed) {
  std::vector<std::uint8_t> p(screenWidth * screenHeight);
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = static_cast<std::uint8_t>(
        (i * 7 + i / screenWidth * 3 + static_cast<std::size_t>(seed)) / 5 % 4);
  }
  return p;
}

std::vector<std::uint32_t> picture(const PictureScale& s) {
  std::vector<std::uint32_t> all;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(s.width()));
  for (int y = 0; y < s.height(); ++y) {
    s.row(y, 0, row);
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

// The top byte stays 0, as the scaled rows carry no opacity.
std::uint32_t word(const Rgb& c) {
  return (std::uint32_t{c.r} << 16U) | (std::uint32_t{c.g} << 8U) | c.b;
}

TEST(PictureScale, AWholeMultipleIsTheEnlargedScreenPixelForPixel) {
  const std::vector<std::uint8_t> p = pattern(0);
  PictureScale s;
  s.resize(640, 400);
  const auto all = s.update(p, colours);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (PictureScale::Region{0, 640, 0, 400}));
  const std::vector<std::uint32_t> got = picture(s);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      // At exactly twice the size, halving x and y finds the source pixel: 639, 399 comes from
      // 319, 199.
      ASSERT_EQ(got[static_cast<std::size_t>(y * 640 + x)],
                word(colours[p[static_cast<std::size_t>(y / 2 * screenWidth + x / 2)]]))
          << x << "," << y;
    }
  }
}

TEST(PictureScale, SmoothingBlendsOnlyNeighboursAndKeepsAPlainScreenPlain) {
  // 960 x 720, the 4:3 shape: the screen enlarged 4 times, then shrunk.
  PictureScale s;
  s.resize(960, 720);
  std::vector<std::uint8_t> plain(screenWidth * screenHeight, 2);
  s.update(plain, colours);
  for (std::uint32_t w : picture(s)) ASSERT_EQ(w, word(colours[2]));
  // Two colours in stripes: every pixel lies between them, channel by
  // channel, and pure pixels of both are there.
  std::vector<std::uint8_t> stripes(plain.size());
  // Rows alternate between black and the grey 0xAAAAAA, so a blend of them must have equal
  // channels, none above 0xAA.
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / screenWidth) % 2 == 0 ? 0 : 3;
  s.update(stripes, colours);
  int pure = 0;
  for (std::uint32_t w : picture(s)) {
    ASSERT_EQ(w & 0xFFU, (w >> 8U) & 0xFFU);
    ASSERT_LE(w & 0xFFU, 0xAAU);
    // The comparison adds 1 for a pure pixel; more than 345,600 of the 691,200 must be pure.
    pure += w == 0 || w == word(colours[3]);
  }
  EXPECT_GT(pure, 960 * 720 / 2);
}

TEST(PictureScale, RedoingTheChangedPartGivesThePictureMadeWhole) {
  struct Case {
    int w;
    int h;
  };
  for (const Case c : {Case{960, 720}, Case{320, 240}, Case{1437, 1078}, Case{500, 900}}) {
    SCOPED_TRACE(c.w);
    std::vector<std::uint8_t> before = pattern(1);
    std::vector<std::uint8_t> after = before;
    // A change near the top and one near the bottom, as when the title is
    // written while the snake hops.
    for (int x = 100; x < 140; ++x) {
      // Exclusive or with 1, 2 or 3 always changes a colour number and keeps it within 0 to 3.
      after[static_cast<std::size_t>(77 * screenWidth + x)] ^= 1;
      after[static_cast<std::size_t>(80 * screenWidth + x)] ^= 2;
    }
    for (int x = 10; x < 20; ++x) after[static_cast<std::size_t>(190 * screenWidth + x)] ^= 3;
    PictureScale partial;
    partial.resize(c.w, c.h);
    partial.update(before, colours);
    // Copied out, so the regions do not depend on what a later update does with its result.
    const std::vector<PictureScale::Region> parts = [&] {
      const auto p = partial.update(after, colours);
      return std::vector<PictureScale::Region>(p.begin(), p.end());
    }();
    PictureScale whole;
    whole.resize(c.w, c.h);
    whole.update(after, colours);
    EXPECT_EQ(picture(partial), picture(whole));
    // Two parts redone: about screen rows 77 to 80, columns 100 to 139, and
    // about row 190, columns 10 to 19.
    const double perRow = c.h / 200.0;
    const double perColumn = c.w / 320.0;
    ASSERT_EQ(parts.size(), 2u);
    // Two pixels of slack allow for blending and rounding: at height 720, rows 77 to 80 span 277
    // to 291, so 275 to 293 is accepted.
    EXPECT_GE(parts[0].y0, static_cast<int>(77 * perRow) - 2);
    EXPECT_LE(parts[0].y1, static_cast<int>(81 * perRow) + 2);
    EXPECT_GE(parts[0].x0, static_cast<int>(100 * perColumn) - 2);
    EXPECT_LE(parts[0].x1, static_cast<int>(140 * perColumn) + 2);
    EXPECT_GE(parts[1].y0, static_cast<int>(190 * perRow) - 2);
    EXPECT_LE(parts[1].x1, static_cast<int>(20 * perColumn) + 2);
    for (const auto& p : parts) EXPECT_FALSE(p.empty());
    EXPECT_TRUE(partial.update(after, colours).empty()) << "nothing changed";
    std::array<Rgb, 4> other = colours;
    other[1] = Rgb{1, 2, 3};
    const auto recoloured = partial.update(after, other);
    ASSERT_EQ(recoloured.size(), 1u);
    // The pixels are the same, but a new colour table makes the whole picture stale.
    EXPECT_EQ(recoloured[0], (PictureScale::Region{0, c.w, 0, c.h})) << "new colours";
  }
}

}  // namespace
}  // namespace zq::host
