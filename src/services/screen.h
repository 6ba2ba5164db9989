#pragma once
// The game's screen: 320 x 200 pixels in four colour numbers, the colour
// selection that shows them, a 40 x 25 text grid and the drawing operations.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/host.h"

namespace zq::services {

struct Machine;

inline constexpr int screenWidth = host::screenWidth;
inline constexpr int screenHeight = host::screenHeight;
inline constexpr int textRows = 25;
inline constexpr int textColumns = 40;

// A caller-owned store for a captured rectangle of pixels: a 16-bit width in
// bits (2 per pixel), a 16-bit height, then the rows, four pixels a byte.
// Both header words are little-endian, low byte first, as the original
// machine kept them in memory. Each row takes ceil(bits / 8) bytes, its
// leftmost pixel in the two most significant bits of its first byte.
//
// The game's stores are 402 bytes. Beside the bytes each keeps the same
// pixels unpacked, one a byte, as captureImage leaves them: placing a piece
// then combines whole rows with the screen instead of taking bits apart.
class SpriteImage {
 public:
  static constexpr std::size_t storeBytes = 402;

  // The store, laid out as above.
  std::span<const std::uint8_t> bytes() const { return store_; }
  bool operator==(const SpriteImage& other) const { return store_ == other.store_; }

 private:
  friend void captureImage(Machine& m, int x1, int y1, int x2, int y2, SpriteImage& image);
  friend void placeImage(Machine& m, int x, int y, const SpriteImage& image);

  static constexpr std::size_t maxRows = storeBytes - 4;  // one byte a row
  // The columns [first, end) of a row that hold a pixel other than 0; only
  // those change the screen.
  struct Row {
    std::uint16_t first = 0;
    std::uint16_t end = 0;
  };

  std::array<std::uint8_t, storeBytes> store_{};
  std::array<std::uint8_t, 4 * maxRows> pixels_{};  // row after row, width_ bytes each
  std::array<Row, maxRows> rows_{};
  int width_ = 0;  // in pixels
  int height_ = 0;
};

struct Screen {
  std::array<std::uint8_t, std::size_t{screenWidth} * screenHeight>
      pixels{};          // row-major colour numbers 0..3
  int background = 0;    // 0..15
  int palette = 1;       // 0 or 1
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..40
  int lastX = 160;       // the last point, unclipped
  int lastY = 100;
  int drawColour = 3;
  bool changed = true;  // pixels or colours changed since last presented
  // The seeds of paintRegion, kept from fill to fill so that a fill takes
  // no new storage once the first has reserved it.
  std::vector<int> fillSeeds;
};

// The 16 display colours of the colour numbers and palettes.
host::Rgb displayColour(int colourIndex);  // 0..15
// The four colours the colour numbers 0..3 show as under the selection.
std::array<host::Rgb, 4> displayColours(int background, int palette);

// The 8 x 8 glyph of a printable character: 8 rows, top first, bit 7 leftmost.
const std::array<std::uint8_t, 8>& glyph(unsigned char c);

void setScreenMode(Machine& m);
void setColours(Machine& m, int background, int palette);
void clearScreen(Machine& m);
void locate(Machine& m, int row, int column);
void locate(Machine& m, int row, int column, int cursorVisible, int firstScanLine,
            int lastScanLine);

void printText(Machine& m, std::string_view text, bool endOfLine = false);
void printNumber(Machine& m, int n);

using UsingItem = std::variant<int, std::string_view>;
void printUsing(Machine& m, std::string_view format, std::initializer_list<UsingItem> items,
                bool endOfLine = false);

void drawCommands(Machine& m, std::string_view commands);
void drawLine(Machine& m, int x1, int y1, int x2, int y2, int colour);
void drawBox(Machine& m, int x1, int y1, int x2, int y2, int colour = 3);
void drawCircle(Machine& m, int x, int y, int radius, int colour = 3,
                std::optional<double> aspect = std::nullopt,
                std::optional<double> startAngle = std::nullopt,
                std::optional<double> endAngle = std::nullopt);
void paintRegion(Machine& m, int x, int y, int fillColour, int borderColour);
// The relative form: starts at the last point plus (dx, dy).
void paintRegionRelative(Machine& m, int dx, int dy, int fillColour, int borderColour);

// Any store of the layout above; the game's own stores are SpriteImages.
void captureImage(Machine& m, int x1, int y1, int x2, int y2, std::span<std::uint8_t> store);
void placeImage(Machine& m, int x, int y, std::span<const std::uint8_t> image);
void captureImage(Machine& m, int x1, int y1, int x2, int y2, SpriteImage& image);
void placeImage(Machine& m, int x, int y, const SpriteImage& image);

// A pixel's colour number, for tests and screenshots (0 off the screen).
int pixelAt(const Screen& s, int x, int y);

}  // namespace zq::services
