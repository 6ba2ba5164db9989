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

}  // namespace

void writePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    throw std::runtime_error("cannot write " + file.string() + ": image size does not match");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    pngFailed("cannot write", file, image);
  }
}

RgbImage readPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    pngFailed("cannot read", file, image);
  }
  // Only small pictures are expected here; refuse absurd sizes before allocating.
  if (image.width > 8192 || image.height > 8192) {
    png_image_free(&image);
    throw std::runtime_error("cannot read " + file.string() + ": image too large");
  }
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    pngFailed("cannot read", file, image);
  }
  return out;
}

}  // namespace zq::services
