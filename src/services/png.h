#pragma once
// Any PNG read and written through libpng, for the tests and the desktop
// icons; the game's own screenshots are written in services/screenshot.h.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zq::services {

// An image as 8-bit RGB triples, rows top first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// The same with a fourth byte of opacity (0 transparent, 255 opaque).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// All throw std::runtime_error naming the file on failure.
void writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgb);
RgbImage readPng(const std::filesystem::path& file);
void writePng(const std::filesystem::path& file, const RgbaImage& picture);
RgbaImage readPngWithAlpha(const std::filesystem::path& file);

}  // namespace zq::services
