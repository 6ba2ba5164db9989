#pragma once
// Screenshots: the screen as a 320 x 200 PNG in its displayed colours.

#include <filesystem>

namespace zq::services {

struct Screen;

// Writes the screen in the colours of its current selection; throws
// std::runtime_error naming the file when it cannot be written.
void writeScreenshot(const Screen& screen, const std::filesystem::path& file);

}  // namespace zq::services
