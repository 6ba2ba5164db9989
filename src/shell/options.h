#pragma once
// The command line: how the game is shown, where its input comes from and
// when a run ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/host.h"

namespace zq::shell {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  host::WindowOptions window;
  // Where "ZQ.SCO" lives: the current folder unless one of these is given.
  std::optional<std::filesystem::path> folder;
  bool userFolder = false;              // the player's own data folder
  std::optional<std::int64_t> untilMs;  // end the run at this game clock time
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> soundLog;
};

// A command line that cannot be run; what() names the faulty argument.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program name. Values follow their option as the
// next argument or after "=" ("--scale 3", "--scale=3").
Options parseOptions(std::span<const std::string_view> args);

std::string usage();

}  // namespace zq::shell
