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

// Writes screenshotPng(screen) to a temporary file beside `file` and renames
// it over `file` once complete; throws std::runtime_error naming the file
// when it cannot be written. Existing links in the folders of the path are
// followed only with `folderLinks`; a link at the name itself is replaced,
// never written through, and a name that is a folder, a device or a pipe is
// refused.
void writeScreenshot(const Screen& screen, const std::filesystem::path& file,
                     bool folderLinks = true);

}  // namespace zq::services
