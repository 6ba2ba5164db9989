/*
 * Converts small buffers of colour numbers, and then one whole screen, into 32-bit display words
 * through a table of four colours. The default order puts opacity in the top byte, then red, green
 * and blue; the other order is checked as bytes in memory. Unequal buffer lengths and stray high
 * bits are covered as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "host/host.h"

namespace zq::host {
namespace {

// The last colour has three different channels, so swapped channels show up.
const std::array<Rgb, 4> colours = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF},
                                    Rgb{0x12, 0x34, 0x56}};

TEST(ConvertFrame, EachColourNumberBecomesItsOpaqueDisplayColour) {
  const std::vector<std::uint8_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  std::vector<std::uint32_t> out(pixels.size());
  convertFrame(pixels, colours, out);
  const std::vector<std::uint32_t> expected = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFF123456,
                                               0xFF123456, 0xFFFF55FF, 0xFF55FFFF, 0xFF000000};
  EXPECT_EQ(out, expected);
}

TEST(ConvertFrame, ThePagesCanvasTakesRedGreenBlueOpacityBytes) {
  const std::vector<std::uint8_t> pixels = {3, 1};
  std::vector<std::uint32_t> out(pixels.size());
  convertFrame(pixels, colours, out, PixelOrder::rgbaBytes);
  std::array<std::uint8_t, 8> bytes{};
  // Compared as bytes because the layout in memory matters here, not the value of the word.
  std::memcpy(bytes.data(), out.data(), bytes.size());
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x12, 0x34, 0x56, 0xFF, 0x55, 0xFF, 0xFF, 0xFF}));
}

TEST(ConvertFrame, IgnoresBitsAboveTheColourNumberAndStaysInsideTheShorterBuffer) {
  // The low two bits give 0, 3, 2 and 1; the fourth pixel has no room in the first output.
  const std::vector<std::uint8_t> pixels = {4, 7, 0xFE, 0x81};
  std::vector<std::uint32_t> out(3, 0xDEADBEEF);
  convertFrame(pixels, colours, out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF000000, 0xFF123456, 0xFFFF55FF}));

  std::vector<std::uint32_t> longer(6, 0xDEADBEEF);
  convertFrame(pixels, colours, longer);
  EXPECT_EQ(longer[3], 0xFF55FFFFU);
  // Past the four pixels the filler must stay.
  EXPECT_EQ(longer[4], 0xDEADBEEFU);
  EXPECT_EQ(longer[5], 0xDEADBEEFU);
}

TEST(ConvertFrame, AWholeScreenFollowsTheColourSelection) {
  std::vector<std::uint8_t> pixels(screenWidth * screenHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 4);
  std::vector<std::uint32_t> out(pixels.size());
  std::array<Rgb, 4> other = colours;
  // Changing one colour must alter every fourth pixel and leave the others.
  other[2] = Rgb{1, 2, 3};
  convertFrame(pixels, other, out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], i % 4 == 2 ? 0xFF010203U
                                 : 0xFF000000U | (i % 4 == 1   ? 0x55FFFFU
                                                  : i % 4 == 3 ? 0x123456U
                                                               : 0U))
        << i;
  }
}

}  // namespace
}  // namespace zq::host
