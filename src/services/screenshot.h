#pragma once
// Screenshots: the screen as a 320 x 200 PNG in its displayed colours. The
// game writes its PNG files itself, the same bytes on every machine.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zq::services {

struct Screen;

// The PNG file of the screen in the colours of its current selection.
std::vector<std::uint8_t> screenshotPng(const Screen& screen);

// Writes screenshotPng(screen); throws std::runtime_error naming the file
// when it cannot be written.
void writeScreenshot(const Screen& screen, const std::filesystem::path& file);

}  // namespace zq::services
