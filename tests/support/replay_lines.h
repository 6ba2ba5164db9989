#pragma once
// A replay's text read back as the lines the game is fed, one key a line.

#include <string_view>
#include <vector>

#include "services/recording.h"

namespace zq::testing {

inline std::vector<services::ReplayLine> replayLines(std::string_view text) {
  services::Replay replay = services::parseReplay(text);
  std::vector<services::ReplayLine> lines;
  while (!replay.finished()) lines.push_back(replay.take());
  return lines;
}

}  // namespace zq::testing
