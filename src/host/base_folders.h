#pragma once
// The player's own folders as the desktop names them: a variable such as
// XDG_CONFIG_HOME or XDG_DATA_HOME when it holds an absolute path, else its
// usual place in the home folder.

#include <filesystem>

namespace zq::host {

// `variable`'s folder, or `underHome` (".config", ".local/share") in $HOME;
// empty when neither names an absolute path.
std::filesystem::path baseFolder(const char* variable, const char* underHome);

}  // namespace zq::host
