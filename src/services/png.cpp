/*
 * Turns pixel buffers into PNG files and back through libpng's simplified png_image calls. The
 * public functions only choose three or four bytes a pixel; writeImage and readImage do the work
 * for both. A failure at any step becomes a std::runtime_error that names the file.
 */
#include "services/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace zq::services {
namespace {

[[noreturn]] void pngFailed(const char* what, const std::filesystem::path& file,
                            const png_image& image) {
  throw std::runtime_error(std::string(what) + " " + file.string() + ": " + image.message);
}

void writeImage(const std::filesystem::path& file, int width, int height,
                std::span<const std::uint8_t> bytes, std::uint32_t format, std::size_t channels) {
  // libpng gets a bare pointer and works out the length from the size and format, so a short
  // buffer would be read past its end. A 2 by 3 RGB picture must bring 18 bytes, an RGBA one 24.
  if (width <= 0 || height <= 0 ||
      bytes.size() !=
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
    throw std::runtime_error("cannot write " + file.string() + ": image size does not match");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  if (png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), 0, nullptr) == 0) {
    pngFailed("cannot write", file, image);
  }
}

std::vector<std::uint8_t> readImage(const std::filesystem::path& file, std::uint32_t format,
                                    int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    pngFailed("cannot read", file, image);
  }
  // Only small pictures are expected here; refuse absurd sizes before allocating.
  if (image.width > 8192 || image.height > 8192) {
    // A successful begin leaves the read open; this path never reaches the finish call that would
    // release it.
    png_image_free(&image);
    throw std::runtime_error("cannot read " + file.string() + ": image too large");
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it. libpng converts to this format.
  image.format = format;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // With no background given, a picture with alpha that is read as RGB is blended onto the zeros
  // in the buffer, that is, onto black.
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    pngFailed("cannot read", file, image);
  }
  return bytes;
}

}  // namespace

void writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgb) {
  writeImage(file, width, height, rgb, PNG_FORMAT_RGB, 3);
}

RgbImage readPng(const std::filesystem::path& file) {
  RgbImage out;
  out.rgb = readImage(file, PNG_FORMAT_RGB, out.width, out.height);
  return out;
}

void writePng(const std::filesystem::path& file, const RgbaImage& picture) {
  writeImage(file, picture.width, picture.height, picture.rgba, PNG_FORMAT_RGBA, 4);
}

RgbaImage readPngWithAlpha(const std::filesystem::path& file) {
  RgbaImage out;
  out.rgba = readImage(file, PNG_FORMAT_RGBA, out.width, out.height);
  return out;
}

}  // namespace zq::services
