// Capture of a screen rectangle into a sprite store, and its placement by
// exclusive-or: from the packed bytes of any store, or from the unpacked
// rows that a SpriteImage keeps.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/machine.h"
#include "services/screen_pixels.h"

namespace zq::services {

namespace {

// Two words stand before the pixels: the row width in bits, then the height in rows.
constexpr std::size_t headerBytes = 4;

// Rounds up, as each row starts on a fresh byte: 5 pixels are 10 bits and take 2 bytes.
std::size_t rowBytes(long long widthBits) { return static_cast<std::size_t>((widthBits + 7) / 8); }

// Low byte first, as getWord reads it. The value must fit 16 bits, or its upper part is lost.
void putWord(std::span<std::uint8_t> store, std::size_t at, unsigned value) {
  store[at] = static_cast<std::uint8_t>(value & 0xFF);
  store[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

unsigned getWord(std::span<const std::uint8_t> image, std::size_t at) {
  return image[at] | static_cast<unsigned>(image[at + 1]) << 8;
}

// The colour number of pixel `col` of a packed row.
std::uint8_t pixelOf(const std::uint8_t* row, int col) {
  // Four pixels share a byte, the leftmost in the top two bits: column 5 is in byte 1, shifted
  // down by 4.
  return static_cast<std::uint8_t>((row[col / 4] >> (6 - 2 * (col % 4))) & 3);
}

// The lower-right pixel of the placed rectangle must lie on the screen.
void checkPlacement(int x, int y, int width, int height) {
  // Widened before adding, so that a large x or y cannot overflow int.
  long long right = static_cast<long long>(x) + width - 1;
  long long bottom = static_cast<long long>(y) + height - 1;
  if (right < 0 || right >= screenWidth || bottom < 0 || bottom >= screenHeight) {
    detail::invalid("placeImage", "lower-right pixel (" + std::to_string(right) + ", " +
                                      std::to_string(bottom) + ") off the screen");
  }
}

// Exclusive-or of the next `sizeof(Word)` unpacked pixels into the screen.
template <typename Word>
void combine(std::uint8_t*& screen, const std::uint8_t*& pixels) {
  // Copying through memcpy allows any alignment of the two pointers. Both are references and move
  // on, so the next call continues where this one stopped.
  Word a;
  Word b;
  std::memcpy(&a, screen, sizeof a);
  std::memcpy(&b, pixels, sizeof b);
  a ^= b;
  std::memcpy(screen, &a, sizeof a);
  screen += sizeof a;
  pixels += sizeof b;
}

// Exclusive-or of `n` unpacked pixels into the screen, eight at a time and
// the rest in four, two and one.
void combineRow(std::uint8_t* screen, const std::uint8_t* pixels, int n) {
  for (; n >= 8; n -= 8) combine<std::uint64_t>(screen, pixels);
  // Fewer than eight pixels remain, and the bits of n name the steps: 13 pixels go as 8, 4 and 1.
  if (n & 4) combine<std::uint32_t>(screen, pixels);
  if (n & 2) combine<std::uint16_t>(screen, pixels);
  if (n & 1) *screen ^= *pixels;
}

// Both forms of placeImage end here. The last point is the corner as the caller gave it, even when
// that lies off the screen.
void placed(Screen& s, int x, int y) {
  s.changed = true;
  s.lastX = x;
  s.lastY = y;
}

}  // namespace

// The corners may come in any order. Size and room are checked before the first byte of the store
// is written.
void captureImage(Machine& m, int x1, int y1, int x2, int y2, std::span<std::uint8_t> store) {
  Screen& s = m.screen;
  int left = std::min(x1, x2);
  int top = std::min(y1, y2);
  // Both corners belong to the rectangle, hence the 1: from 10 to 14 is 5 pixels.
  long long width = std::abs(static_cast<long long>(x2) - x1) + 1;
  long long height = std::abs(static_cast<long long>(y2) - y1) + 1;
  long long widthBits = 2 * width;
  // Each must fit its header word, so the widest image is 32767 pixels, or 65534 bits.
  if (widthBits > 0xFFFF || height > 0xFFFF) {
    detail::invalid("captureImage", "rectangle too large");
  }
  std::size_t bytesPerRow = rowBytes(widthBits);
  // For 10 by 3 pixels: 20 bits make 3 bytes a row, and 4 + 3 * 3 is 13 bytes.
  std::size_t needed = headerBytes + bytesPerRow * static_cast<std::size_t>(height);
  if (store.size() < needed) {
    detail::invalid("captureImage", "store of " + std::to_string(store.size()) +
                                        " bytes too small for " + std::to_string(needed));
  }
  putWord(store, 0, static_cast<unsigned>(widthBits));
  putWord(store, 2, static_cast<unsigned>(height));
  // The loop below only sets bits, so old contents must go first; this also leaves the unused bits
  // at each row's end zero. Bytes of the store past the image stay as they were.
  std::fill(store.begin() + headerBytes, store.begin() + static_cast<std::ptrdiff_t>(needed),
            std::uint8_t{0});
  for (int row = 0; row < height; ++row) {
    std::uint8_t* out = &store[headerBytes + bytesPerRow * static_cast<std::size_t>(row)];
    for (int col = 0; col < width; ++col) {
      auto colour = static_cast<unsigned>(pixelAt(s, left + col, top + row));
      out[col / 4] = static_cast<std::uint8_t>(out[col / 4] | colour << (6 - 2 * (col % 4)));
    }
  }
  // The second corner as given, not the sorted one, becomes the last point.
  s.lastX = x2;
  s.lastY = y2;
}

void placeImage(Machine& m, int x, int y, std::span<const std::uint8_t> image) {
  // The header must be there before its words can be read.
  if (image.size() < headerBytes) detail::invalid("placeImage", "image without its header");
  unsigned widthBits = getWord(image, 0);
  int width = static_cast<int>(widthBits / 2);
  int height = static_cast<int>(getWord(image, 2));
  std::size_t bytesPerRow = rowBytes(widthBits);
  // A longer store is accepted, and what follows the image is ignored.
  if (image.size() < headerBytes + bytesPerRow * static_cast<std::size_t>(height)) {
    detail::invalid("placeImage", "image shorter than its header says");
  }
  checkPlacement(x, y, width, height);
  Screen& s = m.screen;
  // Pixels left of or above the screen are not drawn.
  int firstCol = std::max(0, -x);
  // With x = -3 drawing starts at image column 3, which lands on screen column 0. The right and
  // bottom edges need no clipping, since checkPlacement has already refused an image that crosses
  // them.
  int firstRow = std::max(0, -y);
  for (int row = firstRow; row < height; ++row) {
    const std::uint8_t* in = &image[headerBytes + bytesPerRow * static_cast<std::size_t>(row)];
    for (int col = firstCol; col < width; ++col) {
      // Exclusive-or undoes itself: the same image placed again at the same spot brings the old
      // pixels back.
      s.pixels[detail::pixelIndex(x + col, y + row)] ^= pixelOf(in, col);
    }
  }
  placed(s, x, y);
}

// Fills the packed store first, then unpacks it to one byte a pixel and notes for each row the
// span that holds colour, which lets placement skip the blank margins.
void captureImage(Machine& m, int x1, int y1, int x2, int y2, SpriteImage& image) {
  captureImage(m, x1, y1, x2, y2, std::span<std::uint8_t>(image.store_));
  std::span<const std::uint8_t> store = image.store_;
  image.width_ = static_cast<int>(getWord(store, 0) / 2);
  image.height_ = static_cast<int>(getWord(store, 2));
  std::size_t bytesPerRow = rowBytes(2LL * image.width_);
  auto width = static_cast<std::size_t>(image.width_);
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height_); ++row) {
    const std::uint8_t* in = &store[headerBytes + bytesPerRow * row];
    // Unpacked rows follow each other without padding, so they step by the width and not by
    // bytesPerRow.
    std::uint8_t* out = &image.pixels_[width * row];
    SpriteImage::Row used{};
    for (int col = 0; col < image.width_; ++col) {
      out[col] = pixelOf(in, col);
      if (out[col] == 0) continue;
      // An end of 0 means no coloured pixel so far. A row 0 0 3 0 1 0 gets first 2 and end 5, the
      // gap included; a blank row keeps an empty span.
      if (used.end == 0) used.first = static_cast<std::uint16_t>(col);
      used.end = static_cast<std::uint16_t>(col + 1);
    }
    image.rows_[row] = used;
  }
}

void placeImage(Machine& m, int x, int y, const SpriteImage& image) {
  checkPlacement(x, y, image.width_, image.height_);
  Screen& s = m.screen;
  // Pixels left of or above the screen are not drawn.
  int firstCol = std::max(0, -x);
  int firstRow = std::max(0, -y);
  auto width = static_cast<std::size_t>(image.width_);
  for (int row = firstRow; row < image.height_; ++row) {
    SpriteImage::Row used = image.rows_[static_cast<std::size_t>(row)];
    int first = std::max<int>(used.first, firstCol);
    // Passes over blank rows and rows whose colour lies wholly left of the screen. It must come
    // before pixelIndex, as x + first could still be negative: at x = -6 a span from 2 to 5 has
    // nothing to show.
    if (first >= used.end) continue;
    combineRow(
        &s.pixels[detail::pixelIndex(x + first, y + row)],
        &image.pixels_[width * static_cast<std::size_t>(row) + static_cast<std::size_t>(first)],
        used.end - first);
  }
  placed(s, x, y);
}

}  // namespace zq::services
