/*
 * Finds a player's folder from the environment, without checking that it exists.
 */
#include "host/base_folders.h"

#include <cstdlib>

namespace zq::host {

std::filesystem::path baseFolder(const char* variable, const char* underHome) {
  const char* named = std::getenv(variable);
  // Unset, empty and relative values fall through to HOME.
  if (named != nullptr && named[0] == '/') return named;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::filesystem::path(home) / underHome;
}

}  // namespace zq::host
