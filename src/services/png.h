#pragma once
// Screenshots: the screen as a 320 x 200 PNG in its displayed colours, and
// the plain PNG reading and writing beneath them.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zq::services {

struct Screen;

// Writes the screen in the colours of its current selection; throws
// std::runtime_error naming the file when it cannot be written.
void writeScreenshot(const Screen& screen, const std::filesystem::path& file);

// An image as 8-bit RGB triples, rows top first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// Both throw std::runtime_error naming the file on failure.
void writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgb);
RgbImage readPng(const std::filesystem::path& file);

}  // namespace zq::services
