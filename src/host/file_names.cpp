// What every machine's files share, through std::filesystem alone.

#include "host/file_names.h"

#include <algorithm>
#include <string_view>

#include "host/files.h"

namespace zq::host {

bool isTemporaryName(const std::string& entry, const std::string& name) {
  if (entry == name + ".tmp") return true;
  // Six is the least a numbered name adds: two dots, one digit and "tmp". It refuses "a..tmp" for
  // "a".
  if (entry.size() < name.size() + 6 || !entry.starts_with(name + ".") ||
      !entry.ends_with(".tmp")) {
    return false;
  }
  // For "score" and "score.12.tmp", 12 - 5 - 5 leaves the two characters "12".
  const std::string_view number =
      std::string_view(entry).substr(name.size() + 1, entry.size() - name.size() - 5);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::filesystem::path linkedFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  // Follows a chain of links to its end; a dangling link fails here and yields `path` itself.
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(std::filesystem::symlink_status(target, ec))) {
    return path;
  }
  return target;
}

}  // namespace zq::host
