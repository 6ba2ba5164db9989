#include "host/picture_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zq::host {
namespace {

const std::array<Rgb, 4> colours = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF},
                                    Rgb{0xAA, 0xAA, 0xAA}};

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
    s.row(y, row);
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

std::uint32_t word(const Rgb& c) {
  return (std::uint32_t{c.r} << 16U) | (std::uint32_t{c.g} << 8U) | c.b;
}

TEST(PictureScale, AWholeMultipleIsTheEnlargedScreenPixelForPixel) {
  const std::vector<std::uint8_t> p = pattern(0);
  PictureScale s;
  s.resize(640, 400);
  EXPECT_EQ(s.update(p, colours), (std::array<int, 2>{0, 400}));
  const std::vector<std::uint32_t> got = picture(s);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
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
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / screenWidth) % 2 == 0 ? 0 : 3;
  s.update(stripes, colours);
  int pure = 0;
  for (std::uint32_t w : picture(s)) {
    ASSERT_EQ(w & 0xFFU, (w >> 8U) & 0xFFU);
    ASSERT_LE(w & 0xFFU, 0xAAU);
    pure += w == 0 || w == word(colours[3]);
  }
  EXPECT_GT(pure, 960 * 720 / 2);
}

TEST(PictureScale, RedoingTheChangedRowsGivesThePictureMadeWhole) {
  struct Case {
    int w;
    int h;
  };
  for (const Case c : {Case{960, 720}, Case{320, 240}, Case{1437, 1078}, Case{500, 900}}) {
    SCOPED_TRACE(c.w);
    std::vector<std::uint8_t> before = pattern(1);
    std::vector<std::uint8_t> after = before;
    for (int x = 100; x < 140; ++x) {
      after[static_cast<std::size_t>(77 * screenWidth + x)] ^= 1;
      after[static_cast<std::size_t>(80 * screenWidth + x)] ^= 2;
    }
    PictureScale partial;
    partial.resize(c.w, c.h);
    partial.update(before, colours);
    const std::array<int, 2> rows = partial.update(after, colours);
    PictureScale whole;
    whole.resize(c.w, c.h);
    whole.update(after, colours);
    EXPECT_EQ(picture(partial), picture(whole));
    // Only the rows about screen rows 77 to 80 were redone.
    const double perRow = c.h / 200.0;
    EXPECT_GE(rows[0], static_cast<int>(77 * perRow) - 2);
    EXPECT_LE(rows[1], static_cast<int>(81 * perRow) + 2);
    EXPECT_LT(rows[0], rows[1]);
    EXPECT_EQ(partial.update(after, colours), (std::array<int, 2>{0, 0})) << "nothing changed";
    std::array<Rgb, 4> other = colours;
    other[1] = Rgb{1, 2, 3};
    EXPECT_EQ(partial.update(after, other), (std::array<int, 2>{0, c.h})) << "new colours";
  }
}

}  // namespace
}  // namespace zq::host
