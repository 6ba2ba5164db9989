#pragma once
// Screenshots: the screen as a 320 x 200 PNG in its displayed colours. The
// game writes its PNG files itself, the same bytes on every machine.

#include <cstdint>
#include <ctime>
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

// The player's pictures folder, as `xdg-user-dir PICTURES` names it:
// XDG_PICTURES_DIR in ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, or the
// home folder when that names none or one that is not there. The current
// folder when there is no home folder either.
std::filesystem::path picturesFolder();

// The screenshot the player asks for with F12: into picturesFolder(), named
// by the local date and time of `when` (zq-2026-12-25-13-05-42.png, then
// -2, -3 ... for more in the same second). Returns the file written; throws
// std::runtime_error naming it when it cannot be written.
std::filesystem::path writePlayersScreenshot(const Screen& screen, std::time_t when);

}  // namespace zq::services
