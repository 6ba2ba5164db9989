/*
 * Turns the screen's colour numbers into a complete PNG in memory, then puts it on disk. The
 * picture is built from chunks in a fixed order: header, palette, pixel data, end. Pixels are
 * packed four to a byte and wrapped uncompressed in a zlib stream, so equal pixels and colours
 * give equal bytes. Writing goes through a replacement file whose steps report failure as text,
 * which ends up in a single exception. The player's variant only picks the folder and an unused
 * name before using the same path.
 */
#include "services/screenshot.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/files.h"
#include "services/screen.h"

namespace zq::services {
namespace {

// A screenshot is four colours, so it is stored as a 2-bit palette picture:
// 81 bytes a row, 16,200 in all, which fit one stored deflate block and need
// no compressor.
constexpr std::size_t rowBytes = 1 + screenWidth / 4;
constexpr std::size_t imageBytes = rowBytes * screenHeight;
static_assert(imageBytes <= 65535, "one stored deflate block holds at most 65,535 bytes");

// Entry n is the CRC of the single byte n, worked out bit by bit at compile time, so crc32 needs
// one lookup per byte.
constexpr std::array<std::uint32_t, 256> crcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) c = crcTable[(c ^ data[i]) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : data) {
    // Reducing both sums at every byte keeps them below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  return (b << 16) | a;
}

// Byte by byte: g++ 12 at -O3 warns falsely about inserting a brace list.
void putBytes(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) out.push_back(b);
}

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& body) {
  putBig32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the type and the body but not the length, so its start is noted after the
  // length is written.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  putBig32(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

}  // namespace

std::vector<std::uint8_t> screenshotPng(const Screen& screen) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<std::uint8_t> header;
  putBig32(header, screenWidth);
  putBig32(header, screenHeight);
  putBytes(header, {2, 3, 0, 0, 0});  // 2 bits a pixel, palette, no interlace
  putChunk(out, "IHDR", header);

  std::vector<std::uint8_t> palette;
  for (const host::Rgb& c : displayColours(screen.background, screen.palette)) {
    putBytes(palette, {c.r, c.g, c.b});
  }
  putChunk(out, "PLTE", palette);

  std::vector<std::uint8_t> rows(imageBytes, 0);  // each row's filter byte stays 0: none
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) {
      const std::uint8_t p =
          screen.pixels[static_cast<std::size_t>(y) * screenWidth + static_cast<std::size_t>(x)] &
          3U;
      const std::size_t at =
          static_cast<std::size_t>(y) * rowBytes + 1 + static_cast<std::size_t>(x / 4);
      // The leftmost pixel takes the highest bits: x = 5 lands in the row's byte 2, after the
      // filter byte and pixels 0 to 3, shifted left by 4.
      rows[at] = static_cast<std::uint8_t>(rows[at] | p << (6 - 2 * (x % 4)));
    }
  }
  // A zlib stream of one final stored block.
  std::vector<std::uint8_t> data = {0x78, 0x01, 0x01};
  // A stored block gives its length and then the complement, both low byte first: 16,200 is
  // 0x3F48, so the bytes are 48 3F B7 C0.
  const auto size = static_cast<std::uint16_t>(imageBytes);
  const auto notSize = static_cast<std::uint16_t>(~size);
  putBytes(data, {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                  static_cast<std::uint8_t>(notSize), static_cast<std::uint8_t>(notSize >> 8)});
  data.insert(data.end(), rows.begin(), rows.end());
  // The zlib checksum is taken over the unpacked rows, filter bytes included, and is stored high
  // byte first, unlike the block length.
  putBig32(data, adler32(rows));
  putChunk(out, "IDAT", data);
  putChunk(out, "IEND", {});
  return out;
}

void writeScreenshot(const Screen& screen, const std::filesystem::path& file, bool folderLinks) {
  const std::vector<std::uint8_t> png = screenshotPng(screen);
  const std::string name = file.filename().string();
  std::string why = "it names a folder";
  host::Replacement picture;
  if (!name.empty() && name != "." && name != "..") {
    // An empty `why` means success so far; each later step runs only then, so the first failure is
    // the one reported.
    why = picture.begin(file.parent_path(), folderLinks, name, host::temporaryName(name));
  }
  if (why.empty()) {
    why = picture.write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  }
  if (why.empty()) why = picture.close(false);
  if (why.empty()) why = picture.rename();
  if (!why.empty()) {
    throw std::runtime_error("cannot write the screenshot " + file.string() + " (" + why + ")");
  }
}

std::filesystem::path picturesFolder() {
  std::filesystem::path folder = host::picturesFolder();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return ".";
  return folder;
}

std::filesystem::path writePlayersScreenshot(const Screen& screen, std::time_t when) {
  const std::tm local = host::localTime(when);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zq-%Y-%m-%d-%H-%M-%S", &local);
  const std::filesystem::path folder = picturesFolder();
  std::filesystem::path file = folder / (std::string(stamp) + ".png");
  std::error_code ec;
  // Looking at the link itself makes a dangling link count as a taken name. If the status cannot
  // be read, the loop ends and writeScreenshot meets any error.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(file, ec)); ++n) {
    file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  writeScreenshot(screen, file);
  return file;
}

}  // namespace zq::services
